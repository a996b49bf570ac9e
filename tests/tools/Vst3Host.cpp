// A small VST3 host for the tests: loads a plug-in bundle through the framework's own VST3
// hosting, the way a host would, and prints what a host sees of it as one JSON object:
//   "parameters": [{ "name", "label", "default", "steps", "text0", "text1" }] in host order,
//   "layouts": { "mono", "stereo", "5.1" } (accepted or not), "rms" and "finite" of a render,
//   and "masterGainBefore" and "masterGainAfterController7": the value of "masterGain" (dB) in the
//   plug-in's saved state before and after blocks carrying controller 7 with value 64, then 0.
// With a state file, the file's bytes are handed to the plug-in as a saved project's state
// before the render, as a host does when it opens a project. Each "--text TEXT" adds to every
// parameter its "value" and, under "fromText", what the plug-in's edit controller makes of TEXT
// typed into the parameter's field (a normalised value; a value that is not finite as its text).
// With "--round-trip OUT", the state file goes into one instance, that instance's saved state
// into a fresh second one, and the second one's own state is written to OUT; nothing is printed.
// With "--editor", the plug-in's editor is opened, asked to grow, closed and opened again, and
// the delay time's range is read as a host reads it after each delay type: "editor" holds what
// was seen. With "--show QUIT-FILE", the editor sits in a window of the host's own titled "VST3
// Test Host" until QUIT-FILE appears (at most two minutes), for scripts that click through it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cmath>
#include <iostream>

// The framework's own step of its message loop; its modal loops are not compiled in.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
// JSON has no NaN or infinity: those are written as text, so that they show instead of making the
// whole output unreadable.
juce::var jsonNumber (float v)
{
    return std::isfinite (v) ? juce::var (v) : juce::var (juce::String (v));
}

// The plug-in's own state inside what the framework's VST3 hosting saves: it keeps the
// component's state as base64 text inside its own XML. Empty when there is none.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock inner;
    if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr
        || ! inner.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText()))
        return {};
    return inner;
}

// Hands the plug-in a saved project's state, as a host opening the project does: the plug-in
// receives the inner bytes through the component.
void restoreProject (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement project ("VST3PluginState");
    project.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (project, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

void pumpMessages (int milliseconds)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; juce::Time::getMillisecondCounter() < end;)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

// The plain value of a parameter in the plug-in's saved state, or a void value when not found.
juce::var savedParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto inner = componentState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    if (xml == nullptr)
        return {};
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value");
    return {};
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
        restoreProject (plugin, state);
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

    // A controller message as a host sends it: the framework's hosting hands it to the plug-in as
    // a change of the plug-in's controller parameter, which starts at 0, so a value of 0 first
    // would change nothing: 64 goes before it. The framework's hosting passes the plug-in's own
    // parameter changes to its edit controller but not to the host's parameter objects, so the
    // value is read from the plug-in's saved state, as a host saving the project gets it.
    result->setProperty ("masterGainBefore", savedParameter (plugin, "masterGain"));
    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0 || block == 2)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, block == 0 ? 64 : 0), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
    // The changes reach the edit controller on the message thread.
    pumpMessages (300);
    result->setProperty ("masterGainAfterController7", savedParameter (plugin, "masterGain"));

    plugin.releaseResources();
    result->setProperty ("rms", std::sqrt (sumSquares / (sampleRate * buffer.getNumChannels())));
    result->setProperty ("finite", finite);
    return resultVar;
}
// The size of the innermost X window under the editor's window: the plug-in's own view, which the
// host's wrapper embeds. 0 x 0 when there is none.
std::pair<int, int> pluginViewSize (juce::AudioProcessorEditor& editor)
{
    auto* peer = editor.getPeer();
    auto* display = XOpenDisplay (nullptr);
    if (peer == nullptr || display == nullptr)
        return { 0, 0 };
    auto window = (::Window) peer->getNativeHandle();
    std::pair<int, int> size { 0, 0 };
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, window, &root, &parent, &children, &count);
        const auto next = count > 0 ? children[0] : (::Window) 0;
        if (children != nullptr)
            XFree (children);
        if (next == 0)
            break;
        window = next;
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        size = { attributes.width, attributes.height };
    }
    XCloseDisplay (display);
    return size;
}

// A parameter of the plug-in by its name, as hosts list it.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (200) == name)
            return p;
    return nullptr;
}

juce::var openEditor (juce::AudioPluginInstance& plugin)
{
    auto* result = new juce::DynamicObject();
    juce::var resultVar (result);
    plugin.setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);

    juce::Array<juce::var> opened;
    for (int round = 0; round < 2; ++round)
    {
        auto* o = new juce::DynamicObject();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        o->setProperty ("created", editor != nullptr);
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (300);
            o->setProperty ("width", editor->getWidth());
            o->setProperty ("height", editor->getHeight());
            o->setProperty ("resizable", editor->isResizable());
            editor->setSize (1300, 1100);
            pumpMessages (300);
            const auto [viewWidth, viewHeight] = pluginViewSize (*editor);
            o->setProperty ("viewWidthAfterResize", viewWidth);
            o->setProperty ("viewHeightAfterResize", viewHeight);

            // The delay type changes while the editor is open; the host reads the time's range.
            if (round == 0)
            {
                auto* type = parameterNamed (plugin, "Delay Type");
                auto* time = parameterNamed (plugin, "Delay Time");
                juce::Array<juce::var> ranges;
                if (type != nullptr && time != nullptr)
                    for (const auto t : { 0.0f, 1.0f, 0.5f, 0.0f })
                    {
                        type->setValueNotifyingHost (t);
                        pumpMessages (200);
                        ranges.add (time->getText (0.0f, 200) + " .. " + time->getText (1.0f, 200) + " | "
                                    + time->getText (0.5f, 200));
                    }
                o->setProperty ("delayTimeRanges", ranges);
            }
            editor->removeFromDesktop();
            editor = nullptr;
            pumpMessages (300);
        }
        opened.add (juce::var (o));
    }
    result->setProperty ("opened", opened);
    return resultVar;
}
// The editor in a window of the host's own, as a host shows a plug-in, until the file appears.
void showEditorUntil (juce::AudioPluginInstance& plugin, const juce::File& quitFile)
{
    plugin.setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);
    juce::DocumentWindow window ("VST3 Test Host", juce::Colours::darkgrey, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (plugin.createEditorIfNeeded(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    for (const auto end = juce::Time::getMillisecondCounter() + 120000; juce::Time::getMillisecondCounter() < end && ! quitFile.exists();)
        pumpMessages (100);
    std::unique_ptr<juce::Component> editor (window.getContentComponent());
    window.clearContentComponent();
    editor = nullptr;
    pumpMessages (200);
}
} // namespace

int main (int argc, char** argv)
{
    juce::String statePath, roundTripPath, quitPath;
    juce::StringArray texts;
    bool editorMode = false;
    bool usable = argc >= 2;
    for (int i = 2; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--text" && i + 1 < argc)
            texts.add (juce::String::fromUTF8 (argv[++i]));
        else if (juce::String (argv[i]) == "--editor")
            editorMode = true;
        else if (juce::String (argv[i]) == "--show" && i + 1 < argc)
            quitPath = juce::String::fromUTF8 (argv[++i]);
        else if (juce::String (argv[i]) == "--round-trip" && i + 1 < argc)
            roundTripPath = juce::String::fromUTF8 (argv[++i]);
        else if (statePath.isEmpty())
            statePath = juce::String::fromUTF8 (argv[i]);
        else
            usable = false;
    }

    if (! usable)
    {
        std::cerr << "usage: vesk_vst3_host BUNDLE.vst3 [STATE-FILE] [--text TEXT]... [--round-trip OUT] [--editor] [--show QUIT-FILE]\n";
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

    if (roundTripPath.isNotEmpty())
    {
        plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
        plugin->prepareToPlay (48000.0, 512);
        restoreProject (*plugin, state);
        pumpMessages (200);
        juce::MemoryBlock first;
        plugin->getStateInformation (first);

        auto fresh = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        if (fresh == nullptr)
        {
            std::cerr << "could not create a second instance: " << error << "\n";
            return 1;
        }
        fresh->setPlayConfigDetails (0, 2, 48000.0, 512);
        fresh->prepareToPlay (48000.0, 512);
        fresh->setStateInformation (first.getData(), (int) first.getSize());
        pumpMessages (200);
        const auto second = componentState (*fresh);
        fresh = nullptr;
        plugin = nullptr;
        return second.getSize() > 0 && juce::File (roundTripPath).replaceWithData (second.getData(), second.getSize()) ? 0 : 1;
    }

    if (quitPath.isNotEmpty())
    {
        showEditorUntil (*plugin, juce::File (quitPath));
        plugin = nullptr;
        return 0;
    }

    if (editorMode)
    {
        const auto seen = openEditor (*plugin);
        plugin = nullptr;
        std::cout << juce::JSON::toString (seen, true) << std::endl;
        return 0;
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
