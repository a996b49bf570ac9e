#include "processor/kWeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>

// At 48 kHz the design gives the coefficients printed in the loudness recommendation.
TEST (kWeightingFilter, CoefficientsAt48kHzMatchThePublishedTable)
{
    const kWeightingFilter filter (48000.0);
    const auto& shelf = filter.getHighShelf();
    const auto& highPass = filter.getHighPass();

    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1.0e-12);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1.0e-12);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1.0e-12);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1.0e-12);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1.0e-12);

    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    // The published high-pass values are rounded to single precision.
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1.0e-8);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1.0e-8);
}

// The shelf lifts highs by about 4 dB; the high pass removes DC and deep lows.
TEST (kWeightingFilter, GainAtTypicalFrequencies)
{
    auto gainDb = [] (double rate, double hz)
    {
        kWeightingFilter filter (rate);
        double sum = 0.0;
        const int n = (int) rate * 2;
        for (int i = 0; i < n; ++i)
        {
            const auto y = filter.process (std::sin (2.0 * 3.141592653589793 * hz * i / rate));
            if (i >= n / 2)
                sum += y * y;
        }
        return 10.0 * std::log10 (sum / (n / 2) * 2.0);
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        EXPECT_NEAR (gainDb (rate, 1000.0), 0.69, 0.05); // cancelled by the -0.691 of the loudness formula
        EXPECT_NEAR (gainDb (rate, 10000.0), 4.0, 0.2);
        EXPECT_LT (gainDb (rate, 20.0), -10.0);
    }

    kWeightingFilter filter (48000.0);
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = filter.process (1.0);
    EXPECT_NEAR (y, 0.0, 1.0e-6);
}
