#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/CallOutTexts.h"
#include "editor/tools/LaneTurnOff.h"
#include "processor/UndoHistory.h"

#include "CallOutTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <functional>

using namespace ToolWindowTest;
using CallOutTest::menuTexts;

namespace
{
using Points = std::vector<AutomationLane::Point>;

AutomationLane makeLane (int mode, float length, Points points, bool snapBack = false)
{
    AutomationLane lane;
    lane.mode = mode;
    lane.length = length;
    lane.snapBack = snapBack;
    lane.points = std::move (points);
    return lane;
}

struct GraphFixture : CallOutTest::OnDesktop<AutomationLaneEditor>
{
    explicit GraphFixture (int parts = 2) : OnDesktop (parts) {}

    AutomationLaneEditor& openWith (AutomationTarget t, const AutomationLane& lane, int part = 0)
    {
        target = t;
        partIndex = part;
        processor->setAutomationLane (part, t, lane);
        return open (part, t, seam);
    }

    AutomationLane stored() const { return processor->getAutomationLane (partIndex, target); }

    float knobValue (AutomationTarget t) const
    {
        return processor->parameters.getRawParameterValue (automationKnobParameterId (t))->load();
    }

    TestSupport::RecordingDialogSeam seam;
    AutomationTarget target = AutomationTarget::Cutoff;
    int partIndex = 0;
};

void expectPoints (const AutomationLane& lane, const Points& expected)
{
    ASSERT_EQ (lane.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (lane.points[i].x, expected[i].x, 1.0e-4f) << "point " << i;
        EXPECT_NEAR (lane.points[i].y, expected[i].y, 1.0e-3f) << "point " << i;
    }
}

const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

// The graph is 372 x 130 in the editor: its plot is 304 x 110 at (34, 10). A loop of one bar that
// glides back spans 0..2 bars (152 pixels a bar); a timeline without points beyond bar 4, bars 1..5.
TEST (AutomationLaneGraph, MousePressesAndDragsEditThePoints)
{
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
        GraphFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Pan, row.before);
        ASSERT_EQ (editor.graph.getBounds(), juce::Rectangle<int> (14, 168, 372, 130));
        row.mouse (editor.graph);
        pumpPending();
        EXPECT_FALSE (editor.graph.isDragging());
        EXPECT_EQ (fixture.stored().mode, row.mode);
        expectPoints (fixture.stored(), row.points);
    }
}

TEST (AutomationLaneGraph, ADragChangesOnlyTheWorkingCopyUntilTheRelease)
{
    using namespace WidgetTest;
    GraphFixture fixture;
    const auto before = makeLane (1, 1.0f, { { 0, 0.2f }, { 0.5f, 0.5f }, { 1, 0.8f } });
    auto& editor = fixture.openWith (AutomationTarget::Volume, before);
    auto& graph = editor.graph;

    graph.mouseDown (mouseEvent (graph, { 110, 65 }, left));
    graph.mouseDrag (mouseEvent (graph, { 129, 32 }, left, 1, { 110, 65 }));
    EXPECT_TRUE (graph.isDragging());
    EXPECT_EQ (graph.getDragIndex(), 1);
    EXPECT_EQ (fixture.stored(), before);
    expectPoints (editor.getWorkingLane(), { { 0, 0.2f }, { 0.625f, 0.8f }, { 1, 0.8f } });
    EXPECT_EQ (editor.rows[1]->bar.getText(), "0.625");
    EXPECT_EQ (editor.rows[1]->level.getText(), formatLaneLevel (AutomationTarget::Volume, 0.8f));

    // The timer leaves the drag alone.
    pumpFor (200);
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
    const Row rows[] {
        { makeLane (1, 1.5f, { { 0, 0.5f } }), 0.0f, 3.0f },
        { makeLane (1, 1.5f, { { 0, 0.5f } }, true), 0.0f, 1.5f },
        { makeLane (2, 1.0f, { { 1, 0.5f } }), 1.0f, 5.0f },
        { makeLane (2, 1.0f, { { 1, 0.5f }, { 7.5f, 0.5f } }), 1.0f, 8.5f },
    };
    for (const auto& row : rows)
    {
        GraphFixture fixture;
        auto& editor = fixture.openWith (AutomationTarget::Pan, row.lane);
        const auto area = editor.graph.plotArea();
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
    GraphFixture fixture;
    const auto high = AutomationLane::toNormalised (0, 3600.0f), low = AutomationLane::toNormalised (0, 200.0f);
    const auto lane = makeLane (1, 1.0f, { { 0, high }, { 0.5f, low } });
    auto& editor = fixture.openWith (AutomationTarget::Cutoff, lane);
    const auto knobBefore = fixture.knobValue (AutomationTarget::Cutoff);
    ASSERT_GT (std::abs (knobBefore - 200.0f), 100.0f);
    auto& history = fixture.processor->getUndoHistory();
    history.clear();

    editor.modeCombo.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (fixture.seam.menus.size(), 1u);
    const auto present = formatAutomationValue (AutomationTarget::Cutoff, lane.valueAt (0.0));
    juce::StringArray expected { "Where should the Cutoff stay?", "Highest (3600 Hz)", "Lowest (200 Hz)" };
    expected.add ("Present (" + present + ")");
    expected.addArray (juce::StringArray { "---", "Cancel" });
    EXPECT_EQ (menuTexts (fixture.seam.lastMenu().menu), expected);
    EXPECT_EQ (fixture.seam.lastMenu().options.getTargetComponent(), &editor);

    fixture.seam.answerMenu (0, 2);
    pumpPending();
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), 200.0f, 1.0f);
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    EXPECT_EQ (fixture.stored().points.size(), 2u); // the points are kept
    EXPECT_EQ (editor.modeCombo.getSelectedId(), 1);
    EXPECT_EQ (history.getManager().getUndoDescription(), "Turn off automation");
    EXPECT_EQ (history.getManager().getUndoDescriptions().size(), 1);

    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), knobBefore, 1.0f);
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    EXPECT_FALSE (history.getManager().canUndo());
}

TEST (LaneTurnOff, CancelLeavesKnobAndLaneAndShowsTheModeAgain)
{
    for (const int answer : { 4, 0 }) // Cancel, and the menu dismissed
    {
        GraphFixture fixture;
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
        EXPECT_EQ (editor.modeCombo.getSelectedId(), 3);
        EXPECT_FALSE (fixture.processor->getUndoHistory().getManager().canUndo());
    }
}

TEST (LaneTurnOff, ClearPointsEmptiesTheLaneAfterThePick)
{
    GraphFixture fixture;
    auto& editor = fixture.openWith (AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.1f }, { 1, 0.9f } }));
    editor.clearPointsButton.triggerClick();
    pumpPending();
    ASSERT_EQ (fixture.seam.menus.size(), 1u);
    fixture.seam.answerMenu (0, 2);
    pumpPending();
    EXPECT_EQ (fixture.stored().mode, AutomationLane::off);
    EXPECT_TRUE (fixture.stored().points.empty());
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Pan), -0.8f, 1.0e-3f);
}

TEST (LaneTurnOff, AnOffOrEmptyLaneTurnsOffWithoutAQuestion)
{
    for (const auto& lane : { makeLane (0, 1.0f, { { 0, 0.5f } }), makeLane (1, 1.0f, {}) })
    {
        GraphFixture fixture;
        fixture.processor->setAutomationLane (0, AutomationTarget::Volume, lane);
        int turnedOff = 0, cancelled = 0;
        askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 0, AutomationTarget::Volume,
                                        [&] { ++turnedOff; }, [&] { ++cancelled; }, nullptr);
        EXPECT_EQ (turnedOff, 1);
        EXPECT_EQ (cancelled, 0);
        EXPECT_TRUE (fixture.seam.menus.empty());
    }
}

// The knob shows the selected part: the level lands on the lane's part, whichever is selected now,
// and on no part when the lane's part is gone.
TEST (LaneTurnOff, TheLevelLandsOnTheLanesPart)
{
    GraphFixture fixture (3);
    const auto high = AutomationLane::toNormalised (0, 5000.0f);
    fixture.processor->setAutomationLane (1, AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, high } }));
    int turnedOff = 0;
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 1, AutomationTarget::Cutoff, [&] { ++turnedOff; },
                                    {}, nullptr);
    fixture.processor->selectPart (2); // as OSC or the host may, while the menu is open
    fixture.seam.answerMenu (0, 1);
    EXPECT_EQ (turnedOff, 1);
    EXPECT_EQ (fixture.processor->getSelectedPartIndex(), 1);
    EXPECT_NEAR (fixture.knobValue (AutomationTarget::Cutoff), 5000.0f, 1.0f);

    fixture.processor->setAutomationLane (2, AutomationTarget::Cutoff, makeLane (1, 1.0f, { { 0, high } }));
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 2, AutomationTarget::Cutoff, [&] { ++turnedOff; },
                                    {}, nullptr);
    fixture.processor->selectPart (0);
    const auto knobBefore = fixture.knobValue (AutomationTarget::Cutoff);
    ASSERT_TRUE (fixture.processor->removePart (3));
    fixture.seam.answerMenu (1, 1);
    EXPECT_EQ (turnedOff, 2);
    EXPECT_EQ (fixture.knobValue (AutomationTarget::Cutoff), knobBefore);
}

TEST (LaneTurnOff, NothingRunsOnceTheProcessorIsGone)
{
    GraphFixture fixture;
    fixture.processor->setAutomationLane (0, AutomationTarget::Pan, makeLane (1, 1.0f, { { 0, 0.2f } }));
    int calls = 0;
    askWhereToLeaveKnobThenTurnOff (fixture.seam, *fixture.processor, 0, AutomationTarget::Pan, [&] { ++calls; },
                                    [&] { ++calls; }, nullptr);
    fixture.processor = nullptr;
    fixture.seam.answerMenu (0, 1);
    EXPECT_EQ (calls, 0);
}
