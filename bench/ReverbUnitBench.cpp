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
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
        right[i] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
    }

    std::array<float*, 2> channels { left.data(), right.data() };

    // Past the room-size glide and the freeze capture.
    for (int b = 0; b < 50; ++b)
        reverb.process (channels.data(), 2, blockSize);

    for (auto _ : state)
    {
        reverb.process (channels.data(), 2, blockSize);
        benchmark::ClobberMemory();
    }

    state.counters["realtime_x"] = benchmark::Counter (blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (reverbBlock)->ArgNames ({ "type", "freeze" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
