// A small VST3 host for the tests: loads a plug-in bundle through the framework's own VST3
// hosting, the way a host would, and prints what a host sees of it as one JSON object:
//   "parameters": [{ "name", "label", "default", "steps", "text0", "text1" }] in host order,
//   "layouts": { "mono", "stereo", "5.1" } (accepted or not), "rms" and "finite" of a render,
//   and "masterGainBefore" and "masterGainAfterController7": the normalised value of the parameter
//   named "Master Gain" before and after a block carrying controller 7 with value 0.
// With a state file, the file's bytes are handed to the plug-in as a saved project's state
// before the render, as a host does when it opens a project. Each "--text TEXT" adds to every
// parameter its "value" and, under "fromText", what the plug-in's edit controller makes of TEXT
// typed into the parameter's field (a normalised value; a value that is not finite as its text).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
// JSON has no NaN or infinity: those are written as text, so that they show instead of making the
// whole output unreadable.
juce::var jsonNumber (float v)
{
    return std::isfinite (v) ? juce::var (v) : juce::var (juce::String (v));
}

juce::var describe (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state, const juce::StringArray& texts)
{
    auto* result = new juce::DynamicObject();
    juce::var resultVar (result);

    juce::Array<juce::var> parameters;
    for (auto* p : plugin.getParameters())
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", p->getName (200));
        o->setProperty ("label", p->getLabel());
        o->setProperty ("default", p->getDefaultValue());
        o->setProperty ("steps", p->getNumSteps());
        o->setProperty ("text0", p->getText (0.0f, 200));
        o->setProperty ("text1", p->getText (1.0f, 200));
        if (! texts.isEmpty())
        {
            // Through the edit controller's string-to-normalised conversion, as a host's text entry.
            auto* fromText = new juce::DynamicObject();
            for (const auto& text : texts)
                fromText->setProperty (text, jsonNumber (p->getValueForText (text)));
            o->setProperty ("value", jsonNumber (p->getValue()));
            o->setProperty ("fromText", juce::var (fromText));
        }
        parameters.add (juce::var (o));
    }
    result->setProperty ("parameters", parameters);

    auto* layouts = new juce::DynamicObject();
    for (const auto& [name, set] : { std::pair<const char*, juce::AudioChannelSet> { "mono", juce::AudioChannelSet::mono() },
                                     { "stereo", juce::AudioChannelSet::stereo() },
                                     { "5.1", juce::AudioChannelSet::create5point1() } })
    {
        auto layout = plugin.getBusesLayout();
        if (layout.outputBuses.isEmpty())
            layout.outputBuses.add (set);
        else
            layout.outputBuses.getReference (0) = set;
        layouts->setProperty (name, plugin.checkBusesLayoutSupported (layout));
    }
    result->setProperty ("layouts", juce::var (layouts));

    // Render a second of audio in 512-sample blocks with a few notes held.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    plugin.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    if (state.getSize() > 0)
    {
        // The framework's VST3 hosting keeps a project as the component's state inside its own
        // XML; the plug-in receives the inner bytes through the component, as in any host.
        juce::XmlElement project ("VST3PluginState");
        project.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (project, wrapped);
        plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    }
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
    double sumSquares = 0.0;
    bool finite = true;
    for (int block = 0; block < (int) (sampleRate / blockSize); ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);
                sumSquares += (double) s * s;
            }
    }

    // A controller message as a host sends it: the framework's hosting hands it to the plug-in
    // through the plug-in's MIDI mapping, and the parameter's change comes back to the host.
    juce::AudioProcessorParameter* masterGain = nullptr;
    for (auto* p : plugin.getParameters())
        if (p->getName (200) == "Master Gain")
            masterGain = p;
    if (masterGain != nullptr)
    {
        result->setProperty ("masterGainBefore", jsonNumber (masterGain->getValue()));
        for (int block = 0; block < 4; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
        result->setProperty ("masterGainAfterController7", jsonNumber (masterGain->getValue()));
    }

    plugin.releaseResources();
    result->setProperty ("rms", std::sqrt (sumSquares / (sampleRate * buffer.getNumChannels())));
    result->setProperty ("finite", finite);
    return resultVar;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String statePath;
    juce::StringArray texts;
    bool usable = argc >= 2;
    for (int i = 2; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--text" && i + 1 < argc)
            texts.add (juce::String::fromUTF8 (argv[++i]));
        else if (statePath.isEmpty())
            statePath = juce::String::fromUTF8 (argv[i]);
        else
            usable = false;
    }

    if (! usable)
    {
        std::cerr << "usage: vesk_vst3_host BUNDLE.vst3 [STATE-FILE] [--text TEXT]...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::String::fromUTF8 (argv[1]));
    if (types.isEmpty())
    {
        std::cerr << "no plug-in found in " << argv[1] << "\n";
        return 1;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (plugin == nullptr)
    {
        std::cerr << "could not create the plug-in: " << error << "\n";
        return 1;
    }

    juce::MemoryBlock state;
    if (statePath.isNotEmpty() && ! juce::File (statePath).loadFileAsData (state))
    {
        std::cerr << "could not read the state file " << statePath << "\n";
        return 1;
    }

    auto description = describe (*plugin, state, texts);
    if (auto* o = description.getDynamicObject())
    {
        o->setProperty ("pluginName", types[0]->name);
        o->setProperty ("category", types[0]->category);
        o->setProperty ("version", types[0]->version);
        o->setProperty ("isInstrument", types[0]->isInstrument);
    }
    plugin = nullptr;
    std::cout << juce::JSON::toString (description, true) << std::endl;
    return 0;
}
