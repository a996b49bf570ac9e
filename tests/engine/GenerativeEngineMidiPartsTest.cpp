// MIDI parts: a loop from a MIDI file played along the arrangement, its key, octave, velocity and
// length rules, pass lengths, and seeking in phase with a run that played through.

#include "EngineHarness.h"

#include "engine/MidiImport.h"

#include <gtest/gtest.h>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// 4/4 at 120 BPM and 48 kHz: a beat is 24000 samples.
constexpr int64 beat = 24000;
constexpr int64 measure = 4 * beat;

// D4, F#4, A4 and D5 at beats 0, 1, 2 and 3.5 (lengths 1, 0.5, 1, 0.5; velocities 100, 80, 60,
// 120) in D major: written by tests/fixtures/midi/make_engine_fixtures.py.
PartMidiSequence fixtureLoop()
{
    const auto file = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/engine/loop_d_major.mid");
    return MidiImport::loadPartSequence (file, 0, false, false);
}

PartMidiSequence loopOf (double lengthBeats, std::vector<PartMidiSequence::Note> notes, int keyRoot = 0)
{
    PartMidiSequence s;
    s.loopLengthBeats = lengthBeats;
    s.notes = std::move (notes);
    s.keyRoot = keyRoot;
    return s;
}

GenerativePart midiPart (int index)
{
    auto p = melodyPart (index);
    p.kind = PartKind::Midi;
    p.midiPlayPercent = 1.0f;
    return p;
}

struct Played
{
    int64 start, length;
    int note, velocity;

    bool operator== (const Played& o) const { return start == o.start && length == o.length && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& os, const Played& p)
{
    return os << "{" << p.start << ", " << p.length << ", " << p.note << ", " << p.velocity << "}";
}

std::vector<Played> played (const EngineHarness& h, int channel, int64 before = std::numeric_limits<int64>::max())
{
    std::vector<Played> list;
    for (const auto& n : h.notesOnChannel (channel))
        if (n.start < before)
            list.push_back ({ n.start, n.length(), n.note, n.velocity });
    return list;
}

// Renders a template whose part `part` plays the given loop.
struct MidiRun
{
    explicit MidiRun (const GenerativeTemplate& t, std::vector<std::pair<int, PartMidiSequence>> loops, double rate = 48000.0)
        : h (rate, 512, 1)
    {
        h.load (t);
        for (auto& [part, loop] : loops)
            h.engine.setPartMidiSequence (part, std::move (loop));
    }

    EngineHarness h;
};
} // namespace

TEST (GenerativeEngineMidiParts, FixtureLoopPlaysAlignedToItsEntries)
{
    const auto loop = fixtureLoop();
    ASSERT_FALSE (loop.failed) << loop.error;
    ASSERT_EQ (loop.notes.size(), 4u);
    ASSERT_EQ (loop.loopLengthBeats, 4.0);
    ASSERT_EQ (loop.keyRoot, 2);

    // Enter at measure 3, play 2, rest 2: the loop sounds from measures 3, 4, 7, 8 in the key of
    // C (2 semitones down), each pass starting on its measure.
    auto p = midiPart (0);
    p.arrangeEnterMeasure = 3;
    p.arrangeLengthMeasures = 2;
    p.arrangeRestMeasures = 2;
    MidiRun run (templateInC ({ p }), { { 0, loop } });
    run.h.renderMeasures (9);

    // Velocities 100, 80, 60, 120 map into 1..127 as nearest (126 v / 127 + 1).
    std::vector<Played> expected;
    for (const auto m : { 3, 4, 7, 8 })
    {
        const auto s = (m - 1) * measure;
        expected.push_back ({ s, beat, 60, 100 });
        expected.push_back ({ s + beat, beat / 2, 64, 80 });
        expected.push_back ({ s + 2 * beat, beat, 67, 61 });
        expected.push_back ({ s + 7 * beat / 2, beat / 2, 72, 120 });
    }
    EXPECT_EQ (played (run.h, 1), expected);
}

TEST (GenerativeEngineMidiParts, KeyShiftOctaveClampAndSnap)
{
    struct Case
    {
        const char* name;
        int templateKey, templateMode, octave;
        bool snap;
        int written, expected, transposed; // the loop is written in D
    };
    const Case cases[] = {
        { "D to C is -2", 0, 0, 0, false, 62, 60, 60 },
        { "D to A is -5", 9, 0, 0, false, 62, 57, 57 },
        { "D to G# is +6", 8, 0, 0, false, 62, 68, 68 },
        { "D to E is +2", 4, 0, 0, false, 62, 64, 64 },
        { "D stays D", 2, 0, 0, false, 62, 62, 62 },
        { "an octave down", 2, 0, -1, false, 62, 50, 50 },
        { "clamped at 0", 0, 0, -1, false, 5, 0, 0 },
        { "clamped at 127", 2, 0, 2, false, 120, 127, 127 },
        { "snapped up to the scale", 0, 0, 0, true, 63, 62, 61 },   // C# in C major: D
        { "snapped to the minor scale", 0, 1, 0, true, 66, 65, 64 }, // E in C minor: F
        { "in the scale stays", 0, 0, 0, true, 62, 60, 60 },
    };

    for (const auto& c : cases)
    {
        auto p = midiPart (0);
        p.midiOctaveShift = c.octave;
        p.midiSnapToScale = c.snap;
        auto t = templateInC ({ p });
        t.key = c.templateKey;
        t.mode = c.templateMode;
        MidiRun run (t, { { 0, loopOf (1.0, { { 0.0, 0.5, c.written, 100 } }, 2) } });
        run.h.renderBlocks (2);

        const auto notes = played (run.h, 1);
        ASSERT_EQ (notes.size(), 1u) << c.name;
        EXPECT_EQ (notes[0].note, c.expected) << c.name;
        EXPECT_EQ (run.h.engine.transposedPartNotes (0, -1, -1000), std::vector<int> { c.transposed }) << c.name;
    }

    // The engine's query for the template check takes another key and octave.
    MidiRun run (templateInC ({ midiPart (0) }), { { 0, loopOf (2.0, { { 0.0, 1.0, 62, 90 }, { 1.0, 1.0, 66, 90 } }, 2) } });
    EXPECT_EQ (run.h.engine.transposedPartNotes (0, 9, 1), (std::vector<int> { 69, 73 }));
    EXPECT_EQ (run.h.engine.transposedPartNotes (0, -1, -1000), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (run.h.engine.transposedPartNotes (1, -1, 0).empty());
    EXPECT_EQ (run.h.engine.midiKeyShift (0), -2);

    // snapToScale tries the upward neighbour first and skips notes outside 0..127.
    EXPECT_EQ (GenerativeEngine::snapToScale (61, 0, 0), 62);
    EXPECT_EQ (GenerativeEngine::snapToScale (66, 0, 0), 67);
    EXPECT_EQ (GenerativeEngine::snapToScale (127, 1, 0), 126);
    EXPECT_EQ (GenerativeEngine::snapToScale (64, 0, 0), 64);
}

TEST (GenerativeEngineMidiParts, VelocityRangeAndArticulation)
{
    struct Case
    {
        int low, high;
        float articulation;
        int loud, quiet; // velocities of written velocities 127 and 1
        int64 length;
    };
    for (const auto c : { Case { 40, 80, 1.0f, 80, 40, beat }, Case { 80, 40, 4.0f, 80, 40, 4 * beat }, Case { 1, 127, 0.05f, 127, 2, beat / 10 },
                          Case { 0, 300, 0.5f, 127, 2, beat / 2 } })
    {
        auto p = midiPart (0);
        p.midiVelocityMin = c.low;
        p.midiVelocityMax = c.high;
        p.midiArticulation = c.articulation;
        MidiRun run (templateInC ({ p }), { { 0, loopOf (8.0, { { 0.0, 1.0, 60, 127 }, { 1.0, 1.0, 62, 1 } }) } });
        run.h.renderMeasures (1);

        const auto notes = played (run.h, 1);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].velocity, c.loud) << c.low << ".." << c.high;
        EXPECT_EQ (notes[1].velocity, c.quiet) << c.low << ".." << c.high;
        EXPECT_EQ (notes[0].length, c.length) << c.articulation;
    }
}

TEST (GenerativeEngineMidiParts, PassLengthsRestartsAndPlayChance)
{
    // Pass lengths round the loop to whole template beats, halves away from zero, and never
    // below one beat.
    struct Pass
    {
        double loopBeats;
        float tempoMultiplier;
        int64 pass;
    };
    for (const auto c : { Pass { 3.0, 2.0f, 2 * beat }, Pass { 5.0, 2.0f, 3 * beat }, Pass { 4.0, 1.0f, 4 * beat },
                          Pass { 1.0, 4.0f, beat }, Pass { 0.0, 1.0f, beat }, Pass { 3.0, 0.5f, 6 * beat } })
    {
        auto p = midiPart (0);
        p.tempoMultiplier = c.tempoMultiplier;
        MidiRun run (templateInC ({ p }), { { 0, loopOf (c.loopBeats, { { 0.0, 0.1, 60, 100 } }) } });
        EXPECT_EQ (run.h.engine.midiPassLength (0), c.pass) << c.loopBeats << " at x" << c.tempoMultiplier;

        // The passes follow each other at that length; a pass of no beats would never move on.
        run.h.renderMeasures (4);
        const auto notes = played (run.h, 1, 4 * measure);
        ASSERT_EQ ((int64) notes.size(), (4 * measure + c.pass - 1) / c.pass);
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ (notes[i].start, (int64) i * c.pass);
    }

    // A part entering at measure 5 restarts its 3-beat loop there, in the middle of a pass.
    {
        auto p = midiPart (0);
        p.arrangeEnterMeasure = 5;
        MidiRun run (templateInC ({ p }), { { 0, loopOf (3.0, { { 0.0, 0.5, 60, 100 }, { 2.0, 0.5, 62, 100 } }) } });
        run.h.renderMeasures (6);
        const auto notes = played (run.h, 1);
        ASSERT_GE (notes.size(), 4u);
        EXPECT_EQ (notes[0].start, 4 * measure);
        EXPECT_EQ (notes[1].start, 4 * measure + 2 * beat);
        EXPECT_EQ (notes[2].start, 4 * measure + 3 * beat);
    }

    // Play chance 0: only passes that start at an entry sound. Enter 1, play 1, rest 1 with a
    // one-measure loop sounds in measures 1, 3, 5, 7; with the chance 1 as well.
    for (const auto chance : { 0.0f, 1.0f })
    {
        auto p = midiPart (0);
        p.midiPlayPercent = chance;
        p.arrangeEnterMeasure = 1;
        p.arrangeLengthMeasures = 1;
        p.arrangeRestMeasures = 1;
        auto q = midiPart (1); // no arrangement
        q.midiPlayPercent = chance;
        MidiRun run (templateInC ({ p, q }), { { 0, loopOf (4.0, { { 0.0, 1.0, 60, 100 } }) }, { 1, loopOf (4.0, { { 0.0, 1.0, 60, 100 } }) } });
        run.h.renderMeasures (8);

        std::vector<int64> starts;
        for (const auto& n : played (run.h, 1, 8 * measure))
            starts.push_back (n.start);
        EXPECT_EQ (starts, (std::vector<int64> { 0, 2 * measure, 4 * measure, 6 * measure })) << chance;
        EXPECT_EQ ((int) played (run.h, 2, 8 * measure).size(), chance > 0.5f ? 8 : 0) << chance;
    }

    // A part without a loop looks again every second and never plays.
    MidiRun empty (templateInC ({ midiPart (0) }), {});
    empty.h.renderMeasures (4);
    EXPECT_EQ (empty.h.countNoteOns(), 0);
    EXPECT_EQ (empty.h.engine.playStates[0].nextEventTime, 8 * 48000);
}

TEST (GenerativeEngineMidiParts, SetPartMidiSequenceKeepsTheCursorInTheLoop)
{
    MidiRun run (templateInC ({ midiPart (0), melodyPart (1) }), {});
    auto& e = run.h.engine;
    e.setPartMidiSequence (0, loopOf (4.0, { { 0.0, 0.5, 60, 100 }, { 1.0, 0.5, 62, 100 }, { 2.0, 0.5, 64, 100 }, { 3.0, 0.5, 65, 100 } }));
    e.playStates[0].midiCursor = 3;

    e.setPartMidiSequence (0, loopOf (4.0, { { 2.0, 0.5, 64, 100 }, { 0.0, 0.5, 60, 100 } })); // out of order
    EXPECT_EQ (e.playStates[0].midiCursor, 1u);
    EXPECT_EQ (e.midiSequences[0].notes[0].note, 60);
    EXPECT_EQ (e.midiSequences[0].notes[1].note, 64);

    e.setPartMidiSequence (0, {});
    EXPECT_EQ (e.playStates[0].midiCursor, 0u);
    e.setPartMidiSequence (5, loopOf (1.0, { { 0.0, 0.5, 60, 100 } })); // no slot: nothing happens
    EXPECT_EQ (e.midiSequences.size(), 2u);
}

TEST (GenerativeEngineMidiParts, SeekKeepsMidiAndDrumPartsInPhase)
{
    // A MIDI part with a 3-beat loop and a Drum part, played from the start and, separately, from
    // a seek. The loop enters at measures 3, 7 and 11 (seek to measure 8, in the middle of a pass),
    // or at measure 3 for good (seek to measure 9, where a pass begins, before its first note).
    // From there on both runs play the same notes; at 97 BPM and 44.1 kHz the drum grid's
    // fractional steps land within three samples.
    struct Case
    {
        double tempo, rate;
        int length, rest, seekTo;
        int64 tolerance;
    };
    for (const auto c : { Case { 120.0, 48000.0, 3, 1, 8, 0 }, Case { 120.0, 48000.0, 0, 0, 9, 0 }, Case { 97.0, 44100.0, 3, 1, 8, 3 } })
    {
        auto midi = midiPart (0);
        midi.arrangeEnterMeasure = 3;
        midi.arrangeLengthMeasures = c.length;
        midi.arrangeRestMeasures = c.rest;
        auto drums = melodyPart (1);
        drums.kind = PartKind::Drum;
        drums.velocityMin = 1;
        drums.velocityMax = 127;
        DrumLane lane;
        lane.key = 36;
        for (int s = 0; s < 16; s += 3)
            lane.velocities[(size_t) s] = (std::uint8_t) (40 + s);
        drums.drumLanes = { lane };
        auto t = templateInC ({ midi, drums });
        t.tempoBpm = c.tempo;

        const auto loop = loopOf (3.0, { { 0.25, 0.5, 60, 100 }, { 0.5, 0.5, 62, 90 }, { 2.25, 0.5, 64, 80 } });
        MidiRun through (t, { { 0, loop } }, c.rate);
        MidiRun seeked (t, { { 0, loop } }, c.rate);
        const auto m = through.h.engine.measureSamples();
        through.h.renderUntil (14 * m);
        seeked.h.engine.seekToMeasure (c.seekTo);
        seeked.h.renderUntil (14 * m);

        for (const auto channel : { 1, 2 })
        {
            std::vector<Played> a, b;
            for (const auto& n : played (through.h, channel, 13 * m))
                if (n.start >= (c.seekTo - 1) * m)
                    a.push_back (n);
            b = played (seeked.h, channel, 13 * m);
            ASSERT_EQ (a.size(), b.size()) << c.tempo << " seek " << c.seekTo << " ch " << channel;
            ASSERT_GT (a.size(), 10u);
            for (size_t i = 0; i < a.size(); ++i)
            {
                EXPECT_LE (std::abs (a[i].start - b[i].start), c.tolerance) << c.tempo << " ch " << channel << " #" << i;
                EXPECT_EQ (a[i].note, b[i].note);
                EXPECT_EQ (a[i].velocity, b[i].velocity);
            }
        }
    }
}
