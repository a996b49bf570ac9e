#include <benchmark/benchmark.h>

#include "editor/tools/CheckTemplateDialogContent.h"
#include "processor/TemplateCheck.h"

// The Check Template window checks the template and rebuilds its report once a second on the
// message thread: for a template of 15 parts and 16 named states one check and report must stay
// far below a frame.
namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> fifteenPartsSixteenStates()
{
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
    return p;
}

// The whole refresh: the check and the report.
void checkAndReport (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = fifteenPartsSixteenStates();
    CheckTemplateDialogContent content (*p);
    for (auto _ : state)
    {
        content.buildReport();
        benchmark::ClobberMemory();
    }
    state.counters["findings"] = (double) p->checkTemplate().size();
}

// The check alone, for what the report adds.
void checkOnly (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = fifteenPartsSixteenStates();
    for (auto _ : state)
        benchmark::DoNotOptimize (p->checkTemplate());
}
} // namespace

BENCHMARK (checkAndReport)->Name ("CheckTemplate/fifteenPartsSixteenStates")->Unit (benchmark::kMillisecond);
BENCHMARK (checkOnly)->Name ("CheckTemplate/fifteenPartsSixteenStatesCheckOnly")->Unit (benchmark::kMillisecond);
