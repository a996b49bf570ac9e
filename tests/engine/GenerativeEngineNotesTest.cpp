// Generative parts: what many rendered measures of melody hold, and the note choice rules.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace EngineFixtures;
using juce::int64;

namespace
{
constexpr int64 beat = 24000; // 120 BPM at 48 kHz

// In C++ the remainder takes the sign of the dividend, so a note below the key would give a
// negative index. Note 5 in key 9 gives -4, which the added 12 turns into 8.
int pitchClass (int n)
{
    return ((n % 12) + 12) % 12;
}

// A fraction of n trials should lie within five standard deviations of p.
void expectRate (int hits, int trials, double p, const std::string& what)
{
    // This assertion leaves only the helper, before the divisions by trials below; the calling
    // test carries on.
    ASSERT_GT (trials, 0) << what;
    const auto sigma = std::sqrt (p * (1.0 - p) / trials);
    // For p of 0 or 1 sigma is 0, and the floor of 1.0e-9 then accepts nothing but exactly no hits
    // or all hits. For p = 0.5 and 4000 trials sigma is about 0.0079, so the rate may miss by
    // about 0.04.
    EXPECT_NEAR ((double) hits / trials, p, juce::jmax (5.0 * sigma, 1.0e-9)) << what << ": " << hits << " of " << trials;
}
} // namespace

// Three parts with the same range and scale play 300 measures per case, and every note-on is
// checked against both. The narrow range and the certain runs press on the limits, where a step
// could leave the range or the scale.
TEST (GenerativeEngineNotes, NotesStayInRangeAndScale)
{
    struct Case
    {
        const char* name;
        int key, mode, low, high;
        float runProbability;
    };
    const Case cases[] = {
        { "C major", 0, 0, 50, 70, 0.0f },
        { "D major with runs", 2, 0, 30, 100, 0.6f },
        { "A minor, narrow", 9, 1, 60, 64, 0.3f },
        { "F# minor pentatonic with runs", 6, 28, 40, 90, 1.0f },
    };

    for (const auto& c : cases)
    {
        std::vector<GenerativePart> parts;
        for (int i = 0; i < 3; ++i)
        {
            auto p = melodyPart (i);
            p.scaleRule = defaultScaleRule (c.mode);
            p.pitchRangeLow = c.low;
            p.pitchRangeHigh = c.high;
            p.runProbability = c.runProbability;
            p.randomizeRunNoteLength = true;
            parts.push_back (p);
        }
        // templateInC builds the template in C, so the case's key and mode must replace its values
        // before the load.
        auto t = templateInC (parts);
        t.key = c.key;
        t.mode = c.mode;

        EngineHarness h (48000.0, 512, 11);
        h.load (t);
        h.renderMeasures (300);

        const auto scale = defaultScaleRule (c.mode);
        // More than one note per part and measure on average, so the checks below cannot pass on
        // near silence.
        ASSERT_GT (h.countNoteOns(), 900) << c.name;
        for (const auto& e : h.events)
        {
            if (! e.on)
                continue;
            ASSERT_GE (e.note, c.low) << c.name;
            ASSERT_LE (e.note, c.high) << c.name;
            // Scale weights are indexed from the key, not from C: in D major, F# (66) gives 66 - 2
            // = 64, pitch class 4, whose weight must be at least 1.
            ASSERT_GE (scale[(size_t) pitchClass (e.note - c.key)], 1) << c.name << " note " << e.note;
        }
    }
}

// With every rhythm weight at zero the part falls back to one note per beat, so articulation alone
// decides the length. It runs linearly from 30 % to 98 % of the slot: 0.5 gives 30 + 0.5 * 68 = 64
// %, or 15360 of 24000 samples. Values outside 0..1 are clamped, and NaN ends at the low end.
TEST (GenerativeEngineNotes, ZeroRhythmGivesOneBeatNotesAtTheirArticulation)
{
    struct Case
    {
        float articulation;
        int64 lowest, highest; // note length in samples of a one-beat slot
    };
    const Case cases[] = {
        { 0.0f, 7200, 7200 },      // 30 %
        { 1.0f, 23520, 23520 },    // 98 %
        { 0.5f, 15359, 15360 },    // 64 %, as single precision gives it
        { -3.0f, 7200, 7200 },     // clamped
        { 7.0f, 23520, 23520 },
        { std::numeric_limits<float>::quiet_NaN(), 7200, 7200 },
    };

    for (const auto& c : cases)
    {
        auto p = melodyPart (0);
        p.rhythmRule = {};
        p.articulation = c.articulation;
        EngineHarness h;
        h.load (templateInC ({ p }));
        h.renderMeasures (100);

        const auto notes = h.notes();
        // 100 measures of four beats hold 400 slots; one note of slack is left for the end of the
        // rendering.
        ASSERT_GE (notes.size(), 399u) << c.articulation;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].start, (int64) i * beat) << c.articulation;
            // A note that has not ended when rendering stops has a negative end, and so no length
            // to check.
            if (notes[i].end >= 0)
            {
                EXPECT_GE (notes[i].length(), c.lowest) << c.articulation;
                EXPECT_LE (notes[i].length(), c.highest) << c.articulation;
            }
        }
    }
}

// Outside runs a slot rests with the plain probability. In runs that probability is scaled by a
// factor that grows as rests become certain: 0.3 at 0.5 (1 - 0.5 * 0.3 = 0.85 played), 0.65 at
// 0.975 (about 0.366 played) and 1 at 1.0, where nothing plays.
TEST (GenerativeEngineNotes, RestProbabilityInAndOutOfRuns)
{
    struct Case
    {
        const char* name;
        double restProbability;
        float runProbability;
        double playedRate;
    };
    const Case cases[] = {
        { "no rests", 0.0, 0.0f, 1.0 },
        { "half the slots", 0.5, 0.0f, 0.5 },
        { "always resting", 1.0, 0.0f, 0.0 },
        { "runs rest at 30 % of the rate", 0.5, 1.0f, 0.85 },
        { "runs rest too when rests are certain", 1.0, 1.0f, 0.0 },
        { "almost certain rests hardly soften in runs", 0.975, 1.0f, 1.0 - 0.975 * 0.65 },
    };

    for (const auto& c : cases)
    {
        // One-beat notes outside runs and in them, so every beat is one slot.
        auto p = melodyPart (0);
        p.rhythmRule = {};
        p.restProbability = c.restProbability;
        p.runProbability = c.runProbability;
        p.runNoteLength = 0;
        EngineHarness h (48000.0, 512, 21);
        h.load (templateInC ({ p }));
        h.renderMeasures (1000);

        // The slot count comes from the engine's position, since rests leave no event to count.
        // 1000 measures make about 4000 slots.
        const auto slots = (int) (h.engine.position / beat);
        expectRate (h.countNoteOns(), slots, c.playedRate, c.name);
    }
}

// Each run holds a single note, so each note stands for one decision whether to start a run, and
// the share of short notes is the run probability itself. Longer runs would add several short
// notes per decision and skew the rate.
TEST (GenerativeEngineNotes, RunProbability)
{
    for (const auto p : { 0.0f, 0.3f, 1.0f })
    {
        // Four-beat notes outside runs, runs of a single quarter-beat note.
        auto part = melodyPart (0);
        part.rhythmRule = { 100, 0, 0, 0, 0, 0, 0, 0, 0 };
        part.runProbability = p;
        part.runNoteLength = 2;
        part.phraseLength = 1;
        part.phraseLengthRange = 0;
        part.articulation = 1.0f;
        EngineHarness h (48000.0, 512, 5);
        h.load (templateInC ({ part }));
        h.renderMeasures (2000);

        int shortNotes = 0, all = 0;
        for (const auto& n : h.notes())
        {
            if (n.end < 0)
                continue;
            ++all;
            if (n.length() == 5880) // 98 % of a quarter beat
                ++shortNotes;
            else
                ASSERT_EQ (n.length(), 94080); // 98 % of four beats
        }
        expectRate (shortNotes, all, p, "run probability " + std::to_string (p));
    }
}

// Rebuilds the runs from the note-ons and the engine's countdown, then checks timing, step size,
// repeats and run lengths. The round-robin count of 0 is included because even then a note may not
// repeat the one just before it.
TEST (GenerativeEngineNotes, RunsMoveStepwiseWithoutRepeats)
{
    for (const auto roundRobin : { 0, 2 })
    {
        auto part = melodyPart (0);
        part.runProbability = 1.0f;
        part.phraseLength = 3;
        // Run lengths lie between 3 and 3 + 4 = 7 notes, which the checks at the end rely on.
        part.phraseLengthRange = 4;
        part.runNoteLength = 1; // half a beat
        part.runRoundRobinCount = roundRobin;
        part.pitchRangeLow = 36;
        part.pitchRangeHigh = 96;

        EngineHarness h (48000.0, 512, 31 + roundRobin);
        h.load (templateInC ({ part }));

        // After each block, the notes still to come in the current run; a note-on per block at most.
        struct Placed
        {
            int note;
            int64 start;
            int left;
        };
        std::vector<Placed> placed;
        size_t seen = 0;
        // The countdown is read after the block, so it belongs to the right note only while a
        // block holds one note-on at most. Notes here are at least 12000 samples apart and a block
        // has 512. The seen index outlives the calls, so each event is handled once.
        h.afterBlock = [&]
        {
            for (; seen < h.events.size(); ++seen)
                if (h.events[seen].on)
                    placed.push_back ({ h.events[seen].note, h.events[seen].time, h.engine.playStates[0].runNotesLeft });
        };
        h.renderMeasures (600);
        ASSERT_GT (placed.size(), 2000u);

        // Split into runs: a run counts down to 0 notes left.
        std::vector<std::vector<Placed>> runs (1);
        for (const auto& p : placed)
        {
            runs.back().push_back (p);
            if (p.left <= 0)
                runs.emplace_back();
        }
        // The last entry is either the empty one opened after a finished run or a run cut off by
        // the end of the rendering; neither has a valid length.
        runs.pop_back(); // unfinished

        std::map<size_t, int> lengths;
        const auto memory = (size_t) juce::jmax (roundRobin, 1);
        // Kept across runs, so the first note of a run is also checked for its step from the last
        // note of the run before.
        int previousNote = -1;
        std::vector<int> recent;
        for (const auto& run : runs)
        {
            ++lengths[run.size()];
            // Runs with an odd number of half-beat notes end between beats: three notes fill 1.5
            // beats, and the next run must still wait for the beat.
            EXPECT_EQ (run.front().start % beat, 0) << "a run starts on a beat";

            // The repeat memory starts afresh with each run and holds only the note just before
            // it. With a memory of 2, a run's third note is compared with its first two, but its
            // first note with one note only.
            recent.clear();
            if (previousNote >= 0)
                recent.push_back (previousNote);

            for (size_t i = 0; i < run.size(); ++i)
            {
                const auto n = run[i].note;
                if (i > 0)
                {
                    EXPECT_EQ (run[i].start - run[i - 1].start, beat / 2);
                }
                if (previousNote >= 0)
                {
                    EXPECT_LE (std::abs (n - previousNote), 4) << "step in a run";
                }

                // The smaller of the two sizes keeps the unsigned index below from wrapping while
                // fewer notes than the memory have been played.
                for (size_t back = 0; back < juce::jmin (memory, recent.size()); ++back)
                    EXPECT_NE (n, recent[recent.size() - 1 - back]) << "repeat within " << memory;

                recent.push_back (n);
                previousNote = n;
            }
        }

        for (size_t length = 3; length <= 7; ++length)
            EXPECT_GT (lengths[length], 0) << "no run of " << length;
        // The lookups above can only have added keys 3 to 7 to the map, so a shorter or longer run
        // would still show up at its ends.
        EXPECT_EQ (lengths.begin()->first, 3u);
        EXPECT_EQ (lengths.rbegin()->first, 7u);
    }
}

//==================================================================================================
namespace
{
// Two melody parts whose first one is set up for direct calls of the note choice.
struct ChoiceFixture
{
    // All weights start flat, so only the rule a test changes can favour or forbid a note. The
    // callback runs after that and before the load, so it can override the flat weights; an empty
    // one is skipped because calling it would throw.
    explicit ChoiceFixture (std::function<void (GenerativeTemplate&)> setUp = {})
    {
        auto t = templateInC ({ melodyPart (0), melodyPart (1) });
        t.parts[0].scaleRule = flat (100);
        t.parts[0].nextNoteRule = flat (100);
        t.parts[0].harmonyRule = flat (100);
        if (setUp)
            setUp (t);
        h.load (t);
    }

    // Counts the results of repeated choices at time 1000, keyed by note, with -1 for a refusal.
    // An anchor or excluded note of -1 means none.
    std::map<int, int> draw (int times, int anchor = -1, int excluded = -1)
    {
        std::map<int, int> counts;
        for (int i = 0; i < times; ++i)
            ++counts[h.engine.chooseNote (0, 1000, anchor, excluded)];
        return counts;
    }

    EngineHarness h;
};
} // namespace

TEST (GenerativeEngineNotes, RunRulesLimitSteps)
{
    ChoiceFixture f ([] (GenerativeTemplate& t)
    {
        t.parts[0].pitchRangeLow = 54;
        t.parts[0].pitchRangeHigh = 66;
    });
    // The state is set by hand to the middle of an upward run that has just played 60. Of the
    // range 54..66 that leaves 56..64 without 60: the others are more than four semitones away or
    // a repeat.
    auto& state = f.h.engine.playStates[0];
    state.hasLastNote = true;
    state.lastNote = 60;
    state.runNotesLeft = 3;
    state.runDirection = 1;
    state.recentRunNotes.push (60, 2);

    const auto counts = f.draw (60000);
    for (const auto far : { 54, 55, 60, 65, 66, -1 })
        EXPECT_EQ (counts.count (far), 0u) << far;

    // Two semitones down, against the run, weighs 1/20 of two semitones up.
    EXPECT_NEAR ((double) counts.at (58) / counts.at (62), 0.05, 0.012);

    // Outside a run, the whole range is open.
    state.runNotesLeft = 0;
    // The last note is still 60, but with no run notes left its step limit no longer applies, so
    // both ends of the range, six semitones away, can come up.
    const auto free = f.draw (20000);
    EXPECT_GT (free.count (54), 0u);
    EXPECT_GT (free.count (66), 0u);
}

// While part 1 sounds E, a zero weight for the interval of one semitone must keep F (pitch class
// 5) out of part 0, unless part 1 is a Drum part that does not inform the harmony.
TEST (GenerativeEngineNotes, HarmonyAgainstOtherPartsSoundingNotes)
{
    struct Case
    {
        const char* name;
        bool otherIsDrum, drumsInformHarmony, forbidden;
    };
    const Case cases[] = {
        { "melody", false, false, true },
        { "drum part ignored", true, false, false },
        { "drum part informs harmony", true, true, true },
    };

    for (const auto& c : cases)
    {
        ChoiceFixture f ([&c] (GenerativeTemplate& t)
        {
            t.parts[0].harmonyRule[1] = 0; // nothing a semitone above a sounding note
            t.parts[1].kind = c.otherIsDrum ? PartKind::Drum : PartKind::Generative;
            t.drumsInformHarmony = c.drumsInformHarmony;
        });
        // Part 1 sounds E from 0 to 5000.
        f.h.engine.pendingNoteOffs.push_back ({ 5000, 64, 2, 1, false, 0 });

        // The draws are made at time 1000, inside the other part's note from 0 to 5000, so it
        // counts as sounding.
        const auto counts = f.draw (8000);
        int fs = 0;
        for (const auto& [note, count] : counts)
            if (note >= 0 && pitchClass (note) == 5)
                fs += count;
        EXPECT_EQ (fs == 0, c.forbidden) << c.name;

        // Only the anchor counts when one is given: here it allows F.
        if (c.forbidden)
        {
            int anchored = 0;
            // From the anchor 60, F is five semitones up and has its full weight, although the E a
            // semitone below it still sounds.
            for (const auto& [note, count] : f.draw (8000, 60))
                if (pitchClass (note) == 5)
                    anchored += count;
            EXPECT_GT (anchored, 0) << c.name;
        }
    }
}

TEST (GenerativeEngineNotes, ChooseNoteRefusals)
{
    ChoiceFixture f ([] (GenerativeTemplate& t)
    {
        t.parts[0].pitchRangeLow = 60;
        t.parts[0].pitchRangeHigh = 61;
    });
    auto& e = f.h.engine;

    // The excluded note is never chosen.
    EXPECT_EQ (f.draw (2000, -1, 60).count (60), 0u);

    // Nothing allowed: -1 without a draw.
    e.tmpl->parts[0].scaleRule = {};
    // Equal next values from the engine's generator and its copy show that the refusal used up no
    // random number, so it cannot shift later choices.
    auto copy = e.random;
    EXPECT_EQ (e.chooseNote (0, 0, -1, -1), -1);
    EXPECT_EQ (e.random.nextInt(), copy.nextInt());

    // An inverted range plays nothing.
    e.tmpl->parts[0].scaleRule = flat (100);
    e.tmpl->parts[0].pitchRangeLow = 70;
    e.tmpl->parts[0].pitchRangeHigh = 69;
    EXPECT_EQ (e.chooseNote (0, 0, -1, -1), -1);
    // The silent part must not hold up the other one: channel 1 stays empty while channel 2 goes
    // on playing.
    f.h.renderMeasures (20);
    EXPECT_EQ (f.h.countNoteOns (1), 0);
    EXPECT_GT (f.h.countNoteOns (2), 0);

    // A range beyond the MIDI notes chooses MIDI notes only.
    e.tmpl->parts[0].pitchRangeLow = -500;
    e.tmpl->parts[0].pitchRangeHigh = 500;
    // A refusal would fail here too, since -1 is below 0.
    for (const auto& [note, count] : f.draw (3000))
    {
        EXPECT_GE (note, 0);
        EXPECT_LE (note, 127);
    }
}

// Fills the queues by hand to test the two lookups that give a note choice its anchor. Part 1 has
// part 0 as its pause target, which makes it the pauser of part 0 but gives part 1 none of its
// own.
TEST (GenerativeEngineNotes, RunStartAndPauserAnchors)
{
    ChoiceFixture f ([] (GenerativeTemplate& t)
    {
        t.parts[1].pauseTargetPart = 0;
    });
    auto& e = f.h.engine;

    // Another part's note starting within a sixteenth (6000 samples): the nearest, folded into
    // the range; on equal distance the first found (sounding notes before scheduled ones).
    const int64 a = 50000;
    e.pendingNoteOns.push_back ({ a + 3000, 100, 2, 1, a + 9000, false, true, 90 });
    // 100 comes back two octaves lower, as 76.
    EXPECT_EQ (e.nearestOtherPartNote (0, a), 76);
    e.pendingNoteOffs.push_back ({ a + 9000, 50, 2, 1, false, a - 3000 });
    EXPECT_EQ (e.nearestOtherPartNote (0, a), 50);
    // From here the two notes start 23000 and 17000 samples away, both beyond the 6000 allowed.
    EXPECT_EQ (e.nearestOtherPartNote (0, a + 20000), -1);
    EXPECT_EQ (e.nearestOtherPartNote (1, a), -1); // its own notes do not count

    // The pauser's next scheduled note, while it is silent.
    e.pendingNoteOffs.clear();
    e.pendingNoteOns.clear();
    e.pendingNoteOns.push_back ({ a + 500, 67, 2, 1, a + 900, false, true, 90 });
    e.pendingNoteOns.push_back ({ a + 200, 64, 2, 1, a + 900, false, true, 90 });
    // The earliest start wins, not the first in the list: 64 starts at a + 200 but was queued
    // after 67 at a + 500.
    EXPECT_EQ (e.pauserNextNote (0, a), 64);
    EXPECT_EQ (e.pauserNextNote (1, a), -1);
    e.pendingNoteOffs.push_back ({ a + 100, 72, 2, 1, false, a - 100 });
    EXPECT_EQ (e.pauserNextNote (0, a), -1); // it sounds now
}

// The delay may shift the audible note, but the interval stored for its slot must stay on the beat
// and one beat long.
TEST (GenerativeEngineNotes, MicroDelayMovesTheNoteNotItsSlot)
{
    auto p = melodyPart (0);
    p.rhythmRule = {};
    p.microDelayMs = 20.0f;
    EngineHarness h;
    h.load (templateInC ({ p, melodyPart (1) }));

    std::vector<SoundingInterval> slots;
    h.afterBlock = [&]
    {
        const auto& list = h.engine.playStates[0].soundingIntervals;
        // The latest interval is polled after each block and kept only when it differs from the
        // last one kept. Slots of 24000 samples span many blocks of 512, so none is missed.
        if (! list.empty() && (slots.empty() || ! (slots.back() == list.back())))
            slots.push_back (list.back());
    };
    h.renderMeasures (100);

    int64 latest = 0;
    for (const auto& n : h.notesOnChannel (1))
    {
        // Slots start on whole beats and the delay is far below a beat, so the remainder is the
        // delay. 20 ms at 48 kHz is 960 samples.
        const auto delay = n.start % beat;
        EXPECT_LT (delay, 960) << n.start;
        latest = juce::jmax (latest, delay);
    }
    // The largest delay must come near the limit; otherwise a delay that was never applied would
    // pass.
    EXPECT_GT (latest, 800);

    ASSERT_GT (slots.size(), 390u);
    for (const auto& s : slots)
    {
        EXPECT_EQ (s.start % beat, 0);
        EXPECT_EQ (s.end - s.start, beat);
    }
}

TEST (GenerativeEngineNotes, EventsInThePastOnlyMoveThePartOn)
{
    auto p = melodyPart (0);
    p.rhythmRule = {};
    EngineHarness h;
    h.load (templateInC ({ p }));
    // The part's first event is still due at the start, so it now lies more than ten beats in the
    // past.
    h.engine.position = 10 * beat + 100;

    h.renderBlock (512);
    EXPECT_TRUE (h.events.empty());
    // The missed beats are not played late: the part goes straight to the next beat after the
    // position.
    EXPECT_EQ (h.engine.playStates[0].nextEventTime, 11 * beat);
    // One sample past the beat, so the block that holds the note-on is rendered. The note lasts at
    // least 30 % of a beat, 7200 samples, so its note-off is not among the events yet.
    h.renderUntil (11 * beat + 1);
    ASSERT_EQ (h.events.size(), 1u);
    EXPECT_EQ (h.events[0].time, 11 * beat);
}
