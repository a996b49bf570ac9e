/*
 * Measures how fast a generated JSON text is locked into a container and, separately, how fast
 * that container is unlocked.
 */
#include <benchmark/benchmark.h>

#include "engine/TemplateContainer.h"

namespace
{
// About 64 KiB of text shaped like a template: many small objects of numbers and names.
juce::String templateLikeText()
{
    juce::String text ("{\"name\":\"Bench\",\"moods\":[\"calm\",\"dark\"],\"parts\":[");

    // The size is checked before each append, so the text ends on a whole object, just past 65,536
    // bytes.
    for (int i = 0; text.getNumBytesAsUTF8() < 64 * 1024; ++i)
        text << (i > 0 ? "," : "") << "{\"index\":" << i << ",\"velocityMin\":" << (i % 127)
             << ",\"restProbability\":0." << (i % 10) << ",\"label\":\"part-" << i << "\"}";

    return text + "]}";
}

void lockTemplate (benchmark::State& state)
{
    const auto text = templateLikeText();

    for (auto _ : state)
        benchmark::DoNotOptimize (TemplateContainer::lock (text));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void unlockTemplate (benchmark::State& state)
{
    const auto text = templateLikeText();
    const auto container = TemplateContainer::lock (text);

    for (auto _ : state)
        benchmark::DoNotOptimize (TemplateContainer::unlock (container));

    // Counts container bytes where lockTemplate counts text bytes, so the two rates have different
    // bases if the sizes differ.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) container.getSize());
}
}

BENCHMARK (lockTemplate);
BENCHMARK (unlockTemplate);

// Defines main, so the program can hold only one of these.
BENCHMARK_MAIN();
