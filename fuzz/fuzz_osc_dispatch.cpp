// Parses arbitrary bytes as one OSC datagram and carries out every message it yields on a
// processor with 15 parts, as the receiver would hand them over, without any socket. The
// process's settings name a scratch library whose one template, "Song", has 15 parts and the
// state "Calm", so that state recalls and template loads, preloads and unloads find something.
// Dispatch never throws and never runs unbounded on a pattern.
#include "control/OscCommands.h"
#include "control/OscPacket.h"
#include "engine/GenerativeEngine.h"
#include "library/VeskLibrary.h"
#include "processor/ProcessorOscTarget.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cstdlib>

namespace
{
// Before the framework and the processor read any settings: a home and a library of their own.
struct ScratchLibrary
{
    ScratchLibrary()
    {
        const auto& scratch = FuzzSupport::folder ("vesk-fuzz-osc-dispatch-");
        setenv ("HOME", scratch.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

        const auto root = scratch.getChildFile ("VESK");
        GenerativeTemplate song;
        song.name = "Song";
        song.parts.resize (15);
        TemplateState calm;
        calm.name = "Calm";
        song.states.push_back (calm);
        const auto file = root.getChildFile ("Templates/Song/Song.vtp");
        file.getParentDirectory().createDirectory();
        juce::String error;
        if (! song.saveToFile (file, error))
            std::abort();

        auto settings = VeskLibrary::openSettings();
        settings->setValue ("veskLibraryRoot", root.getFullPathName());
        settings->saveIfNeeded();
    }
};

struct Instance
{
    Instance()
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
        auto& engine = processor.getEngine();
        while (engine.tmpl.has_value() && engine.tmpl->parts.size() < 15)
            engine.addPart();
    }

    ScratchLibrary library;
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
