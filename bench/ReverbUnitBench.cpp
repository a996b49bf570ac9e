#include <benchmark/benchmark.h>

#include "sampler/ReverbUnit.h"

#include <array>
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
