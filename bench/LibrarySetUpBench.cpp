#include <benchmark/benchmark.h>

#include "library/VeskLibrary.h"

#include <cstdlib>
#include <unistd.h>

// Setting up a library in a fresh folder from the shipped starter content: the call the library
// chooser's answer makes on the message thread, copying the starter templates and instruments
// before it returns. The settings go to a scratch folder of the benchmark's own, and the seeding
// job that each set-up starts runs to its end outside the timing.
namespace
{
juce::int64 bytesIn (const juce::File& folder)
{
    juce::int64 total = 0;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
        total += f.getSize();
    return total;
}

void setUpALibraryFromTheStarterContent (benchmark::State& state)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("vesk-bench-library-" + juce::String ((int) getpid()));
    scratch.deleteRecursively();
    scratch.createDirectory();
    setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    const auto starter = VeskLibrary::starterContentFolder();
    if (! starter.getChildFile ("Instruments").isDirectory())
    {
        state.SkipWithError ("no StarterContent beside the benchmark");
        return;
    }

    int run = 0;
    juce::int64 copied = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto parent = scratch.getChildFile ("run " + juce::String (run++));
        parent.createDirectory();
        juce::String error;
        state.ResumeTiming();

        if (! VeskLibrary::setRoot (parent, error))
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }

        state.PauseTiming();
        VeskLibrary::waitForSeeding (false);
        copied = bytesIn (parent.getChildFile ("VESK/Templates")) + bytesIn (parent.getChildFile ("VESK/VESK Sample Libraries"));
        parent.deleteRecursively();
        state.ResumeTiming();
    }

    // What the set-up itself copied: the starter templates and instruments ("Extra Instruments"
    // comes later, with the job).
    state.counters["starter bytes copied"] = (double) (bytesIn (starter.getChildFile ("Templates")) + bytesIn (starter.getChildFile ("Instruments")));
    state.counters["library bytes after seeding"] = (double) copied;
    scratch.deleteRecursively();
}
BENCHMARK (setUpALibraryFromTheStarterContent)->Unit (benchmark::kMillisecond);
} // namespace
