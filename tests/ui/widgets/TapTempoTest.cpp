/*
 * Feeds timed taps to a tempo calculator and compares each returned value, then the number of taps
 * it has kept. The test passes the times in as seconds, so nothing waits on a real clock, and a
 * fresh calculator for each case keeps the series apart.
 */
#include "ui/widgets/TapTempo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

// Each case is a series of taps on one calculator and what each tap returns.
TEST (TapTempo, SeriesOfTaps)
{
    struct Tap
    {
        // A result of 0 means a first tap with no tempo yet, -1 a refused tap, and anything else
        // the tempo.
        double at, expected;
    };
    struct Case
    {
        const char* name;
        double minBpm, maxBpm;
        std::vector<Tap> taps;
        size_t keptAfter;
    };
    // The tempo is 60 times the number of gaps over the time from the first kept tap to the last,
    // rounded, then clamped. In "only the kept taps count", 4 gaps in 3.5 s give 68.57, so 69; the
    // eighth tap pushes out the one at 0.0, and 6 gaps in 3.0 s give 120.
    const Case cases[] = {
        { "four taps half a second apart", 20, 300, { { 0.0, 0 }, { 0.5, 120 }, { 1.0, 120 }, { 1.5, 120 } }, 4 },
        { "a gap over 2.5 s starts a new series", 20, 300, { { 0.0, 0 }, { 0.5, 120 }, { 1.0, 120 }, { 1.5, 120 }, { 5.0, 0 } }, 1 },
        { "a gap of exactly 2.5 s continues the series", 20, 300, { { 0.0, 0 }, { 2.5, 24 } }, 2 },
        { "faster than maxBpm is ignored and not kept", 20, 300, { { 0.0, 0 }, { 0.5, 120 }, { 0.6, -1 }, { 1.0, 120 } }, 3 },
        { "nine taps keep the last seven", 20, 300,
          { { 0.0, 0 }, { 0.5, 120 }, { 1.0, 120 }, { 1.5, 120 }, { 2.0, 120 }, { 2.5, 120 }, { 3.0, 120 }, { 3.5, 120 }, { 4.0, 120 } }, 7 },
        { "only the kept taps count", 20, 300,
          { { 0.0, 0 }, { 2.0, 30 }, { 2.5, 48 }, { 3.0, 60 }, { 3.5, 69 }, { 4.0, 75 }, { 4.5, 80 }, { 5.0, 120 } }, 7 },
        { "clamped to the range", 100, 300, { { 0.0, 0 }, { 1.0, 100 } }, 2 },
        { "rounding past maxBpm is clamped", 20, 89.6, { { 0.0, 0 }, { 60.0 / 89.6, 89.6 } }, 2 },
        { "maxBpm 0 takes no second tap", 20, 0, { { 0.0, 0 }, { 1.0, -1 } }, 1 },
        { "a clock going back is too soon", 20, 300, { { 1.0, 0 }, { 0.5, -1 } }, 1 },
        { "the same instant twice is too soon", 20, 300, { { 1.0, 0 }, { 1.0, -1 } }, 1 },
        { "huge times stay finite", 20, 300, { { 1.0e300, 0 }, { 1.0e300, -1 } }, 1 },
    };
    for (const auto& c : cases)
    {
        TapTempo t;
        for (size_t i = 0; i < c.taps.size(); ++i)
        {
            const auto result = t.tap (c.taps[i].at, c.minBpm, c.maxBpm);
            EXPECT_TRUE (std::isfinite (result)) << c.name;
            EXPECT_EQ (result, c.taps[i].expected) << c.name << ", tap " << i;
        }
        EXPECT_EQ (t.size(), c.keptAfter) << c.name;
    }
}
