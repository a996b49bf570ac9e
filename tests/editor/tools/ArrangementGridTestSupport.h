/*
 * Drives the arrangement grid with no window: Grid builds a processor and the grid over it, feeds
 * mouse events straight to the grid's handlers and counts its callbacks. Tests set a part's
 * arrangement, gesture at points from x() and rowY(), then read back the parameters, the part, the
 * undo steps or a picture. A parameter edit reaches the part only once partAfterBlock applies it.
 */
#pragma once

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ArrangementGridContent.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/UndoHistory.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ArrangementGridTest
{
using WidgetTest::left;
using WidgetTest::mouseEvent;
using WidgetTest::right;

inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };

// A grid of 980 x h over a processor with `parts` stock parts (part 1 selected), and what its
// callbacks were asked.
struct Grid
{
    explicit Grid (int parts = 3, int height = 300)
    {
        processor = ProcessorTest::withParts (parts);
        grid = std::make_unique<ArrangementGridContent> (*processor, seam);
        grid->setSize (980, height);
        grid->onPartSelected = [this] { ++partSelected; };
        grid->onStopRequested = [this] { ++stopRequests; };
        grid->onPlayFromMeasure = [this] (int m) { playFrom.push_back (m); };
        grid->onMuteSoloChanged = [this] { ++muteSoloChanges; };
    }

    // Destroys the grid while the processor, the seam and the counters its callbacks capture still
    // exist; playFrom is declared after the grid and would otherwise go first.
    ~Grid() { grid = nullptr; }

    void setArrangement (int index, PartArrangement a)
    {
        auto& p = ProcessorTest::part (*processor, index);
        p.arrangeEnterMeasure = a.enterMeasure;
        p.arrangeLengthMeasures = a.lengthMeasures;
        p.arrangeRestMeasures = a.restMeasures;
        // The selected part is overwritten from the parameters when they are applied, so they must
        // take the new values too.
        if (index == processor->getSelectedPartIndex())
            processor->pushSelectedPartToParameters();
    }

    PartArrangement parameters() const
    {
        return { juce::roundToInt (ProcessorTest::plain (*processor, "generativeArrangeEnter")),
                 juce::roundToInt (ProcessorTest::plain (*processor, "generativeArrangeLength")),
                 juce::roundToInt (ProcessorTest::plain (*processor, "generativeArrangeRest")) };
    }

    // Applies the parameters as a block would, without rendering audio.
    PartArrangement partAfterBlock (int index)
    {
        processor->applyParametersToEngine();
        const auto& p = ProcessorTest::part (*processor, index);
        return { p.arrangeEnterMeasure, p.arrangeLengthMeasures, p.arrangeRestMeasures };
    }

    // Newest step first.
    juce::StringArray steps() const { return processor->getUndoHistory().getManager().getUndoDescriptions(); }

    // The x of a measure boundary (0-based position) and the y of a row's middle.
    float x (double position) const { return grid->measureX (position); }
    // Rows start at y 48 and are 30 high, so unscrolled row 2 has its middle at 48 + 60 + 15 =
    // 123.
    float rowY (int row) const { return (float) (48 + 30 * row + 15 - grid->getRowScroll()); }

    void down (juce::Point<float> p, juce::ModifierKeys mods = left) { grid->mouseDown (mouseEvent (*grid, p, mods)); }
    void dragTo (juce::Point<float> from, juce::Point<float> to) { grid->mouseDrag (mouseEvent (*grid, to, left, 1, from)); }
    void up (juce::Point<float> from, juce::Point<float> to) { grid->mouseUp (mouseEvent (*grid, to, left, 1, from)); }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        down (from);
        dragTo (from, to);
        up (from, to);
    }

    juce::Image snapshot()
    {
        // At scale 1 an image pixel has the same coordinates as the grid's layout.
        return grid->createComponentSnapshot (grid->getLocalBounds(), false, 1.0f);
    }

    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<ArrangementGridContent> grid;
    int partSelected = 0, stopRequests = 0, muteSoloChanges = 0;
    std::vector<int> playFrom;
};

struct MenuLine
{
    juce::String text;
    bool enabled;
};

// Lists the top level only, without entering submenus; separators count as lines, so they shift
// the indices.
inline std::vector<MenuLine> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lines.push_back ({ it.getItem().text, it.getItem().isEnabled });
    return lines;
}
} // namespace ArrangementGridTest
