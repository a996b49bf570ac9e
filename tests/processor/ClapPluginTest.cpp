#include "processor/VeskSamplerAudioProcessor.h"
#include "DemoProject.h"
#include "ExpectedParameters.h"

#include <gtest/gtest.h>

#include <set>

#if defined (VESK_CLAP_HOST) && defined (VESK_CLAP_PLUGIN)

namespace
{
// What the test host, written on the project's own declaration of the interface, saw of the built
// CLAP file in one scenario; a file argument is a saved project's state for it to restore.
juce::var runHost (const juce::String& scenario, const juce::File& file = {})
{
    juce::StringArray arguments { VESK_CLAP_HOST, VESK_CLAP_PLUGIN, scenario };
    if (file != juce::File())
        arguments.add (file.getFullPathName());
    juce::ChildProcess host;
    if (! host.start (arguments, juce::ChildProcess::wantStdOut))
        return juce::var();
    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (120000);
    return host.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
}

#if defined (VESK_VST3_HOST) && defined (VESK_VST3_BUNDLE)
// The texts the VST3 shows for each parameter's lowest and highest value, through the framework's
// own VST3 hosting.
juce::var vst3View()
{
    juce::ChildProcess host;
    if (! host.start (juce::StringArray { VESK_VST3_HOST, VESK_VST3_BUNDLE }, juce::ChildProcess::wantStdOut))
        return juce::var();
    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (60000);
    return host.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
}
#endif
} // namespace

TEST (ClapPlugin, TheEntryListsOneInstrumentWithItsExtensionsAndPorts)
{
    const auto view = runHost ("describe");
    ASSERT_TRUE (view.isObject()) << "the test host could not load " << VESK_CLAP_PLUGIN;
    EXPECT_EQ ((int) view["major"], 1);
    EXPECT_EQ ((int) view["descriptorMajor"], 1);
    EXPECT_TRUE ((bool) view["unknownFactoryIsNull"]);
    EXPECT_EQ ((int) view["pluginCount"], 1);
    EXPECT_TRUE ((bool) view["secondDescriptorIsNull"]);
    EXPECT_EQ (view["id"].toString(), "com.vesk.sampler");
    EXPECT_EQ (view["name"].toString(), "VESK Sampler");
    EXPECT_EQ (view["version"].toString(), "1.1.0");
    EXPECT_EQ (juce::JSON::toString (view["features"], true), R"(["instrument", "sampler", "synthesizer", "stereo"])");
    EXPECT_TRUE ((bool) view["unknownIdCreatesNothing"]);
    ASSERT_TRUE ((bool) view["created"]);

    juce::StringArray extensions;
    for (const auto& e : *view["extensions"].getArray())
        extensions.add (e.toString());
    EXPECT_EQ (extensions.joinIntoString (" "),
               "clap.audio-ports clap.note-ports clap.params clap.state clap.gui clap.latency clap.tail clap.render "
               "clap.timer-support clap.posix-fd-support");
    EXPECT_TRUE ((bool) view["nullExtensionIsNull"]);
    EXPECT_TRUE ((bool) view["unknownExtensionIsNull"]);

    EXPECT_EQ ((int) view["audioInputs"], 0);
    EXPECT_EQ ((int) view["audioOutputs"], 1);
    EXPECT_EQ ((int) view["outputChannels"], 2);
    EXPECT_EQ (view["outputType"].toString(), "stereo");
    EXPECT_TRUE ((bool) view["outputIsMain"]);
    EXPECT_EQ ((int) view["noteInputs"], 1);
    EXPECT_EQ ((int) view["noteOutputs"], 0);
    EXPECT_EQ ((int) view["dialects"], 3); // the interface's own notes and MIDI

    EXPECT_FALSE ((bool) view["hardRealtime"]);
    EXPECT_TRUE ((bool) view["offlineAccepted"]);
    EXPECT_FALSE ((bool) view["unknownModeAccepted"]);
    EXPECT_TRUE ((bool) view["realtimeAccepted"]);

    const auto* activations = view["activations"].getArray();
    ASSERT_NE (activations, nullptr);
    ASSERT_EQ (activations->size(), 2);
    for (const auto& a : *activations)
    {
        SCOPED_TRACE ((double) a["rate"]);
        EXPECT_TRUE ((bool) a["activated"]);
        EXPECT_EQ ((int) a["status"], 1); // continue
        EXPECT_TRUE ((bool) a["finite"]);
        EXPECT_EQ ((double) a["rms"], 0.0); // nothing is loaded, nothing plays
        EXPECT_EQ ((int) a["latency"], 0);
        EXPECT_EQ ((int) a["tail"], 0); // as the VST3: the processor has no tail
    }
}

// The host's parameters are the VST3's: the shared table's names, ranges and defaults in its order,
// the VST3's value texts (with the unit after them), and ids that stay the same from build to build.
TEST (ClapPlugin, TheParametersAreTheTableWithTheVst3sTextsAndLastingIds)
{
    const auto view = runHost ("describe");
    ASSERT_TRUE (view.isObject());
    const auto* hosted = view["parameters"].getArray();
    ASSERT_NE (hosted, nullptr);
    ASSERT_EQ (hosted->size(), 82);

#if defined (VESK_VST3_HOST) && defined (VESK_VST3_BUNDLE)
    const auto vst3 = vst3View();
    ASSERT_TRUE (vst3.isObject());
    const auto* vst3Parameters = vst3["parameters"].getArray();
    ASSERT_NE (vst3Parameters, nullptr);
    ASSERT_GE (vst3Parameters->size(), 82);
#endif

    std::set<juce::int64> ids;
    for (int i = 0; i < 82; ++i)
    {
        const auto& e = expectedParameters()[(size_t) i];
        const auto& h = hosted->getReference (i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (h["name"].toString(), e.name);
        EXPECT_NEAR ((double) h["min"], e.minimum, 1.0e-6);
        EXPECT_NEAR ((double) h["max"], e.maximum, 1.0e-6);
        EXPECT_NEAR ((double) h["default"], e.defaultValue, 1.0e-5 * juce::jmax (1.0, std::abs (e.defaultValue)));
        EXPECT_EQ ((double) h["value"], (double) h["default"]);
        EXPECT_EQ ((bool) h["stepped"], e.kind != 'F');
        EXPECT_EQ ((bool) h["enum"], e.kind == 'C' || e.kind == 'B');
        EXPECT_TRUE ((bool) h["automatable"]);
        // A value's own text reads back as the value.
        EXPECT_NEAR ((double) h["defaultFromText"], (double) h["default"], 1.0e-5 * juce::jmax (1.0, std::abs (e.defaultValue)));

        const juce::String unit = e.label[0] != 0 ? juce::String (" ") + e.label : juce::String();
#if defined (VESK_VST3_HOST) && defined (VESK_VST3_BUNDLE)
        const auto& v = vst3Parameters->getReference (i);
        EXPECT_EQ (h["textMin"].toString(), v["text0"].toString() + unit);
        EXPECT_EQ (h["textMax"].toString(), v["text1"].toString() + unit);
#endif
        if (e.kind == 'F' || e.kind == 'I')
        {
            EXPECT_NEAR (h["textMin"].toString().getDoubleValue(), e.minimum, 1.0e-3);
            EXPECT_NEAR (h["textMax"].toString().getDoubleValue(), e.maximum, 1.0e-3);
        }
        ids.insert ((juce::int64) h["id"]);
        EXPECT_NE ((juce::int64) h["id"], (juce::int64) 0xffffffff);
    }
    EXPECT_EQ (ids.size(), 82u);

    // A project saved with an earlier build finds its automation under these ids.
    EXPECT_EQ ((juce::int64) hosted->getReference (0)["id"], 1167440125); // attack
    EXPECT_EQ ((juce::int64) hosted->getReference (4)["id"], 916626764);  // masterGain
}

TEST (ClapPlugin, ParameterValueEventsMoveTheirParameterOnly)
{
    const auto view = runHost ("params");
    ASSERT_TRUE (view.isObject());
    EXPECT_EQ ((double) view["gainAfterFlush"], -6.0);    // in a flush while inactive
    EXPECT_EQ ((double) view["gainAfterBlock"], -12.0);   // in a block
    EXPECT_NEAR ((double) view["attackAfterBlock"], 2.5, 1.0e-6);
    EXPECT_EQ ((double) view["gainAfterHugeValue"], 12.0); // clamped to the range
    EXPECT_NEAR ((double) view["attackAfterNaN"], 2.5, 1.0e-6); // ignored
    EXPECT_EQ ((int) view["othersMoved"], 0);             // unknown ids moved nothing
    EXPECT_EQ ((int) view["eventsSentBack"], 0);          // the host's own values are not echoed
}

TEST (ClapPlugin, CallsOutOfOrderAndMalformedEventsAreRefusedOrSkipped)
{
    const auto view = runHost ("bad");
    ASSERT_TRUE (view.isObject()) << "the test host crashed";
    EXPECT_EQ ((int) view["processBeforeActivate"], 0); // error
    EXPECT_TRUE ((bool) view["silentBeforeActivate"]);
    EXPECT_FALSE ((bool) view["startBeforeActivate"]);
    EXPECT_FALSE ((bool) view["activateZeroFrames"]);
    EXPECT_FALSE ((bool) view["activateBadRate"]);
    EXPECT_TRUE ((bool) view["activated"]);
    EXPECT_FALSE ((bool) view["activateTwice"]);
    EXPECT_EQ ((int) view["tooManyFrames"], 0);
    EXPECT_TRUE ((bool) view["silentWithTooManyFrames"]);
    EXPECT_EQ ((int) view["malformedStatus"], 1);
    EXPECT_EQ ((int) view["strangeTransportStatus"], 1);
    EXPECT_EQ ((int) view["emptyProcess"], 0);
    EXPECT_EQ ((int) view["nullProcess"], 0);
    EXPECT_EQ ((int) view["zeroFrames"], 1);
    EXPECT_FALSE ((bool) view["nullStreamLoads"]);
    EXPECT_FALSE ((bool) view["nullStreamSaves"]);
    EXPECT_FALSE ((bool) view["unknownIdHasValue"]);
    EXPECT_FALSE ((bool) view["unknownIdHasInfo"]);
    EXPECT_TRUE ((bool) view["shortTextBuffer"]);
    EXPECT_EQ ((int) view["parametersBeforeInit"], 0);
    EXPECT_FALSE ((bool) view["activateBeforeInit"]);
    EXPECT_TRUE ((bool) view["survived"]); // and destroyed while active and processing
}

#if defined (VESK_DEMO_DIR)
// The host restores a project saved with the demo template open; its notes, in either dialect,
// play the template's instruments, and their note-offs end them.
TEST (ClapPlugin, RestoredProjectPlaysNotesAndNoteOffsEndThem)
{
    ASSERT_TRUE (demoProject().existsAsFile());
    const auto view = runHost ("play", demoProject());
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["loaded"]);
    EXPECT_TRUE ((bool) view["started"]);
    EXPECT_TRUE ((bool) view["finite"]);
    EXPECT_EQ ((double) view["silent"], 0.0);
    EXPECT_GT ((double) view["notes"], 0.01);
    EXPECT_LT ((double) view["afterNoteOffs"], 1.0e-4);
    EXPECT_GT ((double) view["midiNotes"], 0.01);
    EXPECT_LT ((double) view["afterWildcardOff"], 1.0e-4); // key -1 on channel -1: every note
}

TEST (ClapPlugin, StateMovesBetweenInstancesThroughShortReadsAndWrites)
{
    const auto view = runHost ("state", demoProject());
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["projectLoaded"]);
    EXPECT_GT ((double) view["savedBytes"], 0.0);
    EXPECT_FALSE ((bool) view["failingStreamLoads"]);
    EXPECT_FALSE ((bool) view["emptyStreamLoads"]);
    EXPECT_TRUE ((bool) view["unchangedAfterFailedLoads"]);
    EXPECT_TRUE ((bool) view["loaded"]);
    EXPECT_TRUE ((bool) view["sameParameters"]) << juce::JSON::toString (view["differing"]);
    EXPECT_TRUE ((bool) view["sameState"]);
    EXPECT_GT ((double) view["rms"], 0.01); // the template came along
}

TEST (ClapPlugin, TwoInstancesInOneHostAreIndependent)
{
    const auto view = runHost ("two", demoProject());
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["loaded"]);
    EXPECT_GT ((double) view["rmsA"], 0.01);
    EXPECT_EQ ((double) view["rmsB"], 0.0);
}

// One thread processes while another changes parameters through the host's queue and reads them;
// the sanitiser builds run the same scenario under ThreadSanitizer.
TEST (ClapPlugin, ParametersChangeWhileAnotherThreadProcesses)
{
    const auto view = runHost ("threads", demoProject());
    ASSERT_TRUE (view.isObject());
    EXPECT_GT ((int) view["changes"], 0);
    EXPECT_GT ((int) view["reads"], 0);
}
#endif

TEST (ClapPlugin, TheEditorOpensInsideTheHostsX11WindowAndCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    const auto view = runHost ("gui");
    ASSERT_TRUE (view.isObject());
    ASSERT_TRUE ((bool) view["display"]);
    EXPECT_TRUE ((bool) view["x11"]);
    EXPECT_FALSE ((bool) view["floating"]);
    EXPECT_FALSE ((bool) view["wayland"]);
    EXPECT_TRUE ((bool) view["preferred"]);
    ASSERT_TRUE ((bool) view["created"]);
    EXPECT_FALSE ((bool) view["createdTwice"]);
    // The window has one fixed size, and the host cannot change it.
    EXPECT_EQ ((int) view["width"], 1240);
    EXPECT_EQ ((int) view["height"], 1000);
    EXPECT_FALSE ((bool) view["canResize"]);
    EXPECT_GT ((int) view["registeredFds"], 0); // the framework's event loop runs on the host's
    EXPECT_EQ ((int) view["timers"], 1);
    EXPECT_TRUE ((bool) view["parented"]);
    EXPECT_TRUE ((bool) view["shown"]);
    EXPECT_EQ ((int) view["childWindows"], 1);
    EXPECT_EQ ((int) view["childWidth"], (int) view["width"]);
    EXPECT_EQ ((int) view["childHeight"], (int) view["height"]);
    EXPECT_TRUE ((bool) view["childMapped"]);
    EXPECT_GT ((int) view["colours"], 16); // the editor painted its controls
    EXPECT_TRUE ((bool) view["hidden"]);
    EXPECT_EQ ((int) view["childWindowsAfterDestroy"], 0);
    EXPECT_EQ ((int) view["fdsAfterDestroy"], 0);
    EXPECT_EQ ((int) view["timersAfterDestroy"], 0);
    EXPECT_FALSE ((bool) view["sizeAfterDestroy"]);
    EXPECT_TRUE ((bool) view["createdAgain"]);
}

// Hosts ask whether there is an editor while they scan, through a host object that offers no file
// descriptor or timer support: the answer is yes for an embedded X11 editor, so the host lets the
// user open it. Creating it fails cleanly until the host offers that support, then succeeds.
TEST (ClapPlugin, AHostThatAsksBeforeOfferingItsEventLoopSeesTheEditor)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    const auto view = runHost ("scan-gui");
    ASSERT_TRUE (view.isObject()) << "the test host failed or crashed";
    EXPECT_TRUE ((bool) view["x11"]);
    EXPECT_FALSE ((bool) view["floating"]);
    EXPECT_TRUE ((bool) view["preferred"]);
    EXPECT_FALSE ((bool) view["createdWithoutLoop"]);
    EXPECT_EQ ((int) view["fdsWithoutLoop"], 0);
    EXPECT_EQ ((int) view["timersWithoutLoop"], 0);
    EXPECT_FALSE ((bool) view["sizeWithoutLoop"]);
    EXPECT_TRUE ((bool) view["processes"]);
    EXPECT_TRUE ((bool) view["createdWithLoop"]);
    EXPECT_EQ ((int) view["timersWithLoop"], 1);
    EXPECT_EQ ((int) view["fdsAfterDestroy"], 0);
    EXPECT_EQ ((int) view["timersAfterDestroy"], 0);
}

#endif
