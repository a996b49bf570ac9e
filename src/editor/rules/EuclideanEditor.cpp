#include "editor/rules/DrumCallOuts.h"

#include "editor/callouts/OwningCallOutBox.h"
#include "editor/rules/HeldDrumPart.h"

#include "engine/GenerativeEngine.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <array>

namespace vesk::rules
{
namespace
{
// Edits a lane's Euclidean rhythm live: every slider move changes the lane at once, a drag being
// one undo step. "Apply to grid" copies the rhythm into the step grid, "Turn off" goes back to it.
class EuclideanEditor final : public juce::Component
{
public:
    using LaneEdit = std::function<void (DrumLane&)>;
    using Edit = std::function<void (const LaneEdit&)>;

    EuclideanEditor (const DrumLane& lane, Edit editLane, std::function<void()> beginGesture, std::function<void()> endGesture)
        : edit (std::move (editLane)), gestureBegin (std::move (beginGesture)), gestureEnd (std::move (endGesture))
    {
        struct Row
        {
            juce::Slider& slider;
            juce::Label& label;
            const char* text;
            double low, high;
            int value;
            const char* tooltip;
        };
        const Row rows[] = {
            { steps, stepsLabel, "Steps", 1, 32, lane.euclideanSteps,
              "How many steps the Euclidean pattern spreads its hits over. It loops on its own length, so it can run against the grid." },
            { pulses, pulsesLabel, "Pulses", 0, 32, lane.euclideanPulses,
              "How many hits, spread as evenly as possible. 3 in 8 is the tresillo; 5 in 8 is the cinquillo." },
            { rotation, rotationLabel, "Rotation", 0, 31, lane.euclideanRotation, "Turns the whole pattern later by this many steps." },
            { velocity, velocityLabel, "Velocity", 1, 127, lane.euclideanVelocity, "How hard every hit plays." },
        };

        for (const auto& row : rows)
        {
            auto& s = row.slider;
            s.setSliderStyle (juce::Slider::LinearBar);
            s.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 60, 20);
            s.setRange (row.low, row.high, 1.0);
            s.setValue (row.value, juce::dontSendNotification);
            s.setTooltip (row.tooltip);
            s.onValueChange = [this] { edit ([this] (DrumLane& l) { applyLive (l); }); };
            s.onDragStart = [this] { startGesture(); };
            s.onDragEnd = [this] { finishGesture(); };
            addAndMakeVisible (s);

            row.label.setText (row.text, juce::dontSendNotification);
            row.label.setFont (juce::Font (12.0f));
            addAndMakeVisible (row.label);
        }

        applyButton.setTooltip ("Copies this pattern into the step grid so you can edit the steps by hand, and turns Euclidean off.");
        applyButton.onClick = [this]
        {
            edit ([] (DrumLane& l) { applyToGrid (l); });
            dismiss();
        };
        addAndMakeVisible (applyButton);

        turnOffButton.setTooltip ("Goes back to the hand-drawn step grid for this drum.");
        turnOffButton.onClick = [this]
        {
            edit ([] (DrumLane& l) { turnOff (l); });
            dismiss();
        };
        addAndMakeVisible (turnOffButton);

        setSize (230, 178);
    }

    // A box that goes mid-drag (Escape, or its opener deleting it) ends the gesture here, so the
    // history is never left inside it.
    ~EuclideanEditor() override { finishGesture(); }

    void resized() override
    {
        auto inner = getLocalBounds().reduced (10);
        const std::array<std::pair<juce::Label*, juce::Slider*>, 4> rows {
            { { &stepsLabel, &steps }, { &pulsesLabel, &pulses }, { &rotationLabel, &rotation }, { &velocityLabel, &velocity } }
        };
        for (auto [label, slider] : rows)
        {
            auto row = inner.removeFromTop (24);
            label->setBounds (row.removeFromLeft (64));
            slider->setBounds (row);
            inner.removeFromTop (4);
        }
        inner.removeFromTop (4);
        auto buttons = inner.removeFromTop (26);
        const auto width = buttons.getWidth();
        applyButton.setBounds (buttons.removeFromLeft (std::min (width, width / 2 + 20)));
        buttons.removeFromLeft (6);
        turnOffButton.setBounds (buttons);
    }

    // The four values as the sliders show them; pulses no more than steps.
    void applyLive (DrumLane& lane) const
    {
        lane.euclideanSteps = juce::roundToInt (steps.getValue());
        lane.euclideanPulses = std::min (juce::roundToInt (pulses.getValue()), lane.euclideanSteps);
        lane.euclideanRotation = juce::roundToInt (rotation.getValue());
        lane.euclideanVelocity = (std::uint8_t) juce::roundToInt (velocity.getValue());
    }

    // The rhythm written into all 32 steps (repeating on its own length), every chance 100, the
    // ratchets as they were; the lane plays its grid again.
    static void applyToGrid (DrumLane& lane)
    {
        for (int j = 0; j < DrumLane::maxSteps; ++j)
        {
            const auto hit = GenerativeEngine::euclideanHit (lane.euclideanSteps, lane.euclideanPulses, lane.euclideanRotation,
                                                             (std::uint64_t) j);
            lane.velocities[(size_t) j] = hit ? lane.euclideanVelocity : (std::uint8_t) 0;
            lane.probabilities[(size_t) j] = 100;
        }
        lane.euclidean = false;
    }

    static void turnOff (DrumLane& lane) { lane.euclidean = false; }

private:
    void startGesture()
    {
        if (gestureOpen)
            return;
        gestureOpen = true;
        if (gestureBegin)
            gestureBegin();
    }

    void finishGesture()
    {
        if (! gestureOpen)
            return;
        gestureOpen = false;
        if (gestureEnd)
            gestureEnd();
    }

    void dismiss() { OwningCallOutBox::dismissHolding (*this); }

    const Edit edit;
    // Before the sliders: a slider deleted mid-drag still reports the drag's end as it goes.
    const std::function<void()> gestureBegin, gestureEnd;
    bool gestureOpen = false;
    juce::Slider steps, pulses, rotation, velocity;
    juce::Label stepsLabel, pulsesLabel, rotationLabel, velocityLabel;
    juce::TextButton applyButton { "Apply to grid" }, turnOffButton { "Turn off" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EuclideanEditor)
};
} // namespace

juce::Component::SafePointer<juce::CallOutBox> launchEuclideanEditor (DrumCallOutHost& host, int laneIndex, juce::Component& anchor)
{
    const HeldDrumPart part (host);
    if (part.index < 0)
        return {};

    const auto heldKey = HeldDrumPart::keyOfLane (host, part.index, laneIndex);
    if (heldKey < 0)
        return {};

    DrumLane lane;
    {
        auto& p = host.drumProcessor();
        const juce::ScopedLock lock (p.getPartSyncLock());
        lane = p.getPartClamped (part.index).drumLanes[(size_t) laneIndex];
    }

    // An edit reaches the lane only while its part is selected and the lane still holds its drum.
    auto edit = [&host, part, laneIndex, heldKey] (const EuclideanEditor::LaneEdit& laneEdit)
    {
        if (! part.isStillSelected (host))
            return;
        host.editLanes ([&laneEdit, laneIndex, heldKey] (std::vector<DrumLane>& lanes)
        {
            if (juce::isPositiveAndBelow (laneIndex, (int) lanes.size()) && lanes[(size_t) laneIndex].key == heldKey)
                laneEdit (lanes[(size_t) laneIndex]);
        });
    };

    // The processor's history outlives the box, so the editor can end its own gesture when it goes.
    auto& history = host.drumProcessor().getUndoHistory();
    auto editor = std::make_unique<EuclideanEditor> (lane, std::move (edit), [&history] { history.beginTransaction ("Euclidean"); },
                                                     [&history] { history.endTransaction(); });

    const auto row = laneIndex - host.firstShownLane();
    const auto area = row < 0 ? juce::Rectangle<int> (0, 26, anchor.getWidth(), std::max (0, anchor.getHeight() - 26))
                              : juce::Rectangle<int> (67, 26 + 21 * row, 16, 20);
    return OwningCallOutBox::launch (std::move (editor), anchor.localAreaToGlobal (area), nullptr);
}
} // namespace vesk::rules
