#pragma once

#include "editor/DialogSeam.h"
#include "editor/rules/DrumCallOuts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class VeskSamplerAudioProcessor;
struct GenerativePart;

namespace vesk::rules
{
// The step-sequencer view of the selected Drum part: one row per drum lane (a lane box with the
// drum's name and a level bar, an "E" box for the lane's Euclidean mode, up to 16 cells of the
// shown page) under a row of the pattern's settings. The panel reads the part from the processor's
// template on the message thread and changes it only through setPartDrumSettings and
// setPartDrumLanes, each change one named undo step.
class DrumPatternPanel : public juce::Component,
                         public juce::TooltipClient,
                         private juce::Timer,
                         public DrumCallOutHost
{
public:
    DrumPatternPanel (VeskSamplerAudioProcessor& processor, DialogSeam& dialogs);
    ~DrumPatternPanel() override;

    // Where the pointer is over the lanes.
    struct Target
    {
        enum Kind
        {
            None,
            LaneBox,
            EuclidBox,
            Step
        };
        Kind kind = None;
        int lane = -1;
        int step = -1;
    };

    // The sizes drawing and mouse mapping share, for a panel of this size.
    struct Grid
    {
        static constexpr int controlTop = 2, rowsTop = 26, rowPitch = 21, rowHeight = 20;
        static constexpr int laneBoxWidth = 66, euclidLeft = 67, euclidWidth = 16, cellsLeft = 86;

        int width = 0, height = 0;

        int visibleRows() const;
        float cellWidth() const { return (float) (width - cellsLeft) / 16.0f; }
        // The left edge and hit width of the i-th cell of a page (i 0..15).
        int cellLeft (int i) const;
        int cellHitWidth() const;
        int rowTop (int row) const { return rowsTop + rowPitch * row; }
    };
    Grid grid() const { return { getWidth(), getHeight() }; }

    void refreshFromPart();
    void setAccentColour (juce::Colour colour);

    Target findTargetAt (juce::Point<int> p) const;
    bool showsVelocity (int lane) const;
    static juce::String defaultDrumName (int key);

    void setLaneBarFromX (int lane, float x);
    void showCellMenu (int lane, int step);
    void showLaneMenu (int lane);
    void showDrumChooser (int lane, juce::Rectangle<int> screenArea);
    void showEuclideanEditor (int lane, juce::Component& anchor);

    // DrumCallOutHost
    VeskSamplerAudioProcessor& drumProcessor() override { return processor; }
    int drumPartIndex() const override;
    void editLanes (const std::function<void (std::vector<DrumLane>&)>& edit) override;
    juce::String laneName (int key) const override;
    int firstShownLane() const override { return scrollOffset; }

    // Component, TooltipClient
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    juce::String getTooltip() override;

    // Timer: the 33 ms pass over the part and the playhead.
    void timerCallback() override;
    // Stops the panel's own timer: its owner calls timerCallback from a tick of its own, so that
    // one wake-up a frame serves all the owner's widgets.
    void takeTicksFromOwner() { stopTimer(); }

private:
    // A lane as it was when a gesture or a menu started on it; it is acted on only while that
    // part is selected and that lane still holds that key.
    struct HeldLane
    {
        int part = -1, lane = -1, key = -1;
    };
    HeldLane holdLane (int lane) const;
    bool stillHeld (const HeldLane& held) const;
    // editLanes on the held lane alone, when it is still held.
    void editHeldLane (const HeldLane& held, const std::function<void (DrumLane&)>& edit);

    const GenerativePart* selectedPart() const;
    int selectedPartIndex() const;
    void applySettings();
    std::uint32_t signatureOf (const GenerativePart& part, int partIndex) const;
    int computePlayheadStep() const;
    int maxScrollOffset() const;
    float laneBarFraction (const DrumLane& lane, int laneIndex) const;

    // Transactions the gestures opened; each is closed exactly once, at its release or when the
    // panel stops showing or goes, whichever comes first.
    void openGestureTransaction (bool& flag, const juce::String& name);
    void closeGestureTransaction (bool& flag);
    void endAllGestures();

    void paintLane (juce::Graphics& g, const GenerativePart& part, int laneIndex, int row, bool anySolo) const;
    void randomizeLane (const HeldLane& held);
    void onCellMenuResult (const HeldLane& held, int step, int result);
    void onLaneMenuResult (const HeldLane& held, int result, juce::Point<int> screenPosition);

    std::set<std::pair<int, int>> velocityBarLanes;
    VeskSamplerAudioProcessor& processor;
    DialogSeam& dialogs;

    juce::Slider stepsSlider, swingSlider;
    juce::ComboBox stepSizeBox, swingUnitBox;
    juce::TextButton pageButton { "1-16" }, addButton { "+" };

    int page = 0;
    int scrollOffset = 0;
    int playheadStep = -1;

    bool painting = false;
    int paintValue = 0;
    int lastPaintedLane = -1, lastPaintedStep = -1;
    int paintPart = -1;

    int pressedLane = -1;
    int pressX = 0;
    bool draggingBar = false;
    HeldLane pressed;

    int lastPartIndex = -1;
    std::uint32_t changeSignature = 0;
    bool hasSignature = false;

    juce::Colour accentColour { 0xffd6a23a };
    bool darkText = false;
    bool updatingControls = false;

    bool paintTransaction = false, barTransaction = false, stepsTransaction = false, swingTransaction = false;

    juce::Component::SafePointer<juce::CallOutBox> drumChooser, euclideanEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumPatternPanel)
};
} // namespace vesk::rules
