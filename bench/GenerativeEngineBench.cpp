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

void renderDenseTemplate (benchmark::State& state)
{
    const juce::TemporaryFile file (".json");
    juce::String error;
    GenerativeEngine engine;
    engine.clearTemplate();
    engine.setSampleRate (sampleRate);
    engine.random.setSeed (42);
    if (! denseTemplate().saveToFile (file.getFile(), error) || ! engine.loadTemplate (file.getFile(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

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
} // namespace

BENCHMARK (renderDenseTemplate)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
