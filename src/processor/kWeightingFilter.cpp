/*
 * Derives the coefficients of the two biquads from the sample rate, once, at construction;
 * process() then runs on them with no further design work.
 */
#include "processor/kWeightingFilter.h"

#include <cmath>

kWeightingFilter::kWeightingFilter (double sampleRate)
{
    constexpr double pi = 3.141592653589793238462643383279502884;

    {
        // The tangent prewarps the corner frequency for the bilinear transform, so it lands on the
        // same frequency at any sample rate.
        const auto K = std::tan (pi * 1681.974450955533 / sampleRate);
        const auto Vh = std::pow (10.0, 3.999843853973347 / 20.0);
        const auto Vb = std::pow (Vh, 0.4996667741545416);
        const auto Q = 0.7071752369554196;
        const auto a0 = 1.0 + K / Q + K * K;

        highShelf.b0 = (Vh + Vb * K / Q + K * K) / a0;
        highShelf.b1 = 2.0 * (K * K - Vh) / a0;
        highShelf.b2 = (Vh - Vb * K / Q + K * K) / a0;
        highShelf.a1 = 2.0 * (K * K - 1.0) / a0;
        highShelf.a2 = (1.0 - K / Q + K * K) / a0;
    }

    {
        const auto K = std::tan (pi * 38.13547087602444 / sampleRate);
        const auto Q = 0.5003270373238773;
        const auto a0 = 1.0 + K / Q + K * K;

        // The numerator isn't divided by a0. It sums to zero, so a constant offset dies away.
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (K * K - 1.0) / a0;
        highPass.a2 = (1.0 - K / Q + K * K) / a0;
    }
}
