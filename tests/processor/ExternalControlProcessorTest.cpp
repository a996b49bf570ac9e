#include "AllocationCounter.h"
#include "control/ExternalControlMappings.h"
#include "control/OscServer.h"
#include "../control/ControlTestSupport.h"
#include "../control/OscTestSupport.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace ProcessorTest;

namespace
{
juce::String inUse (int port)
{
    return "Port " + juce::String (port) + " is already in use by another program (or another copy of VESK).";
}

juce::String boundAddress (OscServer& server)
{
    sockaddr_in address {};
    socklen_t length = sizeof (address);
    if (getsockname (server.getSocketHandle(), (sockaddr*) &address, &length) != 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text));
}

// Listens on a free port; the port, or -1.
int listenOnFreePort (VeskSamplerAudioProcessor& p)
{
    return OscTest::startOnFreePort ([&] (int port)
    {
        p.setOscSettings (true, port);
        return p.getOscServer().isRunning();
    });
}

juce::MidiBuffer controllers (std::initializer_list<std::array<int, 3>> list)
{
    juce::MidiBuffer midi;
    int time = 0;
    for (const auto& [channel, number, value] : list)
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), time++);
    return midi;
}

float normalised (VeskSamplerAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getValue();
}

void block (VeskSamplerAudioProcessor& p, juce::MidiBuffer midi)
{
    juce::AudioBuffer<float> audio (2, 512);
    p.processBlock (audio, midi);
}
} // namespace

TEST (ExternalControlProcessor, OscSettingsAreClampedSavedAndShownInTheStatus)
{
    const ControlTest::FreshSettings fresh;
    VeskSamplerAudioProcessor p;
    EXPECT_EQ (p.getOscStatusText(), "Off");
    EXPECT_FALSE (p.getOscServer().isRunning());
    EXPECT_TRUE (p.getOscSettings() == ExternalControlSettings::OscSettings());

    for (const auto& [given, stored] : { std::pair { 0, 1 }, { 70000, 65535 }, { 9000, 9000 } })
    {
        p.setOscSettings (false, given);
        EXPECT_EQ (p.getOscSettings().port, stored);
        EXPECT_EQ (readOscSettings().port, stored);
        EXPECT_EQ (p.getOscStatusText(), "Off");
    }

    const auto port = listenOnFreePort (p);
    ASSERT_GT (port, 0);
    EXPECT_EQ (p.getOscStatusText(), "Listening on UDP port " + juce::String (port));
    EXPECT_TRUE (readOscSettings().enabled);

    // A second copy on the same port says why it does not listen.
    VeskSamplerAudioProcessor second;
    EXPECT_EQ (second.getOscStatusText(), inUse (port));
    EXPECT_FALSE (second.getOscServer().isRunning());

    p.setOscSettings (false, port);
    EXPECT_EQ (p.getOscStatusText(), "Off");
    EXPECT_FALSE (p.getOscServer().isRunning());
}

// The receiver's socket failing shows as "Not listening", not as the port it had.
TEST (ExternalControlProcessor, ShowsNotListeningAfterTheSocketFailed)
{
    const ControlTest::FreshSettings fresh;
    VeskSamplerAudioProcessor p;
    ASSERT_GT (listenOnFreePort (p), 0);

    const auto nullDevice = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (::dup2 (nullDevice, p.getOscServer().getSocketHandle()), 0);
    ::close (nullDevice);
    EXPECT_TRUE (OscTest::runUntil ([&] { return ! p.getOscServer().isRunning(); }, 3000));
    EXPECT_EQ (p.getOscStatusText(), "Not listening");
}

// A new processor listens as the file says: on 127.0.0.1, or on every interface when asked.
TEST (ExternalControlProcessor, StartsTheReceiverFromTheSettingsFile)
{
    const ControlTest::FreshSettings fresh;
    for (const bool onNetwork : { false, true })
    {
        SCOPED_TRACE (onNetwork ? "on the network" : "loopback");
        std::unique_ptr<VeskSamplerAudioProcessor> p;
        const auto port = OscTest::startOnFreePort ([&] (int candidate)
        {
            writeOscSettings ({ true, candidate, onNetwork, {} });
            p = std::make_unique<VeskSamplerAudioProcessor>();
            return p->getOscServer().isRunning();
        });
        ASSERT_GT (port, 0);
        EXPECT_EQ (p->getOscServer().getPort(), port);
        EXPECT_EQ (boundAddress (p->getOscServer()), onNetwork ? "0.0.0.0" : "127.0.0.1");
    }
}

TEST (ExternalControlProcessor, ClearingTheStatusResetsTheStatistics)
{
    const ControlTest::FreshSettings fresh;
    VeskSamplerAudioProcessor p;
    const auto port = listenOnFreePort (p);
    ASSERT_GT (port, 0);
    ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (port), "/vesk/play", "i", "1" }).exitCode, 0);
    ASSERT_TRUE (OscTest::runUntil ([&] { return p.getOscServer().getStats().messages == 1; }));
    EXPECT_EQ (p.getOscServer().getStats().lastMessage, "/vesk/play 1");

    p.clearOscStatus();
    EXPECT_EQ (p.getOscServer().getStats().messages, 0);
    EXPECT_TRUE (p.getOscServer().getStats().lastMessage.isEmpty());
    EXPECT_TRUE (p.getLastOscProblem().isEmpty());
}

// Deliveries still waiting when the processor goes away run later and do nothing.
TEST (ExternalControlProcessor, ADeliveryQueuedAtDestructionDoesNothing)
{
    const ControlTest::FreshSettings fresh;
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    const auto port = listenOnFreePort (*p);
    ASSERT_GT (port, 0);
    ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (port), "/vesk/play" }).exitCode, 0);
    for (int i = 0; i < 60000 && p->getOscServer().getStats().messages == 0; ++i)
        juce::Thread::sleep (1);
    ASSERT_EQ (p->getOscServer().getStats().messages, 1);
    p.reset();
    OscTest::runFor (100);
}

// A controller message learnt in a block is not applied in it; the next block's one moves the
// parameter, and the file is written afterwards on the message thread.
TEST (ExternalControlProcessor, LearnsInOneBlockAndAppliesInTheNext)
{
    const ControlTest::FreshSettings fresh;
    VeskSamplerAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& mappings = p.getExternalControlMappings();
    EXPECT_EQ (ControlTest::listText (mappings.getMappings()), ControlTest::defaultList);

    // Controller 7 moves "masterGain" on any channel.
    block (p, controllers ({ { 12, 7, 0 } }));
    EXPECT_EQ (normalised (p, ParamIds::masterGain), 0.0f);

    mappings.setLearnEnabled (true);
    mappings.armLearn ("attack");
    const auto before = normalised (p, "attack");
    block (p, controllers ({ { 2, 20, 127 } }));
    EXPECT_EQ (normalised (p, "attack"), before);
    EXPECT_EQ (mappings.findParameterFor ({ ExternalControlMappings::midiController, 0, 20, {}, {} }), "attack");
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());

    block (p, controllers ({ { 2, 20, 127 } }));
    EXPECT_EQ (normalised (p, "attack"), 1.0f);

    const auto written = [] { return openExternalControlSettings()->getValue ("mappings").contains ("ccNumber=\"20\""); };
    EXPECT_FALSE (written());
    EXPECT_TRUE (OscTest::runUntil (written, 5000));
}

// 64 controller messages a block, learning or not, allocate nothing on the audio thread.
TEST (ExternalControlProcessor, BlocksWithControllersAllocateNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    const ControlTest::FreshSettings fresh;
    auto p = withParts (4);
    p->prepareToPlay (48000.0, 512);
    auto& mappings = p->getExternalControlMappings();

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const int numbers[] = { 7, 10, 11, 73, 80, 79, 72, 71, 74, 91, 93, 20, 21, 22, 1, 64 };

    for (int i = 0; i < 3; ++i)
        block (*p, {});

    std::int64_t allocations = 0;
    for (int i = 0; i < 400; ++i)
    {
        if (i % 40 == 0)
        {
            // Learning is armed on the message thread between blocks.
            mappings.setLearnEnabled (true);
            mappings.armLearn (i % 80 == 0 ? "attack" : "release");
        }
        midi.clear();
        for (int k = 0; k < 64; ++k)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + k % 16, numbers[(k + i) % 16], (k * 2 + i) % 128), k * 8);

        AllocationCounter counter;
        p->processBlock (audio, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());
}

// The message thread arming, switching and resetting while blocks apply and learn (meant for
// the thread sanitiser's build as much as for this one).
TEST (ExternalControlProcessor, MessageThreadEditsDuringBlocksStaySafe)
{
    const ControlTest::FreshSettings fresh;
    auto p = withParts (2);
    p->prepareToPlay (48000.0, 256);
    auto& mappings = p->getExternalControlMappings();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        for (int i = 0; ! stop; ++i)
        {
            midi.clear();
            for (int k = 0; k < 16; ++k)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, (i + k) % 128, (i * 7 + k) % 128), k);
            const juce::ScopedLock lock (p->getCallbackLock());
            p->processBlock (buffer, midi);
            ++blocks;
        }
    });

    const char* targets[] = { "attack", "release", "masterGain", "generativePartPan" };
    for (int i = 0; i < 400; ++i)
    {
        mappings.setLearnEnabled (true);
        mappings.armLearn (targets[i % 4]);
        if (i % 7 == 0)
            mappings.setLearnEnabled (false);
        if (i % 50 == 0)
            mappings.resetToDefaults();
        if (i % 30 == 0)
            mappings.removeForParameter ("release");
        juce::ignoreUnused (mappings.getMappings());
        OscTest::runFor (1);
    }
    // At least one block beside the changes, however busy the machine is.
    OscTest::runUntil ([&] { return blocks.load() > 0; }, 60000);
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // Whatever was learnt last, each parameter has at most one mapping made by learning.
    EXPECT_LE (mappings.getMappings().size(), ExternalControlMappings::defaultMappings().size() + 4);
}

// A burst that reaches the processor in one delivery has each message's effect, in the order
// sent: the last value of a control wins, and a pattern is overridden by what follows it.
TEST (ExternalControlProcessor, ABatchOfMessagesKeepsEveryEffectInOrder)
{
    const ControlTest::FreshSettings fresh;
    auto p = withParts (4);
    p->selectPart (0);
    const auto port = listenOnFreePort (*p);
    ASSERT_GT (port, 0);

    std::vector<juce::MemoryBlock> burst;
    for (int i = 0; i <= 100; ++i)
        burst.push_back (osc::encodeMessage ("/vesk/part/2/volume", { osc::Argument (-0.1f * (float) i) }));
    burst.push_back (osc::encodeMessage ("/vesk/part/*/pan", { osc::Argument (0.25f) }));
    burst.push_back (osc::encodeMessage ("/vesk/part/3/pan", { osc::Argument (-0.5f) }));
    burst.push_back (osc::encodeMessage ("/vesk/part/4/mute", { osc::Argument (1.0f) }));
    burst.push_back (osc::encodeMessage ("/vesk/part/4/solo", { osc::Argument (1.0f) }));
    burst.push_back (osc::encodeMessage ("/vesk/tempo", { osc::Argument (97.5f) }));

    juce::DatagramSocket socket (false);
    for (size_t i = 0; i < burst.size(); ++i)
    {
        socket.write ("127.0.0.1", port, burst[i].getData(), (int) burst[i].getSize());
        if (i % 50 == 49) // a few at a time, so that the system's buffer never overflows
            for (int wait = 0; wait < 10000 && p->getOscServer().getStats().packets < (juce::int64) i + 1; ++wait)
                juce::Thread::sleep (1);
    }
    ASSERT_TRUE (OscTest::runUntil ([&] { return plain (*p, "generativeTempo") == 97.5f; }));

    EXPECT_FLOAT_EQ (part (*p, 1).gainDb, -10.0f);
    EXPECT_FLOAT_EQ (plain (*p, "generativePartPan"), 0.25f); // the selected part, through its parameter
    EXPECT_FLOAT_EQ (part (*p, 1).pan, 0.25f);
    EXPECT_FLOAT_EQ (part (*p, 2).pan, -0.5f);
    EXPECT_FLOAT_EQ (part (*p, 3).pan, 0.25f);
    EXPECT_TRUE (p->getEngine().partSoloed[3]);
    EXPECT_FALSE (p->getEngine().partMuted[3]) << "the solo after the mute clears it";
    EXPECT_EQ (p->getOscServer().getStats().dropped, 0);
    EXPECT_TRUE (p->getLastOscProblem().isEmpty()) << p->getLastOscProblem();
}
