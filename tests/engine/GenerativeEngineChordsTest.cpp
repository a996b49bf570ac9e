// Chord mode: the chord table, voicings, the octave fit, block chords, strums and spreads, and
// the limit on repeated roots.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// An engine holding one chord part in C major; its range is wide unless a case narrows it.
struct ChordFixture
{
    ChordFixture()
    {
        // With the range at 0 to 127, the chords of the table below fit as they are, so the octave
        // fit moves none of them and the cases see the bare table and voicing.
        auto p = chordPart (0);
        p.scaleRule = cMajorOnly();
        p.pitchRangeLow = 0;
        p.pitchRangeHigh = 127;
        h.load (templateInC ({ p }));
    }

    // Returns the part inside the loaded template, not the copy made in the constructor, so a
    // field changed here after loading is what buildChord and playChord are given.
    GenerativePart& part() { return h.engine.tmpl->parts[0]; }
    // Only the first size entries of the built chord are its notes, so the container is cut there
    // before it is compared.
    std::vector<int> chord (int root)
    {
        const auto c = h.engine.buildChord (part(), root);
        return { c.notes.begin(), c.notes.begin() + c.size };
    }

    EngineHarness h;
};
} // namespace

TEST (GenerativeEngineChords, ChordTable)
{
    struct Case
    {
        const char* name;
        int type, voicing, root;
        std::vector<int> notes;
        // Rows that stop after the notes get C major from this default; a row that needs tones
        // missing gives its own twelve weights, C first.
        ScaleWeights scale = cMajorOnly();
    };
    // A chord tone follows the scale: on B (71) the fifth would be 78, F sharp, which has weight
    // 0, so 77 is taken. Voicings count from the top of the close chord 60, 64, 67: drop 2 lowers
    // 64 to 52, drop 3 lowers 60 to 48, and open lowers 64 to 52 and raises 67 to 79. For two
    // notes, drop 2 therefore lowers the root, 60 to 48, and drop 3 has nothing to lower.
    const Case cases[] = {
        { "triad on C", 0, 0, 60, { 60, 64, 67 } },
        { "triad on D", 0, 0, 62, { 62, 65, 69 } },
        { "triad on B: the fifth falls back to 6", 0, 0, 71, { 71, 74, 77 } },
        { "root and fifth", 1, 0, 60, { 60, 67 } },
        { "7th on G", 2, 0, 67, { 67, 71, 74, 77 } },
        { "7th on C takes the major seventh", 2, 0, 60, { 60, 64, 67, 71 } },
        { "7th without a seventh is a triad", 2, 0, 60, { 60, 64, 67 }, { 100, 0, 100, 0, 100, 100, 0, 100, 0, 100, 0, 0 } },
        { "octave up", 3, 1, 60, { 60, 72 } },
        { "octave down, never voiced", 4, 3, 60, { 48, 60 } },
        { "sus2", 5, 0, 60, { 60, 62, 67 } },
        { "sus4", 6, 0, 60, { 60, 65, 67 } },
        { "6th", 7, 0, 60, { 60, 64, 67, 69 } },
        { "add9", 8, 0, 60, { 60, 64, 67, 74 } },
        { "9th", 9, 0, 60, { 60, 64, 67, 71, 74 } },
        { "power", 10, 0, 48, { 48, 55, 60 } },
        { "power without a fifth keeps its octave", 10, 0, 48, { 48, 60 }, { 100, 100, 100, 100, 100, 100, 0, 0, 0, 100, 100, 100 } },
        { "stacked 4ths", 11, 0, 60, { 60, 65, 71 } },
        { "stacked 5ths", 12, 0, 60, { 60, 67, 74 } },
        { "11th", 13, 0, 60, { 60, 64, 67, 71, 74, 77 } },
        { "13th", 14, 0, 60, { 60, 64, 67, 71, 74, 81 } },
        { "unknown type builds a triad", 42, 0, 60, { 60, 64, 67 } },
        { "drop 2", 0, 1, 60, { 52, 60, 67 } },
        { "drop 3", 0, 2, 60, { 48, 64, 67 } },
        { "open", 0, 3, 60, { 52, 60, 79 } },
        { "drop 3 needs three notes", 1, 2, 60, { 60, 67 } },
        { "drop 2 of root and fifth", 1, 1, 60, { 48, 67 } },
        { "unknown voicing is close", 0, 9, 60, { 60, 64, 67 } },
    };

    for (const auto& c : cases)
    {
        ChordFixture f;
        f.part().chordType = c.type;
        f.part().voicing = c.voicing;
        f.part().scaleRule = c.scale;
        // The vectors are compared in order, so the chord must also come out ascending after
        // voicing, as in 52, 60, 67 for drop 2.
        EXPECT_EQ (f.chord (c.root), c.notes) << c.name;
    }
}

TEST (GenerativeEngineChords, OctaveFit)
{
    struct Case
    {
        const char* name;
        int low, high, root;
        std::vector<int> notes;
    };
    // All rows start from the triad 60, 64, 67. In the range 62 to 64 it misses by 2 below and 3
    // above, while an octave up ends 15 above and an octave down starts 14 below, so it stays
    // where it is.
    const Case cases[] = {
        { "fits: never shifted", 60, 67, 60, { 60, 64, 67 } },
        { "five semitones above the range: an octave down", 43, 62, 60, { 48, 52, 55 } },
        { "below the range: an octave up", 70, 84, 60, { 72, 76, 79 } },
        { "far below: two octaves up", 84, 96, 60, { 84, 88, 91 } },
        { "too wide for any shift: the first of the smallest overshoots", 62, 64, 60, { 60, 64, 67 } },
        { "outside the range after the fit", 64, 64, 60, { 60, 64, 67 } },
    };

    for (const auto& c : cases)
    {
        ChordFixture f;
        f.part().pitchRangeLow = c.low;
        f.part().pitchRangeHigh = c.high;
        EXPECT_EQ (f.chord (c.root), c.notes) << c.name;
    }
}

TEST (GenerativeEngineChords, BlockChordsOnEveryMeasure)
{
    ChordFixture f;
    f.part().pitchRangeLow = 48;
    f.part().pitchRangeHigh = 72;
    // The held share is articulation x 0.68 + 0.3, here 0.98, and 0.98 x 96000 gives the 94080
    // samples expected below.
    f.part().articulation = 1.0f;
    f.h.renderMeasures (40);

    std::map<int64, std::vector<int>> chords;
    for (const auto& n : f.h.notes())
    {
        // A negative end gives no length to check, but the note still counts towards its chord.
        if (n.end >= 0)
        {
            EXPECT_EQ (n.length(), 94080); // 98 % of a measure
        }
        // Grouping by exact start means that a chord note even one sample late would open a group
        // of its own and break the count of 40.
        chords[n.start].push_back (n.note);
    }

    ASSERT_EQ (chords.size(), 40u);
    for (const auto& [start, notes] : chords)
    {
        EXPECT_EQ (start % 96000, 0);
        EXPECT_EQ (notes.size(), 3u) << start;
        for (auto n : notes)
            EXPECT_GE (cMajorOnly()[(size_t) (n % 12)], 1) << n;
    }
}

TEST (GenerativeEngineChords, StrumAndSpread)
{
    ChordFixture f;
    auto& e = f.h.engine;
    f.part().chordArpeggiate = true;
    f.part().chordArpeggiateProbability = 1.0f;
    f.part().articulation = 0.5f;
    const auto held = (int64) (1000.0 * (double) (0.5f * 0.68f + 0.3f));

    // Strum: onsets over the first quarter, all ending together.
    f.part().arpStyle = 0;
    // The first quarter of 1000 samples is 250, and three notes leave two gaps of 125: onsets at
    // 10000, 10125 and 10250. The common end is about 640 samples after the chord's start; held
    // repeats the float arithmetic because a product just under 640 truncates to 639.
    ASSERT_TRUE (e.playChord (0, f.part(), 60, 10000, 1000));
    ASSERT_EQ (e.pendingNoteOns.size(), 3u);
    std::vector<int> notes;
    for (size_t j = 0; j < 3; ++j)
    {
        const auto& n = e.pendingNoteOns[j];
        EXPECT_EQ (n.start, 10000 + (int64) j * 125);
        EXPECT_EQ (n.end, 10000 + held);
        EXPECT_EQ (n.velocity, -1);
        EXPECT_FALSE (n.obeyMuteSolo);
        notes.push_back (n.note);
    }
    // The notes are queued in shuffled order, so only the set of pitches can be compared, not
    // which one sounds first.
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 60, 64, 67 }));

    // Spread: one note after the other over the chord, sometimes half a beat late.
    f.part().arpStyle = 1;
    std::map<int64, int> offsets;
    for (int i = 0; i < 400; ++i)
    {
        // Notes left from the strum or the previous pass would spoil the count of three and the
        // indices below.
        e.pendingNoteOns.clear();
        ASSERT_TRUE (e.playChord (0, f.part(), 60, 10000, 1000));
        ASSERT_EQ (e.pendingNoteOns.size(), 3u);
        const auto offset = e.pendingNoteOns[0].start - 10000;
        ++offsets[offset];
        // Each note gets a third of the chord, 1000 / 3 truncated to 333, and sounds for 0.64 of
        // that, 213 samples. A late start shifts all three alike, so it is taken from the first
        // note.
        for (size_t j = 0; j < 3; ++j)
        {
            const auto& n = e.pendingNoteOns[j];
            EXPECT_EQ (n.start, 10000 + offset + (int64) j * 333);
            EXPECT_EQ (n.end - n.start, (int64) (333.0 * (double) (0.5f * 0.68f + 0.3f)));
        }
    }
    ASSERT_EQ (offsets.size(), 2u);
    EXPECT_TRUE (offsets.count (0) == 1 && offsets.count (12000) == 1); // half a beat at 120 BPM
}

TEST (GenerativeEngineChords, ArpeggioProbability)
{
    for (const auto p : { 0.0f, 0.5f, 1.0f })
    {
        ChordFixture f;
        auto& e = f.h.engine;
        f.part().chordArpeggiate = true;
        f.part().chordArpeggiateProbability = p;

        int arpeggiated = 0;
        const int trials = 4000;
        for (int i = 0; i < trials; ++i)
        {
            e.pendingNoteOns.clear();
            e.playChord (0, f.part(), 60, 0, 96000);
            // A block chord starts its notes together, so two different onsets show an arpeggio in
            // either style.
            if (e.pendingNoteOns[1].start != e.pendingNoteOns[0].start)
                ++arpeggiated;
        }
        // The cast applies to p before the multiplication, which is exact here because p is 0 or
        // 1. For 0.5 the standard deviation of the share over 4000 trials is about 0.008, so 0.04
        // leaves some five of them.
        if (p == 0.0f || p == 1.0f)
            EXPECT_EQ (arpeggiated, (int) p * trials);
        else
            EXPECT_NEAR (arpeggiated / (double) trials, 0.5, 0.04);
    }

    // Switched off, nothing is drawn for it.
    ChordFixture f;
    auto& e = f.h.engine;
    f.part().chordArpeggiate = false;
    f.part().chordArpeggiateProbability = 1.0f;
    // The copy is taken before the call and then makes the expected draws itself; the next values
    // agree only if both generators have advanced equally. The probability of 1 must have no
    // effect while the switch is off.
    auto copy = e.random;
    e.playChord (0, f.part(), 60, 0, 96000);
    copy.nextInt (3);
    copy.nextInt (2); // the shuffle of three notes, and nothing more
    EXPECT_EQ (e.random.nextInt(), copy.nextInt());
    EXPECT_EQ (e.pendingNoteOns[1].start, e.pendingNoteOns[0].start);
}

TEST (GenerativeEngineChords, OneRootAtMostThreeTimesInARow)
{
    // The scale allows only C, and the range holds one C: every chord has the same root.
    ChordFixture f;
    f.part().scaleRule = { 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    f.part().pitchRangeLow = 55;
    f.part().pitchRangeHigh = 66;
    // Type 3 is the root and its octave, so a scale with C alone can supply the whole chord.
    f.part().chordType = 3;
    f.h.renderMeasures (16);

    juce::String pattern;
    const auto notes = f.h.notes();
    for (int m = 0; m < 16; ++m)
    {
        bool played = false;
        for (const auto& n : notes)
            played = played || n.start == m * 96000;
        pattern << (played ? "x" : ".");
    }
    // Each fourth chord is left out, and the silence restarts the count, so three more may follow.
    EXPECT_EQ (pattern, "xxx.xxx.xxx.xxx.");
}

TEST (GenerativeEngineChords, TonesOutsideTheMidiRangeAreLeftOut)
{
    ChordFixture f;
    auto& e = f.h.engine;
    f.part().chordType = 14; // 13th: spans 21 semitones
    f.part().pitchRangeLow = 120;
    f.part().pitchRangeHigh = 127;

    const auto built = f.chord (124);
    // The rest of the test needs a tone above 127; the chord ascends, so its last note is the
    // highest.
    ASSERT_GT (built.back(), 127); // the fit cannot bring it all into the MIDI range
    ASSERT_TRUE (e.playChord (0, f.part(), 124, 0, 96000));
    for (const auto& n : e.pendingNoteOns)
    {
        EXPECT_GE (n.note, 0);
        EXPECT_LE (n.note, 127);
    }
    // Fewer notes than were built shows that such tones are dropped; moving them to 127 would have
    // kept the count.
    EXPECT_LT (e.pendingNoteOns.size(), built.size());
}
