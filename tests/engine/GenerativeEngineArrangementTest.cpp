// The arrangement at run time: when a part plays, its entries, and restarting at a measure.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <set>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// 4/4 at 120 BPM and 48 kHz.
constexpr int64 measure = 96000;

GenerativeTemplate arranged (int enter, int length, int rest)
{
    auto p = melodyPart (0);
    p.arrangeEnterMeasure = enter;
    p.arrangeLengthMeasures = length;
    p.arrangeRestMeasures = rest;
    return templateInC ({ p });
}

// The arrangement rule measure by measure, as a person would read it off the grid.
struct Reference
{
    int64 e, l, r;

    bool has() const { return ! (e <= 1 && l == 0); }
    bool plays (int64 m) const
    {
        if (m < e)
            return false;
        if (l == 0)
            return true;
        auto d = m - e;
        if (r >= 1)
            d %= (l + r);
        return d < l;
    }
    bool isEntry (int64 m) const { return plays (m) && (m - 1 < e || ! plays (m - 1)); }

    int64 next (int64 m) const
    {
        if (! has())
            return -1;
        for (auto k = m + 1; k <= m + 4096; ++k)
            if (isEntry (k))
                return (k - 1) * measure;
        return -1;
    }
    int64 current (int64 m) const
    {
        if (! has() || ! plays (m))
            return -1;
        while (m > 1 && plays (m - 1))
            --m;
        return (m - 1) * measure;
    }
    int64 last (int64 m) const
    {
        if (! has())
            return -1;
        for (; m >= 1; --m)
            if (isEntry (m))
                return (m - 1) * measure;
        return -1;
    }
};
} // namespace

TEST (GenerativeEngineArrangement, PlayRuleAndEntries)
{
    struct Case
    {
        int enter, length, rest;
        const char* plays; // measures 1..12, x = plays
        int64 nextFrom4, currentAt9, lastAt9;
    };
    const Case cases[] = {
        { 3, 2, 1, "..xx.xx.xx.x", 5 * measure, 8 * measure, 8 * measure },
        { 1, 0, 0, "xxxxxxxxxxxx", -1, -1, -1 },
        { 5, 0, 0, "....xxxxxxxx", 4 * measure, 4 * measure, 4 * measure },
        { 2, 3, 0, ".xxx........", -1, -1, 1 * measure },
        { 1, 1, 2, "x..x..x..x..", 6 * measure, -1, 6 * measure },
        { 1, 4, 0, "xxxx........", -1, -1, 0 },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.load (arranged (c.enter, c.length, c.rest));
        const auto& e = h.engine;
        juce::String plays;
        for (int m = 1; m <= 12; ++m)
            plays << (e.isResting (0, (m - 1) * measure + measure / 2) ? "." : "x");
        EXPECT_EQ (plays, juce::String (c.plays)) << c.enter << " " << c.length << " " << c.rest;

        // Anywhere in measure 4, and in measure 9.
        for (const auto at : { 3 * measure, 3 * measure + 12345, 4 * measure - 1 })
            EXPECT_EQ (e.nextEntryTime (0, at), c.nextFrom4) << c.enter << " " << c.length << " " << c.rest;
        EXPECT_EQ (e.currentEntryTime (0, 8 * measure + 500), c.currentAt9) << c.enter << " " << c.length << " " << c.rest;
        EXPECT_EQ (e.lastEntryAtOrBefore (0, 8 * measure + 500), c.lastAt9) << c.enter << " " << c.length << " " << c.rest;
    }
}

TEST (GenerativeEngineArrangement, EntryQueriesAgreeWithTheMeasureByMeasureRule)
{
    EngineHarness h;
    h.load (arranged (1, 0, 0));
    auto& part = h.engine.tmpl->parts[0];

    for (int e = 1; e <= 7; ++e)
        for (int l = 0; l <= 5; ++l)
            for (int r = 0; r <= 4; ++r)
            {
                part.arrangeEnterMeasure = e;
                part.arrangeLengthMeasures = l;
                part.arrangeRestMeasures = r;
                const Reference ref { e, l, r };

                for (int64 m = 1; m <= 60; ++m)
                    for (const auto offset : { (int64) 0, measure / 3, measure - 1 })
                    {
                        const auto t = (m - 1) * measure + offset;
                        ASSERT_EQ (h.engine.isResting (0, t), ref.has() && ! ref.plays (m)) << e << l << r << " m" << m;
                        ASSERT_EQ (h.engine.nextEntryTime (0, t), ref.next (m)) << e << l << r << " m" << m;
                        ASSERT_EQ (h.engine.currentEntryTime (0, t), ref.current (m)) << e << l << r << " m" << m;
                        ASSERT_EQ (h.engine.lastEntryAtOrBefore (0, t), ref.last (m)) << e << l << r << " m" << m;
                    }
            }

    // The search reaches 4096 measures ahead, and stops short of the 32-bit measure limit.
    part.arrangeEnterMeasure = 5000;
    part.arrangeLengthMeasures = 1;
    part.arrangeRestMeasures = 0;
    EXPECT_EQ (h.engine.nextEntryTime (0, 0), -1);
    EXPECT_EQ (h.engine.nextEntryTime (0, 1000 * measure), 4999 * measure);
    part.arrangeEnterMeasure = 1;
    part.arrangeRestMeasures = 1;
    EXPECT_EQ (h.engine.nextEntryTime (0, 2147479548LL * measure), 2147479550LL * measure);
    EXPECT_EQ (h.engine.nextEntryTime (0, 2147479549LL * measure), -1);
    EXPECT_EQ (h.engine.nextEntryTime (0, 2147483646LL * measure), -1);

    // Indices that name no part.
    for (const auto p : { -1, 1, 99 })
    {
        EXPECT_FALSE (h.engine.isResting (p, 0));
        EXPECT_EQ (h.engine.nextEntryTime (p, 0), -1);
        EXPECT_EQ (h.engine.currentEntryTime (p, 0), -1);
        EXPECT_EQ (h.engine.lastEntryAtOrBefore (p, 0), -1);
    }
}

TEST (GenerativeEngineArrangement, ARestingPartIsNotHeard)
{
    // Enter 3, play 2, rest 1: notes sound in measures 3, 4, 6, 7, 9, 10 only.
    EngineHarness h;
    h.load (arranged (3, 2, 1));
    h.renderMeasures (11);

    std::set<int64> measures;
    for (const auto& n : h.notes())
        measures.insert (n.start / measure + 1);
    EXPECT_EQ (measures, (std::set<int64> { 3, 4, 6, 7, 9, 10 }));
}

TEST (GenerativeEngineArrangement, SeekToMeasureSetsEveryPartInPhase)
{
    // A Generative part, a Drum part at 1/16 (6000 samples a step) and a MIDI part with a loop of
    // 3 beats (72000 samples a pass) whose notes lie at beats 0.5, 1 and 2.
    auto drums = melodyPart (1);
    drums.kind = PartKind::Drum;
    auto midi = melodyPart (2);
    midi.kind = PartKind::Midi;

    PartMidiSequence loop;
    loop.loopLengthBeats = 3.0;
    loop.notes = { { 0.5, 0.5, 60, 100 }, { 1.0, 0.5, 62, 100 }, { 2.0, 0.5, 64, 100 } };

    struct Case
    {
        const char* name;
        int seekTo;
        int enter, length, rest; // the MIDI part's arrangement
        int64 loopStart, entry, next;
        std::uint64_t cursor;
    };
    const Case cases[] = {
        // Measure 5 starts at 384000, 24000 after the pass that began at 360000: note 1 is next.
        { "no arrangement", 5, 1, 0, 0, 360000, 0, 384000, 1 },
        // Passes from the entry at measure 3 (192000): one began at 336000; note 2 falls on 384000.
        { "entered at measure 3", 5, 3, 0, 0, 336000, 192000, 384000, 2 },
        // The seek lands on the entry itself.
        { "seek onto the entry", 5, 5, 0, 0, 384000, 384000, 384000, 0 },
        // Enter 3, play 2, rest 1: measure 6 is the second entry, and the loop starts over there.
        { "onto a later entry", 6, 3, 2, 1, 480000, 480000, 480000, 0 },
        // Measure 4 starts at 288000, where a pass starts: the pass itself is the next event.
        { "onto a pass start", 4, 1, 0, 0, 288000, 0, 288000, 0 },
    };

    for (const auto& c : cases)
    {
        midi.arrangeEnterMeasure = c.enter;
        midi.arrangeLengthMeasures = c.length;
        midi.arrangeRestMeasures = c.rest;
        EngineHarness h;
        h.load (templateInC ({ melodyPart (0), drums, midi }));
        auto& e = h.engine;
        e.midiSequences[2] = loop;
        h.renderMeasures (2);

        e.seekToMeasure (c.seekTo);
        const auto start = (c.seekTo - 1) * measure;
        EXPECT_EQ (e.position, start) << c.name;
        EXPECT_EQ (e.blockStart, start) << c.name;
        EXPECT_TRUE (e.pendingNoteOns.empty() && e.pendingNoteOffs.empty()) << c.name;
        EXPECT_EQ (e.playStates[0].nextEventTime, start) << c.name;
        EXPECT_EQ (e.playStates[1].nextEventTime, start) << c.name;
        EXPECT_EQ (e.playStates[1].drumStep, (std::uint64_t) (start / 6000)) << c.name;

        const auto& m = e.playStates[2];
        EXPECT_EQ (m.midiLoopStart, c.loopStart) << c.name;
        EXPECT_EQ (m.midiEntryTime, c.entry) << c.name;
        EXPECT_EQ (m.nextEventTime, c.next) << c.name;
        EXPECT_EQ (m.midiCursor, c.cursor) << c.name;
        EXPECT_TRUE (m.midiPassPlays) << c.name;
    }

    // Measures 1 and 0 both start from sample 0.
    for (const auto k : { 1, 0, -5 })
    {
        EngineHarness h;
        h.load (templateInC ({ melodyPart (0), drums }));
        h.renderMeasures (3);
        h.engine.seekToMeasure (k);
        EXPECT_EQ (h.engine.position, 0) << k;
        EXPECT_EQ (h.engine.playStates[1].drumStep, 0u) << k;
        EXPECT_EQ (h.engine.playStates[0].nextEventTime, 0) << k;
    }
}

TEST (GenerativeEngineArrangement, SeekToMeasurePlaysFromThatMeasure)
{
    // 3/4 at 97 BPM and 44.1 kHz: a measure is 81835.05 samples, truncated to 81835.
    auto t = arranged (1, 0, 0);
    t.meterNumerator = 3;
    t.tempoBpm = 97.0;
    EngineHarness h (44100.0, 512, 3);
    h.load (t);
    ASSERT_EQ (h.engine.measureSamples(), 81835);

    h.engine.seekToMeasure (7);
    h.renderMeasures (2);
    const auto notes = h.notes();
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front().start, 6 * 81835);
}
