/*
 * Pins down how automation lanes convert, shape, evaluate, store and reload their curves. A lane
 * is a list of points with x in measures and a level from 0 to 1; a set holds four lanes, indexed
 * 0 cutoff, 1 resonance, 2 volume and 3 pan. The tests follow the data from value ranges and point
 * clean-up, through playback, to the JSON writer, the reader, the older filter keys and a full
 * round trip. Where both readers run on one part, the older keys must be read first, so that the
 * automation object can replace what they set.
 */
#include "engine/AutomationLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Lane = AutomationLane;
using Points = std::vector<Lane::Point>;

// These are doubles because playback positions are doubles. Tests that feed points, levels or
// lengths make their own float NaN.
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

// A failed parse is reported here with its text. Without that, a typo in a test's JSON would look
// like a reader that left the lanes alone. It uses EXPECT because the fatal ASSERT macros cannot
// be used in a function that returns a value.
juce::var parse (const char* json)
{
    auto v = juce::JSON::parse (juce::String (json));
    EXPECT_TRUE (v.isObject()) << json;
    return v;
}

// Stores the values as given, without sorting or clamping, so tests can build lanes that break the
// rules. The chance is not set here and keeps the lane's default.
Lane makeLane (int mode, Points points, float length = 1.0f, bool snapBack = false)
{
    Lane lane;
    lane.mode = mode;
    lane.length = length;
    lane.snapBack = snapBack;
    lane.points = std::move (points);
    return lane;
}

std::string describe (const Points& points)
{
    std::string s;
    for (const auto& p : points)
        s += "(" + std::to_string (p.x) + ", " + std::to_string (p.y) + ") ";
    return s;
}

// The size check must be fatal, or the loop could index past the end of the expected points.
// ASSERT leaves only this helper, so the calling test carries on with its next line.
void expectPointsNear (const Points& actual, const Points& expected, float tolerance = 1.0e-5f)
{
    ASSERT_EQ (actual.size(), expected.size()) << describe (actual);
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR (actual[i].x, expected[i].x, tolerance) << "point " << i << ": " << describe (actual);
        EXPECT_NEAR (actual[i].y, expected[i].y, tolerance) << "point " << i << ": " << describe (actual);
    }
}

// The names come back in the order they were added to the object, so comparing the list also
// checks the order of the keys. Anything that is not an object gives an empty list.
juce::StringArray propertyNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());
    return names;
}

// The set is taken by value and returned, so a test can pass in its starting lanes and still
// compare the result with them afterwards.
AutomationLaneSet readAutomation (const char* partJson, AutomationLaneSet lanes = {})
{
    AutomationJson::lanesFromJson (parse (partJson), lanes);
    return lanes;
}
} // namespace

//==============================================================================
TEST (AutomationLaneRange, TargetsHaveTheirSkewedRangesAndMapBothWays)
{
    struct Case
    {
        int target;
        float start, end, skew;
    };
    // The last two rows are indexes with no target of their own, one past the end and one below
    // zero. They must fall back to a plain 0 to 1 range instead of failing.
    const Case cases[] = {
        { (int) AutomationTarget::Cutoff, 20.0f, 20000.0f, 0.3f },
        { (int) AutomationTarget::Resonance, 0.1f, 10.0f, 0.4f },
        { (int) AutomationTarget::Volume, -100.0f, 12.0f, 1.0f },
        { (int) AutomationTarget::Pan, -1.0f, 1.0f, 1.0f },
        { 4, 0.0f, 1.0f, 1.0f },
        { -1, 0.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        const auto range = Lane::valueRange (c.target);
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.skew, c.skew);
        EXPECT_EQ (range.interval, 0.0f);

        // The ends are checked apart from the levels between them: 0 and 1 must land on the limits
        // of the range whatever the skew, and the limits must map back to 0 and 1.
        EXPECT_FLOAT_EQ (Lane::fromNormalised (c.target, 0.0f), c.start);
        EXPECT_FLOAT_EQ (Lane::fromNormalised (c.target, 1.0f), c.end);
        EXPECT_FLOAT_EQ (Lane::toNormalised (c.target, c.start), 0.0f);
        EXPECT_FLOAT_EQ (Lane::toNormalised (c.target, c.end), 1.0f);

        for (const float x : { 0.05f, 0.25f, 0.5f, 0.8f })
        {
            // The tolerance below grows with the width of the range: about 0.2 for cutoff, which
            // spans 19980, but 0.00002 for pan, which spans 2. One fixed number would be too
            // strict for the first or too loose for the second.
            const auto value = Lane::fromNormalised (c.target, x);
            // Automation and the host parameter of the same control must agree on every level.
            EXPECT_NEAR (value, range.convertFrom0to1 (x), std::abs (c.end - c.start) * 1.0e-5f) << x;
            EXPECT_NEAR (Lane::toNormalised (c.target, value), x, 1.0e-5f) << x;
        }
    }

    // The skew puts the middle of the cutoff range low, near 2 kHz, not at 10 kHz.
    EXPECT_NEAR (Lane::fromNormalised (0, 0.5f), 20.0f + 19980.0f * std::pow (0.5f, 1.0f / 0.3f), 0.01f);
    // The same skew in the other direction: a resonance of 1 lies 0.9 / 9.9 = 0.091 of the way up
    // its range, and 0.091 to the power 0.4 puts it at a level of about 0.38.
    EXPECT_NEAR (Lane::toNormalised (1, 1.0f), std::pow ((1.0f - 0.1f) / 9.9f, 0.4f), 1.0e-6f);
}

TEST (AutomationLaneRange, OutOfRangeAndNonFiniteInputsAreClamped)
{
    const auto fnan = std::numeric_limits<float>::quiet_NaN();
    const auto finf = std::numeric_limits<float>::infinity();

    EXPECT_FLOAT_EQ (Lane::fromNormalised (0, -0.5f), 20.0f);
    EXPECT_FLOAT_EQ (Lane::fromNormalised (0, 3.0f), 20000.0f);
    // NaN counts as level 0, so pan goes to its start at -1 and not to its centre at 0. Infinities
    // are clamped like other numbers that are too large or too small.
    EXPECT_FLOAT_EQ (Lane::fromNormalised (3, fnan), -1.0f);
    EXPECT_FLOAT_EQ (Lane::toNormalised (2, 50.0f), 1.0f);
    EXPECT_FLOAT_EQ (Lane::toNormalised (2, -500.0f), 0.0f);
    EXPECT_FLOAT_EQ (Lane::toNormalised (0, finf), 1.0f);
    EXPECT_FLOAT_EQ (Lane::toNormalised (0, -finf), 0.0f);
    EXPECT_FLOAT_EQ (Lane::toNormalised (1, fnan), 0.0f);
}

//==============================================================================
TEST (AutomationLaneShape, SortAndClampKeepsPointsInTheBoundsOfTheMode)
{
    struct Case
    {
        const char* name;
        Lane lane;
        Points expected;
    };
    const auto fnan = std::numeric_limits<float>::quiet_NaN();

    // The bounds on x depend on the mode: 0 to the length for a loop, 1 to 100000 for a timeline,
    // 0 to 100000 for the rest. The playback minimum of 0.01 does not apply here, so a length of
    // -3 gives an upper bound of 0. Points with equal x must keep their order, because such a pair
    // is a jump and its order says which level comes first.
    const Case cases[] = {
        { "loop point past the end moves to the end", makeLane (Lane::loop, { { 5.0f, 0.5f } }, 2.0f), { { 2.0f, 0.5f } } },
        { "loop point before the start", makeLane (Lane::loop, { { -1.0f, 0.5f } }, 2.0f), { { 0.0f, 0.5f } } },
        { "negative loop length pins to 0", makeLane (Lane::loop, { { 0.5f, 0.5f } }, -3.0f), { { 0.0f, 0.5f } } },
        { "timeline starts at measure 1", makeLane (Lane::timeline, { { 0.0f, 0.1f }, { 200000.0f, 0.9f } }), { { 1.0f, 0.1f }, { 100000.0f, 0.9f } } },
        { "off keeps 0..100000", makeLane (Lane::off, { { 0.0f, 0.1f }, { 5.0f, 0.2f }, { 1.0e9f, 0.3f } }), { { 0.0f, 0.1f }, { 5.0f, 0.2f }, { 100000.0f, 0.3f } } },
        { "unknown mode is bounded like off", makeLane (7, { { -2.0f, 0.1f }, { 50.0f, 0.2f } }, 1.0f), { { 0.0f, 0.1f }, { 50.0f, 0.2f } } },
        { "levels are clamped to 0..1", makeLane (Lane::loop, { { 0.2f, -0.5f }, { 0.4f, 1.5f } }), { { 0.2f, 0.0f }, { 0.4f, 1.0f } } },
        { "NaN goes to the lower bounds", makeLane (Lane::timeline, { { fnan, fnan }, { 3.0f, 0.5f } }), { { 1.0f, 0.0f }, { 3.0f, 0.5f } } },
        { "sorted by x, equal x keep their order",
          makeLane (Lane::loop, { { 0.8f, 0.1f }, { 0.3f, 0.2f }, { 0.8f, 0.3f }, { 0.3f, 0.4f } }),
          { { 0.3f, 0.2f }, { 0.3f, 0.4f }, { 0.8f, 0.1f }, { 0.8f, 0.3f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lane = c.lane;
        lane.sortAndClamp();
        EXPECT_EQ (lane.points, c.expected) << describe (lane.points);
        // Only the points may change. The lane with a length of -3 still has -3 afterwards,
        // although its point was placed as if the length were 0.
        EXPECT_EQ (lane.length, c.lane.length);
        EXPECT_EQ (lane.mode, c.lane.mode);
    }
}

//==============================================================================
TEST (AutomationLaneEvaluation, InterpolateFollowsTheCurveAndHoldsItsEnds)
{
    // Two points share x = 1, which makes a jump from 0.2 to 0.8. Exactly at 1 the earlier point
    // counts, giving 0.2; at 1.5 the curve is halfway from 0.8 to 1.0, giving 0.9. NaN reads as
    // the first level.
    const auto lane = makeLane (Lane::off, { { 1.0f, 0.2f }, { 1.0f, 0.8f }, { 2.0f, 1.0f }, { 4.0f, 0.0f } });

    const std::pair<double, float> cases[] = {
        { -10.0, 0.2f }, { 1.0, 0.2f }, // at or before the first point: its level
        { 1.5, 0.9f },                  // a jump at x = 1: the curve continues from the later point
        { 3.0, 0.5f }, { 4.0, 0.0f }, { 99.0, 0.0f }, { notANumber, 0.2f },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_NEAR (lane.interpolate (x), expected, 1.0e-6f) << x;

    // A single point makes a flat curve, so a position before it reads its level too.
    EXPECT_FLOAT_EQ (makeLane (Lane::loop, { { 0.5f, 0.7f } }).interpolate (0.1), 0.7f);
}

TEST (AutomationLaneEvaluation, LoopGlidesOrSnapsBackAtTheEndOfEachCycle)
{
    const Points ramp { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    const auto glide = makeLane (Lane::loop, ramp, 1.0f, false);
    const auto snap = makeLane (Lane::loop, ramp, 1.0f, true);

    struct Case
    {
        double position;
        float glide, snap;
    };
    // Gliding takes as long as the loop itself, so a full cycle is 2 measures here: 1.75 is three
    // quarters of the way back from 1 to 0, which is 0.25. Snapping has a cycle of 1, so 1.0 is
    // already the next start. A negative position counts as 0 and does not wrap; wrapped by 2, -3
    // would land on 1 and the glide would give 1.
    const Case cases[] = {
        { 0.0, 0.0f, 0.0f }, { 0.5, 0.5f, 0.5f }, { 1.0, 1.0f, 0.0f },  { 1.5, 0.5f, 0.5f },
        { 1.75, 0.25f, 0.75f }, { 2.0, 0.0f, 0.0f }, { 2.25, 0.25f, 0.25f }, { -3.0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (glide.valueAt (c.position), c.glide, 1.0e-6f) << c.position;
        EXPECT_NEAR (snap.valueAt (c.position), c.snap, 1.0e-6f) << c.position;
    }

    // The glide back runs from the curve's level at the loop end to its level at the start,
    // even when no point sits on either end.
    const auto inner = makeLane (Lane::loop, { { 1.0f, 0.2f }, { 2.0f, 1.0f } }, 4.0f);
    EXPECT_NEAR (inner.valueAt (3.0), 1.0f, 1.0e-6f);
    // The loop ends at 4 on level 1.0 and the glide reaches 0.2 at 8, so 6 is halfway: (1.0 + 0.2)
    // / 2 = 0.6. The next line is 0.5 into the second cycle, still before the first point, and so
    // holds 0.2.
    EXPECT_NEAR (inner.valueAt (6.0), 0.6f, 1.0e-6f);
    EXPECT_NEAR (inner.valueAt (8.5), 0.2f, 1.0e-6f);

    // A stored length below 0.01 plays as 0.01.
    const auto tiny = makeLane (Lane::loop, { { 0.0f, 0.0f }, { 0.01f, 1.0f } }, 0.0f, true);
    // With a cycle of 0.01, position 0.025 is two whole cycles plus 0.005, halfway up the ramp.
    // The minimum also keeps a stored length of 0 from being used as the cycle to wrap by.
    EXPECT_NEAR (tiny.valueAt (0.025), 0.5f, 1.0e-3f);

    // Off lanes evaluate like loops when asked.
    EXPECT_NEAR (makeLane (Lane::off, ramp).valueAt (1.5), 0.5f, 1.0e-6f);
}

TEST (AutomationLaneEvaluation, TimelineCountsMeasuresFromOne)
{
    const auto lane = makeLane (Lane::timeline, { { 1.0f, 0.2f }, { 3.0f, 0.8f } });

    EXPECT_FLOAT_EQ (lane.valueAt (0.0), 0.2f);
    // Positions count from 0 but timeline points count from 1, so position 1.0 reads the curve at
    // x = 2, halfway between the points at 1 and 3: (0.2 + 0.8) / 2 = 0.5.
    EXPECT_NEAR (lane.valueAt (1.0), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (lane.valueAt (2.0), 0.8f);
    EXPECT_FLOAT_EQ (lane.valueAt (500.0), 0.8f); // no wrapping on the timeline
    EXPECT_FLOAT_EQ (lane.valueAt (-4.0), 0.2f);
}

TEST (AutomationLaneEvaluation, LaneWithoutPointsSitsInTheMiddle)
{
    for (const int mode : { (int) Lane::off, (int) Lane::loop, (int) Lane::timeline })
    {
        // Without points there is no first or last level to hold, so the fixed level 0.5 applies
        // in each mode and at both positions.
        const auto lane = makeLane (mode, {});
        EXPECT_EQ (lane.valueAt (0.0), 0.5f);
        EXPECT_EQ (lane.valueAt (7.3), 0.5f);
    }
}

TEST (AutomationLaneEvaluation, NonFinitePositionsAndLengthsGiveALevelOnTheCurve)
{
    const Points ramp { { 0.0f, 0.25f }, { 1.0f, 0.75f } };
    const auto fnan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& lane : { makeLane (Lane::loop, ramp), makeLane (Lane::loop, ramp, 1.0f, true),
                              makeLane (Lane::loop, ramp, fnan), makeLane (Lane::timeline, ramp) })
        for (const double position : { notANumber, infinity, -infinity })
        {
            // The ramp runs from 0.25 to 0.75 so that a fallback to 0 or 1 fails the check. A NaN
            // result fails as well, because it compares false with both bounds.
            const auto v = lane.valueAt (position);
            EXPECT_TRUE (v >= 0.25f && v <= 0.75f) << "mode " << lane.mode << " at " << position << " gave " << v;
        }
}

TEST (AutomationLaneNames, ModeNames)
{
    EXPECT_EQ (automationModeName (0), "off");
    EXPECT_EQ (automationModeName (1), "loop");
    EXPECT_EQ (automationModeName (2), "timeline");
    // Numbers outside the known modes are named off, which matches how the writer treats a lane
    // with such a mode.
    EXPECT_EQ (automationModeName (3), "off");
    EXPECT_EQ (automationModeName (-1), "off");
}

//==============================================================================
TEST (AutomationJsonWriter, WritesOnlyLanesThatNeedItInTargetOrder)
{
    AutomationLaneSet lanes;
    // With nothing to store the result is void and not an empty object, so a caller can tell that
    // there is no automation to write.
    EXPECT_TRUE (AutomationJson::lanesToJson (lanes).isVoid());

    // A lane whose mode is not off is written even without points, since the mode itself has to
    // survive.
    lanes[2] = makeLane (Lane::loop, {});
    auto json = AutomationJson::lanesToJson (lanes);
    EXPECT_EQ (propertyNames (json), juce::StringArray ({ "volume" }));

    // An off lane that still stores points is kept; an unknown mode counts as off.
    lanes[3] = makeLane (Lane::off, { { 2.0f, 0.5f } });
    lanes[0] = makeLane (Lane::timeline, { { 1.0f, 0.5f } });
    // An unknown mode without points counts as an empty off lane, so resonance must be missing
    // from the names below. The lanes are filled in the order 2, 3, 0, 1, which shows that the
    // keys follow the lane index.
    lanes[1] = makeLane (9, {});
    json = AutomationJson::lanesToJson (lanes);
    EXPECT_EQ (propertyNames (json), juce::StringArray ({ "cutoff", "volume", "pan" }));
    EXPECT_EQ (json["pan"]["mode"], juce::var ("off"));
}

TEST (AutomationJsonWriter, LaneObjectKeysAndValues)
{
    struct Case
    {
        const char* name;
        Lane lane;
        juce::StringArray keys;
        const char* mode;
    };
    // The key lists show what is optional: "end" appears only for a lane that snaps back, so its
    // absence means gliding, and "follow" appears only for a timeline. The points array is written
    // even when it is empty.
    const Case cases[] = {
        { "loop gliding back", makeLane (Lane::loop, { { 0.0f, 0.1f } }, 2.5f), { "mode", "length", "chance", "points" }, "loop" },
        { "loop snapping back", makeLane (Lane::loop, {}, 1.0f, true), { "mode", "length", "chance", "end", "points" }, "loop" },
        { "timeline", makeLane (Lane::timeline, {}, 1.0f, true), { "mode", "length", "chance", "end", "follow", "points" }, "timeline" },
        { "off with points", makeLane (Lane::off, { { 3.0f, 0.3f } }), { "mode", "length", "chance", "points" }, "off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AutomationLaneSet lanes;
        lanes[1] = c.lane;
        lanes[1].chance = 0.3f;

        const auto object = AutomationJson::lanesToJson (lanes)["resonance"];
        EXPECT_EQ (propertyNames (object), c.keys);
        EXPECT_EQ (object["mode"].toString(), c.mode);
        // A whole number such as 1.0 must still be stored as a double and not turn into an
        // integer.
        EXPECT_TRUE (object["length"].isDouble());
        EXPECT_EQ ((double) object["length"], (double) c.lane.length);
        EXPECT_EQ ((double) object["chance"], (double) 0.3f); // the float widened, not re-rounded to 0.3
        if (c.keys.contains ("end"))
        {
            EXPECT_EQ (object["end"], juce::var ("snap"));
        }
        if (c.keys.contains ("follow"))
        {
            EXPECT_EQ (object["follow"], juce::var (true));
        }
        EXPECT_TRUE (object["points"].isArray());
    }
}

TEST (AutomationJsonWriter, PointsArePairsInLaneOrder)
{
    AutomationLaneSet lanes;
    // The last two points share x = 0.5. The writer must keep 0.9 before 0.2, or the jump would
    // run the other way after loading.
    lanes[0] = makeLane (Lane::loop, { { 0.0f, 0.1f }, { 0.5f, 0.9f }, { 0.5f, 0.2f } });

    const auto points = AutomationJson::lanesToJson (lanes)["cutoff"]["points"];
    ASSERT_EQ (points.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ (points[i].size(), 2);
        EXPECT_EQ ((double) points[i][0], (double) lanes[0].points[(size_t) i].x);
        EXPECT_EQ ((double) points[i][1], (double) lanes[0].points[(size_t) i].y);
    }
}

//==============================================================================
TEST (AutomationJsonReader, MissingValuesTakeDefaultsAndNumbersAreClamped)
{
    struct Case
    {
        const char* lane;
        int mode;
        float length, chance;
        bool snapBack;
    };
    // Mode and end names must match in case, so "Loop" reads as off and "Snap" as gliding, and a
    // mode given as a number is not accepted. Lengths are raised to at least 0.01 and chances
    // clamped to 0 to 1. Text and booleans are converted where a number is wanted, so "2.5" gives
    // 2.5 and true gives 1, while an array or object gives the default.
    const Case cases[] = {
        { "{}", Lane::off, 1.0f, 1.0f, false },
        { R"({"mode": "loop", "length": 0, "chance": 1.5, "end": "snap"})", Lane::loop, 0.01f, 1.0f, true },
        { R"({"mode": "timeline", "length": -4, "chance": -0.5, "end": "glide"})", Lane::timeline, 0.01f, 0.0f, false },
        { R"({"mode": "Loop", "length": 3.5, "chance": 0.25, "end": "Snap"})", Lane::off, 3.5f, 0.25f, false },
        { R"({"mode": "TIMELINE"})", Lane::off, 1.0f, 1.0f, false },
        { R"({"mode": 1, "length": [2], "chance": {}, "end": true})", Lane::off, 1.0f, 1.0f, false },
        { R"({"mode": "loop", "length": "2.5", "chance": true})", Lane::loop, 2.5f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lane);
        const auto part = juce::String (R"({"automation": {"pan": )") + c.lane + "}}";
        AutomationLaneSet lanes;
        // The lane starts with values unlike the defaults, so a field that kept its old value
        // instead of taking the default would show up.
        lanes[3] = makeLane (Lane::loop, { { 0.5f, 0.5f } }, 8.0f, true);
        AutomationJson::lanesFromJson (juce::JSON::parse (part), lanes);

        EXPECT_EQ (lanes[3].mode, c.mode);
        EXPECT_FLOAT_EQ (lanes[3].length, c.length);
        EXPECT_FLOAT_EQ (lanes[3].chance, c.chance);
        EXPECT_EQ (lanes[3].snapBack, c.snapBack);
        EXPECT_TRUE (lanes[3].points.empty()); // the read lane starts fresh
    }
}

TEST (AutomationJsonReader, OnlyPairsBecomePoints)
{
    // Only arrays of exactly two entries count: [1, 0.5, 3] is dropped whole, not cut to its first
    // two. Of the nine entries three remain, and ["2", true] becomes the point (2, 1).
    const auto lanes = readAutomation (R"({"automation": {"volume": {"mode": "off", "points":
        [[2], [1, 0.5, 3], 7, "x", {"x": 1, "y": 2}, [], [3, 0.25], [1, 0.5], ["2", true]]}}})");

    // Sorted on reading; the text entries follow the framework's conversions.
    expectPointsNear (lanes[2].points, { { 1.0f, 0.5f }, { 2.0f, 1.0f }, { 3.0f, 0.25f } });
}

TEST (AutomationJsonReader, LanesTheObjectDoesNotNameAreKept)
{
    AutomationLaneSet before;
    // Each lane gets a different x, from 0 to 0.75, so that lanes swapped with each other would
    // not compare equal.
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = makeLane (Lane::loop, { { 0.25f * (float) i, 0.5f } }, 2.0f);

    // A lane is replaced only if its key matches in case and holds an object. "Cutoff", a number,
    // an array and a text therefore all leave the old lanes as they were.
    const char* const unchanged[] = {
        R"({})",
        R"({"automation": 5})",
        R"({"automation": [1, 2]})",
        R"({"automation": {"Cutoff": {"mode": "loop"}, "resonance": 3, "volume": [], "pan": "timeline"}})",
    };
    for (const auto* json : unchanged)
        EXPECT_EQ (readAutomation (json, before), before) << json;

    auto lanes = before;
    // These values are not objects, so they go straight to the reader; the parse helper would
    // report them as failures.
    AutomationJson::lanesFromJson (juce::var ("not a part"), lanes);
    AutomationJson::lanesFromJson (juce::var(), lanes);
    EXPECT_EQ (lanes, before);

    // An empty object still names the lane, so resonance is reset to a default lane, while the
    // lanes that are not named keep their content.
    lanes = readAutomation (R"({"automation": {"resonance": {}}})", before);
    EXPECT_EQ (lanes[1], Lane());
    EXPECT_EQ (lanes[0], before[0]);
    EXPECT_EQ (lanes[2], before[2]);
}

TEST (AutomationJsonReader, ReadLanesAreBroughtIntoShape)
{
    const auto lanes = readAutomation (R"({"automation": {
        "cutoff": {"mode": "loop", "length": 2, "points": [[5, 0.5], [1, 2], [-1, -1]]},
        "pan": {"mode": "timeline", "follow": true, "points": [[0, 0.5], [300000, 0.5]]}}})");

    // In the loop of length 2, [5, 0.5] moves to x = 2, [1, 2] drops to level 1 and [-1, -1]
    // becomes (0, 0). The result is in x order although the file listed the points the other way
    // round.
    expectPointsNear (lanes[0].points, { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 2.0f, 0.5f } });
    expectPointsNear (lanes[3].points, { { 1.0f, 0.5f }, { 100000.0f, 0.5f } });
}

// Without "follow", timeline points count from the start of the arrangement and must be made
// relative to the part's entry by subtracting the entry measure minus 1. With entry 3, x = 6
// becomes 4 and x = 2 becomes 0, which is before the start and is dropped. The level at the entry
// is kept by a new point at 1: a quarter of the way from 0.2 to 0.6, which is 0.3.
TEST (AutomationJsonReader, OlderTimelineLanesMoveToTheEntryMeasure)
{
    struct Case
    {
        const char* name;
        const char* part;
        Points expected;
    };
    // The case out of x order needs sorting before the move, since the point just before the entry
    // is the one at 2, not the one listed last by chance. An entry of 3.9 counts as 3; taken as 4,
    // it would put x = 6 at 3 instead of 4. With entry 1 nothing is moved, but the point at 0.5 is
    // still clamped to 1.
    const Case cases[] = {
        { "dropped start is replaced by a point on the line at 1",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "timeline", "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 1.0f, 0.3f }, { 4.0f, 0.6f } } },
        { "a point landing on 1 needs no extra point",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "timeline", "points": [[1, 0.9], [3, 0.2], [6, 0.6]]}}})",
          { { 1.0f, 0.2f }, { 4.0f, 0.6f } } },
        { "all points before the entry leave the last level at 1",
          R"({"arrangeEnterMeasure": 10, "automation": {"cutoff": {"mode": "timeline", "points": [[2, 0.2], [5, 0.7]]}}})",
          { { 1.0f, 0.7f } } },
        { "nothing before the entry: a plain shift",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "timeline", "points": [[3, 0.2], [6, 0.6]]}}})",
          { { 1.0f, 0.2f }, { 4.0f, 0.6f } } },
        { "points in file order out of x order",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "timeline", "points": [[6, 0.6], [1, 0.0], [2, 0.2]]}}})",
          { { 1.0f, 0.3f }, { 4.0f, 0.6f } } },
        { "fractional entry measures truncate",
          R"({"arrangeEnterMeasure": 3.9, "automation": {"cutoff": {"mode": "timeline", "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 1.0f, 0.3f }, { 4.0f, 0.6f } } },
        { "entry at 1 does not move",
          R"({"arrangeEnterMeasure": 1, "automation": {"cutoff": {"mode": "timeline", "points": [[0.5, 0.2], [6, 0.6]]}}})",
          { { 1.0f, 0.2f }, { 6.0f, 0.6f } } },
        { "no entry key does not move",
          R"({"automation": {"cutoff": {"mode": "timeline", "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 2.0f, 0.2f }, { 6.0f, 0.6f } } },
        { "entry below 1 does not move",
          R"({"arrangeEnterMeasure": -5, "automation": {"cutoff": {"mode": "timeline", "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 2.0f, 0.2f }, { 6.0f, 0.6f } } },
        { "lanes that follow the entry are already relative",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "timeline", "follow": true, "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 2.0f, 0.2f }, { 6.0f, 0.6f } } },
        { "loop lanes never move",
          R"({"arrangeEnterMeasure": 3, "automation": {"cutoff": {"mode": "loop", "length": 8, "points": [[2, 0.2], [6, 0.6]]}}})",
          { { 2.0f, 0.2f }, { 6.0f, 0.6f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectPointsNear (readAutomation (c.part)[0].points, c.expected);
    }
}

TEST (AutomationJsonReader, HostileNumbersNeverLeaveALaneOutOfShape)
{
    // 1.0e300 is beyond the range of a float, which ends near 3.4e38, while 3.0e38 still fits but
    // leaves little room for arithmetic. Every pair of these values is tried in every mode, 147
    // combinations in all.
    const double hostile[] = { notANumber, infinity, -infinity, 1.0e300, -1.0e300, 3.0e38, -3.0e38 };

    for (const auto mode : { "off", "loop", "timeline" })
        for (const auto a : hostile)
            for (const auto b : hostile)
            {
                // The objects are built by hand because JSON text has no way to write NaN or
                // infinity. They are reference counted, and each is released by the juce::var it
                // is wrapped in, so nothing is deleted here.
                auto* lane = new juce::DynamicObject();
                lane->setProperty ("mode", mode);
                lane->setProperty ("length", a);
                lane->setProperty ("chance", b);
                lane->setProperty ("follow", a);
                lane->setProperty ("points", juce::Array<juce::var> { juce::Array<juce::var> { a, b }, juce::Array<juce::var> { b, 0.5 },
                                                                      juce::Array<juce::var> { 2.0, a } });
                auto* automation = new juce::DynamicObject();
                automation->setProperty ("volume", juce::var (lane));
                auto* part = new juce::DynamicObject();
                part->setProperty ("arrangeEnterMeasure", b);
                part->setProperty ("automation", juce::var (automation));

                AutomationLaneSet lanes;
                AutomationJson::lanesFromJson (juce::var (part), lanes);
                const auto& read = lanes[2];

                SCOPED_TRACE (juce::String (mode) + " " + juce::String (a) + " " + juce::String (b));
                // The length must be finite as well as large enough, because it is the upper bound
                // for the points of a loop.
                EXPECT_TRUE (std::isfinite (read.length) && read.length >= 0.01f) << read.length;
                EXPECT_TRUE (read.chance >= 0.0f && read.chance <= 1.0f) << read.chance;
                ASSERT_FALSE (read.points.empty());
                // These are the same bounds that sortAndClamp keeps, taken from the mode and
                // length that were actually read.
                const auto lower = read.mode == Lane::timeline ? 1.0f : 0.0f;
                const auto upper = read.mode == Lane::loop ? read.length : 100000.0f;
                for (const auto& p : read.points)
                {
                    // Written as comparisons that must hold, these checks also fail for NaN, which
                    // a test for being below or above a bound would let through.
                    EXPECT_TRUE (p.x >= lower && p.x <= upper) << describe (read.points);
                    EXPECT_TRUE (p.y >= 0.0f && p.y <= 1.0f) << describe (read.points);
                }
                for (const double position : { 0.0, 3.5, 1.0e9 })
                {
                    const auto v = read.valueAt (position);
                    EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << v;
                }
            }
}

TEST (AutomationJsonReader, LargePointArraysAreReadWhole)
{
    juce::Array<juce::var> points;
    constexpr int count = 100000;
    // The points are added from the highest x to the lowest, so the reader has to reverse the
    // whole list. The largest x is 49999.5, well within 100000, so no point is clamped at the
    // upper end.
    for (int i = count; --i >= 0;)
        points.add (juce::Array<juce::var> { i * 0.5, (i % 10) / 10.0 });

    auto* lane = new juce::DynamicObject();
    lane->setProperty ("mode", "timeline");
    lane->setProperty ("follow", true);
    lane->setProperty ("points", points);
    auto* automation = new juce::DynamicObject();
    automation->setProperty ("cutoff", juce::var (lane));
    auto* part = new juce::DynamicObject();
    part->setProperty ("automation", juce::var (automation));

    AutomationLaneSet lanes;
    AutomationJson::lanesFromJson (juce::var (part), lanes);

    ASSERT_EQ (lanes[0].points.size(), (size_t) count);
    // Equal x is allowed and does occur: the points at 0 and 0.5 are both clamped to 1, where a
    // third point already sits.
    EXPECT_TRUE (std::is_sorted (lanes[0].points.begin(), lanes[0].points.end(),
                                 [] (const Lane::Point& a, const Lane::Point& b) { return a.x < b.x; }));
    EXPECT_NEAR (lanes[0].valueAt (1000.25), 0.25f, 1.0e-6f); // measure 1001.25: between 1001 (0.2) and 1001.5 (0.3)
}

//==============================================================================
TEST (AutomationJsonLegacy, OldFilterCurvesBecomeLoopLanes)
{
    // The older format has only levels in the control's own units, spread evenly over the length:
    // three values over 1 measure land at 0, 0.5 and 1. The points set here must be replaced,
    // while snapBack has no older key and must stay.
    AutomationLaneSet lanes;
    lanes[0].snapBack = true;
    lanes[0].points = { { 0.3f, 0.3f } };
    AutomationJson::legacyFilterAutomationFromJson (parse (R"({"filterCutoffAutomationCurve": [200, 2000, 20000]})"), lanes);

    EXPECT_EQ (lanes[0].mode, Lane::loop);
    EXPECT_FLOAT_EQ (lanes[0].length, 1.0f);
    EXPECT_TRUE (lanes[0].snapBack);
    expectPointsNear (lanes[0].points, { { 0.0f, Lane::toNormalised (0, 200.0f) },
                                         { 0.5f, Lane::toNormalised (0, 2000.0f) },
                                         { 1.0f, 1.0f } });
    EXPECT_EQ (lanes[1], Lane());

    lanes = {};
    // One length key serves both curves. Five values over 4 measures fall one measure apart. The
    // cutoff curve has a single value, which has no spacing to work out and goes to x = 0. Its
    // chance has no key and so stays at 1.
    AutomationJson::legacyFilterAutomationFromJson (parse (R"({"filterAutomationLengthMeasures": 4,
        "filterResonanceAutomationCurve": [0.1, 1, 10, 2, 5], "filterResonanceAutomationChance": 0.4,
        "filterCutoffAutomationCurve": [5000]})"), lanes);

    expectPointsNear (lanes[1].points, { { 0.0f, 0.0f }, { 1.0f, Lane::toNormalised (1, 1.0f) }, { 2.0f, 1.0f },
                                         { 3.0f, Lane::toNormalised (1, 2.0f) }, { 4.0f, Lane::toNormalised (1, 5.0f) } });
    EXPECT_FLOAT_EQ (lanes[1].length, 4.0f);
    EXPECT_FLOAT_EQ (lanes[1].chance, 0.4f);
    expectPointsNear (lanes[0].points, { { 0.0f, Lane::toNormalised (0, 5000.0f) } });
    EXPECT_FLOAT_EQ (lanes[0].length, 4.0f);
    EXPECT_FLOAT_EQ (lanes[0].chance, 1.0f);
}

TEST (AutomationJsonLegacy, ChanceLengthAndAbsentKeys)
{
    struct Case
    {
        const char* part;
        float cutoffChance, resonanceChance;
        float length;
        bool curveRead;
    };
    // A chance is read even without a curve, but the length and mode change only when there is a
    // curve with at least one value. Text that is not a number counts as 0, giving a chance of 0
    // or the minimum length of 0.01. An array leaves the chance at 0.7, while an object as the
    // length gives the default 1.
    const Case cases[] = {
        { R"({})", 0.7f, 0.7f, 2.0f, false },
        { R"({"filterCutoffAutomationChance": 1.5, "filterResonanceAutomationChance": -2})", 1.0f, 0.0f, 2.0f, false },
        { R"({"filterCutoffAutomationChance": "abc", "filterResonanceAutomationChance": [1]})", 0.0f, 0.7f, 2.0f, false },
        { R"({"filterCutoffAutomationCurve": [], "filterAutomationLengthMeasures": 3})", 0.7f, 0.7f, 2.0f, false },
        { R"({"filterCutoffAutomationCurve": 200, "filterAutomationLengthMeasures": 3})", 0.7f, 0.7f, 2.0f, false },
        { R"({"filterCutoffAutomationCurve": [200, 400], "filterAutomationLengthMeasures": 0})", 0.7f, 0.7f, 0.01f, true },
        { R"({"filterCutoffAutomationCurve": [200, 400], "filterAutomationLengthMeasures": "x"})", 0.7f, 0.7f, 0.01f, true },
        { R"({"filterCutoffAutomationCurve": [200, 400], "filterAutomationLengthMeasures": {}})", 0.7f, 0.7f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        AutomationLaneSet lanes;
        for (auto& lane : lanes)
        {
            // All lanes start with the same values, none of them a default, so a value that was
            // kept can be told from one that was reset.
            lane = makeLane (Lane::timeline, { { 3.0f, 0.3f } }, 2.0f);
            lane.chance = 0.7f;
        }
        const auto before = lanes;
        AutomationJson::legacyFilterAutomationFromJson (parse (c.part), lanes);

        EXPECT_FLOAT_EQ (lanes[0].chance, c.cutoffChance);
        EXPECT_FLOAT_EQ (lanes[1].chance, c.resonanceChance);
        EXPECT_FLOAT_EQ (lanes[0].length, c.length);
        EXPECT_EQ (lanes[0].mode, c.curveRead ? (int) Lane::loop : (int) Lane::timeline);
        // Two values always land on the two ends, so the second point's x is the length after
        // clamping, for example 0.01 when the file says 0.
        if (c.curveRead)
            expectPointsNear (lanes[0].points, { { 0.0f, Lane::toNormalised (0, 200.0f) }, { c.length, Lane::toNormalised (0, 400.0f) } });
        EXPECT_EQ (lanes[1].points, before[1].points);
        EXPECT_EQ (lanes[2], before[2]); // volume and pan never have older keys
        EXPECT_EQ (lanes[3], before[3]);
    }
}

TEST (AutomationJsonLegacy, TheAutomationObjectWinsWhenReadSecond)
{
    const auto part = parse (R"({"filterCutoffAutomationCurve": [200, 2000], "filterResonanceAutomationCurve": [1, 2],
        "automation": {"cutoff": {"mode": "timeline", "follow": true, "points": [[2, 0.25]]}}})");

    // The order of these two calls matters. The automation object names only cutoff, so it
    // replaces that lane and leaves the resonance curve from the older key. Called the other way
    // round, the older cutoff curve would overwrite the newer timeline.
    AutomationLaneSet lanes;
    AutomationJson::legacyFilterAutomationFromJson (part, lanes);
    AutomationJson::lanesFromJson (part, lanes);

    EXPECT_EQ (lanes[0].mode, Lane::timeline);
    expectPointsNear (lanes[0].points, { { 2.0f, 0.25f } });
    EXPECT_EQ (lanes[1].mode, Lane::loop);
    EXPECT_EQ (lanes[1].points.size(), 2u);
}

//==============================================================================
TEST (AutomationJsonRoundTrip, WrittenLanesReadBackUnchanged)
{
    AutomationLaneSet lanes;
    lanes[0] = makeLane (Lane::loop, { { 0.0f, 0.1f }, { 0.37f, 0.93f }, { 2.5f, 0.5f } }, 2.5f, true);
    lanes[0].chance = 0.33f;
    // The point at 17.3 lies beyond the length of 3, which is allowed because a timeline is not
    // bounded by its length. The two points at 1 check that a jump keeps its direction through the
    // file.
    lanes[1] = makeLane (Lane::timeline, { { 1.0f, 0.2f }, { 1.0f, 0.7f }, { 17.3f, 0.01f } }, 3.0f);
    lanes[3] = makeLane (Lane::off, { { 4.0f, 0.6f } }, 0.75f);
    // The reader shapes the lanes it loads, so the originals must be in shape as well or the exact
    // comparison at the end could fail.
    for (auto& lane : lanes)
        lane.sortAndClamp();

    const auto written = AutomationJson::lanesToJson (lanes);
    ASSERT_TRUE (written.isObject());

    // Through text and back, in a part that enters late: a timeline lane that follows the entry
    // must not be moved a second time.
    auto* part = new juce::DynamicObject();
    part->setProperty ("arrangeEnterMeasure", 5);
    part->setProperty ("automation", written);
    const auto text = juce::JSON::toString (juce::var (part));

    AutomationLaneSet read;
    read[2] = makeLane (Lane::loop, { { 0.5f, 0.5f } }); // not in the file: kept
    const auto kept = read[2];
    AutomationJson::lanesFromJson (juce::JSON::parse (text), read);

    EXPECT_EQ (read[0], lanes[0]);
    // The comparison is exact, so the text must carry enough digits to restore each float. If the
    // entry at 5 were applied again, the point at 17.3 would come back at 13.3.
    EXPECT_EQ (read[1], lanes[1]);
    EXPECT_EQ (read[2], kept);
    EXPECT_EQ (read[3], lanes[3]);
}
