#include <benchmark/benchmark.h>

#include "BenchOscPort.h"

#include "control/OscPacket.h"
#include "control/OscServer.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The framework's own step of its message loop; its modal loops are not compiled in.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// A game's traffic through a real socket into a 15-part processor: every frame sets each part's
// volume, the tempo and every part's pan by one pattern, one datagram per message. This thread
// is the message thread; a 30 Hz timer on it stands for the window's repaints, and the longest
// gap between its calls is reported. "lost" is what was sent but never handled (dropped by the
// receiver or by the system); the run ends when the last message's tempo has arrived.
namespace
{
using Clock = std::chrono::steady_clock;

struct RepaintProbe : juce::Timer
{
    RepaintProbe() { startTimerHz (30); }
    ~RepaintProbe() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = Clock::now();
        if (calls++ > 0)
            longestGap = std::max (longestGap, std::chrono::duration<double, std::milli> (now - last).count());
        last = now;
    }

    Clock::time_point last;
    int calls = 0;
    double longestGap = 0.0;
};

std::vector<juce::MemoryBlock> gameFrame (int frame)
{
    std::vector<juce::MemoryBlock> frameMessages;
    const auto wobble = (float) (frame % 100) / 100.0f;
    for (int part = 1; part <= 15; ++part)
        frameMessages.push_back (osc::encodeMessage ("/vesk/part/" + juce::String (part) + "/volume",
                                                     { osc::Argument (-12.0f + 6.0f * wobble) }));
    frameMessages.push_back (osc::encodeMessage ("/vesk/tempo", { osc::Argument (100.0f + wobble) }));
    frameMessages.push_back (osc::encodeMessage ("/vesk/part/*/pan", { osc::Argument (wobble - 0.5f) }));
    return frameMessages;
}

void oscGameRate (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = (double) state.range (0);
    const auto withAudio = state.range (1) != 0;
    constexpr int frames = 2400; // 17 messages each

    auto processor = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
        auto& engine = processor->getEngine();
        while (engine.tmpl.has_value() && engine.tmpl->parts.size() < 15)
            engine.addPart();
    }
    processor->selectPart (0);
    processor->prepareToPlay (48000.0, 512);

    auto& server = processor->getOscServer();
    const auto port = BenchOsc::startOnFreePort (server);
    if (port < 0)
    {
        state.SkipWithError ("no free port");
        return;
    }

    std::vector<juce::MemoryBlock> traffic;
    for (int f = 0; f < frames; ++f)
        for (auto& m : gameFrame (f))
            traffic.push_back (std::move (m));
    auto* tempo = processor->parameters.getParameter ("generativeTempo");

    // The audio device's thread: a 512-sample block every 10.7 ms.
    std::atomic<bool> audioRuns { withAudio };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto next = Clock::now();
        while (audioRuns)
        {
            processor->processBlock (buffer, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    });

    double seconds = 0.0, longestGap = 0.0;
    juce::int64 sent = 0, lost = 0;
    int iteration = 0;
    for (auto _ : state)
    {
        server.resetStats();
        // The last message's tempo tells when everything before it has been handled.
        const auto marker = 60.0f + (float) (iteration++ % 100);
        traffic.back() = osc::encodeMessage ("/vesk/tempo", { osc::Argument (marker) });
        const auto markerValue = tempo->convertTo0to1 (marker);

        RepaintProbe probe;
        std::atomic<bool> sending { true };
        const auto start = Clock::now();
        std::thread sender ([&]
        {
            juce::DatagramSocket socket (false);
            for (size_t i = 0; i < traffic.size(); ++i)
            {
                if (rate > 0.0)
                    std::this_thread::sleep_until (start + std::chrono::duration<double> ((double) i / rate));
                socket.write ("127.0.0.1", port, traffic[i].getData(), (int) traffic[i].getSize());
            }
            sending = false;
        });

        auto handledAt = Clock::now();
        const auto arrived = [&] { return std::abs (tempo->getValue() - markerValue) < 1.0e-6f; };
        auto quietSince = Clock::now();
        juce::int64 packetsSeen = -1;
        while (true)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            if (! sending && arrived())
            {
                handledAt = Clock::now();
                break;
            }
            // The marker itself may be lost: give up once nothing more arrives for half a second.
            const auto packets = server.getStats().packets;
            if (packets != packetsSeen)
            {
                packetsSeen = packets;
                quietSince = Clock::now();
            }
            else if (! sending && Clock::now() - quietSince > std::chrono::milliseconds (500))
            {
                handledAt = quietSince;
                break;
            }
        }
        sender.join();

        const auto stats = server.getStats();
        seconds += std::chrono::duration<double> (handledAt - start).count();
        sent += (juce::int64) traffic.size();
        lost += (juce::int64) traffic.size() - (stats.packets - stats.dropped);
        longestGap = std::max (longestGap, probe.longestGap);
    }

    audioRuns = false;
    audio.join();
    server.stop();

    state.counters["sent"] = (double) sent;
    state.counters["lost"] = (double) lost;
    state.counters["handled/s"] = (double) (sent - lost) / std::max (seconds, 1.0e-9);
    state.counters["repaintGapMs"] = longestGap;
}
} // namespace

BENCHMARK (oscGameRate)->ArgNames ({ "per_s", "audio" })
    ->Args ({ 20000, 0 })->Args ({ 40000, 0 })->Args ({ 0, 0 })->Args ({ 20000, 1 })->Args ({ 0, 1 })
    ->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
