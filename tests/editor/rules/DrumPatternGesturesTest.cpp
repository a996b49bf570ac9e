/*
 * Drives the pattern panel with mouse events and menu answers and checks both the lanes of the
 * part and the names in the undo history. A Rig holds the processor, the panel and a seam that
 * records each menu, so a menu is first opened and then answered by item number, which lets a test
 * change the part in between. Drags are a press, moves that repeat the press position, and a
 * release, and they should end as one undo step. Later tests cut gestures short or swap the lanes
 * under them. Where the processor is changed directly, timerCallback or refreshFromPart brings the
 * panel up to date.
 */
#include "editor/rules/DrumPatternTestSupport.h"

#include "editor/instruments/MenuText.h"

#include <cmath>

namespace
{
using namespace DrumPatternTest;

// The steps of a lane that sound, as "0 4 8".
juce::String onSteps (const DrumLane& lane, int velocity = -1)
{
    // With the default of -1 any velocity above 0 counts, otherwise only an exact match:
    // velocities 95, 95, 60, 95 give "0 1 2 3", and "0 1 3" when asked for 95. The loop runs to
    // maxSteps, so a write beyond the pattern's length shows too.
    juce::StringArray on;
    for (int i = 0; i < DrumLane::maxSteps; ++i)
        if (velocity < 0 ? lane.velocities[(size_t) i] > 0 : lane.velocities[(size_t) i] == velocity)
            on.add (juce::String (i));
    return on.joinIntoString (" ");
}

//==================================================================================================
// Mouse gestures on a four-lane pattern (kick, snare, closed hat, open hat; 16 steps) and what
// they leave in the part and the history.
TEST (DrumPatternGestures, MouseGesturesAndTheirUndoSteps)
{
    struct Case
    {
        const char* what;
        // Edits the lanes before the Rig is built from them, so this setup is not among the undo
        // steps.
        std::function<void (std::vector<DrumLane>&)> before;
        std::function<void (Rig&)> gesture;
        std::function<void (Rig&)> check;
        juce::StringArray steps; // the undo steps the gesture leaves
    };

    // Makes a gesture that presses the first lane's box at x = 30 and drags its bar to toX, which
    // may lie outside the bar to test the ends.
    const auto barDrag = [] (float toX, bool velocityMode)
    {
        // Captured by value, because the gesture runs long after barDrag has returned.
        return [=] (Rig& r)
        {
            if (velocityMode)
            {
                // Item 9 switches the bar from volume to velocity and adds no undo step of its
                // own, as the expected steps show.
                r.panel->showLaneMenu (0);
                r.answerLastMenu (9);
            }
            r.down (r.laneBox (0, 30.0f));
            // The first move of 10 px is past the 4 px that separate a click from a drag.
            r.dragTo (r.laneBox (0, 40.0f), r.laneBox (0, 30.0f));
            r.dragTo (r.laneBox (0, toX), r.laneBox (0, 30.0f));
            r.up (r.laneBox (0, toX));
        };
    };

    // In each row come the setup, the gesture, the check and the undo steps it must leave. An
    // empty list of steps means the gesture must not touch the history, even where the lanes would
    // look the same afterwards, as with a left click on an E box that is already on.
    const Case cases[] {
        { "a click on a lane box mutes it", {},
          [] (Rig& r) { WidgetTest::click (*r.panel, r.laneBox (1)); },
          [] (Rig& r) { EXPECT_TRUE (r.lanes()[1].muted); EXPECT_FALSE (r.lanes()[0].muted); },
          { "Drum Pattern" } },
        { "a click that moved 3 px still mutes", {},
          [] (Rig& r) { r.down (r.laneBox (0, 30.0f)); r.dragTo (r.laneBox (0, 33.0f), r.laneBox (0, 30.0f)); r.up (r.laneBox (0, 33.0f)); },
          [] (Rig& r) { EXPECT_TRUE (r.lanes()[0].muted); EXPECT_EQ (r.lanes()[0].volume, 1.0f); },
          { "Drum Pattern" } },
        { "4 px drags the volume bar and leaves mute alone", {},
          [] (Rig& r) { r.down (r.laneBox (0, 30.0f)); r.dragTo (r.laneBox (0, 34.0f), r.laneBox (0, 30.0f)); r.up (r.laneBox (0, 34.0f)); },
          [] (Rig& r)
          {
              EXPECT_FALSE (r.lanes()[0].muted);
              // The 66 px of the bar span 18 dB from -12 dB: at x = 34 that is 18 * 34 / 66 - 12 =
              // -2.73 dB, a gain of about 0.73. The value follows the pointer's position, not the
              // distance dragged.
              EXPECT_NEAR (r.lanes()[0].volume, std::pow (10.0f, (18.0f * 34.0f / 66.0f - 12.0f) / 20.0f), 1.0e-5f);
          },
          { "Drum Volume" } },
        { "the volume bar's left end is silence", {}, barDrag (-5.0f, false),
          [] (Rig& r) { EXPECT_EQ (r.lanes()[0].volume, 0.0f); }, { "Drum Volume" } },
        { "the volume bar's right end is about +6 dB", {}, barDrag (80.0f, false),
          [] (Rig& r) { EXPECT_NEAR (20.0f * std::log10 (r.lanes()[0].volume), 6.0f, 1.0e-3f); }, { "Drum Volume" } },
        { "the velocity bar's left end is 1", {}, barDrag (0.0f, true),
          [] (Rig& r) { EXPECT_EQ (r.lanes()[0].velocityLevel, 1); EXPECT_EQ (r.lanes()[0].volume, 1.0f); }, { "Drum Velocity" } },
        { "the velocity bar's right end is 127", [] (auto& l) { l[0].velocityLevel = 20; }, barDrag (66.0f, true),
          [] (Rig& r) { EXPECT_EQ (r.lanes()[0].velocityLevel, 127); }, { "Drum Velocity" } },
        { "painting on turns on the empty cells passed, across lanes, in one step",
          [] (auto& l) { l[0].velocities[2] = 60; },
          [] (Rig& r)
          {
              const auto from = r.cell (0, 0);
              r.down (from);
              // Step 1 is passed twice and must stay on, so painting sets cells and does not
              // toggle them. Step 2 is already on at 60 and must not be raised to 95.
              for (auto to : { r.cell (0, 1), r.cell (0, 1), r.cell (0, 2), r.cell (0, 3), r.cell (1, 3), r.cell (2, 4) })
                  r.dragTo (to, from);
              r.up (r.cell (2, 4));
          },
          [] (Rig& r)
          {
              EXPECT_EQ (onSteps (r.lanes()[0], 95), "0 1 3");
              EXPECT_EQ (r.lanes()[0].velocities[2], 60); // already on: kept
              EXPECT_EQ (onSteps (r.lanes()[1], 95), "3");
              EXPECT_EQ (onSteps (r.lanes()[2], 95), "4");
              // One undo must empty both lanes of the paint, leaving just step 2 from the setup;
              // this proves that crossing lanes does not start a new step.
              r.history().undo();
              EXPECT_EQ (onSteps (r.lanes()[0]), "2");
              EXPECT_EQ (onSteps (r.lanes()[1]), "");
          },
          { "Drum Pattern" } },
        { "painting off clears the filled cells passed and leaves the empty ones",
          [] (auto& l) { l[0].velocities[0] = 100; l[0].velocities[2] = 127; l[1].velocities[2] = 45; },
          [] (Rig& r)
          {
              // The press lands on a filled cell, which makes the whole stroke an erasing one; the
              // empty step 1 on the way must not be turned on.
              const auto from = r.cell (0, 0);
              r.down (from);
              for (auto to : { r.cell (0, 1), r.cell (0, 2), r.cell (1, 2) })
                  r.dragTo (to, from);
              r.up (r.cell (1, 2));
          },
          [] (Rig& r) { EXPECT_EQ (onSteps (r.lanes()[0]), ""); EXPECT_EQ (onSteps (r.lanes()[1]), ""); },
          { "Drum Pattern" } },
        { "a paint passes over a Euclidean lane", [] (auto& l) { l[1].euclidean = true; },
          [] (Rig& r)
          {
              // The stroke starts on lane 0, crosses the Euclidean lane 1 and must carry on
              // painting on lane 2.
              const auto from = r.cell (0, 5);
              r.down (from);
              for (auto to : { r.cell (1, 5), r.cell (2, 5) })
                  r.dragTo (to, from);
              r.up (r.cell (2, 5));
          },
          [] (Rig& r) { EXPECT_EQ (onSteps (r.lanes()[0]), "5"); EXPECT_EQ (onSteps (r.lanes()[1]), ""); EXPECT_EQ (onSteps (r.lanes()[2]), "5"); },
          { "Drum Pattern" } },
        { "a press on a Euclidean lane's cell paints nothing", [] (auto& l) { l[1].euclidean = true; },
          [] (Rig& r) { WidgetTest::click (*r.panel, r.cell (1, 0)); WidgetTest::click (*r.panel, r.cell (1, 0), WidgetTest::right); },
          [] (Rig& r) { EXPECT_EQ (onSteps (r.lanes()[1]), ""); EXPECT_TRUE (r.seam.menus.empty()); }, {} },
        { "a left click on the E box turns Euclidean on", {},
          [] (Rig& r) { WidgetTest::click (*r.panel, r.euclidBox (2)); },
          [] (Rig& r) { EXPECT_TRUE (r.lanes()[2].euclidean); }, { "Drum Pattern" } },
        { "a left click on a Euclidean lane's E box keeps it Euclidean", [] (auto& l) { l[2].euclidean = true; },
          [] (Rig& r) { WidgetTest::click (*r.panel, r.euclidBox (2)); },
          [] (Rig& r) { EXPECT_TRUE (r.lanes()[2].euclidean); }, {} },
        { "a right click on a Euclidean lane's E box turns it off", [] (auto& l) { l[2].euclidean = true; },
          [] (Rig& r) { WidgetTest::click (*r.panel, r.euclidBox (2), WidgetTest::right); },
          [] (Rig& r) { EXPECT_FALSE (r.lanes()[2].euclidean); }, { "Drum Pattern" } },
        { "a right click on a plain lane's E box turns it on", {},
          [] (Rig& r) { WidgetTest::click (*r.panel, r.euclidBox (3), WidgetTest::right); },
          [] (Rig& r) { EXPECT_TRUE (r.lanes()[3].euclidean); }, { "Drum Pattern" } },
        { "a click past the pattern or the lanes does nothing", [] (auto&) {},
          [] (Rig& r)
          {
              // Shortened to 8 steps, so step 8 is the first one outside; lane 4 is likewise the
              // first row without a lane.
              r.processor->setPartDrumSettings (drumPart, 8, 2, 0.0f, 1);
              // The processor was changed behind the panel's back, so the panel is made to notice
              // now instead of at its next timer tick.
              r.panel->timerCallback();
              WidgetTest::click (*r.panel, r.cell (0, 8));
              WidgetTest::click (*r.panel, r.cell (4, 0));
              WidgetTest::click (*r.panel, { 76.0f, 10.0f });
          },
          [] (Rig& r) { for (auto& l : r.lanes()) EXPECT_EQ (onSteps (l), ""); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto lanes = lanesOn ({ 36, 38, 42, 46 });
        if (c.before)
            c.before (lanes);
        // A new Rig per case keeps the histories apart, as the expected steps are the whole list.
        Rig rig (lanes);
        c.gesture (rig);
        c.check (rig);
        if (juce::String (c.what).startsWith ("painting"))
            continue; // the check undid the step
        EXPECT_EQ (rig.undoNames(), c.steps);
    }
}

TEST (DrumPatternGestures, WheelScrollsOneLaneWithinTheLanes)
{
    // Sends one wheel event and returns the lane shown in the top row, which equals the scroll
    // offset.
    const auto wheel = [] (Rig& r, float dy)
    {
        r.panel->mouseWheelMove (WidgetTest::mouseEvent (*r.panel, { 100, 100 }, {}), { 0.0f, dy, false, false, false });
        return r.panel->findTargetAt ({ 30, 30 }).lane;
    };

    // Ten lanes in eight rows allow offsets 0 to 2, which is why a delta of -5 from offset 1 stops
    // at 2.
    Rig many (lanesOn ({ 35, 36, 37, 38, 39, 40, 41, 42, 43, 44 })); // 10 lanes, 8 rows
    EXPECT_EQ (wheel (many, 1.0f), 0);    // up at the first lane
    EXPECT_EQ (wheel (many, -0.01f), 1);  // any size moves one lane
    EXPECT_EQ (wheel (many, -5.0f), 2);
    EXPECT_EQ (wheel (many, -1.0f), 2);   // the last lane is in the last row
    EXPECT_EQ (wheel (many, 0.0f), 2);
    EXPECT_EQ (wheel (many, 1.0f), 1);

    // All lanes fit, so there is nothing to scroll to.
    Rig few;
    EXPECT_EQ (wheel (few, -1.0f), 0);

    // Lanes removed while scrolled: the offset comes back within the lanes.
    many.processor->setPartDrumLanes (drumPart, lanesOn ({ 36, 38, 42, 46, 49, 51, 35, 37, 39 }));
    // Nine lanes in eight rows allow an offset of at most 1, which is what must be left after the
    // refresh.
    many.panel->timerCallback();
    EXPECT_EQ (many.panel->findTargetAt ({ 30, 30 }).lane, 1);
}

//==================================================================================================
TEST (DrumPatternGestures, CellMenuShowsTheStepAndSetsItsValues)
{
    Rig rig;
    WidgetTest::click (*rig.panel, rig.cell (0, 2), WidgetTest::right);
    ASSERT_EQ (rig.seam.menus.size(), 1u);
    // The menu counts steps from 1, so cell 2 is "step 3". Chance and ratchet items are off here
    // because the step is empty.
    EXPECT_EQ (InstrumentTest::menuText (rig.seam.lastMenu().menu),
               "0 Kick, step 3; 1 Off(ticked); 2 Ghost note (soft); 3 Normal; 4 Accent (loud); -; 0 Chance it plays; "
               "10 100%(off)(ticked); 11 75%(off); 12 50%(off); 13 25%(off); -; 0 Ratchet; 21 1x (off)(off)(ticked); "
               "22 2x(off); 23 3x(off); 24 4x(off); -; 30 Clear Entire Grid; ");

    struct Case
    {
        int item;
        int velocity, chance, ratchet;
    };
    // The cases build on each other and change one value at a time. Item 2 comes first and turns
    // the step on at 45, then 12 sets the chance to 50 and 23 the ratchet to 3. Item 1 comes last:
    // it sets the velocity to 0 but leaves chance 25 and ratchet 4 on the silent step.
    const Case cases[] { { 2, 45, 100, 1 }, { 12, 45, 50, 1 }, { 23, 45, 50, 3 }, { 4, 127, 50, 3 }, { 3, 95, 50, 3 },
                         { 13, 95, 25, 3 }, { 24, 95, 25, 4 }, { 1, 0, 25, 4 } };
    for (const auto& c : cases)
    {
        rig.panel->showCellMenu (0, 2);
        rig.answerLastMenu (c.item);
        const auto& lane = rig.lanes()[0];
        EXPECT_EQ ((int) lane.velocities[2], c.velocity) << "item " << c.item;
        EXPECT_EQ ((int) lane.probabilities[2], c.chance) << "item " << c.item;
        EXPECT_EQ ((int) lane.ratchets[2], c.ratchet) << "item " << c.item;
    }
    // Every case changed something, so each answer must have left exactly one undo step.
    EXPECT_EQ (rig.undoNames().size(), (int) std::size (cases));

    // The ticks follow the values: an accent with 75 % and 2x.
    rig.panel->editLanes ([] (auto& l) { l[0].velocities[2] = 120; l[0].probabilities[2] = 75; l[0].ratchets[2] = 2; });
    rig.panel->showCellMenu (0, 2);
    const auto text = InstrumentTest::menuText (rig.seam.lastMenu().menu);
    EXPECT_TRUE (text.contains ("4 Accent (loud)(ticked); ")) << text;
    EXPECT_TRUE (text.contains ("11 75%(ticked); ")) << text;
    EXPECT_TRUE (text.contains ("22 2x(ticked); ")) << text;
    EXPECT_TRUE (text.contains ("10 100%; ")) << text;

    // A dismissed menu does nothing; one whose panel is gone does nothing.
    const auto names = rig.undoNames();
    rig.answerLastMenu (0);
    rig.panel->showCellMenu (0, 2);
    // The menu outlives its panel here; its answer arrives after the panel is destroyed and must
    // not reach into it.
    rig.panel = nullptr;
    rig.answerLastMenu (4);
    EXPECT_EQ (rig.undoNames(), names);
}

TEST (DrumPatternGestures, ClearEntireGridEmptiesEveryLaneAndKeepsEuclideanMode)
{
    // Each lane tests another part of the clearing: full velocities, chance and ratchet off their
    // defaults, and a Euclidean lane with a velocity on step 31, beyond the pattern's 16 steps.
    auto lanes = lanesOn ({ 36, 38, 42 });
    lanes[0].velocities.fill (100);
    lanes[1].probabilities[4] = 25;
    lanes[1].ratchets[4] = 3;
    lanes[1].velocities[4] = 80;
    lanes[2].euclidean = true;
    lanes[2].velocities[31] = 7;
    Rig rig (lanes);
    // The menu is opened on lane 0, but its last item works on all lanes.
    rig.panel->showCellMenu (0, 0);
    rig.answerLastMenu (30);
    for (const auto& lane : rig.lanes())
    {
        EXPECT_EQ (onSteps (lane), "");
        for (int i = 0; i < DrumLane::maxSteps; ++i)
        {
            // An emptied step goes back to chance 100 and ratchet 1, not to zero.
            EXPECT_EQ (lane.probabilities[(size_t) i], 100);
            EXPECT_EQ (lane.ratchets[(size_t) i], 1);
        }
    }
    EXPECT_TRUE (rig.lanes()[2].euclidean);
    EXPECT_EQ (rig.undoNames(), juce::StringArray { "Drum Pattern" });
}

TEST (DrumPatternGestures, LaneMenuItemsAndTheirActions)
{
    Rig rig;
    WidgetTest::click (*rig.panel, rig.laneBox (1), WidgetTest::right);
    ASSERT_EQ (rig.seam.menus.size(), 1u);
    EXPECT_EQ (InstrumentTest::menuText (rig.seam.lastMenu().menu),
               "0 Snare; 1 Mute; 2 Solo; -; 3 Clear the pattern; 4 Randomize the pattern; 5 Euclidean...; -; "
               "8 Adjust Volume(ticked); 6 Reset Volume; -; 9 Adjust Velocity; 10 Reset Velocity; -; "
               "11 Replace this drum...; 7 Remove this drum; ");
    EXPECT_TRUE (rig.undoNames().isEmpty()); // a right click does not mute

    struct Case
    {
        int item;
        std::function<bool (const DrumLane&)> holds;
        const char* what;
    };
    // All of these act on the same lane in turn, so each condition looks only at what its own item
    // changes.
    const Case cases[] {
        { 1, [] (const DrumLane& l) { return l.muted; }, "muted" },
        { 2, [] (const DrumLane& l) { return l.solo; }, "soloed" },
        { 5, [] (const DrumLane& l) { return l.euclidean; }, "Euclidean" },
        { 6, [] (const DrumLane& l) { return l.volume == 1.0f; }, "volume reset" },
        { 10, [] (const DrumLane& l) { return l.velocityLevel == 127; }, "velocity reset" },
        { 3, [] (const DrumLane& l) { return onSteps (l).isEmpty() && l.ratchets[3] == 1 && l.probabilities[3] == 100; }, "cleared" },
    };
    // Moves the values off their defaults first, otherwise the reset and clear items would have
    // nothing to do. It counts as one undo step in the sum at the end.
    rig.panel->editLanes ([] (auto& l) { l[1].volume = 0.5f; l[1].velocityLevel = 3; l[1].velocities[3] = 9; l[1].ratchets[3] = 4; l[1].probabilities[3] = 50; });
    for (const auto& c : cases)
    {
        rig.panel->showLaneMenu (1);
        rig.answerLastMenu (c.item);
        EXPECT_TRUE (c.holds (rig.lanes()[1])) << c.what;
    }
    rig.panel->showLaneMenu (1);
    // The lane was muted and soloed by the cases above, so both items now offer the reverse.
    EXPECT_TRUE (InstrumentTest::menuText (rig.seam.lastMenu().menu).contains ("1 Unmute; 2 Unsolo; "));
    rig.answerLastMenu (1);
    EXPECT_FALSE (rig.lanes()[1].muted);

    // Remove: the lanes after it move up.
    rig.panel->showLaneMenu (1);
    rig.answerLastMenu (7);
    ASSERT_EQ (rig.lanes().size(), 3u);
    // Key 42 was in row 2 and moved up when the snare's row went.
    EXPECT_EQ (rig.lanes()[1].key, 42);
    // One step for the preparing edit, six for the cases, one for the unmute and one for the
    // removal, nine in all.
    EXPECT_EQ (rig.undoNames().size(), 1 + (int) std::size (cases) + 2);
}

// "Adjust Velocity" is a display mode of the panel, kept per part and key across part changes.
TEST (DrumPatternGestures, AdjustVelocitySurvivesPartChangesAndRecordsNothing)
{
    Rig rig;
    rig.panel->showLaneMenu (2);
    rig.answerLastMenu (9);
    EXPECT_TRUE (rig.panel->showsVelocity (2));
    EXPECT_FALSE (rig.panel->showsVelocity (1));
    // Lane numbers past the end and -1 must be answered with false and not looked up.
    EXPECT_FALSE (rig.panel->showsVelocity (4));
    EXPECT_FALSE (rig.panel->showsVelocity (-1));

    // The mode belongs to a drum of this part, so the same row must not show it while another part
    // is selected, and it must come back with the part.
    rig.processor->selectPart (0);
    rig.panel->refreshFromPart();
    EXPECT_FALSE (rig.panel->showsVelocity (2));
    rig.processor->selectPart (drumPart);
    rig.panel->refreshFromPart();
    EXPECT_TRUE (rig.panel->showsVelocity (2));

    rig.panel->showLaneMenu (2);
    EXPECT_TRUE (InstrumentTest::menuText (rig.seam.lastMenu().menu).contains ("8 Adjust Volume; 6 Reset Volume; -; 9 Adjust Velocity(ticked)"));
    rig.answerLastMenu (8);
    EXPECT_FALSE (rig.panel->showsVelocity (2));
    EXPECT_TRUE (rig.undoNames().isEmpty());
}

TEST (DrumPatternGestures, RandomizeWritesOnlyTheUsualVelocitiesWithinThePattern)
{
    // The starting values are ones Randomize does not write (velocity 45, ratchet 3), so a step it
    // left alone can be told from one it set.
    auto lanes = lanesOn ({ 36 });
    lanes[0].velocities.fill (45);
    lanes[0].ratchets.fill (3);
    lanes[0].probabilities.fill (60);
    lanes[0].euclideanPulses = 5;
    Rig rig (lanes);

    int accents = 0, normals = 0;
    // The result is random, so each run is checked by rule and only the totals over 40 runs are
    // compared with limits.
    for (int run = 0; run < 40; ++run)
    {
        rig.panel->showLaneMenu (0);
        rig.answerLastMenu (4);
        const auto& lane = rig.lanes()[0];
        for (int i = 0; i < DrumLane::maxSteps; ++i)
        {
            const int v = lane.velocities[(size_t) i];
            EXPECT_EQ (lane.ratchets[(size_t) i], 1);
            EXPECT_EQ (lane.probabilities[(size_t) i], 60);
            // Velocities past the pattern's 16 steps stay as they were, although the ratchets are
            // reset on those steps too.
            if (i >= 16)
            {
                EXPECT_EQ (v, 45) << "step " << i;
            }
            else if (v == 127)
            {
                // Accents fall on the first step of each group of four (0, 4, 8, 12) and normal
                // notes on the other twelve.
                EXPECT_EQ (i % 4, 0) << "step " << i;
                ++accents;
            }
            else if (v == 95)
            {
                EXPECT_NE (i % 4, 0) << "step " << i;
                ++normals;
            }
            else
            {
                EXPECT_EQ (v, 0) << "step " << i;
            }
        }
        EXPECT_EQ (lane.euclideanPulses, 5);
    }
    // About 30 % of 40 x 4 and 40 x 12 steps.
    EXPECT_GT (accents, 20);
    // About 144 of the 480 other steps are expected, and about 48 accents of 160, so the limits
    // lie far enough below for chance not to fail the test.
    EXPECT_GT (normals, 80);
}

//==================================================================================================
// A gesture's transaction closes once: at the release, or when the panel goes or stops showing.
TEST (DrumPatternGestures, GesturesCutShortCloseTheirTransaction)
{
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> start;
        std::function<void (Rig&)> cut;
    };
    // The press alone already sets step 0, so the cut leaves a real change to record.
    const auto startPaint = [] (Rig& r) { r.down (r.cell (0, 0)); };
    const auto startBar = [] (Rig& r) { r.down (r.laneBox (0, 30.0f)); r.dragTo (r.laneBox (0, 10.0f), r.laneBox (0, 30.0f)); };
    const auto startSlider = [] (Rig& r)
    {
        auto& s = *childrenOf<juce::Slider> (*r.panel).at (0);
        const juce::Point<float> from (40.0f, 11.0f);
        s.mouseDown (WidgetTest::mouseEvent (s, from, WidgetTest::left));
        // Moves in half pixels until the slider reaches 20, because the width of one value on
        // screen depends on the layout; x = 80 bounds the loop.
        for (float x = 40.0f; x < 80.0f && s.getValue() < 20.0; x += 0.5f)
            s.mouseDrag (draggedEvent (s, { x, 11.0f }, from));
        // The value must have risen above the pattern's 16 steps, or there would be no edit for
        // the transaction to hold.
        EXPECT_GT (s.getValue(), 16.0);
    };
    const auto destroy = [] (Rig& r) { r.panel = nullptr; };
    const auto hide = [] (Rig& r) { r.panel->setVisible (false); };

    const Case cases[] { { "destroyed mid-paint", startPaint, destroy }, { "destroyed mid-bar-drag", startBar, destroy },
                         { "destroyed mid-slider-drag", startSlider, destroy }, { "hidden mid-paint", startPaint, hide },
                         { "hidden mid-slider-drag", startSlider, hide } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        c.start (rig);
        c.cut (rig);
        // The cut itself must have closed the transaction, as no release has come yet.
        EXPECT_EQ (rig.undoNames().size(), 1);

        // The next edit is its own step, and a late release closes nothing more.
        if (rig.panel != nullptr)
            rig.up (rig.cell (0, 0));
        // A second panel makes the next edit, since the first may be destroyed. Had the
        // transaction stayed open, this edit would have joined it and the count would still be 1.
        Panel other (*rig.processor, rig.seam);
        other.editLanes ([] (auto& l) { l[3].velocities[9] = 33; });
        EXPECT_EQ (rig.undoNames().size(), 2);
        rig.history().undo();
        // The undo must take back this edit only; the count of 1 below shows that the cut gesture
        // is still there.
        EXPECT_EQ (rig.lanes()[3].velocities[9], 0);
        EXPECT_EQ (rig.undoNames().size(), 1);
    }
}

// A lane pressed or given a menu is acted on only while it still holds the same drum.
TEST (DrumPatternGestures, HeldLanesActOnlyWhileTheyHoldTheSameDrum)
{
    {
        SCOPED_TRACE ("a smaller kit installed between press and release");
        Rig rig;
        rig.down (rig.laneBox (3));
        // Lane 3 no longer exists at the release, so the release must neither index past the end
        // nor fall back on the lane that is left.
        rig.processor->setPartDrumLanes (drumPart, lanesOn ({ 36 }));
        rig.up (rig.laneBox (3));
        ASSERT_EQ (rig.lanes().size(), 1u);
        EXPECT_FALSE (rig.lanes()[0].muted);
        EXPECT_TRUE (rig.undoNames().isEmpty());
    }
    {
        SCOPED_TRACE ("a bar dragged while the lanes were refitted");
        Rig rig;
        rig.down (rig.laneBox (1, 30.0f));
        rig.processor->setPartDrumLanes (drumPart, lanesOn ({ 36, 42 }));
        rig.dragTo (rig.laneBox (1, 5.0f), rig.laneBox (1, 30.0f));
        rig.up (rig.laneBox (1, 5.0f));
        // The snare was pressed, but its row now holds key 42, whose volume must stay untouched.
        EXPECT_EQ (rig.lanes()[1].volume, 1.0f);
    }
    const struct
    {
        int item;
        const char* what;
    } items[] { { 7, "Remove this drum" }, { 1, "Mute" }, { 3, "Clear the pattern" }, { 4, "Randomize" }, { 9, "Adjust Velocity" } };
    for (const auto& c : items)
    {
        SCOPED_TRACE (juce::String (c.what) + " after a refit");
        // The hat takes over the snare's row. Its step at 90 makes a wrong clear or randomize
        // visible.
        auto refit = lanesOn ({ 36, 42 });
        refit[1].velocities[0] = 90;
        Rig rig;
        rig.panel->showLaneMenu (1); // the snare
        // Handed over as a copy, because refit is still needed for the comparison.
        rig.processor->setPartDrumLanes (drumPart, std::vector<DrumLane> (refit));
        rig.answerLastMenu (c.item);
        EXPECT_TRUE (rig.lanes() == refit);
        // The display mode is not part of the lanes, so a wrong "Adjust Velocity" would show up
        // only here.
        EXPECT_FALSE (rig.panel->showsVelocity (1));
        EXPECT_TRUE (rig.undoNames().isEmpty());
    }
    {
        SCOPED_TRACE ("a cell menu answered after another part was selected");
        Rig rig;
        rig.panel->showCellMenu (0, 0);
        rig.processor->selectPart (0);
        rig.answerLastMenu (4);
        rig.processor->selectPart (drumPart);
        // An accent would have written 127 to this step; 0 shows that the answer was dropped once
        // the part was no longer selected.
        EXPECT_EQ (rig.lanes()[0].velocities[0], 0);
    }
}
} // namespace
