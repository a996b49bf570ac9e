/*
 * Times loading a skin folder from disk and fingerprinting folders of 40 and 10,000 tiny files.
 * Both benchmarks build their input under one temporary folder named after the process id. They do
 * so before the timed loop and reuse the input when the function is called again.
 */
#include <benchmark/benchmark.h>

#include "ui/skins/Skin.h"
#include "ui/skins/SkinTemplate.h"

#include <unistd.h>

// Loading the starter skin (32 pictures, about 6.7 million pixels) and the fingerprint that the
// skin manager's watch computes once a second, over a real-sized folder and a huge one.
namespace
{
const juce::File& folder()
{
    static const juce::File f = [] {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-skin-" + juce::String ((int) getpid()));
        // Clears what an earlier process with the same id left behind, since the benchmarks take
        // an existing subfolder as complete.
        dir.deleteRecursively();
        dir.createDirectory();
        return dir;
    }();
    return f;
}

void loadTheStarterSkin (benchmark::State& state)
{
    const auto skin = folder().getChildFile ("Starter");
    juce::String error;
    if (! skin.isDirectory() && ! writeSkinTemplateFolder (skin, "Starter", error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (Skin::loadFromFolder (skin, error));
}
BENCHMARK (loadTheStarterSkin)->Unit (benchmark::kMillisecond);

void fingerprint (benchmark::State& state)
{
    const auto files = (int) state.range (0);
    const auto dir = folder().getChildFile ("Files " + juce::String (files));
    if (! dir.isDirectory())
    {
        dir.createDirectory();
        // One-character files, alternating .png and .json: 40 files make 20 of each.
        for (int i = 0; i < files; ++i)
            dir.getChildFile ("piece " + juce::String (i) + (i % 2 == 0 ? ".png" : ".json")).replaceWithText ("x");
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (skinFolderFingerprint (dir));
}
BENCHMARK (fingerprint)->Arg (40)->Arg (10000)->Unit (benchmark::kMicrosecond);
} // namespace
