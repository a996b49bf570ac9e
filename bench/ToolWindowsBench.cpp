#include <benchmark/benchmark.h>

#include "BenchProcessors.h"
#include "editor/tools/CheckTemplateDialogContent.h"
#include "editor/tools/OscMappingContent.h"
#include "processor/TemplateCheck.h"

// The tool windows' refreshes on the message thread. The Check Template window checks the
// template and rebuilds its report once a second: for a template of 15 parts and 16 named states
// one check and report must stay well below a frame. The OSC Mapping window refreshes its lines
// every 500 ms from text a sender chose: a 60 kB problem text must cost no more than a short one.
namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> fifteenPartsSixteenStates()
{
    auto p = benchProcessorWithParts (15);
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

void oscLinesRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    const auto length = (int) state.range (0);
    p->reportOscProblem ("No VESK control at /" + juce::String::repeatedString ("x\x01", length / 2));
    OscMappingContent content (*p, vesk::realDialogSeam(), [] { return juce::StringArray { "192.168.1.20" }; });
    for (auto _ : state)
    {
        content.timerCallback();
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (oscLinesRefresh)->Name ("OscMapping/refreshLines")->Arg (20)->Arg (60000)->Unit (benchmark::kMicrosecond);
BENCHMARK (checkAndReport)->Name ("CheckTemplate/fifteenPartsSixteenStates")->Unit (benchmark::kMillisecond);
BENCHMARK (checkOnly)->Name ("CheckTemplate/fifteenPartsSixteenStatesCheckOnly")->Unit (benchmark::kMillisecond);
