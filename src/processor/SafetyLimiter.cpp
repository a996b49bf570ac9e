/*
 * Scales loud samples down with a smoothed gain per channel, which is loaded from gains, updated
 * at each sample and stored back.
 */
#include "processor/SafetyLimiter.h"

#include <cmath>

void SafetyLimiter::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto limitedChannels = numChannels < 2 ? numChannels : 2;

    for (int c = 0; c < limitedChannels; ++c)
    {
        auto* samples = channels[c];
        auto g = gains[(size_t) c];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = std::abs ((double) samples[i]);
            const auto target = a > threshold ? threshold / a : 1.0;
            // With 0.9 the gain covers a tenth of the distance per sample: from 1, a sample of 1.2
            // (target 0.5) gives 0.95.
            const auto coefficient = g > target ? 0.9 : 0.9995;
            g = (1.0 - coefficient) * target + coefficient * g;
            samples[i] = (float) (samples[i] * g);
        }

        gains[(size_t) c] = g;
    }
}

double SafetyLimiter::getGain (int channel) const noexcept
{
    return channel == 0 || channel == 1 ? gains[(size_t) channel] : 1.0;
}
