#pragma once

#include "BareProcessor.h"
#include "control/OscCommandTarget.h"
#include "control/OscCommands.h"
#include "engine/GenerativeEngine.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <vector>

namespace OscCommandsTest
{
// Holds the program's host parameters and nothing else.
struct ParameterHost : TestSupport::BareProcessor
{
};

// The commands' view of an instance: real parameters and a real engine with `parts` stock parts,
// and a transport that only records what it was told.
struct StandIn : OscCommandTarget
{
    explicit StandIn (int parts = 3)
        : parameters (host, nullptr, "VeskSamplerParameters", VeskSamplerAudioProcessor::createParameterLayout())
    {
        GenerativeTemplate t;
        t.parts.resize ((size_t) parts);
        engine.tmpl = t;
    }

    GenerativeEngine& getEngine() override { return engine; }
    void editEngine (const std::function<void (GenerativeEngine&)>& edit) override
    {
        ++edits;
        edit (engine);
    }
    juce::RangedAudioParameter* findParameter (const juce::String& id) override { return parameters.getParameter (id); }
    void setPlaying (bool shouldPlay) override { playing = shouldPlay; }
    bool isPlaying() const override { return playing; }
    void startAtMeasure (int measure) override
    {
        startedAt.push_back (measure);
        playing = true;
    }
    void setKey (int root, int mode) override
    {
        keyRoot = root;
        keyMode = mode;
    }
    int getSelectedPartIndex() const override { return selected; }
    bool isMasterFxEditing() const override { return masterFx; }
    void setMasterReverbFreeze (bool frozen) override { masterFrozen = frozen; }

    float plain (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }
    GenerativePart& part (int index) { return engine.tmpl->parts[(size_t) index]; }

    ParameterHost host;
    juce::AudioProcessorValueTreeState parameters;
    GenerativeEngine engine;
    bool playing = false;
    std::vector<int> startedAt;
    int keyRoot = -1, keyMode = -1;
    int selected = 0;
    bool masterFx = false;
    bool masterFrozen = false;
    int edits = 0;
};

inline osc::Argument intArg (int v)
{
    osc::Argument a;
    a.type = 'i';
    a.number = v;
    return a;
}

inline osc::Argument tagged (char tag, double number = 0.0)
{
    osc::Argument a;
    a.type = tag;
    a.number = number;
    return a;
}

inline osc::Argument doubleArg (double v) { return tagged ('d', v); }

inline osc::Message message (const juce::String& address, std::vector<osc::Argument> arguments = {})
{
    return { address, std::move (arguments), {} };
}
} // namespace OscCommandsTest
