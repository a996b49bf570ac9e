// The key/scale schedule at run time: positions, changes, the interval rule for pending notes, the
// clash cut and the end of an "end" schedule.

#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// 4/4 at 120 BPM and 48 kHz.
constexpr int64 measure = 96000;

KeyScaleChange change (int measureNumber, double beat, int root, int mode = 0)
{
    KeyScaleChange c;
    c.measure = measureNumber;
    c.beat = beat;
    c.root = root;
    c.mode = mode;
    return c;
}

std::vector<KeyScaleChange> changesAt (std::initializer_list<int> measures)
{
    std::vector<KeyScaleChange> list;
    int root = 0;
    for (auto m : measures)
        list.push_back (change (m, 1.0, root++));
    return list;
}

GenerativeTemplate silent (int parts = 1)
{
    std::vector<GenerativePart> list;
    for (int i = 0; i < parts; ++i)
    {
        auto p = melodyPart (i);
        p.pitchRangeLow = 80;
        p.pitchRangeHigh = 40;
        list.push_back (p);
    }
    return templateInC (list);
}

bool inMajorScale (int note, int root)
{
    return defaultScaleRule (0)[(size_t) (((note - root) % 12 + 12) % 12)] >= 1;
}
} // namespace

TEST (GenerativeEngineKeyScale, SchedulePositions)
{
    struct Case
    {
        const char* name;
        std::function<void (GenerativeTemplate&)> setUp;
        double length;
        std::vector<std::pair<double, double>> positions; // time in measures -> schedule position
    };
    const auto innerLoop = [] (int repeats)
    {
        return [repeats] (GenerativeTemplate& t)
        {
            t.keyScaleChanges = changesAt ({ 1, 5, 9, 13 });
            t.keyScaleInnerLoopEnabled = true;
            t.keyScaleLoopBackToMeasure = 5;
            t.keyScaleLoopBodyEndMeasure = 9;
            t.keyScaleLoopBodyEndBeat = 1.0;
            t.keyScaleLoopFirstPassEndMeasure = 9;
            t.keyScaleLoopFirstPassEndBeat = 1.0;
            t.keyScaleLoopRepeatCount = repeats;
        };
    };
    const Case cases[] = {
        { "outer loop", [] (GenerativeTemplate& t) { t.keyScaleChanges = changesAt ({ 1, 5 }); t.keyScaleScheduleEnd = 1; },
          8.0, { { 0.0, 0.0 }, { 3.0, 3.0 }, { 7.5, 7.5 }, { 7.9995, 0.0 }, { 8.0, 0.0 }, { 9.25, 1.25 }, { 17.0, 1.0 } } },
        { "end after one measure", [] (GenerativeTemplate& t) { t.keyScaleChanges = changesAt ({ 1 }); t.keyScaleScheduleEnd = 2; },
          1.0, { { 0.5, 0.5 }, { 1.0, 1.0 }, { 2.0, 2.0 } } },
        { "inner loop repeated once", innerLoop (1),
          16.0, { { 0.0, 0.0 }, { 11.0, 11.0 }, { 12.0, 4.0 }, { 15.0, 7.0 }, { 19.5, 11.5 }, { 20.0, 20.0 }, { 26.0, 26.0 } } },
        { "inner loop for ever", innerLoop (0), 16.0, { { 12.0, 4.0 }, { 20.0, 4.0 }, { 27.0, 11.0 }, { 100.0, 4.0 } } },
        { "inner loop without a body end uses the last change",
          [] (GenerativeTemplate& t)
          {
              t.keyScaleChanges = changesAt ({ 1, 5, 9 });
              t.keyScaleInnerLoopEnabled = true;
          },
          12.0, { { 11.0, 11.0 }, { 12.0, 0.0 }, { 13.0, 1.0 }, { 25.0, 1.0 } } },
        { "a single change holds", [] (GenerativeTemplate& t) { t.keyScaleChanges = changesAt ({ 3 }); },
          3.0, { { 0.0, 0.0 }, { 2.5, 2.5 }, { 50.0, 50.0 } } },
        { "outer duration", [] (GenerativeTemplate& t) { t.keyScaleChanges = changesAt ({ 1, 3 }); t.keyScaleOuterDurationMeasures = 10.0; t.keyScaleScheduleEnd = 1; },
          12.0, { { 11.0, 11.0 }, { 13.0, 1.0 } } },
    };

    for (const auto& c : cases)
    {
        auto t = silent();
        t.keyScaleScheduleEnabled = true;
        c.setUp (t);
        EngineHarness h;
        h.load (t);

        for (const auto& [at, expected] : c.positions)
        {
            double length = -1.0;
            const auto p = h.engine.keyScaleSchedulePosition ((int64) std::llround (at * (double) measure), length);
            EXPECT_NEAR (p, expected, 1.0e-9) << c.name << " at " << at;
            EXPECT_DOUBLE_EQ (length, c.length) << c.name;
        }
    }
}

TEST (GenerativeEngineKeyScale, AChangeAppliesAThousandthOfAMeasureEarly)
{
    // A change at measure 3 beat 2.999 lies at 2.49975 measures; it applies from 2.49875 on,
    // which is sample 239880 (where rounding may still go either way).
    auto t = silent();
    t.keyScaleScheduleEnabled = true;
    t.keyScaleChanges = { change (1, 1.0, 0), change (3, 2.999, 7, 1) };
    EngineHarness h;
    h.load (t);

    h.renderBlock (239870);
    h.renderBlock (10); // the block's own update uses its start, 239870
    EXPECT_EQ (h.engine.tmpl->key, 0);
    EXPECT_EQ (h.engine.appliedChangeIndex, 0);
    h.renderBlock (1);
    h.renderBlock (1); // updated at 239881
    EXPECT_EQ (h.engine.tmpl->key, 7);
    EXPECT_EQ (h.engine.tmpl->mode, 1);
    EXPECT_EQ (h.engine.appliedChangeIndex, 1);

    // A part on its mode's default scale follows the mode.
    EXPECT_EQ (h.engine.tmpl->parts[0].scaleRule, defaultScaleRule (1));

    // After a loop of a "loop" schedule the first change applies again.
    KeyScaleList looping;
    looping.changes = { change (5, 1.0, 2), change (1, 1.0, 9) };
    looping.end = 1;
    looping.enabled = true;
    h.engine.setKeyScaleSchedule (looping);
    EXPECT_EQ (h.engine.tmpl->keyScaleChanges.front().root, 9); // sorted by position
    EXPECT_EQ (h.engine.appliedChangeIndex, -1);
    h.renderUntil (4 * measure + 512);
    EXPECT_EQ (h.engine.tmpl->key, 2);
    h.renderUntil (8 * measure + 512);
    EXPECT_EQ (h.engine.tmpl->key, 9);
}

TEST (GenerativeEngineKeyScale, TransposeForKeyChange)
{
    auto t = silent (5);
    t.parts[0].pitchRangeLow = 48; // Generative, C major only
    t.parts[0].pitchRangeHigh = 84;
    t.parts[0].scaleRule = cMajorOnly();
    t.parts[1].kind = PartKind::Midi;
    t.parts[2].kind = PartKind::Midi;
    t.parts[2].midiSnapToScale = true;
    t.parts[3].kind = PartKind::Drum;
    t.parts[3].pitchRangeLow = 48;
    t.parts[3].pitchRangeHigh = 84;
    t.parts[4].pitchRangeLow = 60; // a range narrower than an octave
    t.parts[4].pitchRangeHigh = 64;
    t.parts[4].scaleRule = flat (100);

    struct Case
    {
        const char* name;
        int note, part, oldRoot, oldMode, newRoot, newMode;
        bool drumsInform;
        int expected;
    };
    const Case cases[] = {
        { "tritone up moves down", 60, 0, 0, 0, 6, 0, false, 54 },
        { "five up moves up", 60, 0, 0, 0, 5, 0, false, 65 },
        { "seven up moves down five", 60, 0, 0, 0, 7, 0, false, 55 },
        { "two down", 60, 0, 2, 0, 0, 0, false, 58 },
        { "folded up into the range", 50, 0, 0, 0, 6, 0, false, 56 },
        { "folded down into the range", 84, 0, 0, 0, 5, 0, false, 77 },
        { "a narrow range may leave it outside", 64, 4, 0, 0, 5, 0, false, 57 },
        { "mode change snaps upwards first", 61, 0, 0, 0, 0, 1, false, 62 },
        { "mode change snaps to the nearest", 66, 0, 0, 0, 0, 1, false, 67 },
        { "mode change keeps an allowed note", 64, 0, 0, 0, 0, 1, false, 64 },
        { "MIDI: the same interval", 60, 1, 0, 0, 6, 0, false, 54 },
        { "MIDI: clamped to 127", 125, 1, 0, 0, 5, 0, false, 127 },
        { "MIDI: snapped to the new scale", 61, 2, 0, 0, 0, 1, false, 62 },
        { "MIDI: snapped after the shift", 63, 2, 0, 0, 2, 0, false, 66 },
        { "drums stay", 36, 3, 0, 0, 5, 0, false, 36 },
        { "drums that inform harmony move", 36, 3, 0, 0, 5, 0, true, 53 },
        { "no such part", 60, 7, 0, 0, 5, 0, false, 60 },
        { "a negative part", 60, -1, 0, 0, 5, 0, false, 60 },
    };

    for (const auto& c : cases)
    {
        t.drumsInformHarmony = c.drumsInform;
        EngineHarness h;
        h.load (t);
        EXPECT_EQ (h.engine.transposeForKeyChange (c.note, c.part, c.oldRoot, c.oldMode, c.newRoot, c.newMode), c.expected) << c.name;
    }
}

TEST (GenerativeEngineKeyScale, SetKeyScaleMovesPendingNotesAndCutsClashes)
{
    for (const bool afterSnapshot : { false, true })
    {
        auto t = silent (2);
        t.parts[0].pitchRangeLow = 48;
        t.parts[0].pitchRangeHigh = 84;
        t.parts[1].kind = PartKind::Drum;
        EngineHarness h;
        h.load (t);
        auto& e = h.engine;
        e.position = 1000;

        e.pendingNoteOns.push_back ({ 5000, 60, 1, 0, 9000, false, true, 100 });
        e.pendingNoteOns.push_back ({ 5000, 36, 2, 1, 9000, false, true, 100 });
        e.pendingNoteOffs.push_back ({ 20000, 60, 1, 0, false, 0 }); // C: not in D major
        e.pendingNoteOffs.push_back ({ 20000, 62, 1, 0, false, 0 }); // D: fits
        e.pendingNoteOffs.push_back ({ 20000, 61, 1, 0, true, 0 });  // silenced: nothing to end
        e.pendingNoteOffs.push_back ({ 20000, 37, 2, 1, false, 0 }); // a drum
        e.keyChangeCutCountdown = afterSnapshot ? 16 : 0;

        e.setKeyScale (2, 0);
        EXPECT_EQ (e.tmpl->key, 2);
        EXPECT_EQ (e.pendingNoteOns[0].note, 62);
        EXPECT_EQ (e.pendingNoteOns[1].note, 36);
        EXPECT_EQ (e.pendingNoteOffs[0].end, afterSnapshot ? 1032 : 20000) << afterSnapshot;
        EXPECT_EQ (e.pendingNoteOffs[1].end, 20000);
        EXPECT_EQ (e.pendingNoteOffs[2].end, 20000);
        EXPECT_EQ (e.pendingNoteOffs[3].end, 20000);
        EXPECT_EQ (e.keyChangeCutCountdown, 0);
    }

    // The same key and scale change nothing but the countdown, so that a change 16 quiet calls
    // after a snapshot no longer cuts.
    EngineHarness h;
    h.load (silent());
    auto& e = h.engine;
    e.pendingNoteOns.push_back ({ 5000, 60, 1, 0, 9000, false, true, 100 });
    e.pendingNoteOffs.push_back ({ 20000, 61, 1, 0, false, 0 });
    e.keyChangeCutCountdown = 16;
    for (int i = 0; i < 15; ++i)
        e.setKeyScale (0, 0);
    EXPECT_EQ (e.keyChangeCutCountdown, 1);
    EXPECT_EQ (e.pendingNoteOns[0].note, 60);
    e.setKeyScale (0, 0);
    EXPECT_EQ (e.keyChangeCutCountdown, 0);
    e.setKeyScale (2, 0);
    EXPECT_EQ (e.pendingNoteOffs[0].end, 20000);
    e.setKeyScale (99, 0);
    EXPECT_EQ (e.tmpl->key, 11);
}

TEST (GenerativeEngineKeyScale, ScheduledKeyStaysWhileTheHostPushesItsKeyEveryBlock)
{
    // The processor pushes the host's key parameters (C major) before every block. The schedule
    // changes to D major at measure 3; the notes from then on must stay in D major.
    auto t = templateInC ({ melodyPart (0), melodyPart (1) });
    t.keyScaleScheduleEnabled = true;
    t.keyScaleChanges = { change (1, 1.0, 0), change (3, 1.0, 2) };
    EngineHarness h (48000.0, 512, 21);
    h.load (t);

    int hostRoot = 0;
    h.engine.applyKeyScaleParameters (hostRoot, 0);
    h.afterBlock = [&] { h.engine.applyKeyScaleParameters (hostRoot, 0); };
    h.renderMeasures (8);

    EXPECT_EQ (h.engine.tmpl->key, 2);
    int inD = 0;
    for (const auto& n : h.notes())
    {
        if (n.start < 2 * measure)
            EXPECT_TRUE (inMajorScale (n.note, 0)) << n.start;
        else if (n.start >= 2 * measure + 512)
        {
            EXPECT_TRUE (inMajorScale (n.note, 2)) << n.start;
            ++inD;
        }
    }
    EXPECT_GT (inD, 20);

    // When the host's key itself moves, that is a change the engine follows.
    hostRoot = 4;
    h.renderBlocks (2);
    EXPECT_EQ (h.engine.tmpl->key, 4);
}

TEST (GenerativeEngineKeyScale, PartsPlanningAheadDoNotPullTheScheduleForward)
{
    // A look-ahead pair plans four measures ahead and a pauser 5 ms ahead. The key moves a tritone
    // at measure 5: every note before it is in C major, every note after it in F# major, and the
    // change applies when playback reaches it, not when a part planning ahead does.
    auto leader = melodyPart (0);
    auto follower = melodyPart (1);
    follower.lookAheadEnabled = true;
    follower.lookAheadWatchPart = 0;
    follower.lookAheadProbability = 1.0f;
    auto spread = chordPart (2);
    spread.chordArpeggiate = true;
    spread.chordArpeggiateProbability = 1.0f;
    spread.arpStyle = 1; // notes over the whole measure
    auto pauser = melodyPart (3);
    pauser.pauseTargetPart = 2;
    auto t = templateInC ({ leader, follower, spread, pauser });
    t.keyScaleScheduleEnabled = true;
    t.keyScaleChanges = { change (1, 1.0, 0), change (5, 1.0, 6) };

    EngineHarness h (48000.0, 512, 8);
    h.load (t);
    int64 appliedAt = -1;
    h.afterBlock = [&]
    {
        if (appliedAt < 0 && h.engine.tmpl->key == 6)
            appliedAt = h.engine.position;
    };
    h.renderMeasures (10);

    EXPECT_GE (appliedAt, 4 * measure);
    EXPECT_LE (appliedAt, 4 * measure + 1024);
    int before = 0, after = 0;
    for (const auto& n : h.notes())
    {
        if (n.start < 4 * measure)
        {
            EXPECT_TRUE (inMajorScale (n.note, 0)) << n.start << " ch " << n.channel;
            ++before;
        }
        else if (n.start >= 4 * measure + 512)
        {
            EXPECT_TRUE (inMajorScale (n.note, 6)) << n.start << " ch " << n.channel;
            ++after;
        }
    }
    EXPECT_GT (before, 20);
    EXPECT_GT (after, 20);
}

TEST (GenerativeEngineKeyScale, AChangeInsideABlockMovesPendingNotesOnce)
{
    // C major to C minor at measure 5, in blocks of 700 samples, so that one block holds the
    // change and a chord part's event on it. A pending A (69) moves once, to Bb (70); moved back
    // and forth it would end on C (72).
    auto chords = chordPart (0);
    auto t = templateInC ({ chords, melodyPart (1) });
    t.keyScaleScheduleEnabled = true;
    t.keyScaleChanges = { change (1, 1.0, 0), change (5, 1.0, 0, 1) };

    EngineHarness h (48000.0, 700, 4);
    h.load (t);
    h.engine.pendingNoteOns.push_back ({ 8 * measure, 69, 2, 1, 8 * measure + 1000, false, true, 100 });
    h.renderUntil (6 * measure);

    EXPECT_EQ (h.engine.tmpl->mode, 1);
    const auto it = std::find_if (h.engine.pendingNoteOns.begin(), h.engine.pendingNoteOns.end(),
                                  [] (const PendingNoteOn& n) { return n.start == 8 * measure; });
    ASSERT_NE (it, h.engine.pendingNoteOns.end());
    EXPECT_EQ (it->note, 70);
}

TEST (GenerativeEngineKeyScale, EndScheduleEndsThePiece)
{
    // Changes at measures 1 and 3 with end mode "end": the piece lasts 4 measures. A look-ahead
    // pair plans four measures ahead, which must not end the piece early. Notes whose attack of
    // 0.5 s (plus 50 ms) would reach past the end are not sent.
    auto leader = melodyPart (0);
    leader.rhythmRule = { 0, 0, 0, 0, 0, 0, 0, 0, 100 };
    leader.attack = 0.5f;
    auto follower = melodyPart (1);
    follower.lookAheadEnabled = true;
    follower.lookAheadWatchPart = 0;
    auto t = templateInC ({ leader, follower });
    t.keyScaleScheduleEnabled = true;
    t.keyScaleScheduleEnd = 2;
    t.keyScaleChanges = { change (1, 1.0, 0), change (3, 1.0, 5) };

    EngineHarness h;
    h.load (t);
    h.renderUntil (4 * measure - 512);
    EXPECT_FALSE (h.engine.scheduleEnded);
    h.renderUntil (4 * measure + 1024);
    EXPECT_TRUE (h.engine.scheduleEnded);

    const int64 lastStart = 4 * measure - 26400;
    int nearTheEnd = 0;
    for (const auto& n : h.notesOnChannel (1))
    {
        EXPECT_LT (n.start, lastStart);
        nearTheEnd += n.start >= lastStart - 24000 ? 1 : 0;
    }
    EXPECT_GT (nearTheEnd, 2);
}
