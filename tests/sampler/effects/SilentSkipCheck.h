#pragma once

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Checks for stages that can skip blocks of silence (isSilent and skipSilentBlock).

// Runs blocks of zeros through the stage until it reports silence, for at most maxSamples.
// Returns the number of samples it took, or -1 if it never got there.
template <typename Stage>
int zerosUntilSilent (Stage& stage, int maxSamples, int blockSize = 512, int numChannels = 2)
{
    TestSignal zeros (numChannels, blockSize);

    for (int done = 0; done <= maxSamples; done += blockSize)
    {
        if (stage.isSilent())
            return done;

        for (auto& c : zeros.channels)
            std::fill (c.begin(), c.end(), 0.0f);
        runInBlocks (stage, zeros, blockSize);
    }

    return -1;
}

// Two stages set up alike are played the same noise and brought to silence; then change is
// applied to both, one processes skippedBlocks blocks of zeros while the other skips them, and
// the same noise is played through both again. Returns the largest difference between their
// outputs from then on, which is only the quiet residue the skipped stage left in its line.
template <typename Stage, typename Setup, typename Change>
float skippingVersusProcessing (Setup setup, Change change, int skippedBlocks, int afterSamples)
{
    constexpr int blockSize = 512;
    Stage processed, skipped;
    setup (processed);
    setup (skipped);

    auto a = TestSignal::noise (2, 48000, 0.5f, 3);
    auto b = a;
    runInBlocks (processed, a, blockSize);
    runInBlocks (skipped, b, blockSize);

    const auto maxSilence = 48000 * 60;
    EXPECT_GE (zerosUntilSilent (processed, maxSilence, blockSize), 0);
    EXPECT_GE (zerosUntilSilent (skipped, maxSilence, blockSize), 0);

    change (processed);
    change (skipped);

    TestSignal zeros (2, blockSize);
    for (int k = 0; k < skippedBlocks; ++k)
    {
        EXPECT_TRUE (skipped.isSilent()) << "block " << k;
        skipped.skipSilentBlock (blockSize);

        for (auto& c : zeros.channels)
            std::fill (c.begin(), c.end(), 0.0f);
        runInBlocks (processed, zeros, blockSize);
    }

    auto after = TestSignal::noise (2, afterSamples, 0.5f, 4);
    auto afterSkipped = after;
    runInBlocks (processed, after, blockSize);
    runInBlocks (skipped, afterSkipped, blockSize);

    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < afterSamples; ++i)
            worst = std::max (worst, std::abs (after.at (c, i) - afterSkipped.at (c, i)));
    return worst;
}
