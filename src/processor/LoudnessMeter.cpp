/*
 * Sums filtered, squared samples into one power per 100 ms, then derives a single loudness from
 * them in two gating steps. A Collector appends to the meter it refers to, so the meter must
 * outlive it.
 */
#include "processor/LoudnessMeter.h"

#include <cmath>

namespace
{
// Needs a power above 0; zero would give minus infinity.
double loudnessOf (double power)
{
    return -0.691 + 10.0 * std::log10 (power);
}
} // namespace

// At least one frame per sub-block, so the division in process stays valid; 44100 Hz gives 4410.
LoudnessMeter::Collector::Collector (LoudnessMeter& m, double sampleRate, int numChannels)
    : meter (m),
      filters ((size_t) (numChannels > 0 ? numChannels : 0), kWeightingFilter (sampleRate)),
      framesPerSubBlock ((int) std::lround (sampleRate * 0.1) > 0 ? (int) std::lround (sampleRate * 0.1) : 1)
{
}

void LoudnessMeter::Collector::process (const float* const* channels, int numChannels, int numFrames)
{
    const auto usedChannels = numChannels < (int) filters.size() ? numChannels : (int) filters.size();

    for (int i = 0; i < numFrames; ++i)
    {
        for (int c = 0; c < usedChannels; ++c)
        {
            const auto y = filters[(size_t) c].process ((double) channels[c][i]);
            accumulator += y * y;
        }

        // The count and the sum persist between calls, so block sizes do not affect the powers.
        if (++framesInSubBlock == framesPerSubBlock)
        {
            meter.addSubBlockPower (accumulator / (double) framesPerSubBlock);
            accumulator = 0.0;
            framesInSubBlock = 0;
        }
    }
}

double LoudnessMeter::integratedLoudness() const
{
    // 400 ms gating blocks overlapping by 75 %: four consecutive sub-blocks each.
    const auto numBlocks = (int) powers.size() - 3;
    // Ten sub-blocks give seven blocks; fewer than four give none.
    if (numBlocks <= 0)
        return silence;

    std::vector<double> blocks;
    blocks.reserve ((size_t) numBlocks);

    for (int j = 0; j < numBlocks; ++j)
    {
        const auto z = (powers[(size_t) j] + powers[(size_t) j + 1] + powers[(size_t) j + 2] + powers[(size_t) j + 3]) / 4.0;
        if (z > 0.0 && loudnessOf (z) > -70.0)
            blocks.push_back (z);
    }

    if (blocks.empty())
        return silence;

    double sum = 0.0;
    for (auto z : blocks)
        sum += z;

    // The mean is taken over powers, not decibels: a mean of -20 LUFS sets the gate at -30.
    const auto relativeGate = loudnessOf (sum / (double) blocks.size()) - 10.0;

    double gatedSum = 0.0;
    int gatedCount = 0;
    for (auto z : blocks)
    {
        if (loudnessOf (z) > relativeGate)
        {
            gatedSum += z;
            ++gatedCount;
        }
    }

    if (gatedCount == 0)
        return silence;

    return loudnessOf (gatedSum / (double) gatedCount);
}
