/*
 * Checks the lane graph through mouse events at fixed pixels and snapshots of what it paints, and
 * the question asked before a lane is turned off. A drag changes the editor's working copy and the
 * release writes it to the processor, so a test reads one or the other according to the stage of
 * the gesture. For the question, the fixture's seam records the menu and answerMenu delivers the
 * choice later, which lets a test change the parts or drop the processor while the menu is open.
 */
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/CallOutTexts.h"
#include "editor/tools/LaneTurnOff.h"
#include "processor/UndoHistory.h"
#include "ui/look/Palette.h"

#include "CallOutTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <functional>

using namespace ToolWindowTest;
using CallOutTest::menuTexts;

using namespace CallOutTest;

namespace
{
// The left button stays in the flags, so this is still a left drag and Shift changes just the
// snapping.
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

// The graph is 372 x 130 in the editor: its plot is 304 x 110 at (34, 10). A loop of one bar that
// glides back spans 0..2 bars (152 pixels a bar); a timeline without points beyond bar 4, bars 1..5.
TEST (AutomationLaneGraph, MousePressesAndDragsEditThePoints)
{
    // mode and points are what the processor must hold once the gesture is over.
    struct Row
    {
        const char* what;
        AutomationLane before;
        std::function<void (juce::Component&)> mouse;
        int mode;
        Points points;
    };
    using namespace WidgetTest;
    const auto loopOne = [] (Points p) { return makeLane (1, 1.0f, std::move (p)); };
    // For the loops, bar = (x - 34) / 152 and level = 1 - (y - 10) / 110. The click at (86, 59.5)
    // gives bar 0.342, snapped to 3/8 = 0.375, and level 0.55. With Shift, x = 113.04 gives 0.52
    // and is kept. The click at x = 262 is bar 1.5, in the way back. The timelines here show four
    // bars of 76 pixels, so x = 110 is bar 2 and x = 186 is bar 3.
    const Row rows[] {
        { "a right-click away from every point", loopOne ({ { 0.5f, 0.5f } }),
          [] (auto& g) { click (g, { 200, 30 }, right); }, AutomationLane::loop, { { 0.5f, 0.5f } } },
        { "a right-click on the only point", loopOne ({ { 0.5f, 0.5f } }),
          [] (auto& g) { click (g, { 112, 63 }, right); }, AutomationLane::off, {} },
        { "a click near a point snaps it to an eighth and takes the mouse's level", loopOne ({ { 0.33f, 0.5f } }),
          [] (auto& g) { click (g, { 86, 59.5f }); }, AutomationLane::loop, { { 0.375f, 0.55f } } },
        { "a click in the way back of a glide adds nothing", loopOne ({ { 0, 0.2f }, { 1, 0.8f } }),
          [] (auto& g) { click (g, { 262, 65 }); }, AutomationLane::loop, { { 0, 0.2f }, { 1, 0.8f } } },
        { "a click outside the plot adds nothing", loopOne ({ { 0, 0.2f }, { 1, 0.8f } }),
          [] (auto& g) { click (g, { 110, 125 }); }, AutomationLane::loop, { { 0, 0.2f }, { 1, 0.8f } } },
        { "a click inside the loop adds a point in order", loopOne ({ { 0, 0.2f }, { 1, 0.8f } }),
          [] (auto& g) { click (g, { 110, 65 }); }, AutomationLane::loop, { { 0, 0.2f }, { 0.5f, 0.5f }, { 1, 0.8f } } },
        { "a middle point stops at its neighbour", loopOne ({ { 0, 0.2f }, { 0.5f, 0.5f }, { 1, 0.8f } }),
          [] (auto& g) { drag (g, { 110, 65 }, { 300, 65 }); }, AutomationLane::loop,
          { { 0, 0.2f }, { 1, 0.5f }, { 1, 0.8f } } },
        { "the first point of a loop stops at 0", loopOne ({ { 0.25f, 0.5f }, { 1, 0.8f } }),
          [] (auto& g) { drag (g, { 72, 65 }, { 0, 65 }); }, AutomationLane::loop, { { 0, 0.5f }, { 1, 0.8f } } },
        { "Shift moves in hundredths", loopOne ({ { 0.5f, 0.5f } }),
          [] (auto& g) { drag (g, { 110, 65 }, { 113.04f, 65 }, shift); }, AutomationLane::loop, { { 0.52f, 0.5f } } },
        { "the first point of a timeline stops at bar 1", makeLane (2, 1.0f, { { 2, 0.5f }, { 3, 0.5f } }),
          [] (auto& g) { drag (g, { 110, 65 }, { 0, 65 }); }, AutomationLane::timeline, { { 1, 0.5f }, { 3, 0.5f } } },
        { "the last point of a timeline stops where the range ended at the press",
          makeLane (2, 1.0f, { { 2, 0.5f }, { 3, 0.5f } }), [] (auto& g) { drag (g, { 186, 65 }, { 400, 65 }); },
          AutomationLane::timeline, { { 2, 0.5f }, { 5, 0.5f } } },
        { "an empty lane takes no press", makeLane (1, 1.0f, {}), [] (auto& g) { click (g, { 110, 65 }); },
          AutomationLane::loop, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        LaneFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Pan, row.before);
        // The pixels in the table hold for a graph of this size, so any other layout ends the test
        // here.
        ASSERT_EQ (editor.graph.getBounds(), juce::Rectangle<int> (14, 168, 372, 130));
        row.mouse (editor.graph);
        pumpPending();
        // The release has to end the gesture even when the press hit nothing or removed the point.
        EXPECT_FALSE (editor.graph.isDragging());
        EXPECT_EQ (fixture.stored().mode, row.mode);
        expectPoints (fixture.stored(), row.points);
    }
}

TEST (AutomationLaneGraph, ADragChangesOnlyTheWorkingCopyUntilTheRelease)
{
    using namespace WidgetTest;
    LaneFixture fixture;
    const auto before = makeLane (1, 1.0f, { { 0, 0.2f }, { 0.5f, 0.5f }, { 1, 0.8f } });
    auto& editor = fixture.openWith (AutomationTarget::Volume, before);
    auto& graph = editor.graph;

    // This takes hold of the point at index 1. The move to (129, 32) then means bar (129 - 34) /
    // 152 = 0.625 and level 1 - 22 / 110 = 0.8.
    graph.mouseDown (mouseEvent (graph, { 110, 65 }, left));
    graph.mouseDrag (mouseEvent (graph, { 129, 32 }, left, 1, { 110, 65 }));
    EXPECT_TRUE (graph.isDragging());
    EXPECT_EQ (graph.getDragIndex(), 1);
    // The store still has the old lane while the working copy and the rows already show the drag.
    EXPECT_EQ (fixture.stored(), before);
    expectPoints (editor.getWorkingLane(), { { 0, 0.2f }, { 0.625f, 0.8f }, { 1, 0.8f } });
    EXPECT_EQ (editor.rows[1]->bar.getText(), "0.625");
    EXPECT_EQ (editor.rows[1]->level.getText(), formatLaneLevel (AutomationTarget::Volume, 0.8f));

    // The timer leaves the drag alone.
    pumpFor (200);
    // Store and working copy differ now, just as they do after a change made elsewhere. The timer
    // must not take the drag for one and put the old lane back under the mouse.
    EXPECT_EQ (fixture.stored(), before);
    expectPoints (editor.getWorkingLane(), { { 0, 0.2f }, { 0.625f, 0.8f }, { 1, 0.8f } });

    graph.mouseUp (mouseEvent (graph, { 129, 32 }, left, 1, { 110, 65 }));
    EXPECT_FALSE (graph.isDragging());
    expectPoints (fixture.stored(), { { 0, 0.2f }, { 0.625f, 0.8f }, { 1, 0.8f } });
}

TEST (AutomationLaneGraph, APlotAreaFollowsTheModeAndStaysPutDuringADrag)
{
    struct Row
    {
        AutomationLane lane;
        float xMin, xMax;
    };
    // A loop that glides back needs room for the way back, so 1.5 bars show as 0 to 3; with a snap
    // back the loop alone is shown. A timeline shows at least bars 1 to 5, and otherwise one bar
    // beyond its last point: 7.5 gives 8.5.
    const Row rows[] {
        { makeLane (1, 1.5f, { { 0, 0.5f } }), 0.0f, 3.0f },
        { makeLane (1, 1.5f, { { 0, 0.5f } }, true), 0.0f, 1.5f },
        { makeLane (2, 1.0f, { { 1, 0.5f } }), 1.0f, 5.0f },
        { makeLane (2, 1.0f, { { 1, 0.5f }, { 7.5f, 0.5f } }), 1.0f, 8.5f },
    };
    for (const auto& row : rows)
    {
        LaneFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Pan, row.lane);
        const auto area = editor.graph.plotArea();
        // The plot keeps its pixels in these modes, and only the bars it spans change. The numbers
        // are exact in binary, so plain equality will do.
        EXPECT_EQ (area.left, 34.0f);
        EXPECT_EQ (area.top, 10.0f);
        EXPECT_EQ (area.width, 304.0f);
        EXPECT_EQ (area.height, 110.0f);
        EXPECT_EQ (area.xMin, row.xMin);
        EXPECT_EQ (area.xMax, row.xMax);
    }
}

//==================================================================================================
// Turning a lane off.

TEST (LaneTurnOff, AskWhereTheKnobStaysAndTurnsOffAsOneStep)
{
    LaneFixture fixture;
    // A lane stores levels from 0 to 1, so the two cutoffs are converted here; the menu shows them
    // in Hz again.
    const auto high = AutomationLane::toNormalised (0, 3600.0f), low = AutomationLane::toNormalised (0, 200.0f);
    const auto lane = makeLane (1, 1.0f, { { 0, high }, { 0.5f, low } });
    auto& editor = fixture.openWith (AutomationTarget::Cutoff, lane);
    const auto knobBefore = fixture.knobValue (AutomationTarget::Cutoff);
    // If the knob already stood near 200 Hz, neither the answer nor the undo below would show a
    // move.
    ASSERT_GT (std::abs (knobBefore - 200.0f), 100.0f);
    auto& history = fixture.processor->getUndoHistory();
    // Emptied so that the count of steps below covers just the turning off.
    history.clear();

    // Id 1 is Off. The synchronous notification runs the handler before the call returns, so the
    // menu can be checked at once.
    editor.modeCombo.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (fixture.seam.menus.size(), 1u);
    // Nothing is playing, so Present is the lane's value at its start, here 3600 Hz as well, and
    // not where the knob stands.
    const auto present = formatAutomationValue (AutomationTarget::Cutoff, lane.valueAt (0.0));
    juce::StringArray expected { "Where should the Cutoff stay?", "Highest (3600 Hz)", "Lowest (200 Hz)" };
    expected.add ("Present (" + present + ")");
    expected.addArray (juce::StringArray { "---", "Cancel" });
    EXPECT_EQ (menuTexts (fixture.seam.lastMenu().menu), expected);
    EXPECT_EQ (fixture.seam.lastMenu().options.getTargetComponent(), &editor);

    // Answer 1 is Highest, 2 is Lowest and 4 is Cancel, with 0 for a menu that was dismissed.
    fixture.seam.answerMenu (0, 2);
    pumpPending();
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), 200.0f, 1.0f);
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    EXPECT_EQ (fixture.stored().points.size(), 2u); // the points are kept
    EXPECT_EQ (editor.modeCombo.getSelectedId(), 1);
    EXPECT_EQ (history.getManager().getUndoDescription(), "Turn off automation");
    EXPECT_EQ (history.getManager().getUndoDescriptions().size(), 1);

    // Undo moves the knob back but does not switch the lane on again, and there is nothing further
    // to undo.
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), knobBefore, 1.0f);
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    EXPECT_FALSE (history.getManager().canUndo());
}

TEST (LaneTurnOff, CancelLeavesKnobAndLaneAndShowsTheModeAgain)
{
    for (const int answer : { 4, 0 }) // Cancel, and the menu dismissed
    {
        LaneFixture fixture;
        // Both points share one level, so Highest and Lowest differ in name but carry the same
        // text in brackets.
        const auto lane = makeLane (2, 1.0f, { { 1, 0.3f }, { 2, 0.3f } });
        auto& editor = fixture.openWith (AutomationTarget::Resonance, lane);
        const auto knobBefore = fixture.knobValue (AutomationTarget::Resonance);
        editor.modeCombo.setSelectedId (1, juce::sendNotificationSync);
        ASSERT_EQ (fixture.seam.menus.size(), 1u);
        const auto texts = menuTexts (fixture.seam.lastMenu().menu);
        EXPECT_EQ (texts[1].fromFirstOccurrenceOf ("(", false, false), texts[2].fromFirstOccurrenceOf ("(", false, false));
        fixture.seam.answerMenu (0, answer);
        pumpPending();
        EXPECT_EQ (fixture.stored(), lane);
        EXPECT_EQ (fixture.knobValue (AutomationTarget::Resonance), knobBefore);
        // The combo had been set to Off before the question came. It has to return to the id of
        // the lane's mode, which is 3 for a timeline.
        EXPECT_EQ (editor.modeCombo.getSelectedId(), 3);
        // A cancelled question must not leave an empty step in the history.
        EXPECT_FALSE (fixture.processor->getUndoHistory().getManager().canUndo());
    }
}

TEST (LaneTurnOff, ClearPointsEmptiesTheLaneAfterThePick)
{
    LaneFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.1f }, { 1, 0.9f } }));
    // triggerClick posts the click, so the menu exists only after the message loop has run.
    editor.clearPointsButton.triggerClick();
    pumpPending();
    ASSERT_EQ (fixture.seam.menus.size(), 1u);
    // Lowest is level 0.1, which on the pan range of -1 to 1 is 0.1 * 2 - 1 = -0.8.
    fixture.seam.answerMenu (0, 2);
    pumpPending();
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    // Choosing Off in the combo keeps the points, whereas this button removes them.
    EXPECT_TRUE (fixture.stored().points.empty());
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Pan), -0.8f, 1.0e-3f);
}

TEST (LaneTurnOff, AnOffOrEmptyLaneTurnsOffWithoutAQuestion)
{
    // The first lane has a point but is off; the second is a loop without points. Neither has a
    // shape in play, so there is no level to ask about.
    for (const auto& lane : { makeLane (0, 1.0f, { { 0, 0.5f } }), makeLane (1, 1.0f, {}) })
    {
        LaneFixture fixture;
        fixture.processor->setAutomationLane (0, AutomationTarget::Volume, lane);
        int turnedOff = 0, cancelled = 0;
        askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 0, AutomationTarget::Volume,
                                        [&] { ++turnedOff; }, [&] { ++cancelled; }, nullptr);
        // The callback has run by the time the call returns, without any pumping of messages.
        EXPECT_EQ (turnedOff, 1);
        EXPECT_EQ (cancelled, 0);
        EXPECT_TRUE (fixture.seam.menus.empty());
    }
}

// The knob shows the selected part: the level lands on the lane's part, whichever is selected now,
// and on no part when the lane's part is gone.
TEST (LaneTurnOff, TheLevelLandsOnTheLanesPart)
{
    LaneFixture fixture (3);
    const auto high = AutomationLane::toNormalised (0, 5000.0f);
    fixture.processor->setAutomationLane (1, AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, high } }));
    int turnedOff = 0;
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 1, AutomationTarget::Cutoff, [&] { ++turnedOff; },
                                    {}, nullptr);
    fixture.processor->selectPart (2); // as OSC or the host may, while the menu is open
    fixture.seam.answerMenu (0, 1);
    EXPECT_EQ (turnedOff, 1);
    // The answer selects the lane's part again, so the knob it sets belongs to that part.
    EXPECT_EQ (fixture.processor->getSelectedPartIndex(), 1);
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), 5000.0f, 1.0f);

    fixture.processor->setAutomationLane (2, AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, high } }));
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 2, AutomationTarget::Cutoff, [&] { ++turnedOff; },
                                    {}, nullptr);
    fixture.processor->selectPart (0);
    // With part 0 selected, its knob is the one that a misplaced level would move.
    const auto knobBefore = fixture.knobValue (AutomationTarget::Cutoff);
    // removePart counts from 1, so this takes away index 2, the part whose menu is open.
    ASSERT_TRUE (fixture.processor->removePart (3));
    fixture.seam.answerMenu (1, 1);
    // The callback still runs when the part is gone; it is the knob that is left alone.
    EXPECT_EQ (turnedOff, 2);
    EXPECT_EQ (fixture.knobValue (AutomationTarget::Cutoff), knobBefore);
}

TEST (LaneTurnOff, NothingRunsOnceTheProcessorIsGone)
{
    LaneFixture fixture;
    fixture.processor->setAutomationLane (0, AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.2f } }));
    // One counter serves both callbacks, so 0 at the end rules out either of them.
    int calls = 0;
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 0, AutomationTarget::Pan, [&] { ++calls; },
                                    [&] { ++calls; }, nullptr);
    // The processor goes while the menu is open, and the answer arrives afterwards. A callback run
    // then could reach for an object that no longer exists.
    fixture.processor = nullptr;
    fixture.seam.answerMenu (0, 1);
    EXPECT_EQ (calls, 0);
}

//==================================================================================================
// What the graph draws, read from a snapshot at 1:1.

namespace
{
juce::Image snapshotOf (juce::Component& c)
{
    // At scale 1 a pixel of the image is a pixel of the component, so positions used for mouse
    // events also serve to read colours.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// Counts exact matches only. Pixels blended at an edge are left out, so 0 means no solid pixel of
// that colour.
int countPixels (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++n;
    return n;
}
} // namespace

TEST (AutomationLaneGraph, DrawsTheShapeThePointsTheWayBackAndThePlayhead)
{
    using namespace WidgetTest;
    LaneFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (1, 1.0f, { { 0.5f, 0.5f }, { 0.75f, 0.8f } }));
    auto& graph = editor.graph;

    auto image = snapshotOf (graph);
    EXPECT_EQ (image.getPixelAt (110, 65), Palette::blueAccent);                   // a point
    // x = 70 is about bar 0.24, left of the first point at 0.5, and y = 65 is the height of that
    // point.
    EXPECT_EQ (image.getPixelAt (70, 65), Palette::blueAccent);                    // the shape holds before it
    EXPECT_EQ (image.getPixelAt (60, 100), Palette::panel);                        // the plot, going out
    // The way back is shaded (to within a step of rounding).
    const auto shaded = Palette::panel.overlaidWith (Palette::white.withAlpha ((juce::uint8) 0x0d));
    // x = 300 is bar 1.75, between the loop's end at 1 and the end of the plot at 2.
    const auto back = image.getPixelAt (300, 100);
    EXPECT_NE (back, Palette::panel);
    // The differences of the three channels are added up, so 3 allows one step of rounding in
    // each.
    EXPECT_LE (std::abs (back.getRed() - shaded.getRed()) + std::abs (back.getGreen() - shaded.getGreen())
                   + std::abs (back.getBlue() - shaded.getBlue()),
               3);
    // Finding no white now shows that the white point below comes from the press.
    EXPECT_EQ (countPixels (image, Palette::white), 0);

    // The dragged point is white.
    graph.mouseDown (mouseEvent (graph, { 110, 65 }, left));
    image = snapshotOf (graph);
    EXPECT_EQ (image.getPixelAt (110, 65), Palette::white);
    // Press and release at the same place leave the point at 0.5, which is already an eighth, so
    // the shape is the same for the next picture.
    graph.mouseUp (mouseEvent (graph, { 110, 65 }, left));

    // While playing, a line at the play position: the start of the loop before any block.
    fixture.processor->setPlaying (true);
    ASSERT_TRUE (fixture.processor->isPlaying());
    image = snapshotOf (graph);
    // x = 34 is the left edge of the plot, bar 0, and y = 100 lies well below the shape at 65.
    // Brightness is tested instead of one colour, so a line blended with the panel passes too.
    EXPECT_NE (image.getPixelAt (34, 100), Palette::panel);
    EXPECT_GT (image.getPixelAt (34, 100).getBrightness(), 0.6f);
    fixture.processor->setPlaying (false);
}

TEST (AutomationLaneGraph, WithoutAShapeSaysSo)
{
    for (const auto& lane : { makeLane (0, 1.0f, { { 0.5f, 0.5f } }), makeLane (1, 1.0f, {}) })
    {
        LaneFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Pan, lane);
        // An off lane hides the graph, so it is made visible by hand.
        editor.graph.setVisible (true);
        const auto image = snapshotOf (editor.graph);
        // The off lane does hold a point, and it must not be drawn.
        EXPECT_EQ (countPixels (image, Palette::blueAccent), 0);
        // The words sit in the middle; the corners keep the panel.
        int lit = 0;
        for (int x = 140; x < 230; ++x)
            for (int y = 58; y < 72; ++y)
                if (image.getPixelAt (x, y).getBrightness() > Palette::panel.getBrightness() + 0.2f)
                    ++lit;
        // A low bound proves that something is written there without tying the test to the exact
        // shape of the letters.
        EXPECT_GT (lit, 20);
        EXPECT_EQ (image.getPixelAt (186, 20), Palette::panel);
    }
}

// While a lane plays, "Present" offers the level the engine drives now, not the shape at the
// playhead.
TEST (LaneTurnOff, PresentWhilePlayingIsTheEnginesValue)
{
    LaneFixture fixture;
    auto& p = *fixture.processor;
    p.setAutomationLane (0, AutomationTarget::Volume, makeLane (1, 1.0f, { { 0, 0.2f }, { 1, 0.9f } }));
    p.prepareToPlay (48000.0, 512);
    p.setPlaying (true);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // 20 blocks of 512 samples at 48000 Hz are about 0.21 seconds of playing, after which the
    // engine is asked for its level.
    for (int i = 0; i < 20; ++i)
    {
        // processBlock can change the buffer it is given, so it is emptied to keep events of one
        // block out of the next.
        midi.clear();
        p.processBlock (audio, midi);
    }
    float live = 0.0f;
    ASSERT_TRUE (p.getEngine().laneValue (0, (int) AutomationTarget::Volume, live));

    const auto choices = buildTurnOffMenu (p, 0, AutomationTarget::Volume, p.getAutomationLane (0, AutomationTarget::Volume));
    // The engine reports in the control's own unit, so its value is normalised before the
    // comparison. No block runs between the two readings, so they have to agree.
    EXPECT_FLOAT_EQ (choices.present, AutomationLane::toNormalised ((int) AutomationTarget::Volume, live));
    EXPECT_EQ (menuTexts (choices.menu)[3], "Present (" + formatAutomationValue (AutomationTarget::Volume, choices.present) + ")");
    // Highest and lowest are the extremes of the lane's points and do not depend on the play
    // position.
    EXPECT_FLOAT_EQ (choices.highest, 0.9f);
    EXPECT_FLOAT_EQ (choices.lowest, 0.2f);
    p.setPlaying (false);
    p.releaseResources();
}
