#include "ArrangementGridTestSupport.h"

#include <cmath>
#include <functional>
#include <iterator>

// The grid as the user works it: geometry, bar drags through the selected part's parameters with
// one undo step each, the row and chip menus, keys and the wheel. Mouse events are the framework's,
// menus are read from what the grid hands the dialog seam.

using namespace ArrangementGridTest;

//==================================================================================================
// Positions, rows, bottoms, the scroll limits and the zooms of a 980 px grid with the name column
// at its first width.
TEST (ArrangementGridGeometry, PositionsRowsScrollsAndZooms)
{
    Grid g (3, 300);
    auto& grid = *g.grid;
    ASSERT_EQ (grid.getNameColumnWidth(), 196);
    EXPECT_FLOAT_EQ (grid.measureX (0.0), 196.0f);
    EXPECT_FLOAT_EQ (grid.measureX (2.5), 196.0f + 65.0f);

    const struct { float x; int measure; } measures[] = { { 196.0f, 1 }, { 221.9f, 1 }, { 222.0f, 2 }, { 195.0f, 0 }, { 0.0f, -7 } };
    for (const auto& c : measures)
        EXPECT_EQ (grid.measureAtX (c.x), c.measure) << c.x;

    const struct { int y; int row; } rows[] = { { 47, -1 }, { 48, 0 }, { 77, 0 }, { 78, 1 }, { 137, 2 }, { 138, -1 } };
    for (const auto& c : rows)
        EXPECT_EQ (grid.rowAtY (c.y), c.row) << c.y;

    const struct { int h; int bottom; int viewport; } heights[] = { { 164, 48, 0 }, { 165, 49, 1 }, { 300, 184, 136 } };
    for (const auto& c : heights)
    {
        grid.setSize (980, c.h);
        EXPECT_EQ (grid.rowsBottom(), c.bottom) << c.h;
        EXPECT_EQ (grid.rowViewportHeight(), c.viewport) << c.h;
    }
    grid.setSize (980, 300);

    // 784 px at 26 px show 30.15 measures; the song area reaches 260 measures.
    const auto visible = 784.0f / 26.0f;
    grid.setScrollMeasures (1000.0f);
    EXPECT_NEAR (grid.getScrollMeasures(), 260.0f - visible, 1e-3);
    grid.setScrollMeasures (-5.0f);
    EXPECT_EQ (grid.getScrollMeasures(), 0.0f);
    // With the cursor at 400 the area reaches half a screen and 8 measures beyond it.
    grid.setCursorMeasure (400);
    grid.setScrollMeasures (1000.0f);
    EXPECT_NEAR (grid.getScrollMeasures(), 400.0f + visible * 0.5f + 8.0f - visible, 1e-3);

    // A zoom keeps the measure in the middle of the grid in the middle.
    grid.setScrollMeasures (10.0f);
    const auto centre = 784.0f / (2.0f * 26.0f) + 10.0f;
    grid.setMeasureWidth (52.0f);
    EXPECT_NEAR (grid.getScrollMeasures(), centre - 784.0f / (2.0f * 52.0f), 1e-4);
    grid.setMeasureWidth (1000.0f);
    EXPECT_EQ (grid.getMeasureWidth(), 400.0f);
    grid.setMeasureWidth (1.0f);
    EXPECT_EQ (grid.getMeasureWidth(), 6.0f);

    // Ctrl+wheel keeps the measure position under the mouse under it, and turns following off.
    grid.setMeasureWidth (26.0f);
    grid.setScrollMeasures (20.0f);
    const auto anchor = (500.0f - 196.0f) / grid.getMeasureWidth() + grid.getScrollMeasures();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    grid.mouseWheelMove (mouseEvent (grid, { 500.0f, 100.0f }, ctrl), wheel);
    EXPECT_NEAR (grid.getMeasureWidth(), 26.0f * std::pow (1.5f, 0.5f), 1e-3);
    EXPECT_NEAR ((500.0f - 196.0f) / grid.getMeasureWidth() + grid.getScrollMeasures(), anchor, 1e-3);
    EXPECT_EQ (grid.getScrollMode(), ArrangementGridContent::ScrollMode::off);
}

// The first height fits the parts between 300 and 680 px; the controls sit right-aligned on one
// line 78 px above the bottom.
TEST (ArrangementGridGeometry, FirstHeightsAndControlBounds)
{
    for (const auto& [parts, height] : { std::pair { 4, 300 }, { 10, 472 }, { 15, 622 }, { 1, 300 } })
    {
        auto p = ProcessorTest::withParts (parts);
        ArrangementGridContent grid (*p);
        EXPECT_EQ (grid.getWidth(), 980);
        EXPECT_EQ (grid.getHeight(), height) << parts;
    }

    Grid g (3, 300);
    std::map<juce::String, juce::Rectangle<int>> bounds;
    for (auto* child : g.grid->getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            bounds[b->getButtonText()] = b->getBounds();
        if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            bounds["combo"] = child->getBounds();
        EXPECT_FALSE (child->getWantsKeyboardFocus());
        EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus());
    }
    EXPECT_EQ (bounds["combo"], juce::Rectangle<int> (838, 222, 132, 24));
    EXPECT_EQ (bounds["+"], juce::Rectangle<int> (796, 222, 32, 24));
    EXPECT_EQ (bounds["-"], juce::Rectangle<int> (760, 222, 32, 24));
    EXPECT_EQ (bounds["Play  (Space)"], juce::Rectangle<int> (586, 222, 162, 24));
    EXPECT_TRUE (g.grid->getWantsKeyboardFocus());
}

// Where the zones of a part's bars lie.
TEST (ArrangementGridGeometry, HitZones)
{
    Grid g (2, 300);
    g.setArrangement (0, { 5, 4, 2 }); // plays 5-8, 11-14, ...
    g.setArrangement (1, { 5, 0, 0 }); // from 5 on
    using Z = ArrangementGridContent::HitZone;
    const struct { int row; float x; Z zone; } cases[] = {
        { 0, g.x (4), Z::enterEdge },      { 0, g.x (4) - 5.0f, Z::enterEdge }, { 0, g.x (4) - 6.0f, Z::none },
        { 0, g.x (6), Z::body },           { 0, g.x (8), Z::lengthEdge },       { 0, g.x (10), Z::restEdge },
        { 0, g.x (12), Z::body },          { 0, g.x (9), Z::none },             { 1, g.x (4), Z::enterEdge },
        { 1, g.x (20), Z::body },          { 1, g.x (2), Z::none },
    };
    for (const auto& c : cases)
    {
        const auto hit = g.grid->hitTest ((int) c.x, (int) g.rowY (c.row));
        EXPECT_EQ (hit.row, c.row);
        EXPECT_EQ ((int) hit.zone, (int) c.zone) << "row " << c.row << " x " << c.x;
    }
    EXPECT_EQ (g.grid->hitTest (100, (int) g.rowY (1)).row, 1) << "the name column names the row";
    EXPECT_EQ ((int) g.grid->hitTest (100, (int) g.rowY (1)).zone, (int) Z::none);
    EXPECT_EQ (g.grid->hitTest (300, 30).row, -1);
}

//==================================================================================================
// Each drag writes the parameters as it goes, reaches the part through the block's copy, and is
// one undo step named by what was dragged.
TEST (ArrangementGridDrag, EdgesAndBodiesInWholeMeasures)
{
    const struct
    {
        const char* what;
        PartArrangement before;
        double from, to; // measure positions (0-based) of the press and the release
        PartArrangement after;
        const char* step;
    } cases[] = {
        { "enter 5 length 4 left edge to 12", { 5, 4, 0 }, 4.0, 11.0, { 8, 1, 0 }, "Arrange: Come In" },
        { "enter 5 length 4 left edge to 2", { 5, 4, 0 }, 4.0, 1.0, { 2, 7, 0 }, "Arrange: Come In" },
        { "length 0 left edge to 3", { 5, 0, 0 }, 4.0, 2.0, { 3, 0, 0 }, "Arrange: Come In" },
        { "left edge snaps to the nearest boundary", { 5, 0, 0 }, 4.0, 7.4, { 8, 0, 0 }, "Arrange: Come In" },
        { "right edge to 6", { 1, 4, 0 }, 4.0, 6.0, { 1, 6, 0 }, "Arrange: Play For" },
        { "right edge before the start plays one", { 3, 4, 0 }, 6.0, 1.0, { 3, 1, 0 }, "Arrange: Play For" },
        { "rest edge to 7", { 1, 2, 2 }, 4.0, 6.0, { 1, 2, 4 }, "Arrange: Rest For" },
        { "body 3 right", { 5, 4, 0 }, 5.5, 8.5, { 8, 4, 0 }, "Arrange: Move Part" },
        { "body never before 1", { 5, 4, 0 }, 5.5, 0.2, { 1, 4, 0 }, "Arrange: Move Part" },
        { "whole-song body moves to 3", { 1, 0, 0 }, 5.5, 7.5, { 3, 0, 0 }, "Arrange: Move Part" },
    };
    for (const auto& c : cases)
    {
        Grid g (2, 300);
        g.setArrangement (0, c.before);
        const juce::Point<float> from { g.x (c.from), g.rowY (0) }, to { g.x (c.to), g.rowY (0) };
        g.down (from);
        ASSERT_TRUE (g.grid->isDraggingBar()) << c.what;
        g.dragTo (from, to);
        EXPECT_EQ (g.parameters(), c.after) << c.what << ": the parameters follow the drag";
        EXPECT_EQ (g.grid->displayedArrangement (0), c.after) << c.what;
        g.up (from, to);
        EXPECT_FALSE (g.grid->isDraggingBar());
        EXPECT_EQ (g.partAfterBlock (0), c.after) << c.what;
        EXPECT_EQ (g.steps(), juce::StringArray { c.step }) << c.what;
    }
}

// The right edge of a part that plays on does not exist; a body drag is held below 257; a press
// moved less than 4 px is a click that moves the cursor; a drag back to where it began leaves no
// step; a drag at the right edge scrolls a quarter measure per move.
TEST (ArrangementGridDrag, EdgeCases)
{
    {
        Grid g (2, 300);
        g.setArrangement (0, { 5, 0, 0 });
        EXPECT_NE ((int) g.grid->hitTest ((int) g.x (30), (int) g.rowY (0)).zone,
                   (int) ArrangementGridContent::HitZone::lengthEdge);
    }
    {
        Grid g (2, 300);
        g.setArrangement (0, { 250, 4, 0 });
        g.grid->setScrollMeasures (240.0f);
        const juce::Point<float> from { g.x (250.5), g.rowY (0) }, to { g.x (258.5), g.rowY (0) };
        g.drag (from, to);
        EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 256, 4, 0 }));
    }
    {
        Grid g (2, 300);
        g.setArrangement (0, { 5, 4, 0 });
        const juce::Point<float> from { g.x (5.5), g.rowY (0) }, to { from.x + 3.0f, from.y };
        g.drag (from, to);
        EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 5, 4, 0 }));
        EXPECT_TRUE (g.steps().isEmpty()) << g.steps().joinIntoString (", ");
        EXPECT_EQ (g.grid->getCursorMeasure(), 6) << "a click on a bar moves the cursor";

        const juce::Point<float> away { g.x (9.5), g.rowY (0) };
        g.down (from);
        g.dragTo (from, away);
        g.dragTo (from, from);
        g.up (from, from);
        EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 5, 4, 0 }));
        EXPECT_TRUE (g.steps().isEmpty()) << "a drag that changed nothing leaves no step";
    }
    {
        Grid g (2, 300);
        g.setArrangement (0, { 5, 0, 0 });
        const juce::Point<float> from { g.x (4), g.rowY (0) }, edge { 975.0f, g.rowY (0) };
        g.down (from);
        for (int i = 0; i < 4; ++i)
            g.dragTo (from, edge);
        EXPECT_FLOAT_EQ (g.grid->getScrollMeasures(), 1.0f);
        g.up (from, edge);
    }
}

// Ctrl+Z in the grid takes a drag back after another part was selected; during a drag it and
// Return do nothing.
TEST (ArrangementGridDrag, UndoAfterAnotherPartWasSelectedAndNotDuringADrag)
{
    Grid g (3, 300);
    g.setArrangement (0, { 5, 4, 0 });
    const juce::Point<float> from { g.x (5.5), g.rowY (0) }, to { g.x (8.5), g.rowY (0) };
    g.down (from);
    g.dragTo (from, to);
    const auto cursor = g.grid->getCursorMeasure();
    EXPECT_TRUE (g.grid->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FALSE (g.grid->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (g.grid->getCursorMeasure(), cursor);
    EXPECT_EQ (g.parameters(), (PartArrangement { 8, 4, 0 }));
    g.up (from, to);

    g.processor->selectPart (2);
    EXPECT_TRUE (g.grid->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_EQ (g.processor->getSelectedPartIndex(), 0) << "the step shows the part it was made on";
    EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 5, 4, 0 }));
    EXPECT_TRUE (g.grid->keyPressed (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 0)));
    EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 8, 4, 0 }));
}

// The selection moving to another part during a drag (host automation, OSC) ends the drag: what
// was done stays one step on the dragged part, and nothing more lands on the other one.
TEST (ArrangementGridDrag, ASelectionChangeMidDragEndsIt)
{
    Grid g (3, 300);
    g.setArrangement (0, { 5, 4, 0 });
    g.setArrangement (1, { 2, 2, 0 });
    const juce::Point<float> from { g.x (5.5), g.rowY (0) };
    g.down (from);
    g.dragTo (from, { g.x (7.5), from.y });
    g.processor->applyParametersToEngine(); // a block takes the move into the part
    g.processor->selectPart (1);
    g.dragTo (from, { g.x (9.5), from.y });
    EXPECT_FALSE (g.grid->isDraggingBar());
    g.up (from, { g.x (9.5), from.y });
    EXPECT_EQ (g.partAfterBlock (1), (PartArrangement { 2, 2, 0 }));
    g.processor->selectPart (0);
    EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 7, 4, 0 }));
    EXPECT_EQ (g.steps(), juce::StringArray { "Arrange: Move Part" });
    g.processor->getUndoHistory().undo();
    EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 5, 4, 0 }));

    // A removed part ends it too, with nothing open.
    g.down (from);
    g.dragTo (from, { g.x (7.5), from.y });
    ASSERT_TRUE (g.processor->removePart (3));
    g.dragTo (from, { g.x (9.5), from.y });
    EXPECT_FALSE (g.grid->isDraggingBar());
}

// Undo and then redo of a drag that the selection cut short put back on each part what it held:
// the step ends where the drag was when the other part came into the parameters, whether the
// selection moved through the processor or as a host moves the selected-part parameter.
TEST (ArrangementGridDrag, RedoAfterASelectionChangeMidDragWritesOnlyTheDraggedPart)
{
    const std::function<void (VeskSamplerAudioProcessor&)> selectSecond[] = {
        [] (VeskSamplerAudioProcessor& p) { p.selectPart (1); },
        [] (VeskSamplerAudioProcessor& p) { ProcessorTest::setPlain (p, "generativeSelectedPart", 2.0f); },
    };
    for (size_t way = 0; way < std::size (selectSecond); ++way)
    {
        SCOPED_TRACE (way);
        Grid g (3, 300);
        g.setArrangement (0, { 5, 4, 0 });
        g.setArrangement (1, { 2, 2, 3 });
        const juce::Point<float> from { g.x (5.5), g.rowY (0) }, to { g.x (9.5), g.rowY (0) };
        g.down (from);
        g.dragTo (from, { g.x (7.5), from.y });
        g.processor->applyParametersToEngine(); // a block takes the move into the part
        selectSecond[way] (*g.processor);
        ASSERT_EQ (g.processor->getSelectedPartIndex(), 1);
        g.dragTo (from, to);
        g.up (from, to);
        EXPECT_EQ (g.steps(), juce::StringArray { "Arrange: Move Part" });
        EXPECT_EQ (g.partAfterBlock (1), (PartArrangement { 2, 2, 3 }));
        EXPECT_EQ (ProcessorTest::part (*g.processor, 0).arrangeEnterMeasure, 7);

        auto& history = g.processor->getUndoHistory();
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 5, 4, 0 }));
        EXPECT_EQ (g.partAfterBlock (1), (PartArrangement { 2, 2, 3 }));
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (g.processor->getSelectedPartIndex(), 0);
        EXPECT_EQ (g.partAfterBlock (0), (PartArrangement { 7, 4, 0 }));
        EXPECT_EQ (g.partAfterBlock (1), (PartArrangement { 2, 2, 3 }));
        EXPECT_EQ (g.parameters(), (PartArrangement { 7, 4, 0 }));
    }
}

//==================================================================================================
// The row menu's texts and enabled items for three arrangements at a few measures.
TEST (ArrangementGridMenus, RowMenuTextsAndStates)
{
    const struct
    {
        PartArrangement a;
        int measure;
        bool whole, comeIn, stopAfter, comeBack, dontComeBack;
    } cases[] = {
        { { 1, 0, 0 }, 1, false, false, true, false, false },
        { { 1, 0, 0 }, 7, false, true, true, false, false },
        { { 5, 4, 0 }, 5, true, false, true, false, false },
        { { 5, 4, 0 }, 8, true, true, false, false, false },
        { { 5, 4, 0 }, 9, true, true, true, false, false },
        { { 5, 4, 0 }, 10, true, true, true, true, false },
        { { 5, 4, 0 }, 3, true, true, false, false, false },
        { { 3, 2, 1 }, 4, true, true, false, false, true },
        { { 3, 2, 1 }, 5, true, true, true, false, true },
        { { 3, 2, 1 }, 6, true, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        Grid g (2, 300);
        g.setArrangement (0, c.a);
        g.down ({ g.x (c.measure - 0.5), g.rowY (0) }, right);
        ASSERT_EQ (g.seam.menus.size(), 1u);
        const auto m = juce::String (c.measure);
        const auto items = itemsOf (g.seam.lastMenu().menu);
        ASSERT_EQ (items.size(), 6u);
        EXPECT_EQ (items[0].text, "Part 1, measure " + m);
        const std::vector<MenuLine> expected = { { "Plays the whole song", c.whole },
                                                 { "Come in at measure " + m, c.comeIn },
                                                 { "Stop after measure " + m, c.stopAfter },
                                                 { "Come back at measure " + m, c.comeBack },
                                                 { "Don't come back", c.dontComeBack } };
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (items[i + 1].text, expected[i].text);
            EXPECT_EQ (items[i + 1].enabled, expected[i].enabled)
                << expected[i].text << " for " << c.a.enterMeasure << "/" << c.a.lengthMeasures << "/" << c.a.restMeasures;
        }
    }
}

// A chosen item changes the part as one named step (selecting the part first); one that would not
// change it records nothing; a dismissed menu, a menu of a changed part list and one answered after
// the grid went do nothing.
TEST (ArrangementGridMenus, ChoicesApplyAsOneStep)
{
    const struct { int item; int measure; PartArrangement after; const char* step; } cases[] = {
        { 1, 9, { 1, 0, 0 }, "Arrange: Plays The Whole Song" }, { 2, 9, { 9, 2, 1 }, "Arrange: Come In" },
        { 3, 9, { 3, 7, 1 }, "Arrange: Stop After" },           { 4, 9, { 3, 2, 4 }, "Arrange: Come Back" },
        { 5, 9, { 3, 2, 0 }, "Arrange: Don't Come Back" },
    };
    for (const auto& c : cases)
    {
        Grid g (2, 300);
        g.setArrangement (1, { 3, 2, 1 });
        g.down ({ g.x (c.measure - 0.5), g.rowY (1) }, right);
        EXPECT_EQ (g.processor->getSelectedPartIndex(), 0) << "a right press selects nothing yet";
        g.seam.answerMenu (0, c.item);
        EXPECT_EQ (g.processor->getSelectedPartIndex(), 1);
        EXPECT_EQ (g.partSelected, 1);
        EXPECT_EQ (g.partAfterBlock (1), c.after) << c.step;
        EXPECT_EQ (g.steps(), juce::StringArray { c.step });
    }

    Grid g (3, 300);
    g.setArrangement (0, { 3, 2, 1 });
    g.down ({ g.x (2.5), g.rowY (0) }, right);
    g.seam.answerMenu (0, 2); // come in at 3: already
    g.down ({ g.x (2.5), g.rowY (0) }, right);
    g.seam.answerMenu (1, 0);
    EXPECT_TRUE (g.steps().isEmpty());

    g.down ({ g.x (8.5), g.rowY (1) }, right);
    ASSERT_TRUE (g.processor->removePart (1));
    g.seam.answerMenu (2, 2);
    EXPECT_TRUE (g.steps().isEmpty()) << "the row names another part now";
    EXPECT_EQ (g.partAfterBlock (0).enterMeasure, 1);

    g.down ({ g.x (8.5), g.rowY (0) }, right);
    g.grid = nullptr;
    g.seam.answerMenu (3, 2);
    EXPECT_TRUE (g.steps().isEmpty());
}

// The chips: S solos (and unmutes), M mutes (and unsolos) but not a soloed part; their right-click
// menus clear all, enabled only when there is something to clear.
TEST (ArrangementGridMenus, ChipsAndTheirClearMenus)
{
    Grid g (3, 300);
    auto& engine = g.processor->getEngine();
    const auto solo = [&] (int row) { return juce::Point<float> (196.0f - 52.0f + 11.0f, g.rowY (row)); };
    const auto mute = [&] (int row) { return juce::Point<float> (196.0f - 26.0f + 11.0f, g.rowY (row)); };

    g.down (mute (1));
    EXPECT_TRUE (engine.partMuted[1].get());
    g.down (solo (1));
    EXPECT_TRUE (engine.partSoloed[1].get());
    EXPECT_FALSE (engine.partMuted[1].get()) << "a part soloed loses its mute";
    g.down (mute (1));
    EXPECT_FALSE (engine.partMuted[1].get()) << "the M of a soloed part changes nothing";
    EXPECT_TRUE (engine.partSoloed[1].get());
    EXPECT_EQ (g.muteSoloChanges, 3);
    EXPECT_EQ (g.processor->getSelectedPartIndex(), 0) << "a chip selects nothing";

    g.down (solo (0), right);
    ASSERT_EQ (g.seam.menus.size(), 1u);
    auto items = itemsOf (g.seam.lastMenu().menu);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Clear All Solos");
    EXPECT_TRUE (items[0].enabled);
    g.seam.answerMenu (0, 1);
    EXPECT_FALSE (engine.partSoloed[1].get());
    EXPECT_EQ (g.muteSoloChanges, 4);

    g.down (mute (2), right);
    items = itemsOf (g.seam.lastMenu().menu);
    EXPECT_EQ (items[0].text, "Clear All Mutes");
    EXPECT_FALSE (items[0].enabled);
    g.down (mute (2));
    g.down (mute (2), right);
    EXPECT_TRUE (itemsOf (g.seam.lastMenu().menu)[0].enabled);
    g.seam.answerMenu (2, 1);
    EXPECT_FALSE (engine.partMuted[2].get());

    g.down ({ 60.0f, g.rowY (2) });
    EXPECT_EQ (g.processor->getSelectedPartIndex(), 2) << "the rest of the name column selects";
    EXPECT_EQ (g.partSelected, 1);
}

//==================================================================================================
// Return goes back to the start (restarting playback while playing), Space plays or stops, other
// keys pass on; the header and empty grid move the cursor; the wheel scrolls sideways or the rows.
TEST (ArrangementGridKeys, KeysClicksAndTheWheel)
{
    Grid g (15, 300);
    auto& grid = *g.grid;
    g.down ({ g.x (8.5), 10.0f });
    EXPECT_EQ (grid.getCursorMeasure(), 9);
    g.down ({ g.x (11.5), g.rowY (0) }, left); // a stock part plays the whole song: body
    g.up ({ g.x (11.5), g.rowY (0) }, { g.x (11.5), g.rowY (0) });
    EXPECT_EQ (grid.getCursorMeasure(), 12);
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (g.playFrom, std::vector<int> { 12 });

    grid.setScrollMeasures (40.0f);
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (grid.getCursorMeasure(), 1);
    EXPECT_EQ (grid.getScrollMeasures(), 0.0f);
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));

    g.processor->setPlaying (true);
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (g.playFrom, (std::vector<int> { 12, 1 }));
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (g.stopRequests, 1);
    g.down ({ g.x (20.5), 10.0f });
    EXPECT_EQ (g.playFrom.back(), 21) << "while playing a click jumps";
    EXPECT_EQ (grid.getCursorMeasure(), 1) << "and the cursor keeps its place";
    g.processor->setPlaying (false);

    // 15 rows do not fit 300 px: the wheel scrolls them, Shift or a sideways wheel the measures.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    grid.mouseWheelMove (mouseEvent (grid, { 500.0f, 100.0f }, {}), wheel);
    EXPECT_EQ (grid.getRowScroll(), 80);
    EXPECT_EQ (grid.getScrollMode(), ArrangementGridContent::ScrollMode::follow);
    wheel.deltaY = -10.0f;
    grid.mouseWheelMove (mouseEvent (grid, { 500.0f, 100.0f }, {}), wheel);
    EXPECT_EQ (grid.getRowScroll(), 15 * 30 - 136);
    wheel.deltaY = -1.0f;
    grid.mouseWheelMove (mouseEvent (grid, { 500.0f, 100.0f }, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_FLOAT_EQ (grid.getScrollMeasures(), 12.0f);
    EXPECT_EQ (grid.getScrollMode(), ArrangementGridContent::ScrollMode::off);
    wheel.deltaY = 0.0f;
    wheel.deltaX = 0.25f;
    wheel.isReversed = true;
    grid.mouseWheelMove (mouseEvent (grid, { 500.0f, 100.0f }, {}), wheel);
    EXPECT_FLOAT_EQ (grid.getScrollMeasures(), 15.0f);
}

// The name column's divider drags between 140 and w - 300 (at most 520), the next grid starts at
// the width chosen, and a double click puts it back to 196.
TEST (ArrangementGridKeys, TheDividerAndItsMemory)
{
    {
        Grid g (2, 300);
        const juce::Point<float> from { 196.0f, 100.0f };
        g.drag (from, { 300.0f, 100.0f });
        EXPECT_EQ (g.grid->getNameColumnWidth(), 300);
        g.drag ({ 300.0f, 100.0f }, { 900.0f, 100.0f });
        EXPECT_EQ (g.grid->getNameColumnWidth(), 520);
        g.drag ({ 520.0f, 100.0f }, { 0.0f, 100.0f });
        EXPECT_EQ (g.grid->getNameColumnWidth(), 140);
        g.drag ({ 140.0f, 100.0f }, { 240.0f, 100.0f });
    }
    {
        Grid g (2, 300);
        EXPECT_EQ (g.grid->getNameColumnWidth(), 240);
        g.grid->mouseDoubleClick (mouseEvent (*g.grid, { 242.0f, 100.0f }, left, 2));
        EXPECT_EQ (g.grid->getNameColumnWidth(), 196);
    }
    Grid g (2, 300);
    EXPECT_EQ (g.grid->getNameColumnWidth(), 196);
}

// Sizes from 640 x 300 to 2400 x 900, 0 and 15 parts at the highest settings, zooms at both ends
// and a cursor 100,000 measures in: painting and pressing everywhere leaves nothing open.
TEST (ArrangementGridKeys, UnusualSizesAndSettings)
{
    for (const auto parts : { 0, 15 })
        for (const auto& size : { juce::Point<int> (640, 300), { 2400, 900 }, { 640, 120 } })
            for (const auto width : { 6.0f, 400.0f })
            {
                Grid g (parts, size.y);
                g.grid->setSize (size.x, size.y);
                for (int i = 0; i < parts; ++i)
                    g.setArrangement (i, { 256, 256, 256 });
                g.grid->setMeasureWidth (width);
                g.grid->setCursorMeasure (100000);
                g.grid->centreOnCursor();
                g.snapshot();
                for (int y = 0; y < size.y; y += 37)
                    for (int x = 0; x < size.x; x += 53)
                    {
                        g.down ({ (float) x, (float) y });
                        g.dragTo ({ (float) x, (float) y }, { (float) x + 40.0f, (float) y });
                        g.up ({ (float) x, (float) y }, { (float) x + 40.0f, (float) y });
                        ASSERT_FALSE (g.grid->isDraggingBar());
                    }
                g.snapshot();
                for (size_t i = 0; i < g.seam.menus.size(); ++i)
                    g.seam.answerMenu (i, 0);
            }
}
