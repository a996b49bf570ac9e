/*
 * Checks how a recorded automation take, or a single given lane, ends up in a part of the engine's
 * template, and how the curve helpers trim and thin points. Most tests build a LanesFixture, whose
 * hooks say which part is selected and note the chances sent out for display; they store through
 * AutomationLanes and then read the engine's parts directly. A take is stored either in one call
 * or in two, lanesForTake and then storeTakeLanes, where the parts must stay unchanged until the
 * second. The curve helpers are plain functions and are called without a fixture.
 */
#include "processor/AutomationLanes.h"
#include "processor/AutomationRecordingListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
using Point = AutomationLane::Point;
using Points = std::vector<Point>;

constexpr auto pan = AutomationTarget::Pan;
constexpr auto cutoff = AutomationTarget::Cutoff;

// The hooks capture this, so a fixture must stay where it was built: a copy or move would leave
// them pointing at the old object.
struct LanesFixture
{
    // With the default of two parts, 0 and 1 are the valid indices, and the tests below use 2 as
    // the first index past the end.
    explicit LanesFixture (int parts = 2)
    {
        engine.clearTemplate();
        for (int i = 0; i < parts; ++i)
            engine.addPart();
        AutomationLanes::Hooks hooks;
        // Reads the member at each call, so a test can change the selection after the fixture is
        // built.
        hooks.selectedPartIndex = [this] { return selected; };
        // Only the last chance for each id is kept. An empty map therefore means that the hook was
        // not called at all, which several tests check.
        hooks.showChance = [this] (const juce::String& id, float chance) { shown[id] = chance; };
        lanes.emplace (engine, std::move (hooks));
    }

    // Gives a reference into the engine's own template, so tests can both prepare a lane and see
    // what a store did to it. The index is not checked here, so the part must exist.
    AutomationLane& stored (int part, AutomationTarget target) { return engine.tmpl->parts[(size_t) part].automation[(size_t) target]; }

    // Declared before lanes, which is built on it, so that it is also destroyed after it.
    GenerativeEngine engine;
    // Optional because the hooks it needs are put together in the constructor's body, after the
    // members are initialised.
    std::optional<AutomationLanes> lanes;
    int selected = 0;
    std::map<juce::String, float> shown;
};

// Sets everything but snapBack, which keeps the lane's own default.
AutomationLane laneOf (int mode, float length, float chance, Points points)
{
    AutomationLane lane;
    lane.mode = mode;
    lane.length = length;
    lane.chance = chance;
    lane.points = std::move (points);
    return lane;
}

void expectPoints (const Points& actual, const Points& expected)
{
    // A size mismatch returns from this helper before the loop can index past the shorter list;
    // the calling test itself carries on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (actual[i].x, expected[i].x, 1.0e-5f);
        EXPECT_NEAR (actual[i].y, expected[i].y, 1.0e-5f);
    }
}

// A pan value as a lane level: pan's range is linear, -1..1.
float panLevel (float value) { return (value + 1.0f) / 2.0f; }
} // namespace

// How a take becomes a lane. Pan moves in the table, as its levels are plain to read.
TEST (AutomationLanes, ATakeBecomesALoopOfItsLengthOrTimelinePointsFromThePartsEntry)
{
    struct Case
    {
        const char* what;
        int mode;          // of the lane before the take
        int enterMeasure;  // of the part
        double start;      // song position of the take's start, measures
        double length;     // of the take, measures
        std::vector<RecordedAutomationPoint> recorded;
        int expectedMode;
        float expectedLength;
        Points expected;
    };
    // A loop's length goes to quarter measures and its times are scaled to match: 2.3 becomes
    // 2.25, so a point at 1.15 lands on 1.15 * 2.25 / 2.3 = 1.125. For 0.1 the length is 0.25 and
    // 0.05 lands on 0.125. The first point comes from the take's start value, here pan 0 or level
    // 0.5, and a last value that comes before the end is held up to it.
    const std::vector<Case> cases {
        { "2.3 measures on a loop lane: a loop of 2.25 ending on the last value", AutomationLane::loop, 1, 3.0, 2.3,
          { { 1.15, 0.5f }, { 2.3, -0.5f } }, AutomationLane::loop, 2.25f,
          { { 0.0f, panLevel (0.0f) }, { 1.125f, panLevel (0.5f) }, { 2.25f, panLevel (-0.5f) } } },
        { "0.1 measures on an off lane: a loop of a quarter", AutomationLane::off, 1, 0.0, 0.1, { { 0.05, 1.0f } },
          AutomationLane::loop, 0.25f, { { 0.0f, panLevel (0.0f) }, { 0.125f, 1.0f }, { 0.25f, 1.0f } } },
        { "a part entering at measure 1: points at the song position", AutomationLane::timeline, 1, 2.0, 1.0,
          { { 1.0, 1.0f } }, AutomationLane::timeline, 7.0f, { { 3.0f, panLevel (0.0f) }, { 4.0f, 1.0f } } },
        { "a part entering at 5, taken at position 2: cut at 1 with a point between", AutomationLane::timeline, 5, 2.0, 4.0,
          { { 1.0, -1.0f }, { 3.0, 1.0f } }, AutomationLane::timeline, 7.0f,
          { { 1.0f, 0.5f }, { 2.0f, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LanesFixture f;
        f.engine.tmpl->parts[1].arrangeEnterMeasure = c.enterMeasure;
        // The old point at level 0.9 is in none of the expected results, so a take has to replace
        // the lane's points and not merge with them. The length of 7 must survive in timeline
        // mode, where the take's length is not used for it.
        f.stored (1, pan) = laneOf (c.mode, 7.0f, 0.6f, { { 1.0f, 0.9f } });
        // A copy, not a reference, or the comparison after the store would set the lane against
        // itself.
        const auto cutoffBefore = f.stored (1, cutoff);

        // On a timeline lane a recorded time t lands on start + t + 2 - enterMeasure. With entry
        // at 5 and start at 2, the start value goes to -1 and the recorded points to 0 and 2, at
        // levels 0.5, 0 and 1. The cut at 1 falls halfway between the last two and gives level
        // 0.5.
        AutomationTake take;
        take.part = 1;
        take.startPosition = c.start;
        take.lengthMeasures = c.length;
        take.points[(size_t) pan] = c.recorded;
        f.lanes->storeTake (take);

        const auto& lane = f.stored (1, pan);
        EXPECT_EQ (lane.mode, c.expectedMode);
        EXPECT_FLOAT_EQ (lane.length, c.expectedLength);
        EXPECT_FLOAT_EQ (lane.chance, 0.6f); // chance and snap-back stay
        expectPoints (lane.points, c.expected);
        EXPECT_EQ (f.stored (1, cutoff), cutoffBefore); // only the moved target changes
        EXPECT_TRUE (f.shown.empty());                 // part 1 is not the selected part
    }
}

TEST (AutomationLanes, ATakeTooShortOrOfAPartThatWentAwayChangesNoLane)
{
    struct Case
    {
        const char* what;
        int part;
        double length;
    };
    // The too short take is aimed at part 0, which exists and is selected, so only its length can
    // rule it out. The other two are long enough, so only their part index can.
    for (const auto& c : { Case { "shorter than 0.0001 measures", 0, 0.00009 }, Case { "of a part that is gone", 2, 2.0 },
                           Case { "of no part", -1, 2.0 } })
    {
        SCOPED_TRACE (c.what);
        LanesFixture f;
        const auto before = f.engine.tmpl->parts;
        AutomationTake take;
        take.part = c.part;
        take.lengthMeasures = c.length;
        // Every target gets a point inside even the shortest take, so a wrong store would show up
        // in whichever lane it touched.
        for (auto& points : take.points)
            points = { { 0.00005, 0.5f } };
        f.lanes->storeTake (take);
        EXPECT_EQ (f.engine.tmpl->parts, before);
        EXPECT_TRUE (f.shown.empty());
    }
}

// The real values of each target become levels of that target's range.
TEST (AutomationLanes, ATakeOfTheSelectedPartStoresEachTargetInItsOwnRangeAndShowsItsChance)
{
    LanesFixture f;
    AutomationTake take;
    take.part = 0;
    take.lengthMeasures = 1.0;
    take.startValues[(size_t) cutoff] = 1000.0f;
    take.points[(size_t) cutoff] = { { 0.5, 20000.0f } };
    // The lane is still empty here, so the take makes it newly active and its chance of 0 has to
    // be raised to 1.
    f.stored (0, cutoff).chance = 0.0f;
    f.lanes->storeTake (take);

    const auto& lane = f.stored (0, cutoff);
    expectPoints (lane.points, { { 0.0f, AutomationLane::toNormalised ((int) cutoff, 1000.0f) }, { 0.5f, 1.0f }, { 1.0f, 1.0f } });
    EXPECT_FLOAT_EQ (lane.chance, 1.0f); // a new lane plays every time
    // Comparing the whole map also proves that targets without recorded points were not stored or
    // shown.
    EXPECT_EQ (f.shown, (std::map<juce::String, float> { { "generativeFilterCutoffAutomationChance", 1.0f } }));
}

// The chance goes to 1 only when all three hold: the new lane is active, its chance is 0 and the
// lane before it was inactive. Active means a mode other than off and at least one point. What is
// shown is the stored chance for an active lane and 0 for an inactive one, so a stored 0.7 can be
// shown as 0.
TEST (AutomationLanes, StoringGivesANewlyDrawnLaneChanceOneAndShowsTheChanceOfTheSelectedPart)
{
    struct Case
    {
        const char* what;
        AutomationLane before;
        AutomationLane stored;
        bool selected;
        float chance;
        // Empty means that the hook must not be called, which differs from showing 0.
        std::optional<float> shown;
    };
    const auto activeZero = laneOf (AutomationLane::loop, 2.0f, 0.0f, { { 0.0f, 0.5f } });
    const std::vector<Case> cases {
        { "an active lane with chance 0 into an empty one", {}, activeZero, true, 1.0f, 1.0f },
        { "over an active lane it keeps chance 0", laneOf (AutomationLane::loop, 1.0f, 0.3f, { { 0.0f, 0.1f } }), activeZero, true, 0.0f, 0.0f },
        { "an inactive lane keeps its chance and shows 0", {}, laneOf (AutomationLane::loop, 2.0f, 0.7f, {}), true, 0.7f, 0.0f },
        { "an off lane with points shows 0", {}, laneOf (AutomationLane::off, 2.0f, 0.7f, { { 0.0f, 0.5f } }), true, 0.7f, 0.0f },
        { "another part's lane shows nothing", {}, laneOf (AutomationLane::timeline, 2.0f, 0.4f, { { 2.0f, 0.5f } }), false, 0.4f, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LanesFixture f;
        f.selected = c.selected ? 1 : 0;
        f.stored (1, pan) = c.before;
        f.lanes->storeLane (1, pan, c.stored);
        EXPECT_FLOAT_EQ (f.stored (1, pan).chance, c.chance);
        if (c.shown.has_value())
            EXPECT_EQ (f.shown, (std::map<juce::String, float> { { "generativePanAutomationChance", *c.shown } }));
        else
            EXPECT_TRUE (f.shown.empty());
    }
}

TEST (AutomationLanes, StoredLanesAreSortedAndClampedAndClearingKeepsLengthAndChance)
{
    LanesFixture f;
    f.selected = 1;
    // The point at 5 lies past the length of 3 and is moved to 3 with its level kept, while the
    // level 1.7 is limited to 1. The points are given out of order to show the sorting.
    f.lanes->storeLane (1, cutoff, laneOf (AutomationLane::loop, 3.0f, 0.4f, { { 5.0f, 0.2f }, { 1.0f, 1.7f }, { 2.0f, 0.3f } }));
    expectPoints (f.stored (1, cutoff).points, { { 1.0f, 1.0f }, { 2.0f, 0.3f }, { 3.0f, 0.2f } });
    EXPECT_FLOAT_EQ (f.shown["generativeFilterCutoffAutomationChance"], 0.4f);

    // Takes no part index: it clears the lane of the selected part, which is why selected was set
    // to 1 above.
    f.lanes->clearLane (cutoff);
    const auto& lane = f.stored (1, cutoff);
    EXPECT_EQ (lane.mode, AutomationLane::off);
    EXPECT_TRUE (lane.points.empty());
    EXPECT_FLOAT_EQ (lane.length, 3.0f);
    EXPECT_FLOAT_EQ (lane.chance, 0.4f);
    EXPECT_FLOAT_EQ (f.shown["generativeFilterCutoffAutomationChance"], 0.0f);
}

TEST (AutomationLanes, APartThatDoesNotExistHasAnEmptyLaneThatIsOff)
{
    LanesFixture f;
    // Filled with values unlike the defaults, so that an index of 2 or 99 wrongly brought back to
    // the last part would be noticed.
    f.stored (1, pan) = laneOf (AutomationLane::loop, 3.0f, 0.4f, { { 1.0f, 1.0f } });
    for (const auto part : { -1, 2, 99 })
    {
        SCOPED_TRACE (part);
        const auto lane = f.lanes->getLane (part, pan);
        EXPECT_EQ (lane.mode, AutomationLane::off);
        EXPECT_FLOAT_EQ (lane.length, 1.0f);
        EXPECT_FLOAT_EQ (lane.chance, 1.0f);
        EXPECT_FALSE (lane.snapBack);
        EXPECT_TRUE (lane.points.empty());
    }
    EXPECT_EQ (f.lanes->getLane (1, pan), f.stored (1, pan));
}

TEST (AutomationCurves, TrimmingToTheStartCutsBeforeMeasureOneWithAPointInBetween)
{
    struct Case
    {
        const char* what;
        Points in, out;
    };
    // In the crossing case the points sort to -1, 0 and 3. Only the neighbours of measure 1 count:
    // from level 0.5 at 0 to level 1 at 3, a third of the way gives 0.5 + 0.5 / 3 = 2/3.
    const std::vector<Case> cases {
        { "nothing before 1: only sorted", { { 3.0f, 0.3f }, { 1.0f, 0.1f } }, { { 1.0f, 0.1f }, { 3.0f, 0.3f } } },
        { "a crossing: interpolated at 1", { { 3.0f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, 0.5f } }, { { 1.0f, 2.0f / 3.0f }, { 3.0f, 1.0f } } },
        { "all before 1: the last one's level", { { -2.0f, 0.2f }, { 0.5f, 0.4f } }, { { 1.0f, 0.4f } } },
        { "nothing", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectPoints (trimCurveToStart (c.in), c.out);
    }
}

// In the small curve at the end, the point at 2 stands out most from the flat line between the
// ends and is kept. The line from there back to the start passes 0.25 at 1, only 0.001 from the
// recorded 0.251, so that point is dropped.
TEST (AutomationCurves, SimplifyingThinsWithAGrowingToleranceUntilSixtyFourPointsOrItPassesOne)
{
    auto curve = [] (int count, auto level)
    {
        Points points;
        for (int i = 0; i < count; ++i)
            points.push_back ({ (float) i / 100.0f, (float) level (i) });
        return points;
    };
    // Walks the full curve once and moves on in the kept points at each match. Exact equality is
    // right here because thinning has to pick recorded points, not move them or make new ones.
    auto isSubsequence = [] (const Points& kept, const Points& all)
    {
        size_t j = 0;
        for (const auto& p : all)
            if (j < kept.size() && p == kept[j])
                ++j;
        return j == kept.size();
    };

    const auto smooth = curve (1000, [] (int i) { return 0.5 + 0.5 * std::sin (i / 40.0); });
    const auto thinned = simplifyRecordedCurve (smooth);
    EXPECT_LE (thinned.size(), 64u);
    // The sine runs through 25 radians, about four waves with eight peaks and troughs. Eight
    // points or fewer could not hold all of these and both ends, so the shape would be lost.
    EXPECT_GT (thinned.size(), 8u);
    EXPECT_EQ (thinned.front(), smooth.front());
    EXPECT_EQ (thinned.back(), smooth.back());
    EXPECT_TRUE (isSubsequence (thinned, smooth));

    // A zigzag between the levels 0 and 1 can only be thinned once the tolerance passes 1;
    // one of height 5 not even then, and comes back as the last pass left it.
    const auto zigzag = curve (1000, [] (int i) { return i % 2; });
    EXPECT_EQ (simplifyRecordedCurve (zigzag).size(), 2u);
    const auto tall = curve (1000, [] (int i) { return 5 * (i % 2); });
    EXPECT_GT (simplifyRecordedCurve (tall).size(), 64u);

    // A small curve keeps every corner the first tolerance sees, and fewer than 3 points stay.
    expectPoints (simplifyRecordedCurve ({ { 0.0f, 0.0f }, { 1.0f, 0.251f }, { 2.0f, 0.5f }, { 3.0f, 0.0f } }),
                  { { 0.0f, 0.0f }, { 2.0f, 0.5f }, { 3.0f, 0.0f } });
    expectPoints (simplifyRecordedCurve ({ { 0.0f, 0.0f }, { 1.0f, 0.9f } }), { { 0.0f, 0.0f }, { 1.0f, 0.9f } });
}

// Building a long take's lanes touches no part: only their store does, and it stores exactly the
// built lanes, thinned, in target order.
TEST (AutomationLanes, ATakesLanesAreBuiltWithoutTouchingThePartsAndThenStored)
{
    LanesFixture f;
    AutomationTake take;
    take.part = 1;
    take.lengthMeasures = 4.0;
    // Targets 1 and 3 are Resonance and Pan, as the checks below show. The other targets have no
    // points and must yield no lane.
    for (const auto t : { 1, 3 })
        for (int i = 0; i < 100000; ++i)
            take.points[(size_t) t].push_back ({ 4.0 * i / 100000.0, (float) std::sin (i * 0.001) });

    const auto before = f.engine.tmpl->parts;
    auto lanes = f.lanes->lanesForTake (take);
    EXPECT_EQ (f.engine.tmpl->parts, before);
    EXPECT_TRUE (f.shown.empty());
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].target, AutomationTarget::Resonance);
    EXPECT_EQ (lanes[1].target, pan);
    for (const auto& l : lanes)
    {
        EXPECT_LE (l.lane.points.size(), 64u);
        EXPECT_GE (l.lane.points.size(), 3u);
    }

    // Copied before the move below, after which the contents of lanes can no longer be relied on.
    const auto built = lanes;
    f.lanes->storeTakeLanes (take.part, std::move (lanes));
    for (const auto& l : built)
        EXPECT_EQ (f.stored (1, l.target).points, l.lane.points);
    EXPECT_EQ (f.engine.tmpl->parts[0], before[0]);
}

// Curves that split one point at a time, at the start or beside the end of every piece, hold no
// more than two pieces pending at once, however long they are: the thinning never goes as deep
// as the take is long.
TEST (AutomationCurves, SimplifyingACurveThatSplitsOnePointAtATimeHoldsTwoPiecesAtMost)
{
    struct Case
    {
        const char* name;
        std::function<float (int i, int n)> level;
    };
    // Even points lie at 0 and odd ones form spikes that grow towards the end or shrink away from
    // the start. The point furthest from the line between the ends is thus i = n - 2, or i = 1,
    // and each split takes off a tiny piece and leaves a long one.
    for (const auto& c : { Case { "beside the end", [] (int i, int n) { return i % 2 == 1 ? 0.5f + 0.5f * (float) i / (float) n : 0.0f; } },
                           Case { "at the start", [] (int i, int n) { return i % 2 == 1 ? 1.0f - 0.5f * (float) i / (float) n : 0.0f; } } })
    {
        // Both lengths are odd, so the last index is even and the curve starts and ends at level
        // 0. The same limit has to hold for both, which shows that the pending pieces do not grow
        // with the length.
        for (const int n : { 501, 3001 })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (n));
            Points points;
            for (int i = 0; i < n; ++i)
                points.push_back ({ (float) i, c.level (i, n) });

            // Starts far above the limit, so the test fails if the call does not write the count.
            size_t pending = 999;
            const auto thinned = simplifyRecordedCurve (points, &pending);
            EXPECT_EQ (thinned.front(), points.front());
            EXPECT_EQ (thinned.back(), points.back());
            EXPECT_GE (pending, 1u);
            EXPECT_LE (pending, 2u);
        }
    }
}
