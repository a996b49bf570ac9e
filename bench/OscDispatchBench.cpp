#include <benchmark/benchmark.h>

#include "control/OscCommands.h"
#include "engine/GenerativeEngine.h"
#include "processor/ProcessorOscTarget.h"
#include "processor/VeskSamplerAudioProcessor.h"

// One message through the dispatcher of a 15-part processor: the address list is rebuilt for
// each, then resolved exactly or by pattern.
namespace
{
struct Instance
{
    Instance()
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
        auto& engine = processor.getEngine();
        while (engine.tmpl.has_value() && engine.tmpl->parts.size() < 15)
            engine.addPart();
    }

    VeskSamplerAudioProcessor processor;
    ProcessorOscTarget target { processor };
};

void dispatchOne (benchmark::State& state, const osc::Message& message)
{
    Instance instance;
    for (auto _ : state)
        benchmark::DoNotOptimize (OscCommands::dispatch (instance.target, message));
}

// The 15th part's last lane chance: the exact search walks nearly the whole list.
void BM_OscDispatchExactLate (benchmark::State& state)
{
    dispatchOne (state, { "/vesk/part/15/automation/pan", { osc::Argument (0.5f) }, {} });
}

void BM_OscDispatchMuteEveryPart (benchmark::State& state)
{
    dispatchOne (state, { "/vesk/part/*/mute", { osc::Argument (0.0f) }, {} });
}

// As many '*' as a pattern may hold, spread so that each level backtracks.
void BM_OscDispatchSlowestAcceptedPattern (benchmark::State& state)
{
    dispatchOne (state, { "/v*k/part/*/*a*", { osc::Argument (0.0f) }, {} });
}
} // namespace

BENCHMARK (BM_OscDispatchExactLate);
BENCHMARK (BM_OscDispatchMuteEveryPart);
BENCHMARK (BM_OscDispatchSlowestAcceptedPattern);
