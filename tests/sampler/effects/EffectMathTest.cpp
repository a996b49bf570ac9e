#include "sampler/effects/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
