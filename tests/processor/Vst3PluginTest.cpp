#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ExpectedParameters.h"
#include "library/LibraryTestSupport.h"

#include <gtest/gtest.h>

#if defined (VESK_VST3_HOST) && defined (VESK_VST3_BUNDLE)

namespace
{
// What the test host, using the framework's own VST3 hosting, saw of the built bundle, with an
// optional saved project state restored before it renders and texts typed into every parameter.
juce::var runHost (const juce::File& state = {}, const juce::StringArray& texts = {})
{
    juce::StringArray arguments { VESK_VST3_HOST, VESK_VST3_BUNDLE };
    if (state != juce::File())
        arguments.add (state.getFullPathName());
    for (const auto& text : texts)
        arguments.addArray ({ "--text", text });
    juce::ChildProcess host;
    if (! host.start (arguments, juce::ChildProcess::wantStdOut))
        return juce::var();
    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (60000);
    return host.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
}

const juce::var& hostView()
{
    static const juce::var view = runHost();
    return view;
}
} // namespace

TEST (Vst3Plugin, AHostSeesTheParametersInTableOrder)
{
    const auto& view = hostView();
    ASSERT_TRUE (view.isObject()) << "the test host could not load " << VESK_VST3_BUNDLE;
    EXPECT_EQ (view["pluginName"].toString(), "VESK Sampler");
    EXPECT_EQ (view["category"].toString(), "Instrument|Synth");
    EXPECT_EQ (view["version"].toString(), "1.1.0");
    EXPECT_TRUE ((bool) view["isInstrument"]);

    const auto* hosted = view["parameters"].getArray();
    ASSERT_NE (hosted, nullptr);
    // The wrapper adds its own bypass and MIDI controller parameters after ours.
    ASSERT_GE (hosted->size(), 82);

    VeskSamplerAudioProcessor processor;
    const auto& params = processor.getParameters();
    for (int i = 0; i < 82; ++i)
    {
        const auto& e = expectedParameters()[(size_t) i];
        const auto& h = hosted->getReference (i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (h["name"].toString(), e.name);
        EXPECT_EQ (h["label"].toString(), e.label);
        EXPECT_NEAR ((double) h["default"], params[i]->getDefaultValue(), 1.0e-6);

        if (e.kind == 'F' || e.kind == 'I')
        {
            EXPECT_NEAR (h["text0"].toString().getDoubleValue(), e.minimum, 1.0e-3);
            EXPECT_NEAR (h["text1"].toString().getDoubleValue(), e.maximum, 1.0e-3);
        }
        else
        {
            EXPECT_EQ ((int) h["steps"], (int) e.maximum + 1);
        }
    }
}

TEST (Vst3Plugin, AcceptsMonoAndStereoOnlyAndRenders)
{
    const auto& view = hostView();
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["layouts"]["mono"]);
    EXPECT_TRUE ((bool) view["layouts"]["stereo"]);
    EXPECT_FALSE ((bool) view["layouts"]["5.1"]);
    EXPECT_TRUE ((bool) view["finite"]);
}

// Controller 7 drives "Master Gain" through the default mappings, as a host sends it: value 0
// puts it at the bottom of its range (-100 dB, 0 normalised).
TEST (Vst3Plugin, Controller7FromTheHostMovesMasterGain)
{
    const auto& view = hostView();
    ASSERT_TRUE (view.isObject());
    ASSERT_TRUE (view["masterGainBefore"].isDouble());
    EXPECT_EQ ((double) view["masterGainBefore"], 0.0);
    ASSERT_TRUE (view["masterGainAfterController7"].isDouble());
    EXPECT_EQ ((double) view["masterGainAfterController7"], -100.0);
}

// A host's text entry reaches a parameter through the edit controller's string-to-normalised
// conversion; text that is not a finite number leaves every parameter where it is.
TEST (Vst3Plugin, NonFiniteTextTypedIntoAParameterLeavesItsValue)
{
    const juce::StringArray texts { "nan", "-nan", "inf", "-inf", "1e999" };
    const auto view = runHost ({}, texts);
    ASSERT_TRUE (view.isObject()) << "the test host could not load " << VESK_VST3_BUNDLE;
    const auto* hosted = view["parameters"].getArray();
    ASSERT_NE (hosted, nullptr);
    ASSERT_GE (hosted->size(), 82);

    for (int i = 0; i < 82; ++i)
    {
        const auto& h = hosted->getReference (i);
        SCOPED_TRACE (expectedParameters()[(size_t) i].id);
        ASSERT_TRUE (h["value"].isDouble());
        for (const auto& text : texts)
        {
            const auto fromText = h["fromText"][juce::Identifier (text)];
            ASSERT_TRUE (fromText.isDouble()) << text << " gave " << fromText.toString();
            EXPECT_EQ ((double) fromText, (double) h["value"]) << text;
        }
    }
}

#if defined (VESK_DEMO_DIR)
// A project saved with the demo template open: the host restores it, and the notes it sends
// play the template's instruments through the plug-in.
TEST (Vst3Plugin, RestoredProjectPlaysItsTemplatesInstruments)
{
    VeskSamplerAudioProcessor saving;
    juce::String error;
    ASSERT_TRUE (saving.openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, true)) << error;
    juce::MemoryBlock state;
    saving.getStateInformation (state);

    const juce::TemporaryFile project ("vesk-project");
    ASSERT_TRUE (project.getFile().replaceWithData (state.getData(), state.getSize()));

    const auto silent = hostView();
    const auto view = runHost (project.getFile());
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["finite"]);
    EXPECT_GT ((double) view["rms"], 0.01); // about -40 dBFS
    EXPECT_EQ ((double) silent["rms"], 0.0); // nothing is loaded without the project
}

// A project saved in one instance and opened in a fresh one, both through the host: the second
// instance ends with the same template, parameters, mutes and solos as the processor that saved.
TEST (Vst3Plugin, OneInstancesStateRestoresIntoAFreshOne)
{
    VeskSamplerAudioProcessor saving;
    juce::String error;
    ASSERT_TRUE (saving.openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, true)) << error;
    ASSERT_GE (saving.getEngine().tmpl->parts.size(), 3u);
    saving.getEngine().tmpl->parts[0].name = "Renamed Lead";
    saving.getEngine().partMuted[1] = true;
    saving.getEngine().partSoloed[2] = true;
    auto& params = saving.getParameters();
    for (int i = 0; i < params.size(); i += 7)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]))
        {
            // A value the parameter can hold: a switch is on or off, a choice one of its items.
            const auto normalised = std::fmod (0.37f + 0.11f * (float) i, 1.0f);
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised)));
        }
    // A block takes the moved values into the template, as in a host that plays.
    saving.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    saving.processBlock (audio, midi);

    juce::MemoryBlock state;
    saving.getStateInformation (state);
    const juce::TemporaryFile project ("vesk-project"), second ("vesk-second");
    ASSERT_TRUE (project.getFile().replaceWithData (state.getData(), state.getSize()));

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { VESK_VST3_HOST, VESK_VST3_BUNDLE, project.getFile().getFullPathName(),
                                                 "--round-trip", second.getFile().getFullPathName() }));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    ASSERT_EQ (host.getExitCode(), 0u) << output;

    juce::MemoryBlock restoredState;
    ASSERT_TRUE (second.getFile().loadFileAsData (restoredState));
    VeskSamplerAudioProcessor restored;
    restored.setStateInformation (restoredState.getData(), (int) restoredState.getSize());

    EXPECT_EQ (GenerativeTemplate::toJsonString (restored.snapshotTemplate()), GenerativeTemplate::toJsonString (saving.snapshotTemplate()));
    EXPECT_EQ (restored.getEngine().tmpl->parts[0].name, "Renamed Lead");
    for (int i = 0; i < GenerativeEngine::flagCount; ++i)
    {
        EXPECT_EQ ((bool) restored.getEngine().partMuted[(size_t) i], (bool) saving.getEngine().partMuted[(size_t) i]) << i;
        EXPECT_EQ ((bool) restored.getEngine().partSoloed[(size_t) i], (bool) saving.getEngine().partSoloed[(size_t) i]) << i;
    }
    const auto& restoredParams = restored.getParameters();
    ASSERT_EQ (restoredParams.size(), params.size());
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR (restoredParams[i]->getValue(), params[i]->getValue(), 1.0e-6)
            << dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i])->paramID;
}
#endif

// The plug-in carries its starter content in its bundle, beside its module, and a host that
// loads it seeds the user's library from there; the starter template then opens with every
// instrument found.
TEST (Vst3Plugin, SeedsTheLibraryFromItsBundle)
{
    const LibraryTest::ScratchSettings settings;
    const auto root = settings.scratch / "Music/VESK";
    const auto instruments = root.getChildFile ("VESK Sample Libraries/Instruments");
    ASSERT_TRUE (instruments.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Templates").createDirectory());
    {
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        ASSERT_TRUE (file->saveIfNeeded());
    }

    const auto starter = juce::File (VESK_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/StarterContent");
    ASSERT_TRUE (starter.getChildFile ("Instruments").isDirectory());
    juce::Array<juce::File> expected;
    for (const auto* sub : { "Instruments", "Extra Instruments" })
        expected.addArray (starter.getChildFile (sub).findChildFiles (juce::File::findFiles, false, "*.vin"));
    ASSERT_GE (expected.size(), 2);

    // Unloading the plug-in stops the copying after the item at hand; the next load goes on.
    const auto seededAll = [&]
    {
        for (const auto& f : expected)
            if (! instruments.getChildFile (f.getFileName()).existsAsFile())
                return false;
        return root.getChildFile ("Templates/VESK Starter").isDirectory();
    };
    for (int run = 0; run < 5 && ! seededAll(); ++run)
        ASSERT_TRUE (runHost().isObject());
    ASSERT_TRUE (seededAll());

    for (const auto& f : expected)
        EXPECT_EQ (TestSupport::runProcess ({ "cmp", f.getFullPathName(), instruments.getChildFile (f.getFileName()).getFullPathName() }).exitCode, 0)
            << f.getFileName();
    EXPECT_EQ (instruments.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    VeskSamplerAudioProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.openTemplateFile (root.getChildFile ("Templates/VESK Starter/VESK Starter.vtp"), error, true)) << error;
    EXPECT_TRUE (processor.getTemplateSession().getMissingInstrumentReport().isEmpty()) << processor.getTemplateSession().getMissingInstrumentReport().joinIntoString ("; ");
    const auto& parts = processor.getEngine().tmpl->parts;
    ASSERT_FALSE (parts.empty());
    for (const auto& part : parts)
    {
        EXPECT_EQ (part.instrument.getParentDirectory(), instruments) << part.name;
        EXPECT_EQ (processor.getTemplateSession().getChannelInstrumentPaths()[(size_t) part.midiChannel], part.instrument.getFullPathName()) << part.name;
    }
}

// A host opens the editor at its one size, cannot make it larger, closes it and opens it again;
// while it is open, a change of the delay type leaves the delay time's range as the host knows it.
TEST (Vst3Plugin, TheEditorOpensAtItsFixedSizeAndReopens)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { VESK_VST3_HOST, VESK_VST3_BUNDLE, "--editor" }, juce::ChildProcess::wantStdOut));
    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (60000);
    ASSERT_EQ (host.getExitCode(), 0u) << output;
    const auto view = juce::JSON::parse (output);
    const auto* opened = view["opened"].getArray();
    ASSERT_NE (opened, nullptr) << output;
    ASSERT_EQ (opened->size(), 2);
    for (const auto& o : *opened)
    {
        ASSERT_TRUE ((bool) o["created"]);
        EXPECT_EQ ((int) o["width"], 1240);
        EXPECT_EQ ((int) o["height"], 1000);
        EXPECT_FALSE ((bool) o["resizable"]);
        // The host's own window may grow; the plug-in's view inside it keeps its size.
        EXPECT_EQ ((int) o["viewWidthAfterResize"], 1240);
        EXPECT_EQ ((int) o["viewHeightAfterResize"], 1000);
    }
    const auto* ranges = (*opened)[0]["delayTimeRanges"].getArray();
    ASSERT_NE (ranges, nullptr);
    ASSERT_EQ (ranges->size(), 4);
    for (const auto& r : *ranges)
        EXPECT_EQ (r.toString(), (*ranges)[0].toString());
    EXPECT_TRUE ((*ranges)[0].toString().startsWith ("12")) << (*ranges)[0].toString();
    EXPECT_TRUE ((*ranges)[0].toString().contains ("2000")) << (*ranges)[0].toString();
}

#endif
