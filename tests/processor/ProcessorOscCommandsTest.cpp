#include "control/OscCommands.h"
#include "control/OscServer.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/ProcessorOscTarget.h"
#include "sampler/SamplerSound.h"
#include "../control/ControlTestSupport.h"
#include "../control/OscTestSupport.h"
#include "OscReplyTestSupport.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <thread>

using namespace ProcessorTest;

namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> withPartCount (int count)
{
    auto p = withParts (0);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        while ((int) p->getEngine().tmpl->parts.size() < count)
            p->getEngine().addPart();
    }
    p->selectPart (0);
    return p;
}

osc::Message message (const juce::String& address, std::vector<osc::Argument> arguments)
{
    return { address, std::move (arguments), {} };
}

// The oscsend arguments a sender would pick from the help row: the lowest value it lists.
juce::String argumentFromHelp (const OscCommands::HelpRow& row)
{
    if (row.arguments.startsWith ("bool"))
        return "T";
    if (row.arguments == "int or string" || row.values.startsWith ("0 = none"))
        return "i 0";
    if (row.values.startsWith ("a part number"))
        return "i 1";
    const auto lowest = row.values.upToFirstOccurrenceOf (" to ", false, false);
    return (row.arguments.startsWith ("int") ? "i " : "f ") + lowest;
}

// The arguments of a fixed command from its help row: the names of what the library and the
// template hold where it asks for a name, the start of its range, true, or the first choices.
juce::String commandArgumentsFromHelp (const OscCommands::HelpRow& row, const juce::String& templateName,
                                       const juce::String& stateName)
{
    if (row.arguments.startsWith ("none, or bool"))
        return "T";
    if (row.arguments.startsWith ("none"))
        return {};
    if (row.arguments.startsWith ("two:"))
        return "ii 0 0";
    if (row.arguments.startsWith ("int"))
        return "i 1";
    if (row.values.startsWith ("a state's name"))
        return "s " + stateName;
    if (row.values.startsWith ("a template's name"))
        return "s " + templateName;
    return "?";
}

juce::String helpAddressOf (const OscCommands::Concrete& c)
{
    if (c.part < 0)
        return c.address;
    return c.address.replace ("/vesk/part/" + juce::String (c.part + 1) + "/", "/vesk/part/{n}/");
}
} // namespace

// Sent by another program over 127.0.0.1: every control address of a 15-part instance, once,
// with an argument taken from its help row, is accepted.
TEST (ProcessorOscCommands, EveryControlAddressSentByOscsendIsAccepted)
{
    if (! juce::File ("/usr/bin/oscsend").existsAsFile())
        GTEST_SKIP() << "oscsend is not installed";

    const ControlTest::FreshSettings fresh;
    auto p = withPartCount (15);
    ProcessorOscTarget target (*p);
    const auto port = OscTest::startOnFreePort ([&] (int candidate)
    {
        p->setOscSettings (true, candidate);
        return p->getOscServer().isRunning();
    });
    ASSERT_GT (port, 0);

    std::map<juce::String, OscCommands::HelpRow> help;
    for (const auto& row : OscCommands::helpRows (target))
        help[row.address] = row;

    juce::StringArray lines;
    std::map<juce::String, int> expected;
    for (const auto& c : OscCommands::allAddresses (target))
    {
        if (c.kind < OscCommands::global)
            continue;
        const auto row = help.find (helpAddressOf (c));
        ASSERT_NE (row, help.end()) << c.address;
        lines.add ("oscsend 127.0.0.1 " + juce::String (port) + " " + c.address + " " + argumentFromHelp (row->second));
        expected[c.address] = 0;
    }
    ASSERT_EQ (lines.size(), 7 + 22 + 15 * 75);

    // Each message is dispatched as the processor does it, and its outcome kept by address.
    std::map<juce::String, OscCommands::DispatchResult> outcomes;
    p->getOscServer().onMessage = [&] (const osc::Message& m) { outcomes[m.address] = OscCommands::dispatch (target, m); };

    const auto script = juce::File::createTempFile (".sh");
    ASSERT_TRUE (script.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n"));
    // The sender runs beside the message loop, which delivers what arrives.
    const auto log = script.withFileExtension (".log");
    std::thread sender ([&] { std::system (("sh '" + script.getFullPathName() + "' > '" + log.getFullPathName() + "' 2>&1").toRawUTF8()); });
    OscTest::runUntil ([&] { return outcomes.size() == expected.size(); }, 60000);
    sender.join();
    const auto senderOutput = log.loadFileAsString();
    script.deleteFile();
    log.deleteFile();

    ASSERT_EQ (outcomes.size(), expected.size()) << p->getOscServer().getStats().packets << " packets; "
                                                 << senderOutput;
    for (const auto& [address, result] : outcomes)
    {
        EXPECT_EQ (result.applied, 1) << address << ": " << result.error;
        EXPECT_TRUE (result.error.isEmpty()) << address << ": " << result.error;
    }
    p->getOscServer().onMessage = nullptr;
}

// The selected part takes a control through its parameter; any other part through the row's
// setter, leaving the parameter; in master-FX mode the selected part's effect rows take the
// setter, so the master effects stay.
TEST (ProcessorOscCommands, PartControlsReachTheRightPartAndEffects)
{
    auto p = withPartCount (3);
    ProcessorOscTarget target (*p);
    using OscCommands::dispatch;

    EXPECT_EQ (dispatch (target, message ("/vesk/part/1/volume", { -6.0f })).applied, 1);
    EXPECT_EQ (plain (*p, ParamIds::partGain), -6.0f);
    p->applyParametersToEngine();
    EXPECT_EQ (part (*p, 0).gainDb, -6.0f);

    EXPECT_EQ (dispatch (target, message ("/vesk/part/2/volume", { -12.0f })).applied, 1);
    EXPECT_EQ (part (*p, 1).gainDb, -12.0f);
    EXPECT_EQ (plain (*p, ParamIds::partGain), -6.0f);

    const auto masterMix = p->getEngine().tmpl->masterReverbMix;
    p->setMasterFxEditing (true);
    const auto shownMix = plain (*p, ParamIds::reverbMix);
    EXPECT_EQ (dispatch (target, message ("/vesk/part/1/reverb/mix", { 0.9f })).applied, 1);
    p->applyParametersToEngine();
    EXPECT_NEAR (part (*p, 0).reverbMix, 0.9f, 1e-6f);
    EXPECT_EQ (p->getEngine().tmpl->masterReverbMix, masterMix);
    EXPECT_EQ (plain (*p, ParamIds::reverbMix), shownMix);

    EXPECT_EQ (dispatch (target, message ("/vesk/master/reverb/freeze", { 1.0f })).applied, 1);
    EXPECT_EQ (plain (*p, ParamIds::reverbFreeze), 1.0f) << "in master-FX mode the parameter shows the master freeze";
    p->setMasterFxEditing (false);
    EXPECT_EQ (dispatch (target, message ("/vesk/master/reverb/freeze", { 0.0f })).applied, 1);
    EXPECT_FALSE (p->isMasterReverbFrozen());
}

// Setters for other parts, master setters, mute, solo and freeze, while another thread renders
// (a thread sanitiser build checks that none of these writes races with the block).
TEST (ProcessorOscCommands, DispatchWhileRenderingStaysSafe)
{
    auto p = withPartCount (4);
    p->prepareToPlay (48000.0, 256);
    p->setPlaying (true);
    ProcessorOscTarget target (*p);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop)
        {
            midi.clear();
            const juce::ScopedLock lock (p->getCallbackLock());
            if (! p->isSuspended())
                p->processBlock (buffer, midi);
            ++blocks;
        }
    });

    const char* addresses[] { "/vesk/part/2/volume", "/vesk/part/3/filter/cutoff", "/vesk/part/*/mute", "/vesk/part/4/solo",
                              "/vesk/part/2/reverb/freeze", "/vesk/master/delay/mix", "/vesk/master/reverb/freeze",
                              "/vesk/part/3/lookahead/watch", "/vesk/part/2/clock" };
    while (blocks.load() == 0)
        std::this_thread::yield();
    // At least 300 messages, and on until the block has run beside them a while.
    const auto blocksBefore = blocks.load();
    for (int i = 0; i < 300 || blocks.load() < blocksBefore + 50; ++i)
    {
        const auto* address = addresses[i % (int) std::size (addresses)];
        const auto result = OscCommands::dispatch (target, message (address, { (float) (i % 2) }));
        EXPECT_GT (result.applied, 0) << address << ": " << result.error;
    }
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

// A looped note held on a channel no part uses sounds for as long as it is held; play_from while
// playing cuts it, as a stop would, before the jump.
TEST (ProcessorOscCommands, PlayFromWhilePlayingReleasesAHeldLoopedNote)
{
    const juce::TemporaryFile wavFile (".wav");
    {
        juce::AudioBuffer<float> constant (1, 48000);
        for (int i = 0; i < constant.getNumSamples(); ++i)
            constant.setSample (0, i, 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (constant, 0, constant.getNumSamples());
    }

    auto p = withPartCount (1);
    p->prepareToPlay (48000.0, 512);
    constexpr int channel = 9;
    Zone zone;
    zone.sampleFile = wavFile.getFile();
    zone.rootNote = 60;
    zone.loopEnabled = true;
    zone.loopStart = 1000;
    zone.loopEnd = 40000;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    p->getSampler().getSynth().addSound (new SamplerSound (zone, formats, channel, false));
    p->getSampler().getSynth().reserveNoteOnStorage();
    p->getSampler().setChannelEnvelope (channel, { 0.0f, 0.1f, 1.0f, 0.05f });

    ProcessorOscTarget target (*p);
    const auto peakOver = [&] (double seconds)
    {
        float peak = 0.0f;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int done = 0; done < (int) (seconds * 48000.0); done += 512)
        {
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
        }
        return peak;
    };

    ASSERT_EQ (OscCommands::dispatch (target, message ("/vesk/play", {})).applied, 1);
    p->getSampler().getSynth().noteOn (channel, 60, 1.0f);
    peakOver (0.2);
    // The part's own notes come and go; the held loop is what keeps sounding.
    ASSERT_GT (peakOver (1.5), 0.0f);

    ASSERT_EQ (OscCommands::dispatch (target, message ("/vesk/play_from", { 2.0f })).applied, 1);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().tmpl->parts[0].gainDb = -100.0f; // the part's own notes out of the way
        p->getEngine().partMuted[0] = true;
    }
    peakOver (0.5);
    EXPECT_LT (peakOver (1.0), 1.0e-4f) << "the looped note still sounds after the jump";
}

// Every address of the help, once, sent by python3-liblo to the running receiver of an instance
// whose library holds a 15-part template with a state: each is carried out, the template
// commands answer on port 8001 as their protocol says, and the problems due are kept.
TEST (OscReplyPort, TheWholeVocabularyFromItsHelpRows)
{
    OscReplyTest::ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    OscReplyTest::ScratchLibrary library;
    const auto file = library.add ("Fifteen", 15, {}, { "Calm" });

    auto p = withParts (0);
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
    const auto port = OscTest::startOnFreePort ([&] (int candidate)
    {
        p->setOscSettings (true, candidate);
        return p->getOscServer().isRunning();
    });
    ASSERT_GT (port, 0);

    ProcessorOscTarget target (*p);
    juce::StringArray commandAddresses;
    for (const auto& c : OscCommands::allAddresses (0))
        if (c.kind < OscCommands::global)
            commandAddresses.add (c.address);

    juce::StringArray lines;
    int row = 0;
    for (const auto& help : OscCommands::helpRows (target))
    {
        const auto address = help.address.replace ("{n}", juce::String (row++ % 15 + 1));
        const auto arguments = commandAddresses.contains (help.address) ? commandArgumentsFromHelp (help, "Fifteen", "Calm")
                                                                        : argumentFromHelp (help);
        lines.add ((address + " " + arguments).trim());
    }
    ASSERT_EQ (lines.size(), 9 + 7 + 22 + 75);
    // Problems that are due: a state and a template that are not there, a part beyond the 15th.
    const std::pair<const char*, const char*> due[] {
        { "/vesk/state s Stormy", "/vesk/state \"Stormy\": no state named \"Stormy\" in this template" },
        { "/vesk/template/load s Elsewhere", "/vesk/template/load: no template named \"Elsewhere\" in the VESK Library" },
        { "/vesk/part/16/mute T", "No VESK control at /vesk/part/16/mute (see Settings > OSC Mapping...)" },
    };
    for (const auto& [line, problem] : due)
        lines.add (line);

    // Each message goes to the processor's own handler; the problem it leaves is kept in order.
    std::vector<std::pair<juce::String, juce::String>> outcomes;
    const auto handler = p->getOscServer().onMessage;
    p->getOscServer().onMessage = [&] (const osc::Message& m)
    {
        handler (m);
        outcomes.push_back ({ m.address, p->getLastOscProblem() });
    };

    const auto commands = library.settings.scratch / "vocabulary.txt";
    ASSERT_TRUE (commands.replaceWithText (lines.joinIntoString ("\n") + "\n"));
    const auto tool = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/osc_tool.py").getFullPathName();
    juce::ChildProcess sender;
    ASSERT_TRUE (sender.start (juce::StringArray { VESK_SYSTEM_PYTHON, tool, "send", juce::String (port), commands.getFullPathName() }));
    OscTest::runUntil ([&] { return outcomes.size() == (size_t) lines.size(); }, 60000);
    sender.waitForProcessToFinish (10000);
    ASSERT_EQ (outcomes.size(), (size_t) lines.size()) << p->getOscServer().getStats().packets << " packets";

    const auto rows = lines.size() - (int) std::size (due);
    for (int i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (outcomes[(size_t) i].first, lines[i].upToFirstOccurrenceOf (" ", false, false));
        EXPECT_EQ (outcomes[(size_t) i].second, i < rows ? juce::String() : juce::String (due[i - rows].second)) << lines[i];
    }

    // The load answers with progress 1.0 and ready, the preload (nothing to decode) with ready.
    replies.settle (500);
    EXPECT_EQ (replies.texts.joinIntoString (" | "),
               "/vesk/template/progress s:Fifteen f:1 | /vesk/template/ready s:Fifteen | /vesk/template/ready s:Fifteen");
    EXPECT_EQ (p->getCurrentTemplateFile(), file);
    EXPECT_EQ (p->getTemplatePreloadCache().size(), 0) << "unload and unload_all came after the preload";
    p->getOscServer().onMessage = handler;
}
