#pragma once

#include "editor/RecordingDialogSeam.h"
#include "editor/EditorTestSupport.h"
#include "editor/rules/DrumPatternPanel.h"
#include "processor/UndoHistory.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DrumPatternTest
{
using Panel = vesk::rules::DrumPatternPanel;
using Target = Panel::Target;

inline constexpr int drumPart = 2; // the demo's "Drums", on channel 3

// Lanes on these keys with empty grids.
inline std::vector<DrumLane> lanesOn (std::initializer_list<int> keys)
{
    std::vector<DrumLane> lanes;
    for (const auto key : keys)
    {
        DrumLane lane;
        lane.key = key;
        lanes.push_back (lane);
    }
    return lanes;
}

// The demo on a processor with its Drum part selected and a panel of the editor's size on it,
// shown; the history starts empty.
struct Rig
{
    explicit Rig (std::vector<DrumLane> lanes = lanesOn ({ 36, 38, 42, 46 }), int width = 800, int height = 202)
        : processor (EditorTest::demoProcessor())
    {
        processor->selectPart (drumPart);
        processor->setPartDrumSettings (drumPart, 16, 2, 0.0f, 1);
        processor->setPartDrumLanes (drumPart, std::move (lanes));
        processor->getUndoHistory().clear();
        panel = std::make_unique<Panel> (*processor, seam);
        panel->setBounds (0, 0, width, height);
        panel->setVisible (true);
        panel->refreshFromPart();
    }

    ~Rig()
    {
        panel = nullptr;
        processor = nullptr;
    }

    GenerativePart& part() { return processor->getEngine().tmpl->parts[(size_t) drumPart]; }
    std::vector<DrumLane>& lanes() { return part().drumLanes; }
    UndoHistory& history() { return processor->getUndoHistory(); }
    juce::StringArray undoNames() const { return processor->getUndoHistory().getManager().getUndoDescriptions(); }

    // The centre of a step's cell (0-based step on the shown page) in the row of a shown lane.
    juce::Point<float> cell (int row, int step) const
    {
        const auto g = panel->grid();
        return { (float) g.cellLeft (step % 16) + (float) g.cellHitWidth() * 0.5f, (float) g.rowTop (row) + 10.0f };
    }
    juce::Point<float> laneBox (int row, float x = 30.0f) const { return { x, (float) panel->grid().rowTop (row) + 10.0f }; }
    juce::Point<float> euclidBox (int row) const { return { 75.0f, (float) panel->grid().rowTop (row) + 10.0f }; }

    void down (juce::Point<float> p, juce::ModifierKeys mods = WidgetTest::left) { panel->mouseDown (WidgetTest::mouseEvent (*panel, p, mods)); }
    void dragTo (juce::Point<float> p, juce::Point<float> from) { panel->mouseDrag (WidgetTest::mouseEvent (*panel, p, WidgetTest::left, 1, from)); }
    void up (juce::Point<float> p) { panel->mouseUp (WidgetTest::mouseEvent (*panel, p, WidgetTest::left)); }

    // Answers the last menu shown with an item.
    void answerLastMenu (int itemId)
    {
        ASSERT_FALSE (seam.menus.empty());
        seam.answerMenu (seam.menus.size() - 1, itemId);
    }

    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<Panel> panel;
};

// A drag event of the main mouse source that has moved since its press at downAt.
inline juce::MouseEvent draggedEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, WidgetTest::left, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, downAt, now, 1, true);
}

// A press on a bar slider at its value's place, drags along it until it shows the value, and the
// release.
inline void dragSliderTo (juce::Slider& s, double value)
{
    auto to = juce::Point<float> ((float) s.getPositionOfValue (s.getValue()), s.getHeight() * 0.5f);
    const auto from = to;
    s.mouseDown (WidgetTest::mouseEvent (s, from, WidgetTest::left));
    const auto direction = value > s.getValue() ? 0.25f : -0.25f;
    for (int i = 0; i < 8000 && ! juce::approximatelyEqual (s.getValue(), value); ++i)
    {
        to.x += direction;
        s.mouseDrag (draggedEvent (s, to, from));
    }
    s.mouseUp (draggedEvent (s, to, from));
}

// The children of the panel, by what they are.
template <typename T>
std::vector<T*> childrenOf (juce::Component& c)
{
    std::vector<T*> out;
    for (auto* child : c.getChildren())
        if (auto* t = dynamic_cast<T*> (child))
            out.push_back (t);
    return out;
}
} // namespace DrumPatternTest
