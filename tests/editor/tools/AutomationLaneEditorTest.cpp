/*
 * Drives the lane editor as a user would and compares the lane stored in the processor, the
 * editor's working copy and the texts in its rows. LaneFixture supplies the processor and opens
 * the editor on a given lane; a test then edits the controls, pumps the message loop and reads the
 * lane back with stored(). The order matters, because typed text reaches the lane when its field
 * is left, and outside changes reach the rows on a timer. The last tests cover edits overtaken by
 * part changes and a lane of 2000 points.
 */
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/CallOutTexts.h"

#include "CallOutTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <algorithm>
#include <functional>

using namespace ToolWindowTest;

using namespace CallOutTest;


// Each edit of the controls reaches the processor's lane as a whole; the rows show it afterwards.
TEST (AutomationLaneEditor, EditsOfTheControlsChangeTheLane)
{
    // Normalised levels run from 0 to 1, so -1 cannot be mistaken for a level that a row really
    // expects.
    constexpr float knob = -1.0f; // stands for the knob's level at the time of the edit
    // The fields from mode on describe the lane expected after the edit. Chance defaults to 1, so
    // only the rows that type a chance name it.
    struct Row
    {
        const char* what;
        AutomationTarget target;
        AutomationLane before;
        std::function<void (LaneFixture&, AutomationLaneEditor&)> edit;
        int mode;
        float length;
        Points points;
        float chance = 1.0f;
    };
    // The ids of the mode combo are one above the lane's mode numbers: id 2 stores mode 1 (loop)
    // and id 3 stores mode 2 (timeline), the first argument of makeLane.
    const auto loopId = 2, timelineId = 3;
    // Loop points start at 0 and timeline points at bar 1, so changing the mode shifts the points
    // and keeps their spacing. Points at 2 and 3.3 become 0 and 1.3, and the loop gets a length
    // that holds the span: 1.3 gives 1.5, 2 stays at 2, and 0.05 is lifted to 0.25. Changing the
    // length scales the positions instead: from 1 to 2, the point at 0.5 goes to 1. The levels
    // stay as they were in both cases.
    const Row rows[] {
        { "Loop on an empty lane", AutomationTarget::Cutoff, makeLane (0, 1.0f, {}),
          [] (auto& f, auto& e) { f.choose (e.modeCombo, 2); }, AutomationLane::loop, 1.0f, { { 0, knob }, { 1, knob } } },
        { "Timeline on an empty lane", AutomationTarget::Volume, makeLane (0, 1.0f, {}),
          [] (auto& f, auto& e) { f.choose (e.modeCombo, 3); }, AutomationLane::timeline, 1.0f, { { 1, knob }, { 2, knob } } },
        { "Loop to Timeline moves every point on by a bar", AutomationTarget::Pan,
          makeLane (1, 2.0f, { { 0, 0.1f }, { 1, 0.5f }, { 2, 0.9f } }),
          [=] (auto& f, auto& e) { f.choose (e.modeCombo, timelineId); }, AutomationLane::timeline, 2.0f,
          { { 1, 0.1f }, { 2, 0.5f }, { 3, 0.9f } } },
        { "Timeline to Loop: a span of 1.3 loops over 1.5", AutomationTarget::Pan,
          makeLane (2, 1.0f, { { 2, 0.2f }, { 3.3f, 0.8f } }),
          [=] (auto& f, auto& e) { f.choose (e.modeCombo, loopId); }, AutomationLane::loop, 1.5f, { { 0, 0.2f }, { 1.3f, 0.8f } } },
        { "Timeline to Loop: a span of 2 loops over 2", AutomationTarget::Pan,
          makeLane (2, 1.0f, { { 1, 0.2f }, { 3, 0.8f } }),
          [=] (auto& f, auto& e) { f.choose (e.modeCombo, loopId); }, AutomationLane::loop, 2.0f, { { 0, 0.2f }, { 2, 0.8f } } },
        { "Timeline to Loop: a span of 0.05 loops over a quarter", AutomationTarget::Pan,
          makeLane (2, 1.0f, { { 4, 0.2f }, { 4.05f, 0.8f } }),
          [=] (auto& f, auto& e) { f.choose (e.modeCombo, loopId); }, AutomationLane::loop, 0.25f, { { 0, 0.2f }, { 0.05f, 0.8f } } },
        { "a loop length of 2 stretches the shape", AutomationTarget::Cutoff,
          makeLane (1, 1.0f, { { 0, 0.2f }, { 0.5f, 0.6f }, { 1, 0.8f } }),
          [] (auto& f, auto& e) { f.type (e.loopLengthField, "2"); }, AutomationLane::loop, 2.0f,
          { { 0, 0.2f }, { 1, 0.6f }, { 2, 0.8f } } },
        { "a typed length that is no number is the shortest loop", AutomationTarget::Cutoff,
          makeLane (1, 1.0f, { { 0, 0.2f }, { 1, 0.8f } }),
          [] (auto& f, auto& e) { f.type (e.loopLengthField, "nan"); }, AutomationLane::loop, 0.25f,
          { { 0, 0.2f }, { 0.25f, 0.8f } } },
        { "150 % plays every pass", AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, 0.2f } }),
          [] (auto& f, auto& e) { f.type (e.chanceField, "150"); }, AutomationLane::loop, 1.0f, { { 0, 0.2f } }, 1.0f },
        { "40 % plays two passes in five", AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, 0.2f } }),
          [] (auto& f, auto& e) { f.type (e.chanceField, "40"); }, AutomationLane::loop, 1.0f, { { 0, 0.2f } }, 0.4f },
        { "5k as a cutoff level", AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, 0.2f } }),
          [] (auto& f, auto& e) { f.type (e.rows[0]->level, "5k"); }, AutomationLane::loop, 1.0f,
          { { 0, AutomationLane::toNormalised (0, 5000.0f) } } },
        { "-INF as a volume level", AutomationTarget::Volume, makeLane (1, 1.0f, { { 0, 0.7f } }),
          [] (auto& f, auto& e) { f.type (e.rows[0]->level, "-INF"); }, AutomationLane::loop, 1.0f, { { 0, 0.0f } } },
        { "a bar typed past the loop end stays in the loop", AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.5f } }),
          [] (auto& f, auto& e) { f.type (e.rows[0]->bar, "7"); }, AutomationLane::loop, 1.0f, { { 1, 0.5f } } },
        { "Add point on an empty loop", AutomationTarget::Cutoff, makeLane (1, 1.0f, {}),
          [] (auto&, auto& e) { e.addPointButton.triggerClick(); }, AutomationLane::loop, 1.0f, { { 0.125f, knob } } },
        { "Add point after bar 4 of a timeline", AutomationTarget::Cutoff,
          makeLane (2, 1.0f, { { 1, 0.3f }, { 4, 0.6f } }), [] (auto&, auto& e) { e.addPointButton.triggerClick(); },
          AutomationLane::timeline, 1.0f, { { 1, 0.3f }, { 4, 0.6f }, { 5, 0.6f } } },
        { "removing the last point turns the lane off", AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0.5f, 0.3f } }),
          [] (auto&, auto& e) { e.rows[0]->remove.triggerClick(); }, AutomationLane::off, 1.0f, {} },
        { "removing one of two keeps the lane", AutomationTarget::Cutoff,
          makeLane (1, 1.0f, { { 0.25f, 0.3f }, { 0.5f, 0.6f } }), [] (auto&, auto& e) { e.rows[0]->remove.triggerClick(); },
          AutomationLane::loop, 1.0f, { { 0.5f, 0.6f } } },
        { "Snap back", AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, 0.3f } }),
          [] (auto& f, auto& e) { f.choose (e.endCombo, 2); }, AutomationLane::loop, 1.0f, { { 0, 0.3f } } },
    };

    // A new fixture for each row keeps the knob, the lane and the focus of one edit from reaching
    // the next.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        LaneFixture fixture;
        auto& editor = fixture.openWith (row.target, row.before);
        // Read before the edit, since the edit may take this level into the lane.
        const auto knobLevel = editor.currentKnobLevel();
        row.edit (fixture, editor);
        // A field still in use would hold the editor back from following the stored lane, so the
        // rows are compared after it is left.
        fixture.leaveFields();

        const auto lane = fixture.stored();
        const auto rowsShowLane = [&]
        {
            // The count is checked first, because the rows may not have been rebuilt yet and the
            // loop below indexes them by the lane's points.
            if (editor.rows.size() != lane.points.size())
                return false;
            // A slot in rows is null while its row is out of view. These lanes end with three
            // points at most, which fit in the list, so the pointers are used unchecked.
            for (size_t i = 0; i < lane.points.size(); ++i)
                if (editor.rows[i]->level.getText() != formatLaneLevel (row.target, lane.points[i].y))
                    return false;
            return true;
        };
        EXPECT_TRUE (pumpUntil (rowsShowLane, 5000));
        EXPECT_EQ (lane.mode, row.mode);
        EXPECT_FLOAT_EQ (lane.length, row.length);
        EXPECT_FLOAT_EQ (lane.chance, row.chance);
        // The table is const, so the knob's level is filled into a copy. Comparing floats exactly
        // works here because the marker is copied, never computed.
        auto expected = row.points;
        for (auto& p : expected)
            if (p.y == knob)
                p.y = knobLevel;
        expectPoints (lane, expected, 1.0e-4f);
        // After a finished edit the editor keeps nothing of its own: its working copy equals the
        // stored lane exactly, not just within a tolerance.
        EXPECT_EQ (editor.getWorkingLane(), lane);
    }
}

// Timeline points are stored relative to the part, with 1 for its first bar, and shown as bars of
// the arrangement. With the part entering at bar 9 the offset is 9 - 1 = 8, so the stored 1 and
// 3.5 show as 9 and 11.5.
TEST (AutomationLaneEditor, TimelineBarsCountFromThePartsEntry)
{
    LaneFixture fixture;
    {
        // The entry bar is written under the part lock, and the block gives the lock back before
        // the editor opens.
        const juce::ScopedLock lock (fixture.processor->getPartSyncLock());
        fixture.processor->getPartClamped (0).arrangeEnterMeasure = 9;
    }
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (2, 1.0f, { { 1, 0.5f }, { 3.5f, 0.5f } }));
    ASSERT_EQ (editor.rows.size(), 2u);
    EXPECT_EQ (editor.rows[0]->bar.getText(), "9");
    EXPECT_EQ (editor.rows[1]->bar.getText(), "11.5");
    EXPECT_EQ (editor.timelineBarOffset(), 8.0f);
    EXPECT_TRUE (editor.help.getText().contains ("(bar 9 now)"));

    // Typing goes the other way through the offset: 10 - 8 stores 2, and the other point stays at
    // 3.5.
    fixture.type (editor.rows[0]->bar, "10");
    fixture.leaveFields();
    expectPoints (fixture.stored(), { { 2, 0.5f }, { 3.5f, 0.5f } }, 1.0e-4f);

    // The part moving shows within a tick.
    {
        // Entering at bar 3 makes the offset 2, so the point stored at 2 must show as bar 4
        // without any edit of the lane.
        const juce::ScopedLock lock (fixture.processor->getPartSyncLock());
        fixture.processor->getPartClamped (0).arrangeEnterMeasure = 3;
    }
    EXPECT_TRUE (pumpUntil ([&] { return editor.rows.size() == 2 && editor.rows[0]->bar.getText() == "4"; }, 5000));
}

// While the user is in a field, a change made elsewhere rewrites nothing; the editor follows once
// the field is left.
TEST (AutomationLaneEditor, TypingHoldsOffChangesMadeElsewhere)
{
    LaneFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, 0.2f }, { 1, 0.8f } }));
    // The last argument leaves the field in use, with its text not yet committed.
    fixture.type (editor.chanceField, "7", false);

    // This lane differs in length, in the number of points and in levels, so a rewrite of the
    // controls would show below.
    fixture.processor->setAutomationLane (0, AutomationTarget::Cutoff,
                                          makeLane (1, 2.0f, { { 0, 0.1f }, { 1, 0.4f }, { 2, 0.9f } }));
    // Gives the timer time to run. Without the wait the checks would pass even if typing held
    // nothing off.
    pumpFor (200);
    EXPECT_EQ (editor.chanceField.getText(), "7");
    EXPECT_EQ (editor.loopLengthField.getText(), "1.00");
    EXPECT_EQ (editor.rows.size(), 2u);

    // Escape keeps the typing going; leaving the field commits it onto the working copy.
    editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (120);
    // Two rows after Escape mean that the outside lane with its three points is still held off.
    EXPECT_EQ (editor.rows.size(), 2u);
    fixture.leaveFields();
    EXPECT_TRUE (pumpUntil ([&] { return editor.chanceField.getText() == "7"; }, 5000));
    // Chance is typed in percent and stored as a fraction: 7 becomes 0.07.
    EXPECT_FLOAT_EQ (fixture.stored().chance, 0.07f);

    // Not typing, the editor follows within a tick.
    fixture.processor->setAutomationLane (0, AutomationTarget::Cutoff,
                                          makeLane (1, 2.0f, { { 0, 0.1f }, { 1, 0.4f }, { 2, 0.9f } }));
    // No field is in use now, so the same lane that was held off above replaces both the list of
    // rows and the loop length.
    EXPECT_TRUE (pumpUntil ([&] { return editor.rows.size() == 3; }, 5000));
    EXPECT_EQ (editor.loopLengthField.getText(), "2.00");
}

TEST (AutomationLaneEditor, EachModeShowsItsOwnControlsAndHelp)
{
    struct Row
    {
        AutomationLane lane;
        bool loopControls, laneControls;
        const char* barColumn;
        const char* helpStart;
        const char* helpPart;
    };
    // An off lane shows neither group of controls, a loop shows both, and a timeline just the lane
    // controls. The optional last argument of makeLane makes the loop snap back, which changes the
    // help but not the controls.
    const Row rows[] {
        { makeLane (0, 1.0f, {}), false, false, "Bar", "Choose Loop or Timeline to automate this control.",
          "it is yours until the next Play." },
        { makeLane (1, 1.0f, { { 0, 0.5f } }), true, true, "Into loop (bars)", "Loop: the shape plays over the length above, then glides",
          "Record it with the red A in the header." },
        { makeLane (1, 1.0f, { { 0, 0.5f } }, true), true, true, "Into loop (bars)",
          "Loop: the shape plays over the length above, then snaps back to its start at once and plays again", "repeats on the bar." },
        { makeLane (2, 1.0f, { { 1, 0.5f } }), false, true, "Bar", "Timeline: the level moves in a straight line",
          "(bar 1 now) and the bars follow the part" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.helpStart);
        LaneFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Volume, row.lane);
        // The list's type is spelled out because pointers to different component classes give no
        // common type to deduce. isVisible reads the component's own flag, so the result does not
        // depend on its parents being on screen.
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &editor.lengthLabel, &editor.loopLengthField, &editor.endLabel, &editor.endCombo, &editor.chanceLabel,
                 &editor.chanceField })
            EXPECT_EQ (c->isVisible(), row.loopControls);
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &editor.graph, &editor.viewport, &editor.addPointButton, &editor.clearPointsButton, &editor.barColumnLabel,
                 &editor.levelColumnLabel })
            EXPECT_EQ (c->isVisible(), row.laneControls);
        EXPECT_EQ (editor.barColumnLabel.getText(), row.barColumn);
        EXPECT_TRUE (editor.help.getText().startsWith (row.helpStart)) << editor.help.getText();
        EXPECT_TRUE (editor.help.getText().contains (row.helpPart)) << editor.help.getText();
        // Part index 0 is titled Part 1, and the level column takes its unit from the target.
        EXPECT_EQ (editor.title.getText(), "Part 1  -  Volume automation");
        EXPECT_EQ (editor.levelColumnLabel.getText(), "Level (dB)");
    }
}

TEST (AutomationLaneEditor, LaysItsControlsOutAt400By572)
{
    LaneFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.5f }, { 1, 0.5f } }));
    EXPECT_EQ (editor.getBounds().getWidth(), 400);
    EXPECT_EQ (editor.getHeight(), 572);
    // Positions are relative to the editor. Blocks 372 wide leave 14 pixels on either side of the
    // 400, and the help ends at 450 + 76 = 526, six pixels above the buttons.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &editor.title, { 14, 12, 372, 24 } },
        { &editor.modeLabel, { 14, 42, 110, 26 } },
        { &editor.modeCombo, { 124, 42, 150, 26 } },
        { &editor.loopLengthField, { 124, 74, 80, 26 } },
        { &editor.endCombo, { 124, 104, 150, 26 } },
        { &editor.chanceField, { 124, 134, 80, 26 } },
        { &editor.graph, { 14, 168, 372, 130 } },
        { &editor.barColumnLabel, { 18, 306, 98, 18 } },
        { &editor.levelColumnLabel, { 116, 306, 150, 18 } },
        { &editor.addPointButton, { 14, 532, 120, 28 } },
        { &editor.clearPointsButton, { 142, 532, 120, 28 } },
        { &editor.help, { 14, 450, 372, 76 } },
        { &editor.viewport, { 14, 324, 372, 120 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();
    // Row bounds are relative to the scrolled container. Rows are 26 pixels apart and their
    // controls start one pixel down, so row 1 has them at 26 + 1 = 27.
    EXPECT_EQ (editor.rows[1]->bar.getBounds(), juce::Rectangle<int> (2, 27, 90, 24));
    EXPECT_EQ (editor.rows[1]->level.getBounds(), juce::Rectangle<int> (100, 27, 142, 24));
    EXPECT_EQ (editor.rows[1]->remove.getBounds(), juce::Rectangle<int> (250, 27, 26, 24));
    EXPECT_EQ (editor.rows[1]->remove.getTooltip(), "Remove this point");
}

// A drag or a typed field begun before the parts moved or the template was replaced belongs to a
// lane that is no longer at this index: it is dropped, and the editor shows what is there now.
TEST (AutomationLaneEditor, AnEditBegunBeforeThePartsChangedIsDropped)
{
    struct Row
    {
        const char* what;
        // Runs between the start and the end of an edit. A failed ASSERT_TRUE in one of these
        // lambdas leaves only the lambda, and the test goes on.
        std::function<void (VeskSamplerAudioProcessor&)> change;
    };
    // removePart and movePart count parts from 1, while the lane calls count from 0. Part 1 is
    // therefore the one whose lane is open at index 0, and after a removal or a move the part from
    // index 1 takes its place.
    const Row rows[] {
        { "the part removed", [] (auto& p) { ASSERT_TRUE (p.removePart (1)); } },
        { "the parts moved", [] (auto& p) { ASSERT_TRUE (p.movePart (1, 2)); } },
        { "a new template", [] (auto& p) { p.newTemplate(); ASSERT_TRUE (p.addPart()); } },
    };
    for (const auto& row : rows)
        for (const auto byDrag : { false, true })
        {
            SCOPED_TRACE (juce::String (row.what) + (byDrag ? ", dragging" : ", typing"));
            LaneFixture fixture;
            // This timeline differs from the edited loop in mode, positions and levels, so an edit
            // landing on the part that moves into index 0 would be noticed.
            const auto other = makeLane (2, 1.0f, { { 1, 0.9f }, { 2, 0.9f } });
            fixture.processor->setAutomationLane (1, AutomationTarget::Pan, other);
            auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (1, 1.0f, { { 0.5f, 0.5f } }));
            using namespace WidgetTest;
            // The point (0.5, 0.5) sits at x = 34 + 0.5 * 152 = 110 and y = 10 + 0.5 * 110 = 65,
            // so the press takes hold of it.
            if (byDrag)
                editor.graph.mouseDown (mouseEvent (editor.graph, { 110, 65 }, left));
            else
                fixture.type (editor.rows[0]->level, "-1", false);

            row.change (*fixture.processor);
            // Read after the change and before the edit ends: this is the lane that the release,
            // or the leaving of the field, must not touch.
            const auto now = fixture.stored();

            if (byDrag)
                editor.graph.mouseUp (mouseEvent (editor.graph, { 129, 32 }, left));
            else
                fixture.leaveFields();
            // Posted work runs first, so a late write would be caught too.
            pumpPending();
            EXPECT_EQ (fixture.stored(), now);
            EXPECT_TRUE (pumpUntil ([&] { return editor.getWorkingLane() == now; }, 5000));
        }
}

// A lane read from a file may hold a great many points. The list makes rows only for what is in
// view (and for a row being typed in); scrolling, typing and dragging show and change the same
// points as a list with a row for every point would.
TEST (AutomationLaneEditor, ALongLaneMakesRowsOnlyForWhatIsInView)
{
    using namespace WidgetTest;
    // The points lie a quarter of a bar apart, from 1 to 1 + 1999 * 0.25 = 500.75. Their levels
    // cycle through 0, 0.25, 0.5, 0.75 and 1, so a row showing its neighbour's point would have
    // the wrong level.
    constexpr int count = 2000;
    Points points;
    for (int i = 0; i < count; ++i)
        points.push_back ({ 1.0f + (float) i * 0.25f, (float) (i % 5) / 4.0f });
    LaneFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (2, 1.0f, points));
    // rows keeps a slot for every point, and a slot is null while its row is not made.
    const auto made = [&editor]
    { return std::count_if (editor.rows.begin(), editor.rows.end(), [] (const auto& r) { return r != nullptr; }); };
    const auto showRow = [&editor] (int i) { editor.viewport.setViewPosition (0, 26 * i); };

    ASSERT_EQ (editor.rows.size(), (size_t) count);
    EXPECT_EQ (editor.rowContainer.getHeight(), 26 * count);
    // 120 / 26 is about 4.6, so the fifth row shows in part and has to be made as well.
    EXPECT_EQ (made(), 5) << "the 120 pixels of the list show five rows";
    ASSERT_NE (editor.rows[4], nullptr);
    EXPECT_EQ (editor.rows[4]->bar.getText(), "2");

    // Scrolled to the end: the last rows are made where a full list has them, the first ones go.
    editor.viewport.setViewPosition (0, 26 * count - 120);
    // The view now starts at 52000 - 120 = 51880, inside row 1995, so rows 1995 to 1999 are in
    // view. The limit of six below leaves room for one more.
    ASSERT_NE (editor.rows[count - 1], nullptr);
    EXPECT_EQ (editor.rows[count - 1]->bar.getText(), "500.75");
    EXPECT_EQ (editor.rows[count - 1]->level.getText(), formatLaneLevel (AutomationTarget::Pan, points.back().y));
    EXPECT_EQ (editor.rows[count - 1]->bar.getBounds(), juce::Rectangle<int> (2, 26 * (count - 1) + 1, 90, 24));
    EXPECT_EQ (editor.rows[0], nullptr);
    EXPECT_LE (made(), 6);

    // A row typed in far down changes its point alone, and stays while the user scrolls away.
    fixture.type (editor.rows[count - 2]->level, "-1", false);
    // Dropping the row now would lose its uncommitted text, so it outlives its place in the view
    // while it is being typed in.
    showRow (0);
    ASSERT_NE (editor.rows[count - 2], nullptr);
    EXPECT_TRUE (editor.isEditingText());
    fixture.leaveFields();
    auto stored = fixture.stored();
    ASSERT_EQ (stored.points.size(), (size_t) count);
    // Comparing every point shows that the edit went to point 1998 and not to its place among the
    // visible rows. Pan -1 is level 0; the point had 1998 % 5 = 3, which is level 0.75.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NEAR (stored.points[(size_t) i].x, points[(size_t) i].x, 1.0e-4f) << i;
        EXPECT_NEAR (stored.points[(size_t) i].y, i == count - 2 ? 0.0f : points[(size_t) i].y, 1.0e-4f) << i;
    }
    // With the typing over nothing keeps the row, and the next scroll lets it go.
    showRow (10);
    EXPECT_EQ (editor.rows[count - 2], nullptr);

    // A point dragged in the graph shows its new level in its row once that scrolls into view.
    const auto at = 1500;
    const auto area = editor.graph.plotArea();
    // The plot spans bars 1 to 501.75 over 304 pixels, so neighbouring points are only about 0.15
    // pixels apart across. The press has to find the nearest one: point 1500 has level 0, those
    // beside it have 1 and 0.25, and the next at level 0 are five points away.
    const auto from = area.toScreen (points[at].x, points[at].y);
    // Straight up to the middle of the plot: the position stays and the level goes from 0 to 0.5.
    const juce::Point<float> to (from.x, area.top + area.height * 0.5f);
    editor.graph.mouseDown (mouseEvent (editor.graph, from, left));
    editor.graph.mouseDrag (mouseEvent (editor.graph, to, left, 1, from));
    ASSERT_EQ (editor.graph.getDragIndex(), at);
    showRow (at);
    ASSERT_NE (editor.rows[at], nullptr);
    EXPECT_EQ (editor.rows[at]->level.getText(), formatLaneLevel (AutomationTarget::Pan, 0.5f));
    // Until here the row showed the working copy; the release stores the lane.
    editor.graph.mouseUp (mouseEvent (editor.graph, to, left, 1, from));
    pumpPending();
    EXPECT_NEAR (fixture.stored().points[at].y, 0.5f, 1.0e-4f);
    EXPECT_EQ (editor.rows[at]->level.getText(), formatLaneLevel (AutomationTarget::Pan, 0.5f));
}
