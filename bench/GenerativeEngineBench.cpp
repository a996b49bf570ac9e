#include <benchmark/benchmark.h>

#include "engine/GenerativeEngine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Fifteen busy Generative parts: five chord parts (strummed and spread arpeggios, rich chord
// types, chords every half or whole measure), five parts that run often in sixteenths, five quick
// melodies, with micro delays, harmony between all of them, a pauser and a look-ahead leader.
GenerativeTemplate denseTemplate()
{
    GenerativeTemplate t;
    t.name = "Bench";
    t.key = 2;
    t.mode = 1;
    t.tempoBpm = 140.0;

    for (int i = 0; i < 15; ++i)
    {
        GenerativePart p;
        p.name = "Part " + juce::String (i + 1);
        p.midiChannel = i + 1;
        p.setRules (makeStockPartRules (t.mode));
        p.pitchRangeLow = 36 + (i % 5) * 6;
        p.pitchRangeHigh = 72 + (i % 5) * 6;
        p.articulation = 0.9f;
        p.microDelayMs = 6.0f;
        p.lookAheadWatchPart = -1;

        if (i < 5)
        {
            p.chordMode = true;
            p.chordType = 9 + i; // 9th, Power, Stacked 4ths, Stacked 5ths, 11th
            p.voicing = i % 4;
            p.chordRate = i % 2 == 0 ? 0.5f : 1.0f;
            p.chordArpeggiate = true;
            p.chordArpeggiateProbability = 0.7f;
            p.arpStyle = i % 2;
        }
        else if (i < 10)
        {
            p.runProbability = 0.6f;
            p.runNoteLength = 2;
            p.randomizeRunNoteLength = i % 2 == 0;
            p.phraseLength = 4;
            p.phraseLengthRange = 6;
            p.rhythmRule = { 0, 0, 5, 5, 20, 20, 60, 30, 80 };
        }
        else
        {
            p.rhythmRule = { 0, 0, 0, 0, 5, 10, 40, 30, 100 };
            p.restProbability = 0.05;
        }
        t.parts.push_back (p);
    }
    t.parts[14].pauseTargetPart = 13;
    t.parts[12].lookAheadEnabled = true;
    t.parts[12].lookAheadWatchPart = 11;
    return t;
}

// Five of the dense parts above (chords and runs), five Drum parts of 32 steps at 1/16 and 1/32
// with four lanes each (ratchets of up to 4, swing, one Euclidean lane, chances below 100), and
// five MIDI parts with loops of 16 notes along their arrangements; automation lanes on eight parts.
GenerativeTemplate mixedTemplate()
{
    auto t = denseTemplate();
    t.parts.resize (10);
    for (int i = 5; i < 10; ++i)
    {
        auto& p = t.parts[(size_t) i];
        p.kind = PartKind::Drum;
        p.drumSteps = 32;
        p.drumResolution = i % 2 == 0 ? 2 : 3;
        p.drumSwing = 0.25f;
        p.drumSwingUnit = 1 + i % 2;
        p.microDelayMs = 3.0f;
        p.drumLanes.clear();
        for (int l = 0; l < 4; ++l)
        {
            DrumLane lane;
            lane.key = 36 + l * 2 + i;
            for (int s = 0; s < 32; ++s)
            {
                lane.velocities[(size_t) s] = (std::uint8_t) ((s + l) % 2 == 0 ? 70 + s : 0);
                lane.probabilities[(size_t) s] = (std::uint8_t) (s % 4 == 0 ? 100 : 80);
                lane.ratchets[(size_t) s] = (std::uint8_t) (1 + (s + l) % 4);
            }
            lane.euclidean = l == 3;
            lane.euclideanSteps = 16;
            lane.euclideanPulses = 5;
            p.drumLanes.push_back (lane);
        }
    }
    for (int i = 10; i < 15; ++i)
    {
        GenerativePart p = t.parts[(size_t) (i - 10)];
        p.name = "Part " + juce::String (i + 1);
        p.midiChannel = i + 1;
        p.kind = PartKind::Midi;
        p.chordMode = false;
        p.midiPlayPercent = 0.8f;
        p.midiSnapToScale = i % 2 == 0;
        p.arrangeEnterMeasure = 1 + i % 3;
        p.arrangeLengthMeasures = 4;
        p.arrangeRestMeasures = i % 2;
        p.pauseTargetPart = -1;
        t.parts.push_back (p);
    }
    for (int i = 0; i < 15; i += 2)
    {
        auto& lane = t.parts[(size_t) i].automation[(size_t) (i % 4)];
        lane.mode = i % 4 == 0 ? AutomationLane::timeline : AutomationLane::loop;
        lane.length = 2.0f;
        lane.chance = 0.7f;
        lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.9f }, { 2.0f, 0.4f } };
        if (lane.mode == AutomationLane::timeline)
            lane.points = { { 1.0f, 0.2f }, { 8.0f, 0.9f } };
    }
    t.parts[12].lookAheadEnabled = false;
    return t;
}

PartMidiSequence benchLoop (int part)
{
    PartMidiSequence loop;
    loop.loopLengthBeats = 4.0;
    loop.keyRoot = part % 12;
    for (int n = 0; n < 16; ++n)
        loop.notes.push_back ({ n * 0.25, 0.2 + 0.05 * (n % 4), 50 + (n * 7) % 20, (std::uint8_t) (50 + n * 4) });
    return loop;
}

void renderTemplate (benchmark::State& state, const GenerativeTemplate& t, bool withLoops)
{
    const juce::TemporaryFile file (".json");
    juce::String error;
    GenerativeEngine engine;
    engine.clearTemplate();
    engine.setSampleRate (sampleRate);
    engine.random.setSeed (42);
    if (! t.saveToFile (file.getFile(), error) || ! engine.loadTemplate (file.getFile(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    if (withLoops)
        for (int i = 0; i < (int) t.parts.size(); ++i)
            if (t.parts[(size_t) i].kind == PartKind::Midi)
                engine.setPartMidiSequence (i, benchLoop (i));

    juce::MidiBuffer out;
    out.ensureSize (16384);
    for (int i = 0; i < 2000; ++i) // settle into steady playing
    {
        out.clear();
        engine.renderNextBlock (out, blockSize);
    }

    // Single blocks vary: one that holds several parts' events (a chord, a leader's look-ahead)
    // costs more than the average. A histogram in steps of 0.1 us gives the rare slow blocks.
    std::array<int64_t, 20001> histogram {};
    int64_t events = 0;
    double slowest = 0.0;
    for (auto _ : state)
    {
        const auto started = std::chrono::steady_clock::now();
        out.clear();
        engine.renderNextBlock (out, blockSize);
        const auto us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - started).count();
        slowest = std::max (slowest, us);
        ++histogram[(size_t) std::min (us * 10.0, 20000.0)];
        events += out.getNumEvents();
        benchmark::DoNotOptimize (out);
    }

    const auto percentile = [&] (double share)
    {
        const auto wanted = (int64_t) std::ceil (share * (double) state.iterations());
        int64_t seen = 0;
        for (size_t i = 0; i < histogram.size(); ++i)
            if ((seen += histogram[i]) >= wanted)
                return (double) i / 10.0;
        return slowest;
    };

    // The share of the block's real-time budget (512 / 48000 s) one block takes, in percent.
    const auto budgetSeconds = blockSize / sampleRate;
    state.counters["budget%"] = benchmark::Counter ((double) state.iterations() * budgetSeconds / 100.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["p99_us"] = percentile (0.99);
    state.counters["p99.99_us"] = percentile (0.9999);
    state.counters["slowest_us"] = slowest;
    state.counters["events/block"] = benchmark::Counter ((double) events / (double) state.iterations());
}

void renderDenseTemplate (benchmark::State& state)
{
    renderTemplate (state, denseTemplate(), false);
}

void renderMixedTemplate (benchmark::State& state)
{
    renderTemplate (state, mixedTemplate(), true);
}
} // namespace

BENCHMARK (renderDenseTemplate)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (renderMixedTemplate)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
