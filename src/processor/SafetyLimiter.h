#pragma once

#include <array>

// The last stage before the output: keeps the two main channels near 0.6 of full scale. The gain
// of each channel follows the level that would bring its current sample down to 0.6, quickly
// when it has to fall and slowly when it may rise, so a loud burst is caught within a few
// samples and the release does not pump. Below 0.6 a settled gain of 1 passes audio unchanged.
// Further channels are left alone.
class SafetyLimiter
{
public:
    static constexpr double threshold = 0.6;

    // Audio thread. The gains carry over from block to block.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // The current gain of channel 0 or 1; 1 for any other channel, which is never limited.
    double getGain (int channel) const noexcept;

private:
    std::array<double, 2> gains { 1.0, 1.0 };
};
