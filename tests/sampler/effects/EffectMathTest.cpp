#include "sampler/effects/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The effects saturate with this curve; it must be the hyperbolic tangent to within what a float
// holds, keep its sign and odd symmetry, and let a NaN through for the strips' non-finite check.
TEST (EffectMath, TanhMatchesTheLibraryCurveEverywhere)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;

    for (int i = -400000; i <= 400000; ++i)
    {
        const auto x = (float) i * 5.0e-5f; // -20 .. 20, through both approximations' join at 0.625
        const auto exact = std::tanh ((double) x);
        const auto error = std::abs ((double) EffectMath::tanh (x) - exact);
        worstAbsolute = std::max (worstAbsolute, error);
        if (x != 0.0f)
            worstRelative = std::max (worstRelative, error / std::abs (exact));
        ASSERT_EQ (EffectMath::tanh (-x), -EffectMath::tanh (x)) << x;
    }

    EXPECT_LT (worstAbsolute, 3.0e-7);
    EXPECT_LT (worstRelative, 5.0e-7);

    const auto inf = std::numeric_limits<float>::infinity();
    struct Case { float x, expected; };
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 1.0e-30f, 1.0e-30f }, Case { 40.0f, 1.0f },
                           Case { -1.0e30f, -1.0f }, Case { inf, 1.0f }, Case { -inf, -1.0f } })
        EXPECT_FLOAT_EQ (EffectMath::tanh (c.x), c.expected) << c.x;

    EXPECT_TRUE (std::isnan (EffectMath::tanh (std::numeric_limits<float>::quiet_NaN())));
}

// Runs whose samples all stay below the limit take tanhNearZero instead of tanh; the two must give
// the same float there, or a run would sound different depending on its loudest sample. The scan
// that decides it must find the largest magnitude wherever it lies in the run, count an infinity
// and pass over a NaN, as the float maxima it stands for did.
TEST (EffectMath, TanhNearZeroIsTanhBelowItsLimit)
{
    for (int i = -62500; i < 62500; ++i)
    {
        const auto x = (float) i * 1.0e-5f;
        ASSERT_EQ (EffectMath::tanhNearZero (x), EffectMath::tanh (x)) << x;
    }

    const auto below = std::nextafter (EffectMath::tanhNearZeroLimit, 0.0f);
    EXPECT_EQ (EffectMath::tanhNearZero (below), EffectMath::tanh (below));
    EXPECT_EQ (EffectMath::tanhNearZero (-below), EffectMath::tanh (-below));

    for (const auto n : { 1, 7, 8, 9, 23, 256 })
    {
        for (int at = 0; at < n; at += std::max (1, n / 5))
        {
            std::vector<float> x ((size_t) n, 0.25f);
            x[(size_t) at] = -0.75f;
            EXPECT_EQ (EffectMath::largestMagnitude (x.data(), 0.0f, n), 0.75f) << n << " " << at;
            EXPECT_EQ (EffectMath::largestMagnitude (x.data(), 2.0f, n), 2.0f) << n << " " << at;

            x[(size_t) at] = std::numeric_limits<float>::quiet_NaN();
            EXPECT_EQ (EffectMath::largestMagnitude (x.data(), 0.0f, n), n > 1 ? 0.25f : 0.0f) << n << " " << at;
            x[(size_t) at] = -std::numeric_limits<float>::infinity();
            EXPECT_EQ (EffectMath::largestMagnitude (x.data(), 0.0f, n), std::numeric_limits<float>::infinity()) << n << " " << at;
        }
    }
}

// The LFOs fill their runs of phases with plain sums between the wraps, one phase or two side by
// side; the phases and the phase left after the run must be those of stepping advancePhase, bit
// for bit, also where a sum lands just below or on 1 and for steps too small or too large to leave
// room for a plain sum.
TEST (EffectMath, PhaseRunsStepExactlyAsAdvancePhase)
{
    struct Case { float phase, increment; int n; };
    for (const auto& c : { Case { 0.0f, 1.0f / 48000.0f, 4096 }, Case { 0.25f, 5.5f / 48000.0f, 9000 },
                           Case { 0.999f, 1.0e-4f, 300 }, Case { 0.5f, 0.125f, 64 }, Case { 0.9f, 0.1f, 50 },
                           Case { 0.3f, 0.7f, 40 }, Case { 0.0f, 1.0e-9f, 500 }, Case { 0.0f, 0.0f, 20 },
                           Case { 1.0f - 1.0e-7f, 3.0e-8f, 200 }, Case { 0.0f, 20.0f / 8000.0f, 1000 },
                           Case { 0.6f, 0.1f, 1 }, Case { 0.6f, 0.1f, 0 },
                           // Sums that land half-way between two floats, from an even and an odd
                           // last bit; sums crossing powers of two; a phase below the normal floats.
                           Case { 0.5f, 1.5f / 16777216.0f, 300 }, Case { 0.5f + 1.0f / 16777216.0f, 2.5f / 16777216.0f, 300 },
                           Case { 0.124f, 3.0e-5f, 40000 }, Case { 0.2499f, 1.0e-6f, 1000 }, Case { 1.0e-39f, 1.0e-6f, 100 },
                           Case { 1.0e-39f, 1.0e-44f, 100 } })
    {
        SCOPED_TRACE ("from " + std::to_string (c.phase) + " by " + std::to_string (c.increment));

        // The second phase of a pair wraps at other steps than the first.
        const auto other = c.phase < 0.6f ? c.phase + 0.37f : c.phase - 0.6f;

        auto expectStepped = [&] (float from, const std::vector<float>& run, float end)
        {
            auto phase = from;
            for (int i = 0; i < c.n; ++i)
            {
                ASSERT_EQ (run[(size_t) i], phase) << "step " << i << " from " << from;
                phase = EffectMath::advancePhase (phase, c.increment);
            }

            EXPECT_EQ (end, phase) << "from " << from;
            EXPECT_EQ (run[(size_t) c.n], -1.0f) << "nothing is written past the run";
        };

        std::vector<float> run ((size_t) c.n + 1, -1.0f);
        expectStepped (c.phase, run, EffectMath::fillPhaseRun (c.phase, c.increment, run.data(), c.n));

        std::vector<float> runA ((size_t) c.n + 1, -1.0f), runB ((size_t) c.n + 1, -1.0f);
        auto a = c.phase, b = other;
        EffectMath::fillPhaseRuns (a, b, c.increment, runA.data(), runB.data(), c.n);
        expectStepped (c.phase, runA, a);
        expectStepped (other, runB, b);
    }
}
