#include <benchmark/benchmark.h>

#include "processor/LoudnessMeter.h"

#include <juce_core/juce_core.h>

#include <ctime>
#include <vector>

namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Measuring a stereo render as the offline loudness pass does: 44.1 kHz, 512-frame blocks,
// K-weighting of both channels, then the gating once at the end.
void loudnessOfStereoRender (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    const int seconds = (int) state.range (0);
    const int frames = (int) rate * seconds;

    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    juce::Random random (3);
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
        right[(size_t) i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    }

    const auto began = threadSeconds();

    for (auto _ : state)
    {
        LoudnessMeter meter;
        LoudnessMeter::Collector collector (meter, rate, 2);

        for (int start = 0; start < frames; start += 512)
        {
            const float* channels[] = { left.data() + start, right.data() + start };
            collector.process (channels, 2, std::min (512, frames - start));
        }

        benchmark::DoNotOptimize (meter.integratedLoudness());
    }

    // Seconds of audio measured per second of processor time on one thread.
    const auto elapsed = threadSeconds() - began;
    state.counters["timesRealTime"] = (double) state.iterations() * seconds / elapsed;
}
} // namespace

BENCHMARK (loudnessOfStereoRender)->ArgNames ({ "seconds" })->Arg (60)->Unit (benchmark::kMillisecond);
