// Look-ahead windows, synced followers, the look-ahead setter and pause targets end to end.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// A melody part that plays one-beat notes on every beat, without micro delay.
GenerativePart beatPart (int index, int low, int high)
{
    auto p = melodyPart (index);
    p.rhythmRule = {};
    p.pitchRangeLow = low;
    p.pitchRangeHigh = high;
    return p;
}

GenerativePart follower (int index, int watch, bool sync, int mode, float probability)
{
    auto p = beatPart (index, 60, 72);
    p.lookAheadEnabled = true;
    p.lookAheadWatchPart = watch;
    p.lookAheadSyncEnabled = sync;
    p.lookAheadMode = mode;
    p.lookAheadProbability = probability;
    return p;
}

std::map<int64, int> startsOn (const EngineHarness& h, int channel)
{
    std::map<int64, int> starts;
    for (const auto& n : h.notesOnChannel (channel))
        starts[n.start] = n.note;
    return starts;
}
} // namespace

TEST (GenerativeEngineLookAhead, WindowsLieOnMultiplesOfTheirLength)
{
    // 4/4 at 120 BPM and 48 kHz: a measure is 96000 samples.
    struct Case
    {
        float measures;
        int64 window;
    };
    for (const auto c : { Case { 2.0f, 192000 }, Case { 1.0f, 96000 }, Case { 1.5f, 144000 }, Case { 0.0f, 1 } })
    {
        auto t = templateInC ({ beatPart (0, 48, 60), follower (1, 0, false, 0, 0.5f) });
        t.parts[1].lookAheadMeasures = c.measures;
        t.parts[1].rhythmRule = { 0, 0, 0, 0, 0, 0, 0, 0, 100 }; // quarter-beat events
        EngineHarness h;
        h.load (t);

        std::set<int64> ends;
        std::set<bool> following;
        h.afterBlock = [&]
        {
            ends.insert (h.engine.playStates[1].lookAheadWindowEnd);
            following.insert (h.engine.playStates[1].followingThisWindow);
        };
        h.renderMeasures (24);

        ASSERT_GT (ends.size(), 2u) << c.measures;
        for (auto end : ends)
            EXPECT_EQ (end % c.window, 0) << c.measures << ": " << end;
        EXPECT_EQ (following.size(), 2u) << c.measures; // both outcomes of the window draw occur
    }
}

TEST (GenerativeEngineLookAhead, ProbabilityZeroNeverFollowsOneAlwaysDoes)
{
    for (const auto probability : { 0.0f, 1.0f })
    {
        EngineHarness h;
        h.load (templateInC ({ beatPart (0, 48, 60), follower (1, 0, false, 1, probability) }));
        bool sawOther = false;
        h.afterBlock = [&] { sawOther = sawOther || h.engine.playStates[1].followingThisWindow != (probability > 0.5f); };
        h.renderMeasures (16);
        EXPECT_FALSE (sawOther) << probability;

        // A following Unison part doubles the note its leader sounds, folded into its own range.
        const auto leader = startsOn (h, 1);
        const auto own = startsOn (h, 2);
        int doubled = 0;
        for (const auto& [start, note] : own)
        {
            const auto it = leader.find (start);
            if (it != leader.end() && note == GenerativeEngine::foldIntoRange (it->second, 60, 72))
                ++doubled;
        }
        if (probability > 0.5f)
            EXPECT_EQ (doubled, (int) own.size());
        else
            EXPECT_LT (doubled, (int) own.size() / 2);
    }
}

TEST (GenerativeEngineLookAhead, SyncedUnisonFollowerPlaysTheLeadersNoteAtTheLeadersSample)
{
    // The leader plays below the follower's range, with rests and a rhythm of its own; the follower
    // is held for its own articulation (0.3) of the leader's slot.
    auto leader = beatPart (0, 40, 55);
    leader.rhythmRule = { 0, 0, 20, 0, 50, 0, 30, 0, 0 };
    leader.restProbability = 0.3;
    leader.articulation = 1.0f;
    auto f = follower (1, 0, true, 1, 1.0f);
    f.articulation = 0.0f;
    // A follower of the follower, in Harmonize, plays whenever the first leader does.
    auto second = follower (2, 1, true, 0, 1.0f);
    second.pitchRangeLow = 72;
    second.pitchRangeHigh = 84;

    EngineHarness h (48000.0, 256, 11);
    h.load (templateInC ({ leader, f, second }));
    h.renderMeasures (32);

    const auto leaderNotes = h.notesOnChannel (1);
    const auto followerNotes = h.notesOnChannel (2);
    const auto secondStarts = startsOn (h, 3);
    ASSERT_GT (leaderNotes.size(), 40u);
    ASSERT_EQ (followerNotes.size(), leaderNotes.size());
    ASSERT_EQ (secondStarts.size(), leaderNotes.size());

    for (size_t i = 0; i < leaderNotes.size(); ++i)
    {
        const auto& l = leaderNotes[i];
        const auto& n = followerNotes[i];
        EXPECT_EQ (n.start, l.start);
        EXPECT_EQ (n.note, GenerativeEngine::foldIntoRange (l.note, 60, 72));
        ASSERT_TRUE (n.note >= 60 && n.note <= 72);

        // The leader's slot from its own length (0.98 of the slot): 1, 2 or 0.5 beats.
        const int64 slot = l.length() > 40000 ? 48000 : (l.length() > 20000 ? 24000 : 12000);
        EXPECT_EQ (n.length(), (int64) ((double) slot * (double) 0.3f)) << l.length();
        EXPECT_EQ (secondStarts.count (l.start), 1u);
    }
}

TEST (GenerativeEngineLookAhead, SetPartLookAheadBreaksCyclesOfSyncedFollowers)
{
    struct Case
    {
        const char* name;
        std::function<void (GenerativeTemplate&)> links; // the links already in place
        int part, watch;
        bool enabled, sync;
        float probability;
        int expectWatch;
        bool expectSync;
        float expectProbability;
    };
    const auto link = [] (GenerativeTemplate& t, int part, int watch, bool sync)
    {
        t.parts[(size_t) part].lookAheadEnabled = true;
        t.parts[(size_t) part].lookAheadWatchPart = watch;
        t.parts[(size_t) part].lookAheadSyncEnabled = sync;
    };
    const Case cases[] = {
        { "two parts", [&] (GenerativeTemplate& t) { link (t, 1, 0, true); }, 0, 1, true, true, 0.5f, 1, false, 0.5f },
        { "a chain of three", [&] (GenerativeTemplate& t) { link (t, 2, 1, true); link (t, 1, 0, true); }, 0, 2, true, true, 0.5f, 2, false, 0.5f },
        { "an unsynced link ends the chain", [&] (GenerativeTemplate& t) { link (t, 1, 0, false); }, 0, 1, true, true, 0.5f, 1, true, 0.5f },
        { "a disabled link ends the chain", [&] (GenerativeTemplate& t) { link (t, 1, 0, true); t.parts[1].lookAheadEnabled = false; }, 0, 1, true, true, 0.5f, 1, true, 0.5f },
        { "no cycle", [&] (GenerativeTemplate& t) { link (t, 2, 1, true); }, 1, 0, true, true, 0.5f, 0, true, 0.5f },
        { "disabled links are not checked", [&] (GenerativeTemplate& t) { link (t, 1, 0, true); }, 0, 1, false, true, 0.5f, 1, true, 0.5f },
        { "watching itself unlinks", [] (GenerativeTemplate&) {}, 1, 1, true, true, 2.0f, -1, true, 1.0f },
        { "watching no part unlinks", [] (GenerativeTemplate&) {}, 1, 7, true, false, -1.0f, -1, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto t = templateInC ({ melodyPart (0), melodyPart (1), melodyPart (2) });
        c.links (t);
        EngineHarness h;
        h.load (t);
        h.engine.setPartLookAhead (c.part, c.enabled, c.watch, c.sync, 1, 2.0f, c.probability);

        const auto& p = h.engine.tmpl->parts[(size_t) c.part];
        EXPECT_EQ (p.lookAheadWatchPart, c.expectWatch) << c.name;
        EXPECT_EQ (p.lookAheadSyncEnabled, c.expectSync) << c.name;
        EXPECT_EQ (p.lookAheadEnabled, c.enabled) << c.name;
        EXPECT_EQ (p.lookAheadProbability, c.expectProbability) << c.name;
        EXPECT_EQ (p.lookAheadMode, 1) << c.name;
        EXPECT_EQ (p.lookAheadMeasures, 2.0f) << c.name;
    }

    // An index that names no part changes nothing.
    EngineHarness h;
    h.load (templateInC ({ melodyPart (0) }));
    const auto before = h.engine.tmpl->parts;
    h.engine.setPartLookAhead (1, true, 0, true, 1, 1.0f, 1.0f);
    h.engine.setPartLookAhead (-1, true, 0, true, 1, 1.0f, 1.0f);
    EXPECT_TRUE (h.engine.tmpl->parts == before);
}

TEST (GenerativeEngineLookAhead, ACycleOfSyncedFollowersFromAFileDoesNotRecurse)
{
    // Each part of a circle watches the next with sync and always follows. Part 0 plays its first
    // window on its own (its draw for it already made), as chords of 3/4 measure. Its second chord
    // moves up to the measure line, where its window ends, so when its note comes back round the
    // circle it now follows the part that follows it: the chain must not enter it again.
    for (const auto size : { 2, 3 })
    {
        std::vector<GenerativePart> parts;
        for (int i = 0; i < size; ++i)
        {
            auto p = i == 0 ? chordPart (0) : beatPart (i, 60, 72);
            p.chordRate = 0.75f;
            p.lookAheadEnabled = true;
            p.lookAheadWatchPart = (i + 1) % size;
            p.lookAheadSyncEnabled = true;
            p.lookAheadMode = i % 2;
            p.lookAheadProbability = 1.0f;
            parts.push_back (p);
        }

        EngineHarness h;
        h.load (templateInC (parts)); // through a file, where nothing checks the links
        h.engine.playStates[0].lookAheadWindowEnd = 96000;
        h.renderMeasures (16);

        EXPECT_GE (h.engine.position, 16 * h.engine.measureSamples());
        EXPECT_GT (h.countNoteOns (1), 0) << size;
        EXPECT_GT (h.countNoteOns (size), 0) << size;
        EXPECT_LT (h.engine.pendingNoteOns.size(), 200u);
    }
}

TEST (GenerativeEngineLookAhead, PauserSilencesATargetNoteThreeMillisecondsBeforeItsSlot)
{
    // The pauser's first slot begins at measure 2; the target's single note comes 3 or 6 ms
    // earlier. The pauser plans 5 ms ahead and decides first, so the 3 ms note is silenced.
    struct Case
    {
        int gapMs;
        int blockSize;
        bool heard;
    };
    for (const auto c : { Case { 3, 512, false }, Case { 6, 512, true }, Case { 3, 64, false }, Case { 6, 37, true } })
    {
        auto target = beatPart (0, 60, 72);
        target.rhythmRule = { 100, 0, 0, 0, 0, 0, 0, 0, 0 }; // one note per measure
        auto pauser = beatPart (1, 48, 59);
        pauser.pauseTargetPart = 0;

        EngineHarness h (48000.0, c.blockSize, 5);
        h.load (templateInC ({ target, pauser }));
        const int64 slot = 96000, noteOn = slot - c.gapMs * 48;
        h.engine.playStates[0].nextEventTime = noteOn;
        h.engine.playStates[1].nextEventTime = slot;
        h.renderUntil (slot + 1000);

        int heard = 0;
        for (const auto& n : h.notesOnChannel (1))
            heard += n.start == noteOn ? 1 : 0;
        EXPECT_EQ (heard, c.heard ? 1 : 0) << c.gapMs << " ms, blocks of " << c.blockSize;
        EXPECT_EQ (h.notesOnChannel (2).front().start, slot);
    }
}
