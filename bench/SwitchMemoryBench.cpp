// Memory held after switching templates: the demo, a template of eight large instruments, a second
// one, then the demo again, each switch made as the editor makes it (preload, open, and the preload
// forgotten when the template was not cached before). After each step it reports the resident set
// and the preload cache's decoded bytes; with the argument 1 also the resident set after
// malloc_trim, trimming before the next step. The bytes held in allocations tell live objects from
// freed memory the allocator keeps resident, and the decoded-audio keys count the shared audio
// cache's entries (dead ones stay until it prunes them). Run each argument in a process of its own
// (--benchmark_filter=memoryAfterSwitches/0): the figures are the point, not the time.
#include <benchmark/benchmark.h>

#include "SwitchFixture.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/DecodedAudioCache.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
// A figure of /proc/self/status in MiB ("VmRSS:", "RssAnon:", "RssFile:"), 0 when absent.
double statusMiB (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stod (line.substr (field.size())) / 1024.0;
    return 0.0;
}

double residentMiB() { return statusMiB ("VmRSS:"); }

// Bytes the program holds in allocations (all arenas, mapped blocks included) in MiB: what stays
// here after a switch is live objects; RSS above it is freed memory the allocator keeps.
double heapInUseMiB()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

bool switchLikeTheEditor (VeskSamplerAudioProcessor& p, const juce::File& file, juce::String& error)
{
    const auto& cache = p.getTemplatePreloadCache();
    const auto wasCached = cache.indexOf (file.getFullPathName()) >= 0;

    bool done = false;
    if (p.preloadTemplate (file, {}, [&] { done = true; }).isEmpty())
        while (! done && p.isTemplatePreloading (file))
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

    const auto opened = p.openTemplateFile (file, error, true);
    if (! wasCached)
        p.forgetPreloadedTemplate (file);

    // What the switch posted for later (the processor's own clean-up among it) runs before the
    // figures are read, as it would before the next user action.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        ;
    return opened;
}

void memoryAfterSwitches (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const switch_fixture::SwitchFixture a ("Eight A"), b ("Eight B");
    if (a.failed.isNotEmpty() || b.failed.isNotEmpty())
    {
        state.SkipWithError ((a.failed + b.failed).toRawUTF8());
        return;
    }
    const auto demo = juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp");

    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        int step = 0;
        for (const auto& [name, file] : { std::pair { "demo", demo }, { "A", a.templateFile }, { "B", b.templateFile }, { "demo again", demo } })
        {
            juce::String error;
            if (! switchLikeTheEditor (p, file, error))
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }
            const auto cacheMiB = (double) p.getTemplatePreloadCache().sumSampleMemory() / (1024.0 * 1024.0);
            const auto rss = residentMiB();
#if defined(__GLIBC__)
            if (state.range (0) != 0)
                malloc_trim (0);
#endif
            const auto trimmed = residentMiB();
            const auto inUse = heapInUseMiB();
            std::printf ("%-10s  RSS %7.1f MiB  after trim %7.1f MiB (anonymous %7.1f, files %6.1f)  heap in use %7.1f MiB  cache %7.1f MiB  (%d entries)  decoded-audio keys %zu\n",
                         name, rss, trimmed, statusMiB ("RssAnon:"), statusMiB ("RssFile:"), inUse, cacheMiB,
                         p.getTemplatePreloadCache().size(), DecodedAudioCache::shared().size());
            const auto prefix = std::to_string (step++) + "_";
            state.counters[prefix + "rssMiB"] = rss;
            state.counters[prefix + "trimmedMiB"] = trimmed;
            state.counters[prefix + "cacheMiB"] = cacheMiB;
            state.counters[prefix + "heapInUseMiB"] = inUse;
        }
        p.releaseResources();
    }
}
} // namespace

BENCHMARK (memoryAfterSwitches)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);
