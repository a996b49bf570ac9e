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

// Stars spread so that a backtracking matcher would try many splits at each level.
void BM_OscDispatchSlowestAcceptedPattern (benchmark::State& state)
{
    dispatchOne (state, { "/v*k/part/*/*a*", { osc::Argument (0.0f) }, {} });
}

// What a game may send: every part named, and five wildcards over two levels.
void BM_OscDispatchEveryPartByName (benchmark::State& state)
{
    dispatchOne (state, { "/vesk/part/{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}/filter/resonance", { osc::Argument (0.5f) }, {} });
}

void BM_OscDispatchFiveWildcards (benchmark::State& state)
{
    dispatchOne (state, { "/v*/p*/*/c*/{on,arp}", { osc::Argument (0.0f) }, {} });
}

// A hostile pattern as long as a datagram allows: stars between letters that never finish.
void BM_OscDispatchHostilePattern (benchmark::State& state)
{
    dispatchOne (state, { "/vesk/part/*/" + juce::String::repeatedString ("*u", 30000) + "x", { osc::Argument (0.0f) }, {} });
}
} // namespace

BENCHMARK (BM_OscDispatchExactLate);
BENCHMARK (BM_OscDispatchMuteEveryPart);
BENCHMARK (BM_OscDispatchSlowestAcceptedPattern);
BENCHMARK (BM_OscDispatchEveryPartByName);
BENCHMARK (BM_OscDispatchFiveWildcards);
BENCHMARK (BM_OscDispatchHostilePattern);
