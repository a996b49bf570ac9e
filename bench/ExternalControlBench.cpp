#include <benchmark/benchmark.h>

#include "BenchOscPort.h"

#include "control/ExternalControlMappings.h"
#include "control/OscPacket.h"
#include "control/OscServer.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <thread>

// The framework's own step of its message loop; its modal loops are not compiled in.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
juce::MemoryBlock gainMessage (int part)
{
    return osc::encodeMessage ("/vesk/part/" + juce::String (part) + "/gain", { osc::Argument (-6.0f) });
}

juce::MemoryBlock bundleOfTen()
{
    juce::MemoryBlock bundle ("#bundle\0\0\0\0\0\0\0\0\1", 16);
    for (int i = 1; i <= 10; ++i)
    {
        const auto m = gainMessage (i);
        osc::OscWriter::writeInt32 (bundle, (std::uint32_t) m.getSize());
        bundle.append (m.getData(), m.getSize());
    }
    return bundle;
}

void parse (benchmark::State& state, const juce::MemoryBlock& packet, int messagesPerPacket)
{
    std::vector<osc::Message> out;
    out.reserve (16);
    juce::String error;
    for (auto _ : state)
    {
        out.clear();
        osc::parsePacket (packet.getData(), packet.getSize(), out, error);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * messagesPerPacket);
}

// The receiver thread's parse of one datagram: one message with a float, and a bundle of ten.
void oscParseOneMessage (benchmark::State& state) { parse (state, gainMessage (3), 1); }
void oscParseBundleOfTen (benchmark::State& state) { parse (state, bundleOfTen(), 10); }

// Messages per second end to end on loopback: a sender thread sends 20000 one-message datagrams
// at the given rate (0: as fast as it can) to a running OscServer whose handler counts them on
// the message thread, which this thread runs. "lost" is what never arrived.
void oscLoopbackRate (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = (double) state.range (0);
    constexpr int count = 20000;

    OscServer server;
    std::atomic<int> received { 0 };
    server.onMessage = [&received] (const osc::Message&) { ++received; };
    const auto port = BenchOsc::startOnFreePort (server);
    if (port < 0)
    {
        state.SkipWithError ("no free port");
        return;
    }

    const auto packet = gainMessage (1);
    double seconds = 0.0;
    juce::int64 lost = 0, sent = 0;
    for (auto _ : state)
    {
        received = 0;
        std::atomic<bool> sending { true };
        const auto start = std::chrono::steady_clock::now();
        std::thread sender ([&]
        {
            juce::DatagramSocket socket (false);
            for (int i = 0; i < count; ++i)
            {
                if (rate > 0.0)
                    std::this_thread::sleep_until (start + std::chrono::duration<double> (i / rate));
                socket.write ("127.0.0.1", port, packet.getData(), (int) packet.getSize());
            }
            sending = false;
        });

        // Run the message thread until everything arrived, or nothing more came for 200 ms.
        auto lastChange = std::chrono::steady_clock::now();
        auto seen = 0;
        while (sending || std::chrono::steady_clock::now() - lastChange < std::chrono::milliseconds (200))
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            if (received != seen)
            {
                seen = received;
                lastChange = std::chrono::steady_clock::now();
            }
            if (! sending && received == count)
                break;
        }
        sender.join();
        seconds += std::chrono::duration<double> (lastChange - start).count();
        lost += count - received;
        sent += count;
    }

    state.counters["sent"] = (double) sent;
    state.counters["lost"] = (double) lost;
    state.counters["delivered/s"] = (double) (sent - lost) / std::max (seconds, 1.0e-9);
    state.counters["dropped"] = (double) server.getStats().dropped;
}

// One 512-sample block of the processor with 4 parts, without controller messages and with 64
// (mapped and unmapped, over all channels): the difference is what the mapping step costs.
void processorBlockWithControllers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (int i = 0; i < 4; ++i)
            p->getEngine().addPart();
    }
    p->selectPart (0);
    p->prepareToPlay (48000.0, 512);

    const int numbers[] = { 7, 10, 11, 73, 80, 79, 72, 71, 74, 91, 93, 20, 21, 22, 1, 64 };
    juce::MidiBuffer controllers;
    for (int k = 0; k < (int) state.range (0); ++k)
        controllers.addEvent (juce::MidiMessage::controllerEvent (1 + k % 16, numbers[k % 16], (k * 2) % 128), k * 8);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    for (auto _ : state)
    {
        midi.clear();
        midi.addEvents (controllers, 0, -1, 0);
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (oscParseOneMessage);
BENCHMARK (oscParseBundleOfTen);
BENCHMARK (oscLoopbackRate)->ArgName ("per_s")->Arg (10000)->Arg (20000)->Arg (30000)->Arg (40000)->Arg (50000)->Arg (100000)->Arg (0)
    ->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (processorBlockWithControllers)->ArgName ("ccs")->Arg (0)->Arg (64)->Unit (benchmark::kMicrosecond);
