#include <benchmark/benchmark.h>

#include "sampler/effects/ReverbUnit.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One 512-sample stereo block through one reverb of each type, and with a frozen tail (which
// runs the second bank), fed with noise.
void reverbBlock (benchmark::State& state)
{
    const auto type = (int) state.range (0);
    const bool freeze = state.range (1) != 0;

    ReverbUnit reverb;
    reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    reverb.setParameters (true, type, 0.6f, 0.5f, 0.3f, false, freeze);

    juce::Random random (3);
    std::vector<float> noiseLeft ((size_t) blockSize), noiseRight ((size_t) blockSize);
    for (size_t i = 0; i < noiseLeft.size(); ++i)
    {
        noiseLeft[i] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
        noiseRight[i] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
    }

    // The reverb works in place: every block starts again from the noise, so its output never
    // feeds back into its input.
    auto left = noiseLeft, right = noiseRight;
    std::array<float*, 2> channels { left.data(), right.data() };
    auto nextBlock = [&]
    {
        std::copy (noiseLeft.begin(), noiseLeft.end(), left.begin());
        std::copy (noiseRight.begin(), noiseRight.end(), right.begin());
        reverb.process (channels.data(), 2, blockSize);
    };

    // Past the room-size glide and the freeze capture.
    for (int b = 0; b < 50; ++b)
        nextBlock();

    for (auto _ : state)
    {
        nextBlock();
        benchmark::ClobberMemory();
    }

    state.counters["realtime_x"] = benchmark::Counter (blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (reverbBlock)->ArgNames ({ "type", "freeze" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

namespace
{
// Sixteen reverbs in turn, as the strips of sixteen channels run them: each one's rings have
// left the cache by the time it comes round again. Time per reverb.
void sixteenReverbs (benchmark::State& state)
{
    const auto type = (int) state.range (0);
    constexpr int count = 16;

    std::vector<std::unique_ptr<ReverbUnit>> reverbs;
    for (int r = 0; r < count; ++r)
    {
        reverbs.push_back (std::make_unique<ReverbUnit>());
        reverbs.back()->prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        reverbs.back()->setParameters (true, type, 0.5f, 0.5f, 0.3f, false, false);
    }

    juce::Random random (3);
    std::vector<float> noise ((size_t) blockSize);
    for (auto& x : noise)
        x = 0.2f * (2.0f * random.nextFloat() - 1.0f);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    std::array<float*, 2> channels { left.data(), right.data() };
    auto allOnce = [&]
    {
        for (auto& r : reverbs)
        {
            std::copy (noise.begin(), noise.end(), left.begin());
            std::copy (noise.begin(), noise.end(), right.begin());
            r->process (channels.data(), 2, blockSize);
        }
    };

    for (int b = 0; b < 50; ++b)
        allOnce();

    for (auto _ : state)
    {
        allOnce();
        benchmark::ClobberMemory();
    }

    state.counters["reverbs"] = count;
}
} // namespace

BENCHMARK (sixteenReverbs)->ArgNames ({ "type" })->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
