#pragma once

#include "editor/DialogSeam.h"
#include "engine/GenerativeEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VeskSamplerAudioProcessor;

// A part's three arrangement settings: the measure it comes in at, how many measures it plays
// (0: on and on) and how many it rests before it plays again (0: it does not come back).
struct PartArrangement
{
    int enterMeasure = 1;
    int lengthMeasures = 0;
    int restMeasures = 0;

    bool operator== (const PartArrangement& o) const
    {
        return enterMeasure == o.enterMeasure && lengthMeasures == o.lengthMeasures && restMeasures == o.restMeasures;
    }
    bool operator!= (const PartArrangement& o) const { return ! (*this == o); }
};

// The Arrangement Grid: a row for every part of the template and a column for every measure,
// with bars where each part plays, a measure ruler, the key/scale schedule above the rows and an
// information band below them. Dragging a bar's edges or body changes the selected part's three
// arrangement parameters (one undo step per drag); the row menus, the solo and mute chips, the
// keys, the wheel and a 33 ms timer that follows playback do the rest.
//
// The grid keeps no copy of the parts: every paint copies what it draws from the template under
// the part-sync lock (the audio thread writes the selected part's fields from its parameters and
// only ever tries that lock) and reads the play position, tempo, meter, mute and solo from what
// the processor publishes. Message thread only.
class ArrangementGridContent : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    enum class ScrollMode { off = 0, page = 1, follow = 2 };
    enum class HitZone { none = 0, enterEdge = 1, lengthEdge = 2, restEdge = 3, body = 4 };

    struct Hit
    {
        int row = -1;
        HitZone zone = HitZone::none;
    };

    explicit ArrangementGridContent (VeskSamplerAudioProcessor& processor,
                                     vesk::DialogSeam& seam = vesk::realDialogSeam());
    ~ArrangementGridContent() override;

    // Installed by the opener; an empty one is skipped.
    std::function<void()> onPartSelected;
    std::function<void()> onStopRequested;
    std::function<void (int measure)> onPlayFromMeasure;
    std::function<void()> onMuteSoloChanged;

    //==============================================================================================
    // Geometry (component pixels).
    static constexpr int headerHeight = 48, rulerHeight = 22, rowHeight = 30, bottomBandHeight = 82;

    float measureX (double position) const;  // where a 0-based measure position is drawn
    int measureAtX (float x) const;           // the 1-based measure under x (not limited)
    int rowAtY (int y) const;                 // -1 above the rows or below the last one
    int rowsBottom() const;
    int rowViewportHeight() const;
    int gridWidth() const;
    int firstVisibleMeasure() const;
    int lastVisibleMeasure() const;

    void clampScroll();
    void setMeasureWidth (float width);
    void centreOnCursor();
    void setScrollMeasures (float position); // then clamped

    float getMeasureWidth() const noexcept   { return measureWidth; }
    float getScrollMeasures() const noexcept { return scrollMeasures; }
    int getRowScroll() const noexcept        { return rowScroll; }
    int getCursorMeasure() const noexcept    { return cursorMeasure; }
    int getNameColumnWidth() const noexcept  { return nameColumnWidth; }
    ScrollMode getScrollMode() const noexcept { return scrollMode; }
    bool isDraggingBar() const noexcept      { return dragging; }
    juce::Rectangle<int> getJumpBadgeBounds() const noexcept { return jumpBadgeBounds; }

    //==============================================================================================
    // Reading and editing.

    // The drag preview while that row is dragged, else the part's settings ({1, 0, 0} when missing).
    PartArrangement displayedArrangement (int row) const;
    Hit hitTest (int x, int y) const;

    void setCursorMeasure (int measure);
    void togglePlay();
    void selectRow (int row);
    void applyLiveArrangement (const PartArrangement& value);
    void applyArrangement (int part, const PartArrangement& value, const juce::String& undoName);
    void endDrag();

    // The menus as they are shown: a row's at a measure, and the chips' clear menus.
    juce::PopupMenu buildRowMenu (int row, int measure) const;
    juce::PopupMenu buildClearMenu (bool solos) const;

    // The part's name, or its kind's word when the name is the system's own.
    static juce::String rowTitle (const juce::String& name, int kind);
    static juce::String arrangementDescription (const PartArrangement& value);
    // The measure a row-menu item sets, and its undo step's name; false for an unknown item.
    static bool rowMenuChoice (int itemId, const PartArrangement& current, int measure, PartArrangement& result,
                               juce::String& undoName);

    // The three host parameters an arrangement is written through, in order.
    static const juce::StringArray& arrangementParameterIds();

    //==============================================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

private:
    // What a paint draws of a part, copied under the part-sync lock.
    struct RowSnapshot
    {
        PartArrangement arrangement;
        int kind = 0;
        juce::String name;
        juce::Colour colour;
        bool silenced = false, muted = false, soloed = false;
    };

    void timerCallback() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // The name column width the last divider drag or reset chose, for the next grid of the process.
    static int& rememberedNameColumnWidth();

    std::vector<RowSnapshot> snapshotRows() const;
    PartArrangement partArrangement (int part) const;
    bool playing() const;
    double playMeasure() const; // the fractional measure while playing, else 0
    // The part list or the selection changed since the drag began: the drag ends, writing nothing more.
    bool dragLostItsPart() const;
    juce::Rectangle<float> soloChip (int row) const;
    juce::Rectangle<float> muteChip (int row) const;
    int rowTop (int row) const;
    bool nearDivider (juce::Point<int> p) const;

    void refreshNotePreview();
    const std::vector<GenerativeEngine::PreviewNote>& previewOf (int part) const;
    void paintShading (juce::Graphics& g);
    void paintRows (juce::Graphics& g, const std::vector<RowSnapshot>& rows);
    void paintRuler (juce::Graphics& g, int endMeasure);
    void paintKeyScaleStrip (juce::Graphics& g);
    void paintCursor (juce::Graphics& g);
    void paintBottomBand (juce::Graphics& g, const std::vector<RowSnapshot>& rows);
    int songEndMeasure() const; // 0 when the schedule has no end
    static void drawToggleChip (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& letter, bool on,
                                juce::Colour onColour);

    void showRowMenu (int row, int measure);
    void showClearMenu (bool solos);
    void toggleChip (int row, bool solo);
    void setScrollModeQuietly (ScrollMode mode);
    void updatePlayButton();

    int nameColumnWidth;
    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& dialogSeam;
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" }, playButton { "Play  (Space)" };
    juce::ComboBox scrollModeBox;
    ScrollMode scrollMode = ScrollMode::follow;

    // The note preview, and the view it was built for; with it the key/scale loop count of every
    // measure up to the last one drawn.
    std::vector<std::vector<GenerativeEngine::PreviewNote>> previewNotes;
    std::vector<GenerativeEngine::PreviewNote> noPreview;
    double previewFrom = -1.0, previewTo = -1.0;
    float previewMeasureWidth = 0.0f;
    int previewPartCount = -1;
    int previewAge = 0;
    std::vector<int> passPerMeasure;
    int passMeasures = -1;

    // A paint's note placement, kept to spare the allocations: each row's bar edges, and its
    // visible notes grouped by bar.
    struct PlacedNote
    {
        int bar;
        float x, width, level;
    };
    std::vector<float> barLefts, barRights;
    std::vector<int> barNoteStarts;
    std::vector<PlacedNote> placedNotes, barNotes;

    juce::Rectangle<int> jumpBadgeBounds;
    int cursorMeasure = 1;
    float measureWidth = 26.0f;
    float scrollMeasures = 0.0f;
    int rowScroll = 0;
    int hoveredRow = -1;
    bool dragging = false, dragTransactionOpen = false, dragMoved = false, dividerHovered = false, dividerDragged = false;
    int dividerDragStartWidth = 196;
    int clickMeasure = 1;
    int dragRow = -1;
    int dragAnchorMeasure = 0;
    HitZone dragZone = HitZone::none;
    PartArrangement dragStart, dragPreview;
    std::vector<juce::RangedAudioParameter*> gesturedParameters;
    juce::uint32 dragLayoutGeneration = 0, dragTemplateGeneration = 0;
    int dragPartCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementGridContent)
};
