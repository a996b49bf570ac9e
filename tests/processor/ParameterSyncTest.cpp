/*
 * Checks the conversions behind tempo-synced settings: a value snapped to a table index, the glide
 * amount turned into measures and seconds, and effect divisions turned into milliseconds and
 * hertz.
 */
#include "processor/ParameterSync.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ParameterSync;

TEST (ParameterSync, NearestItemWithTiesToTheSmaller)
{
    // 3.0 lies midway between the clock items 2 and 4 and gives index 3, the 2; 3.1 gives index 4.
    struct Case { double value; int clock; int lookAhead; };
    const Case cases[] = {
        { 0.375, 0, 0 }, { 1.5, 2, 0 }, { 3.0, 3, 1 }, { 3.1, 4, 2 }, { 0.0, 0, 0 }, { 100.0, 4, 3 }, { -7.0, 0, 0 },
        { 6.0, 4, 2 }, { 1.0, 2, 0 }, { 2.0, 3, 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (nearestItem (clockDivisionValues, c.value), c.clock) << c.value;
        EXPECT_EQ (nearestItem (chordRateValues, c.value), c.clock) << c.value;
        EXPECT_EQ (nearestItem (lookAheadMeasureValues, c.value), c.lookAhead) << c.value;
    }
    EXPECT_EQ (itemValue (clockDivisionValues, 9), 4.0);
    EXPECT_EQ (itemValue (lookAheadMeasureValues, -1), 1.0);
}

TEST (ParameterSync, GlideCurvePassesItsKnots)
{
    struct Case { double amount; double measures; };
    const Case knots[] = { { -5.0, 0.0 }, { 0.0, 0.0 }, { 10.0, 0.04 }, { 50.0, 1.0 }, { 100.0, 2.0 }, { 150.0, 2.0 } };
    for (const auto& c : knots)
        EXPECT_NEAR (glideMeasures (c.amount), c.measures, 1.0e-12) << c.amount;

    // A NaN result would fail this comparison, so NaN must come out as exactly zero.
    EXPECT_TRUE (glideMeasures (std::nan ("")) == 0.0);

    // Smooth and rising between the knots, with the knots' slopes.
    double previous = 0.0;
    for (double a = 0.5; a < 100.0; a += 0.5)
    {
        const auto g = glideMeasures (a);
        EXPECT_GT (g, previous) << a;
        previous = g;
    }
    // Slopes come from points just either side of a knot. 0.006 equals the weighted harmonic mean
    // of the neighbouring chord slopes 0.004 and 0.024: 150 / (90 / 0.004 + 60 / 0.024).
    const double h = 1.0e-6;
    EXPECT_NEAR ((glideMeasures (10.0 + h) - glideMeasures (10.0 - h)) / (2 * h), 0.006, 1.0e-6);
    EXPECT_NEAR ((glideMeasures (50.0 + h) - glideMeasures (50.0 - h)) / (2 * h), 0.0218919, 1.0e-6);

    // One measure of 4/4 at 120 BPM is 2 s; a glide amount of 50 is one measure.
    EXPECT_NEAR (glideSeconds (50.0, 120.0, 4, 4), 2.0, 1.0e-12);
    // A 6/8 measure is three quarter notes, 1.5 s at 120 BPM, and amount 100 is two measures.
    EXPECT_NEAR (glideSeconds (100.0, 120.0, 6, 8), 3.0, 1.0e-12);
    EXPECT_NEAR (glideSeconds (50.0, 0.0, 4, 4), 240.0, 1.0e-9); // tempo below 1 counts as 1
}

TEST (ParameterSync, SyncedEffectTimes)
{
    EXPECT_NEAR (syncedDelayMs (7, 120.0), 375.0, 1.0e-9);   // "1/8." is 0.75 beat
    EXPECT_NEAR (syncedDelayMs (8, 60.0), 1000.0, 1.0e-9);   // "1/4"
    EXPECT_NEAR (syncedDelayMs (12, 120.0), 2000.0, 1.0e-9); // "1/1"
    EXPECT_NEAR (syncedDelayMs (99, 120.0), 2000.0, 1.0e-9); // clamped to the last division
    EXPECT_NEAR (syncedRateHz (8, 120.0), 2.0, 1.0e-9);
    EXPECT_NEAR (syncedRateHz (0, 4000000.0), 1000.0, 1.0e-9); // periods shorter than 1 ms count as 1 ms
}
