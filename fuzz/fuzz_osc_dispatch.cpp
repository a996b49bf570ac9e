// Parses arbitrary bytes as one OSC datagram and carries out every message it yields on a
// processor with 15 parts, as the receiver would hand them over, without any socket. Dispatch
// never throws and never runs unbounded on a pattern.
#include "control/OscCommands.h"
#include "control/OscPacket.h"
#include "engine/GenerativeEngine.h"
#include "processor/ProcessorOscTarget.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include "FuzzTarget.h"

#include <cstdlib>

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

    juce::ScopedJuceInitialiser_GUI framework;
    VeskSamplerAudioProcessor processor;
    ProcessorOscTarget target { processor };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Instance instance;

    std::vector<osc::Message> messages;
    juce::String error;
    osc::parsePacket (data, size, messages, error);
    for (const auto& m : messages)
    {
        const auto result = OscCommands::dispatch (instance.target, m);
        if (result.applied == 0 && result.error.isEmpty())
            std::abort(); // every unanswered message says why
    }
    return 0;
}
