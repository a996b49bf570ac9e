#pragma once

#include "engine/GenerativeEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

// An offline stand-in for the processor: it loads a template into a GenerativeEngine through a
// template file, renders it block by block as the audio callback would, and keeps every MIDI
// message it got with its absolute sample time. The result can be paired into notes or written as
// a MIDI file for a person to look at.
class EngineHarness
{
public:
    struct Event
    {
        juce::int64 time = 0;
        bool on = false;
        int channel = 1;
        int note = 0;
        int velocity = 0;
    };

    struct Note
    {
        juce::int64 start = 0;
        juce::int64 end = -1; // -1 while still sounding
        int channel = 1;
        int note = 0;
        int velocity = 0;

        juce::int64 length() const { return end - start; }
    };

    explicit EngineHarness (double rate = 48000.0, int samplesPerBlock = 512, juce::int64 seed = 1)
        : blockSize (samplesPerBlock)
    {
        engine.clearTemplate();
        engine.setSampleRate (rate);
        engine.random.setSeed (seed);
        buffer.ensureSize (8192);
    }

    // Loads the template as the processor does, through a file.
    void load (const GenerativeTemplate& t)
    {
        const auto file = templateFile.getFile();
        juce::String error;
        ASSERT_TRUE (t.saveToFile (file, error)) << error;
        ASSERT_TRUE (engine.loadTemplate (file, error)) << error;
    }

    void renderBlock (int numSamples)
    {
        buffer.clear();
        const auto start = engine.position;
        engine.renderNextBlock (buffer, numSamples);

        for (const auto metadata : buffer)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                events.push_back ({ start + metadata.samplePosition, m.isNoteOn(), m.getChannel(), m.getNoteNumber(),
                                    m.isNoteOn() ? (int) m.getVelocity() : 0 });
        }

        if (afterBlock)
            afterBlock();
    }

    void renderBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            renderBlock (blockSize);
    }

    // Renders whole blocks until the engine's position reaches the time.
    void renderUntil (juce::int64 time)
    {
        while (engine.position < time)
            renderBlock (blockSize);
    }

    void renderMeasures (int measures)
    {
        renderUntil (engine.position + measures * engine.measureSamples());
    }

    // Note-ons and note-offs paired per channel and note, first in first out; in start order.
    std::vector<Note> notes() const
    {
        std::vector<Note> result;
        std::map<std::pair<int, int>, std::vector<size_t>> open;
        for (const auto& e : events)
        {
            auto& waiting = open[{ e.channel, e.note }];
            if (e.on)
            {
                waiting.push_back (result.size());
                result.push_back ({ e.time, -1, e.channel, e.note, e.velocity });
            }
            else if (! waiting.empty())
            {
                result[waiting.front()].end = e.time;
                waiting.erase (waiting.begin());
            }
        }
        return result;
    }

    std::vector<Note> notesOnChannel (int channel) const
    {
        std::vector<Note> result;
        for (const auto& n : notes())
            if (n.channel == channel)
                result.push_back (n);
        return result;
    }

    int countNoteOns (int channel = 0) const
    {
        int count = 0;
        for (const auto& e : events)
            if (e.on && (channel == 0 || e.channel == channel))
                ++count;
        return count;
    }

    // A standard MIDI file (960 ticks a quarter note, at the template's tempo) of everything
    // rendered so far.
    bool writeMidiFile (const juce::File& file) const
    {
        const auto tempo = engine.tmpl.has_value() ? juce::jmax (1.0, engine.tmpl->tempoBpm.get()) : 120.0;
        const auto ticksPerSample = 960.0 * tempo / 60.0 / engine.sampleRate;

        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::round (60000000.0 / tempo)), 0.0);
        for (const auto& e : events)
        {
            const auto message = e.on ? juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8) e.velocity)
                                      : juce::MidiMessage::noteOff (e.channel, e.note, (juce::uint8) 0);
            track.addEvent (message, std::round ((double) e.time * ticksPerSample));
        }
        track.updateMatchedPairs();

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);

        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && midi.writeTo (out);
    }

    GenerativeEngine engine;
    juce::MidiBuffer buffer;
    std::vector<Event> events;
    std::function<void()> afterBlock;
    int blockSize;

private:
    juce::TemporaryFile templateFile { ".json" };
};

// Templates and parts the engine tests build on.
namespace EngineFixtures
{
// Only the pitch classes of the C major scale (C D E F G A B) allowed, all equally.
inline ScaleWeights cMajorOnly()
{
    return { 100, 0, 100, 0, 100, 100, 0, 100, 0, 100, 0, 100 };
}

inline ScaleWeights flat (int weight)
{
    ScaleWeights w;
    w.fill (weight);
    return w;
}

// A melody part with the stock rules of a major key and nothing left to chance but the notes.
inline GenerativePart melodyPart (int index)
{
    GenerativePart p;
    p.name = "Part " + juce::String (index + 1);
    p.midiChannel = index + 1;
    p.setRules (makeStockPartRules (0));
    p.pitchRangeLow = 48;
    p.pitchRangeHigh = 84;
    p.restProbability = 0.0;
    p.runProbability = 0.0f;
    p.articulation = 0.5f;
    p.chordArpeggiateProbability = 0.0f;
    p.lookAheadWatchPart = -1;
    return p;
}

inline GenerativePart chordPart (int index, int chordType = 0)
{
    auto p = melodyPart (index);
    p.chordMode = true;
    p.chordType = chordType;
    p.chordRate = 1.0f;
    return p;
}

// C major, 120 BPM, 4/4.
inline GenerativeTemplate templateInC (std::vector<GenerativePart> parts)
{
    GenerativeTemplate t;
    t.name = "Harness";
    t.key = 0;
    t.mode = 0;
    t.tempoBpm = 120.0;
    t.parts = std::move (parts);
    return t;
}
} // namespace EngineFixtures
