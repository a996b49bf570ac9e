// Feeds arbitrary text to the MIDI CC mappings as the "mappings" value of the external-control
// settings file (in a settings folder of this process), loads it and applies a controller
// message of every number through what was loaded. Text that is no XML, or XML that gives no
// tree, must give the defaults.
#include "common/OutsideText.h"
#include "control/ExternalControlMappings.h"
#include "control/ExternalControlSettings.h"

#include "FuzzTarget.h"
#include "../tests/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
// A processor with the parameters the default mappings drive.
struct Parameters : TestSupport::BareProcessor
{
    Parameters() : tree (*this, nullptr, "PARAMETERS", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        for (const auto& m : ExternalControlMappings::defaultMappings())
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { m.paramID, 1 }, m.paramID,
                                                                juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return l;
    }

    juce::AudioProcessorValueTreeState tree;
};

struct Setup
{
    Setup()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("vesk-fuzz-cc-" + juce::String ((int) getpid()));
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    juce::ScopedJuceInitialiser_GUI framework;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: the framework's shutdown at exit would run after the fuzzer's own.
    static auto* setup = new Setup();
    static auto* parameters = new Parameters();
    juce::ignoreUnused (setup);

    const auto text = OutsideText::decodeReplacing (data, size);
    {
        auto file = openExternalControlSettings();
        file->setValue ("mappings", text);
        if (! ExternalControlSettings::save (*file))
            return 0;
    }

    ExternalControlMappings mappings (parameters->tree);
    juce::String error;
    const auto ok = mappings.load (error);

    const auto saved = openExternalControlSettings()->getValue ("mappings");
    const auto xml = ExternalControlSettings::parseXml (saved);
    const auto isDefaults = mappings.getMappings().size() == ExternalControlMappings::defaultMappings().size();
    if ((xml == nullptr || ! ok) && ! isDefaults)
        std::abort();

    for (int number = 0; number < 128; ++number)
        mappings.handleController (1 + number % 16, number, number);
    return 0;
}
