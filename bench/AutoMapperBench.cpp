#include <benchmark/benchmark.h>

#include "library/AutoMapper.h"
#include "sampler/SampleFormats.h"

#include <cmath>
#include <unistd.h>

// Pitch measurement on the 200 ms window the Auto-Mapper reads per file (sines of 55, 440 and
// 2000 Hz, and white noise, which never finds a peak and so scans every lag: the worst case), in
// microseconds and in seconds of audio measured per CPU second; and the Auto-Map of a folder of
// 200 two-second tones, half WAV and half FLAC, melodic (every file opened and measured) and as
// a drum kit (names only).
namespace
{
constexpr double rate = 44100.0;
constexpr int window = (int) (rate * 0.2);

void measure (benchmark::State& state, const std::vector<float>& samples)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (AutoMapper::estimateFrequency (samples.data(), (int) samples.size(), rate));

    state.counters["audio_s_per_cpu_s"] = benchmark::Counter ((double) state.iterations() * 0.2, benchmark::Counter::kIsRate);
}

void estimateFrequencyOfSine (benchmark::State& state)
{
    std::vector<float> samples ((size_t) window);
    for (int i = 0; i < window; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (double) state.range (0) * i / rate));
    measure (state, samples);
}

void estimateFrequencyOfNoise (benchmark::State& state)
{
    juce::Random random (1);
    std::vector<float> samples ((size_t) window);
    for (auto& s : samples)
        s = random.nextFloat() - 0.5f;
    measure (state, samples);
}

const juce::File& toneFolder()
{
    static const juce::File folder = [] {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-automap-" + juce::String ((int) getpid()));
        dir.createDirectory();
        for (int i = 0; i < 200; ++i)
        {
            const auto note = 24 + i % 80;
            const auto file = dir.getChildFile ("Tone_" + AutoMapper::noteText (note) + "_rr" + juce::String (i / 80 + 1)
                                                + (i % 2 == 0 ? ".wav" : ".flac"));
            juce::ChildProcess sox;
            sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-b", "16", "-c", "1", file.getFullPathName(), "synth", "2",
                                           "sine", juce::String (440.0 * std::pow (2.0, (note - 69) / 12.0), 3) });
            sox.waitForProcessToFinish (20000);
        }
        return dir;
    }();
    return folder;
}

void autoMapFolder (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    const auto mode = state.range (0) == 0 ? AutoMapping::melodic : AutoMapping::drumKit;
    const auto& folder = toneFolder();

    for (auto _ : state)
    {
        juce::StringArray skipped, notes;
        juce::String error;
        benchmark::DoNotOptimize (AutoMapper::mapFolder (folder, formats, AutoMapping::fileName, mode, skipped, notes, error));
    }
}
} // namespace

BENCHMARK (estimateFrequencyOfSine)->Arg (55)->Arg (440)->Arg (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK (estimateFrequencyOfNoise)->Unit (benchmark::kMicrosecond);
BENCHMARK (autoMapFolder)->ArgName ("drumKit")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
