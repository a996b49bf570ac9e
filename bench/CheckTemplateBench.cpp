#include <benchmark/benchmark.h>

#include "editor/tools/CheckTemplateDialogContent.h"

// The Check Template window checks the template and rebuilds its report once a second on the
// message thread: for a template of 15 parts and 16 named states one check and report must stay
// far below a frame.
namespace
{
void checkAndReport (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (int i = 0; i < 15; ++i)
            p->getEngine().addPart();
    }
    p->selectPart (0);
    for (int i = 0; i < 16; ++i)
    {
        // Each state mutes one more part, so the states differ.
        p->getEngine().tmpl->parts[(size_t) (i % 15)].muted = (i % 2) == 0;
        juce::String error;
        p->storeState ("State " + juce::String (i + 1), error);
    }

    CheckTemplateDialogContent content (*p);
    for (auto _ : state)
    {
        content.buildReport();
        benchmark::ClobberMemory();
    }
    state.counters["findings"] = (double) p->checkTemplate().size();
}
} // namespace

BENCHMARK (checkAndReport)->Name ("CheckTemplate/fifteenPartsSixteenStates")->Unit (benchmark::kMillisecond);
