#pragma once

#include "processor/kWeightingFilter.h"

#include <vector>

// Integrated loudness (LUFS) of a rendered signal, gated as BS.1770-4 describes. The meter keeps
// one power per 100 ms sub-block: the sum over the channels of the squared K-weighted samples,
// divided by the sub-block's frame count. The gating runs once, at the end.
class LoudnessMeter
{
public:
    static constexpr double silence = -200.0;

    // Feeds audio into a meter: K-weights each channel, and appends one power for every complete
    // 100 ms of frames (a trailing part shorter than that is not added). Every channel counts with
    // weight 1, as front channels do.
    class Collector
    {
    public:
        Collector (LoudnessMeter& meter, double sampleRate, int numChannels);

        // numChannels must not exceed the count given to the constructor; missing channels are
        // silent.
        void process (const float* const* channels, int numChannels, int numFrames);

        int getFramesPerSubBlock() const noexcept { return framesPerSubBlock; }

    private:
        LoudnessMeter& meter;
        std::vector<kWeightingFilter> filters;
        int framesPerSubBlock;
        int framesInSubBlock = 0;
        double accumulator = 0.0;
    };

    void addSubBlockPower (double power) { powers.push_back (power); }
    void clear() noexcept                { powers.clear(); }
    const std::vector<double>& getSubBlockPowers() const noexcept { return powers; }

    // The loudness of the collected sub-blocks, or -200 when no 400 ms block passes the gates.
    double integratedLoudness() const;

private:
    std::vector<double> powers;
};
