#include <benchmark/benchmark.h>

#include "library/SfzReader.h"

#include <unistd.h>

// Reading SFZ files: a large real-shaped one (20,000 regions in 8 groups) and the hostile shapes
// whose time must stay linear in the file's size (a value of millions of continuation tokens
// inherited by every region, and many global opcodes over many regions). The argument scales the
// hostile files; bytes per second that stay flat as it grows show the linear time.
namespace
{
const juce::File& folder()
{
    static const juce::File f = [] {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-sfz-" + juce::String ((int) getpid()));
        dir.createDirectory();
        // An empty file is enough: the reader only checks that the sample exists.
        dir.getChildFile ("a.wav").replaceWithText ("");
        return dir;
    }();
    return f;
}

juce::File write (const juce::String& name, const juce::String& text)
{
    const auto file = folder().getChildFile (name);
    file.replaceWithText (text);
    return file;
}

void read (benchmark::State& state, const juce::File& file)
{
    for (auto _ : state)
    {
        juce::String error;
        benchmark::DoNotOptimize (SfzReader::read (file, error));
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
}

void twentyThousandRegionsInEightGroups (benchmark::State& state)
{
    juce::MemoryOutputStream text;
    text << "<control> default_path=./\n<global> volume=-3 loop_mode=no_loop\n";
    for (int g = 0; g < 8; ++g)
    {
        text << "<group> lovel=" << g * 16 << " hivel=" << g * 16 + 15 << " ampeg_release=0.5\n";
        for (int r = 0; r < 2500; ++r)
            text << "<region> sample=a.wav lokey=" << r % 128 << " hikey=" << r % 128 << " pitch_keycenter=" << r % 128
                 << " pan=" << (r % 200) - 100 << " tune=" << r % 7 << "\n";
    }
    read (state, write ("large.sfz", text.toString()));
}

void continuationTokensInheritedByEveryRegion (benchmark::State& state)
{
    const auto tokens = (int) state.range (0);
    juce::MemoryOutputStream text;
    text << "<global> sample=a.wav lokey=1";
    for (int i = 0; i < tokens; ++i)
        text << " x";
    text << "\n";
    for (int i = 0; i < tokens / 10; ++i)
        text << "<region>\n";
    read (state, write ("continuation.sfz", text.toString()));
}

void manyGlobalOpcodesOverManyRegions (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    juce::MemoryOutputStream text;
    text << "<global> sample=a.wav";
    for (int i = 0; i < count; ++i)
        text << " op" << i << "=" << i;
    text << "\n";
    for (int i = 0; i < count; ++i)
        text << "<region> key=" << i % 128 << "\n";
    read (state, write ("globals.sfz", text.toString()));
}
} // namespace

BENCHMARK (twentyThousandRegionsInEightGroups)->Unit (benchmark::kMillisecond);
BENCHMARK (continuationTokensInheritedByEveryRegion)->Arg (100000)->Arg (1000000)->Arg (4000000)->Unit (benchmark::kMillisecond);
BENCHMARK (manyGlobalOpcodesOverManyRegions)->Arg (10000)->Arg (100000)->Arg (400000)->Unit (benchmark::kMillisecond);
