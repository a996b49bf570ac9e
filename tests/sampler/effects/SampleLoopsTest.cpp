#include "sampler/effects/SampleLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The recursion step by step in double: what the eight-at-a-time form must give.
std::vector<double> steppedOnePole (double a, double u, double state, const std::vector<float>& x)
{
    std::vector<double> s;
    for (const auto v : x)
        s.push_back (state = a * state + u * (double) v);
    return s;
}

std::vector<float> testRow (int n, int seed)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::sin (0.37f * (float) (i + 1) * (float) (seed + 1)) + (i % 11 == 0 ? 2.0f : 0.0f);
    return x;
}
} // namespace

// The tone filters of the delay and the reverb's combs run the one-pole recursion eight samples at
// a time. Over rows that end anywhere within an eight, coefficients from the lightest damping to
// the heaviest with the input's share 1 - a, and a state carried in, every sample and the state
// left must be the recursion's, in place or into another row, and two rows run side by side must
// each come out as one alone.
TEST (OnePoleRows, MatchTheRecursionStepByStep)
{
    for (const auto a : { 0.0f, 0.05f, 0.35f, 0.9f, 0.995f })
    {
        for (const auto n : { 0, 1, 7, 8, 9, 15, 16, 17, 81, 256 })
        {
            const auto x = testRow (n, 1), y = testRow (n, 2);
            const auto share = 1.0f - a;
            const auto expectedX = steppedOnePole (a, share, 0.5, x), expectedY = steppedOnePole (0.35, 0.65, -0.25, y);

            std::vector<float> one ((size_t) n);
            const auto left = OnePole::runOne (a, share, 0.5f, x.data(), one.data(), n);

            auto pairX = x, pairY = y;
            float stateX = 0.5f, stateY = -0.25f;
            OnePole::runTwo (a, share, stateX, pairX.data(), pairX.data(), 0.35f, 0.65f, stateY, pairY.data(), pairY.data(), n);

            // Float rounding in a recursion grows with its memory, 1 / (1 - a): the step-by-step
            // float form drifts as far.
            auto tolerance = [] (double coefficient, double expected)
            {
                return 2.0e-7 * (1.0 + std::abs (expected)) / (1.0 - coefficient);
            };

            for (int i = 0; i < n; ++i)
            {
                ASSERT_NEAR (one[(size_t) i], expectedX[(size_t) i], tolerance (a, expectedX[(size_t) i])) << "a " << a << ", n " << n << ", sample " << i;
                ASSERT_EQ (pairX[(size_t) i], one[(size_t) i]) << "a " << a << ", n " << n << ", sample " << i;
                ASSERT_NEAR (pairY[(size_t) i], expectedY[(size_t) i], tolerance (0.35, expectedY[(size_t) i]));
            }

            EXPECT_EQ (left, n > 0 ? one.back() : 0.5f) << "a " << a << ", n " << n;
            EXPECT_EQ (stateX, left);
            EXPECT_EQ (stateY, n > 0 ? pairY.back() : -0.25f);
        }
    }
}
