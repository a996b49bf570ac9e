#pragma once

#include "ui/widgets/VeskKeyboardComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/*  The thin rows above the on-screen keyboard, one per part, each a bar over the notes the part
    plays, on the keyboard's own note axis (a Drum part: its lanes' keys). A click selects a part;
    on the selected row the bar's ends drag the pitch range, its middle moves the range, and on a
    MIDI part a sideways drag shifts the octave; a Drum part's keys are its lanes', not dragged. Each drag is one named undo step. Muted, solo-silenced and -100 dB parts
    are grey, and notes the instrument cannot play are darkened.

    Message thread only. The strip reads and changes the parts through its Model.
*/
class PartRangeStrip : public juce::Component, private juce::Timer
{
public:
    // What the strip asks of the parts; the editor binds it to the processor.
    struct Model
    {
        virtual ~Model() = default;
        virtual int partCount() = 0;
        virtual void selectPart (int index) = 0;
        virtual bool isMidiPart (int index) = 0;
        virtual bool isDrumPart (int index) = 0;
        // The notes a MIDI part's file sounds at; 0..0 when none.
        virtual void midiNoteRange (int index, int& low, int& high) = 0;
        // The lowest and highest key a Drum part's lanes play; false when it has no lanes.
        virtual bool drumKeyRange (int index, int& low, int& high) = 0;
        // The pitch range and gain (dB) stored in the part.
        virtual void storedRange (int index, int& low, int& high) = 0;
        virtual float storedGainDb (int index) = 0;
        virtual juce::Colour colour (int index) = 0;
        virtual bool isMuted (int index) = 0;
        virtual bool isSoloed (int index) = 0;
        // The key range of the instrument on a sampler channel (1..16); false when it has none.
        virtual bool instrumentKeyRange (int channel, int& low, int& high) = 0;
        // A host parameter by ID, or null.
        virtual juce::RangedAudioParameter* parameter (const juce::String& id) = 0;
        virtual void beginUndoTransaction (const juce::String& name) = 0;
        virtual void endUndoTransaction() = 0;
    };

    enum DragMode { none = 0, lowEnd = 1, highEnd = 2, moveRange = 3, shiftOctave = 4 };

    static constexpr int rowPitch = 14;
    static constexpr int barHeight = 13;
    static constexpr int trackWidth = 8;
    static constexpr int trackInsetFromRight = 11;
    static constexpr int minThumb = 24;
    static constexpr int scrollZoneWidth = 16;
    static constexpr int handleReach = 6;
    static constexpr float wheelStep = 56.0f;

    std::function<void()> onPartSelected, onRightClick, onOctaveShifted, onRangeChanged;

    PartRangeStrip (Model& model, VeskKeyboardComponent& keyboard);
    ~PartRangeStrip() override;

    struct ScrollbarGeometry
    {
        bool exists = false;
        float maxScroll = 0.0f, thumbHeight = 0.0f, thumbTop = 0.0f;
        juce::Rectangle<float> track, thumb;
    };

    int rowAt (int y);
    int noteAtX (int x) const;
    int hitRange (int x, int low, int high) const;
    ScrollbarGeometry scrollbarGeometry();
    void clampScroll();
    void ensureRowVisible (int row);

    int getScrollY() const noexcept { return scrollY; }
    int getDragMode() const noexcept { return dragMode; }
    bool isDraggingScrollbar() const noexcept { return draggingScrollbar; }
    bool isScrollbarHovered() const noexcept { return scrollbarHovered; }

    // Keeps the selected row in view and repaints when anything the strip draws changed; returns
    // whether it repainted.
    bool refresh();
    void timerCallback() override;
    // Stops the strip's own 66 ms timer: its owner calls refresh from a tick of its own, so that
    // one wake-up a frame serves all the owner's widgets.
    void takeTicksFromOwner() { stopTimer(); }
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    int selectedIndex();
    int parameterInt (const juce::String& id, int fallback);
    void beginDrag();
    void endGestures();
    void setParameterValue (const juce::String& id, int value);
    void paintRow (juce::Graphics& g, int index, int selected, bool anySoloed);
    // Everything paint reads, so that the timer repaints only when some of it changed.
    void readLook (std::vector<double>& look);

    Model& model;
    VeskKeyboardComponent& keyboard;
    int dragMode = none;
    int dragStartNote = 0, dragStartLow = 0, dragStartHigh = 0, dragStartOctave = 0;
    std::vector<juce::RangedAudioParameter*> gestureParameters;
    bool transactionOpen = false;
    int scrollY = 0;
    bool draggingScrollbar = false, scrollbarHovered = false;
    float scrollGrabOffset = 0.0f;
    int lastSelectedIndex = -1;
    std::vector<double> drawnLook, nextLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartRangeStrip)
};
