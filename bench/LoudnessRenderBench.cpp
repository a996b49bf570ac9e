#include <benchmark/benchmark.h>

#include "processor/LoudnessFitter.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <ctime>

// The loudness measurement's render: 60 s of a template through the measuring processor (engine,
// sampler, strips, K-weighting), for the demo and for a template of 15 parts made of the demo's
// parts in turn. The default fit renders 3 passes of 600 s; its wall time follows from the speed.
namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

juce::File demoFile()
{
    return juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp");
}

// The demo with its parts repeated up to `parts`, each on its own channel, as a file beside it.
juce::File templateWithParts (int parts)
{
    juce::String error;
    auto t = GenerativeTemplate::loadFromFile (demoFile(), error);
    if (! t.has_value() || t->parts.empty())
        return {};
    const auto original = t->parts;
    t->parts.clear();
    t->states.clear();
    for (int i = 0; i < parts; ++i)
    {
        auto part = original[(size_t) i % original.size()];
        part.midiChannel = i + 1;
        t->parts.push_back (part);
    }
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-15-parts.vtp");
    t->saveToFile (file, error);
    return file;
}

void renderForLoudness (benchmark::State& state, const juce::File& file)
{
    constexpr double seconds = 60.0;
    auto processor = LoudnessFitter::makeMeasuringProcessor();
    juce::String error;
    if (file == juce::File() || ! processor->openTemplateFile (file, error, false))
    {
        state.SkipWithError (("no template: " + error).toRawUTF8());
        return;
    }

    const auto began = threadSeconds();
    const auto wallBegan = juce::Time::getMillisecondCounterHiRes();
    int seed = 7;
    for (auto _ : state)
        benchmark::DoNotOptimize (processor->renderOfflineForLoudness (seconds, seed++, LoudnessFitter::renderGainDb, {}).peak);

    const auto cpu = threadSeconds() - began;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBegan) / 1000.0;
    const auto timesRealTime = (double) state.iterations() * seconds / cpu;
    state.counters["timesRealTime"] = timesRealTime;
    state.counters["defaultFitWallSeconds"] = 3.0 * 600.0 / ((double) state.iterations() * seconds / wall);
}

void loudnessRenderOfTheDemo (benchmark::State& state)
{
    renderForLoudness (state, demoFile());
}

void loudnessRenderOf15Parts (benchmark::State& state)
{
    static const auto file = templateWithParts (15);
    renderForLoudness (state, file);
}
} // namespace

BENCHMARK (loudnessRenderOfTheDemo)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (loudnessRenderOf15Parts)->Unit (benchmark::kMillisecond)->Iterations (3);
