// Switching templates: how long processing stays suspended in openTemplateFile with nothing
// preloaded (cold) and after the preload's onDone (warm), the preload's own decode time, and the
// suspension of removePart, which reloads every instrument. Eight parts, each with its own
// instrument of about 20 MB of FLAC zones.
#include <benchmark/benchmark.h>

#include "SwitchFixture.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/SamplerSound.h"

#include <juce_events/juce_events.h>

#include <chrono>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
using switch_fixture::SwitchFixture;

// The files are made once for the three benchmarks and removed at exit. The framework is set up
// by each benchmark for its own run, not here: shut down at exit, after main, it would delete its
// objects while the statics they use are being destroyed.
SwitchFixture& fixture()
{
    static SwitchFixture f;
    return f;
}

double secondsOf (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

// The time openTemplateFile holds processing suspended: the whole call runs in the edit scope.
double timedOpen (VeskSamplerAudioProcessor& p, const juce::File& file)
{
    juce::String error;
    const auto start = std::chrono::steady_clock::now();
    p.openTemplateFile (file, error, false);
    return secondsOf (std::chrono::steady_clock::now() - start);
}

void openCold (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        SamplerSound::resetLoadStats();
        state.SetIterationTime (timedOpen (p, f.templateFile));
        state.counters["zonesDecoded"] = SamplerSound::getLoadStats().zonesDecoded;
    }
}

void openWarm (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    double preloadSeconds = 0.0;
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        p.preloadTemplate (f.templateFile, {}, [&] { done = true; });
        while (! done)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        preloadSeconds = secondsOf (std::chrono::steady_clock::now() - start);

        SamplerSound::resetLoadStats();
        state.SetIterationTime (timedOpen (p, f.templateFile));
        state.counters["zonesDecoded"] = SamplerSound::getLoadStats().zonesDecoded;
        state.counters["preloadMs"] = preloadSeconds * 1000.0;
    }
}

void removePartSuspension (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        timedOpen (p, f.templateFile);
        const auto start = std::chrono::steady_clock::now();
        p.removePart (1);
        state.SetIterationTime (secondsOf (std::chrono::steady_clock::now() - start));
    }
}
} // namespace

BENCHMARK (openCold)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openWarm)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (removePartSuspension)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
