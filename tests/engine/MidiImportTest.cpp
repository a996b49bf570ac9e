#include "engine/MidiImport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/part").getChildFile (name);
}

using Note = PartMidiSequence::Note;

PartMidiSequence load (const char* name, int quantize = 0, bool melodyOnly = false, bool triplets = false)
{
    const auto s = MidiImport::loadPartSequence (fixture (name), quantize, melodyOnly, triplets);
    EXPECT_FALSE (s.failed) << s.error;
    return s;
}

std::string describe (const std::vector<Note>& notes)
{
    std::string out;
    for (const auto& n : notes)
        out += "(" + std::to_string (n.start) + " " + std::to_string (n.length) + " " + std::to_string (n.note)
             + " v" + std::to_string ((int) n.velocity) + ") ";
    return out;
}

void expectNotes (const std::vector<Note>& actual, const std::vector<Note>& expected)
{
    ASSERT_EQ (actual.size(), expected.size()) << describe (actual);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (actual[i].start, expected[i].start, 1.0e-9) << i << ": " << describe (actual);
        EXPECT_NEAR (actual[i].length, expected[i].length, 1.0e-9) << i << ": " << describe (actual);
        EXPECT_EQ (actual[i].note, expected[i].note) << i;
        EXPECT_EQ (actual[i].velocity, expected[i].velocity) << i;
    }
}
} // namespace

TEST (MidiPartImport, TracksMergeAndNotesPair)
{
    // Two tracks at 96 ticks a beat merge into one list sorted by start.
    const auto merged = load ("two_tracks_ppq96.mid");
    expectNotes (merged.notes, { { 0, 1, 72, 90 }, { 0, 2, 48, 70 }, { 1, 1, 74, 91 }, { 2.5, 0.5, 50, 71 } });
    EXPECT_EQ (merged.loopLengthBeats, 3.0);
    EXPECT_FALSE (merged.lengthFromEndOfTrack);

    expectNotes (load ("format0.mid").notes, { { 0, 0.5, 60, 100 }, { 0.5, 0.5, 62, 100 }, { 3, 1, 64, 100 } });

    // Running status and note-ons of velocity 0 as note-offs.
    expectNotes (load ("running_status.mid").notes, { { 0, 1, 60, 100 }, { 0, 1, 62, 100 } });

    // A key struck again before its note-off keeps sounding: each note-off ends the earliest
    // note of its key, so both notes keep their lengths. A note whose on and off share a tick
    // lasts the minimum; a note-on that never ends is dropped.
    expectNotes (load ("overlap_zero_length.mid").notes,
                 { { 0, 2, 60, 100 }, { 1, 2, 60, 80 }, { 4, 0.001, 64, 90 } });

    // Keys are per channel: a note of the same key on another channel, struck and released among
    // three overlapping ones, neither ends them nor is ended by them.
    expectNotes (load ("overlap_channels.mid").notes,
                 { { 0, 3, 60, 100 }, { 0.5, 1, 60, 70 }, { 1, 3, 60, 90 }, { 2, 3, 60, 80 } });
}

TEST (MidiPartImport, BeatsComeFromTicksWhateverTheTempoMap)
{
    // Tempo 120, then 60 from beat 4: notes stay on the beats they were written on.
    const auto s = load ("tempo_change.mid");
    expectNotes (s.notes, { { 2, 1, 60, 100 }, { 6, 1, 62, 100 } });
    EXPECT_EQ (s.loopLengthBeats, 7.0);
}

TEST (MidiPartImport, LoopLength)
{
    const auto marked = load ("end_marker_at_8.mid");
    EXPECT_EQ (marked.loopLengthBeats, 8.0);
    EXPECT_TRUE (marked.lengthFromEndOfTrack);

    const auto unmarked = load ("ends_at_7_5.mid");
    EXPECT_EQ (unmarked.loopLengthBeats, 8.0);
    EXPECT_FALSE (unmarked.lengthFromEndOfTrack);
}

TEST (MidiPartImport, MelodyKeepsTheTopLine)
{
    const auto s = load ("chord_and_top.mid", 0, true);
    expectNotes (s.notes, { { 0, 1, 67, 100 }, { 1, 0.5, 72, 100 }, { 1.5, 0.5, 67, 100 } });

    // Equal pitches: the note that sounded first stays on top; back-to-back notes make no gap.
    const std::vector<Note> notes { { 0, 2, 60, 10 }, { 1, 2, 60, 20 }, { 2, 1, 55, 30 } };
    expectNotes (MidiImport::extractMelody (notes), { { 0, 2, 60, 10 }, { 2, 1, 60, 20 } });
    EXPECT_TRUE (MidiImport::extractMelody ({}).empty());
}

TEST (MidiPartImport, Quantise)
{
    struct Case { int quantize; bool triplets; double step; };
    const Case steps[] = { { 0, false, 0 }, { 1, false, 1 }, { 2, false, 0.5 }, { 3, false, 0.25 }, { 4, false, 0.125 },
                           { 1, true, 2.0 / 3.0 }, { 2, true, 1.0 / 3.0 }, { 3, true, 1.0 / 6.0 }, { 4, true, 1.0 / 12.0 },
                           { 5, false, 0 }, { -1, true, 0 } };
    for (const auto& c : steps)
        EXPECT_DOUBLE_EQ (MidiImport::quantizeStep (c.quantize, c.triplets), c.step) << c.quantize << c.triplets;

    // Notes at 0 and 0.1 both round to 0 on the 8th grid: the second is dropped. 0.9..1.05
    // becomes 1..1.5 (one step at least); 2.4..2.6 becomes 2.5..3.
    expectNotes (load ("quantise.mid", 2).notes, { { 0, 0.5, 60, 100 }, { 1, 0.5, 64, 100 }, { 2.5, 0.5, 65, 100 } });
    // On the quarter grid 0.9..1.05 becomes start 1, length 1.
    expectNotes (load ("quantise.mid", 1).notes, { { 0, 1, 60, 100 }, { 1, 1, 64, 100 }, { 2, 1, 65, 100 } });
}

TEST (MidiPartImport, QuantiseRoundsHalvesToTheLaterLine)
{
    // Each file holds a note on every halfway point between two grid lines for two bars, two
    // steps long so that its end lies halfway too (written by make_part_fixtures.py). Halves go
    // away from zero: the note starting at line k + 1/2 starts at line k + 1 and lasts two steps,
    // so none lands on its neighbour's line and is dropped. At 24 ticks a beat the 8th-triplet
    // note at tick 100 (4 1/6 beats) goes to 4 1/3.
    const char* timings[] = { "ppq24", "ppq96", "ppq480", "ppq960", "smpte24x40" };
    const char* grids[] = { "quarter", "8th", "16th", "32nd" };

    for (const juce::String timing : timings)
        for (int quantize = 1; quantize <= 4; ++quantize)
            for (const bool triplets : { false, true })
            {
                if (timing == "ppq24" && quantize == 4 && ! triplets)
                    continue; // its halves, 1.5 ticks, lie between ticks

                const auto name = timing + "_" + grids[quantize - 1] + (triplets ? "_triplet" : "") + ".mid";
                SCOPED_TRACE (name);
                const auto s = load (("halves/" + name).toRawUTF8(), quantize, false, triplets);
                const auto step = MidiImport::quantizeStep (quantize, triplets);

                std::vector<Note> expected;
                for (int k = 0; k < (int) std::lround (8.0 / step); ++k)
                    expected.push_back ({ (k + 1) * step, 2 * step, 48 + k % 24, 100 });
                expectNotes (s.notes, expected);
            }

    // Far into a long file, where a position times the grid's divisor exceeds 64 bits: 8th-triplet
    // halves from beat 2^22 (doubles keep about 1e-9 beat there).
    const auto late = load ("halves/smpte24x40_late_8th_triplet.mid", 2, false, true);
    ASSERT_EQ (late.notes.size(), 24u) << describe (late.notes);
    for (int k = 0; k < 24; ++k)
    {
        EXPECT_NEAR (late.notes[(size_t) k].start, 4194304.0 + (k + 1) / 3.0, 1.0e-6) << k;
        EXPECT_NEAR (late.notes[(size_t) k].length, 2.0 / 3.0, 1.0e-6) << k;
    }
}

TEST (MidiPartImport, KeyFromTheFileName)
{
    struct Case { const char* name; bool found; int root; bool minor; };
    const Case cases[] = {
        { "Theme in D minor", true, 2, true },
        { "Bb Major loop", true, 10, false },
        { "f# min", true, 6, true },
        { "Cmaj7 groove", false, 0, false },
        { "C Major to A Minor", true, 9, true },
        { "EB major", true, 4, false },   // an accidental matched as "B" changes nothing
        { "Cb Maj", true, 11, false },
        { "no key here", false, 0, false },
        { "", false, 0, false },
    };
    for (const auto& c : cases)
    {
        const auto key = MidiImport::keyScaleFromName (c.name);
        ASSERT_EQ (key.has_value(), c.found) << c.name;
        if (key)
        {
            EXPECT_EQ (key->root, c.root) << c.name;
            EXPECT_EQ (key->minor, c.minor) << c.name;
        }
    }

    // The name wins over the content, and a disagreement is reported with the content's key.
    const auto named = load ("Theme in D minor.mid");
    EXPECT_EQ (named.keyRoot, 2);
    EXPECT_TRUE (named.keyMinor);
    EXPECT_TRUE (named.keyNameDiffers);
    EXPECT_EQ (named.detectedRoot, 5);
    EXPECT_FALSE (named.detectedMinor);

    const auto agreeing = load ("C Major to A Minor.mid"); // A C E: the content is A minor too
    EXPECT_EQ (agreeing.keyRoot, 9);
    EXPECT_TRUE (agreeing.keyMinor);
    EXPECT_FALSE (agreeing.keyNameDiffers);

    EXPECT_EQ (MidiImport::pitchClassOfLetter ('g'), 7);
    EXPECT_EQ (MidiImport::pitchClassOfLetter ('H'), -1);
}

TEST (MidiPartImport, Failures)
{
    const auto dir = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/part");
    struct Case { juce::File file; juce::String prefix; };
    const Case cases[] = {
        { juce::File(), "MIDI file not found: " },
        { dir, "MIDI file not found: " },
        { dir.getChildFile ("missing.mid"), "MIDI file not found: " },
        { dir.getChildFile ("garbage.mid"), "Not a valid MIDI file: " },
        { dir.getChildFile ("truncated.mid"), "Not a valid MIDI file: " },
    };
    for (const auto& c : cases)
    {
        const auto s = MidiImport::loadPartSequence (c.file, 3, true, true);
        EXPECT_TRUE (s.failed) << c.file.getFullPathName();
        EXPECT_EQ (s.error, c.prefix + c.file.getFullPathName());
        EXPECT_TRUE (s.notes.empty());
        EXPECT_EQ (s.loopLengthBeats, 0.0);
    }
}
