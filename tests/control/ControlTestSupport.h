#pragma once

#include "control/ExternalControlMappings.h"
#include "common/SettingsFile.h"
#include "control/ExternalControlSettings.h"
#include "BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A processor with nothing but float parameters 0..1 of the given IDs, for the mapping tests.
struct ParameterHolder : TestSupport::BareProcessor
{
    explicit ParameterHolder (const juce::StringArray& ids) : tree (*this, nullptr, "PARAMETERS", layout (ids)) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout (const juce::StringArray& ids)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        for (const auto& id : ids)
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        return l;
    }

    float value (const juce::String& id) const { return tree.getParameter (id)->getValue(); }

    juce::AudioProcessorValueTreeState tree;
};

namespace ControlTest
{
// The external-control settings file of this test process (the test run's own settings folder).
inline juce::File settingsFile()
{
    return openExternalControlSettings()->getFile();
}

// The settings file, and one set aside as unreadable, removed before and after a test.
inline void removeSettings()
{
    const auto file = settingsFile();
    file.deleteFile();
    file.getSiblingFile (file.getFileName() + SettingsFile::damagedSuffix).deleteFile();
}

struct FreshSettings
{
    FreshSettings() { removeSettings(); }
    ~FreshSettings() { removeSettings(); }
};

// A settings file holding these values, written with the framework's own properties file.
inline void writeSettings (const juce::StringPairArray& values)
{
    auto file = openExternalControlSettings();
    for (const auto& key : values.getAllKeys())
        file->setValue (key, values[key]);
    ExternalControlSettings::save (*file);
}

// "cc>paramID" per mapping ("@channel" after the number when not 0, "osc:address" for OSC).
inline juce::String listText (const std::vector<ExternalControlMappings::Mapping>& list)
{
    juce::StringArray items;
    for (const auto& m : list)
    {
        auto source = m.kind == ExternalControlMappings::oscAddressKind ? "osc:" + m.oscAddress : juce::String (m.ccNumber);
        if (m.midiChannel != 0)
            source << "@" << m.midiChannel;
        items.add (source + ">" + m.paramID);
    }
    return items.joinIntoString (",");
}

inline const char* const defaultList = "7>masterGain,10>generativePartPan,11>generativePartGain,73>attack,80>decay,"
                                       "79>sustain,72>release,71>generativeFilterResonance,74>generativeFilterCutoff,"
                                       "91>generativeReverbMix,93>generativeChorusMix";
} // namespace ControlTest
