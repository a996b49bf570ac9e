// The block loop: event order, silencing, offsets, repeatability, sample-rate changes and the
// absence of allocation while rendering.

#include "AllocationCounter.h"
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <optional>

#include <limits>
#include <map>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// Fifteen busy parts: chords with strums and spreads, runs, quick melodies, a pauser and a
// look-ahead pair.
GenerativeTemplate denseTemplate()
{
    // The parts come in three groups of five, and each index fixes both the group and the details:
    // 0 to 4 are chords, 5 to 9 are melodies with runs, 10 to 14 are melodies with their own
    // rhythm rule. Tests that start from this template address parts by these indices.
    std::vector<GenerativePart> parts;
    for (int i = 0; i < 15; ++i)
    {
        auto p = i < 5 ? chordPart (i, (i * 3) % 15) : melodyPart (i);
        p.articulation = 0.8f;
        p.microDelayMs = 8.0f;
        if (i < 5)
        {
            // Even and odd chord parts differ in rate and arpeggio style, while the voicing cycles
            // through 0, 1, 2, 3, 0. The pitch ranges climb by four semitones a part, from 40..70
            // for part 0 to 56..86 for part 4.
            p.chordRate = i % 2 == 0 ? 0.25f : 0.5f;
            p.chordArpeggiate = true;
            p.chordArpeggiateProbability = 0.6f;
            p.arpStyle = i % 2;
            p.voicing = i % 4;
            p.pitchRangeLow = 40 + i * 4;
            p.pitchRangeHigh = 70 + i * 4;
        }
        else if (i < 10)
        {
            p.runProbability = 0.5f;
            p.randomizeRunNoteLength = true;
            p.restProbability = 0.1;
        }
        else
        {
            p.rhythmRule = { 0, 0, 0, 0, 10, 20, 60, 30, 80 };
            p.restProbability = 0.05;
        }
        parts.push_back (p);
    }
    // Both links stay inside the last group: part 14 pauses part 13, and part 12 follows part 11.
    // The indices are positions in the vector, so they hold only while the loop above pushes the
    // parts in order.
    parts[14].pauseTargetPart = 13;
    parts[12].lookAheadEnabled = true;
    parts[12].lookAheadWatchPart = 11;

    auto t = templateInC (std::move (parts));
    t.tempoBpm = 132.0;
    return t;
}

std::vector<EngineHarness::Event> renderDense (juce::int64 seed, int blocks)
{
    // Each call builds a new harness, so no engine state carries over from an earlier render and
    // the seed is the only thing that differs between two calls with the same number of blocks.
    EngineHarness h (48000.0, 512, seed);
    h.load (denseTemplate());
    h.renderBlocks (blocks);
    return h.events;
}

bool sameEvents (const std::vector<EngineHarness::Event>& a, const std::vector<EngineHarness::Event>& b)
{
    // The size check comes first because the loop indexes b with positions taken from a. The
    // comparison is exact and in order, so two events swapped within the same sample count as a
    // difference.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].on != b[i].on || a[i].channel != b[i].channel || a[i].note != b[i].note
            || a[i].velocity != b[i].velocity)
            return false;
    return true;
}

// Two silent parts (their ranges are inverted, so they never choose a note) for tests that fill
// the queues by hand.
GenerativeTemplate silentParts (int count)
{
    std::vector<GenerativePart> parts;
    for (int i = 0; i < count; ++i)
    {
        auto p = melodyPart (i);
        // Low 80 and high 40 leave no note that is both at least 80 and at most 40. The part still
        // exists, so its index can be used by queued notes and by links from other parts.
        p.pitchRangeLow = 80;
        p.pitchRangeHigh = 40;
        parts.push_back (p);
    }
    return templateInC (std::move (parts));
}

// Renders `warmUp` blocks, then counts the allocations of 20,000 more with a seek halfway through;
// nothing when this build cannot count allocations.
struct SteadyRun
{
    // Covers the counted blocks and the seek between them, but not the warm-up.
    std::int64_t allocations = 0;
    // Summed from the output buffer after each counted block. Callers compare it with a minimum,
    // so that a run that produced next to nothing cannot pass as free of allocations.
    int events = 0;
};

// The block callable must clear `out` before it renders, since the event count is read from that
// buffer after each call and leftovers would be counted again. It must not allocate either,
// because everything it does is inside the count.
template <typename Block>
std::optional<SteadyRun> steadyRun (GenerativeEngine& engine, juce::MidiBuffer& out, Block&& block, int warmUp, int seekMeasure)
{
    // The warm-up runs before the counter exists, so the growth of queues to their working size is
    // not held against the engine.
    for (int i = 0; i < warmUp; ++i)
        block();

    if (! AllocationCounter::isAvailable())
        return std::nullopt;

    SteadyRun run;
    // Counting starts here, after the warm-up, and is read once after the loop. Anything added
    // between these two points becomes part of the measurement.
    AllocationCounter allocations;
    for (int i = 0; i < 20000; ++i)
    {
        block();
        run.events += out.getNumEvents();
        // The seek follows the 10,001st block and lies inside the count, so both the jump itself
        // and the blocks that rebuild the playing state after it must do without allocation.
        if (i == 10000)
            engine.seekToMeasure (seekMeasure);
    }
    run.allocations = allocations.count();
    return run;
}
} // namespace

TEST (GenerativeEngineRender, SameSeedSameEventsAndAReadableMidiFile)
{
    EngineHarness h (48000.0, 512, 1234);
    h.load (denseTemplate());
    h.renderBlocks (4000);

    // Without this minimum, two empty renders would compare equal and the repeatability check
    // below would prove nothing.
    ASSERT_GT (h.events.size(), 1000u);
    EXPECT_TRUE (sameEvents (h.events, renderDense (1234, 4000)));
    // The other seed has to give a different result; otherwise the equality above could come from
    // a render that ignores its seed.
    EXPECT_FALSE (sameEvents (h.events, renderDense (99, 4000)));

    int64 previous = 0;
    for (const auto& e : h.events)
    {
        // Equal times are allowed, because the notes of a chord and the notes of several parts can
        // share a sample. Only a step backwards fails.
        EXPECT_GE (e.time, previous);
        previous = e.time;
    }

    // The .mid is for a person to look at; here it is only read back. Set VESK_ENGINE_MIDI_DIR
    // to keep a copy.
    const juce::TemporaryFile midi (".mid");
    ASSERT_TRUE (h.writeMidiFile (midi.getFile()));
    const auto keepIn = juce::SystemStats::getEnvironmentVariable ("VESK_ENGINE_MIDI_DIR", {});
    if (keepIn.isNotEmpty())
        midi.getFile().copyFileTo (juce::File (keepIn).getChildFile ("dense.mid"));

    // Declared after the temporary file, so the stream is destroyed first and the file is closed
    // by the time its owner deletes it.
    juce::FileInputStream in (midi.getFile());
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    ASSERT_EQ (read.getNumTracks(), 1);
    int noteOns = 0;
    // isNoteOn() is false for a note-on with velocity 0, so the number matches only if each
    // recorded note was written with a real velocity.
    for (const auto* e : *read.getTrack (0))
        noteOns += e->message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (noteOns, h.countNoteOns());
}

TEST (GenerativeEngineRender, NoteOffBeforeNoteOnAtTheSameSample)
{
    EngineHarness h;
    h.load (silentParts (1));
    auto& e = h.engine;
    // The note-on is queued before the note-off of the same sample, so the order expected below
    // must come from the engine and not from the order of insertion. The fifth value, 900, is
    // where this note ends.
    e.pendingNoteOns.push_back ({ 300, 60, 1, 0, 900, false, true, 90 });
    e.pendingNoteOffs.push_back ({ 300, 60, 1, 0, false, 0 });
    e.pendingNoteOffs.push_back ({ 700, 61, 1, 0, true, 0 }); // silenced: no note-off either
    h.renderBlocks (2);

    // Sample 300 gives the old note's end and then the new note's start, and 900 gives the new
    // note's end. If the order at 300 were reversed, the note-off for key 60 would cut the note
    // that had just begun.
    ASSERT_EQ (h.events.size(), 3u);
    EXPECT_FALSE (h.events[0].on);
    EXPECT_EQ (h.events[0].time, 300);
    EXPECT_TRUE (h.events[1].on);
    EXPECT_EQ (h.events[1].time, 300);
    EXPECT_EQ (h.events[1].velocity, 90);
    EXPECT_FALSE (h.events[2].on);
    EXPECT_EQ (h.events[2].time, 900);
}

TEST (GenerativeEngineRender, MessagesClampedIntoTheBlock)
{
    EngineHarness h;
    h.load (silentParts (2));
    auto& e = h.engine;
    // Moves the play position forward by hand, so that there is room for a note that is already
    // late. The block then covers samples 10000 to 10511, and an event's offset is its time minus
    // 10000.
    e.position = 10000;
    // Late (before the block), out-of-range channel and note, velocity above 127, velocity 0.
    e.pendingNoteOns.push_back ({ 9000, 200, 40, 0, 10100, false, true, 300 });
    e.pendingNoteOns.push_back ({ 10200, 61, 0, 1, 10300, false, true, 0 });
    // One block holds both notes whole: 9000 is pulled up to offset 0, while 10100, 10200 and
    // 10300 become 100, 200 and 300.
    h.renderBlock (512);

    ASSERT_EQ (h.buffer.getNumEvents(), 4);
    std::vector<juce::MidiMessage> messages;
    std::vector<int> offsets;
    for (const auto m : h.buffer)
    {
        // getMessage() makes a message with its own data, so the list can be checked after the
        // loop without pointing into the buffer.
        messages.push_back (m.getMessage());
        offsets.push_back (m.samplePosition);
    }
    EXPECT_EQ (offsets[0], 0);
    EXPECT_EQ (messages[0].getChannel(), 16);
    // The note number is masked to seven bits, not limited to the top of the range: 200 becomes
    // 72, not 127. Channel and velocity are limited instead, 40 to 16 and 300 to 127.
    EXPECT_EQ (messages[0].getNoteNumber(), 200 & 0x7F);
    EXPECT_EQ (messages[0].getVelocity(), 127);
    EXPECT_EQ (offsets[1], 100);
    EXPECT_TRUE (messages[1].isNoteOff());
    EXPECT_EQ (offsets[2], 200);
    EXPECT_EQ (messages[2].getChannel(), 1);
    EXPECT_TRUE (messages[2].isNoteOn());
    // Velocity 0 is raised to 1 because MIDI receivers treat a note-on with velocity 0 as a
    // note-off, and the note would never sound.
    EXPECT_EQ (messages[2].getVelocity(), 1);
}

TEST (GenerativeEngineRender, TiesBetweenPartsAtTheSameSample)
{
    // Parts 0 and 1 play one-beat notes together; part 2 never plays and only serves as a link.
    struct Case
    {
        const char* name;
        // Channels count from 1, so 1 means that part 0 was served first and 2 means part 1.
        int firstChannel;
        // Changes the template before it is loaded, for settings that belong to a part.
        std::function<void (GenerativeTemplate&)> setUp;
        // Changes the engine after loading, for play state that exists only once a template is in
        // place.
        std::function<void (GenerativeEngine&)> afterLoad;
    };
    // Part 0 wins a plain tie, so each expected 2 shows a rule that overrides the index. The
    // self-targeting case expects 1 again, as a link to the part itself must not earn priority.
    const Case cases[] = {
        { "lower index first", 1, [] (GenerativeTemplate&) {}, [] (GenerativeEngine&) {} },
        { "a pauser goes first", 2, [] (GenerativeTemplate& t) { t.parts[1].pauseTargetPart = 2; }, [] (GenerativeEngine&) {} },
        { "a look-ahead leader goes first", 2,
          [] (GenerativeTemplate& t)
          {
              t.parts[2].lookAheadEnabled = true;
              t.parts[2].lookAheadWatchPart = 1;
          },
          [] (GenerativeEngine&) {} },
        { "a pause target naming the part itself is no pauser", 1, [] (GenerativeTemplate& t) { t.parts[1].pauseTargetPart = 1; },
          [] (GenerativeEngine&) {} },
        { "a part that just drew a run waits", 2, [] (GenerativeTemplate&) {},
          [] (GenerativeEngine& e) { e.playStates[0].runJustStarted = true; } },
    };

    for (const auto& c : cases)
    {
        auto t = templateInC ({ melodyPart (0), melodyPart (1), melodyPart (2) });
        for (auto& p : t.parts)
            p.rhythmRule = {};
        // Part 2 has an inverted range and adds no events, yet it remains a valid index for the
        // pause and look-ahead links in the cases.
        t.parts[2].pitchRangeLow = 80;
        t.parts[2].pitchRangeHigh = 40;
        c.setUp (t);

        EngineHarness h;
        h.load (t);
        c.afterLoad (h.engine);
        h.renderBlock (512);

        // The block ends before either note does, so the list holds just the two note-ons, in the
        // order in which the engine emitted them.
        ASSERT_EQ (h.events.size(), 2u) << c.name;
        EXPECT_EQ (h.events[0].time, 0) << c.name;
        EXPECT_EQ (h.events[1].time, 0) << c.name;
        EXPECT_EQ (h.events[0].channel, c.firstChannel) << c.name;
    }
}

TEST (GenerativeEngineRender, PauseTargetSilencesWithFiveMillisecondsPreRoll)
{
    // Five milliseconds are 240 samples at 48 kHz. With a gap of 3 ms the slot starts at 1144 and
    // silencing reaches back to 904, which covers the note at 1000. With 6 ms the slot starts at
    // 1288 and silencing reaches back only to 1048, so the note sounds.
    for (const auto gapMs : { 3, 6 })
    {
        auto t = silentParts (2);
        t.parts[1].pauseTargetPart = 0;
        EngineHarness h;
        h.load (t);
        auto& e = h.engine;

        // The pauser's next note slot begins gapMs after the target's note-on.
        const int64 noteOn = 1000, slotStart = noteOn + gapMs * 48;
        e.pendingNoteOns.push_back ({ noteOn, 60, 1, 0, 3000, false, true, 100 });
        // The pauser never plays here. Its interval is entered by hand, which shows that silencing
        // reads these intervals and does not need a note-on from the pauser.
        e.playStates[1].soundingIntervals.push_back ({ slotStart, slotStart + 2000 });
        h.renderBlocks (8);

        EXPECT_EQ (h.countNoteOns (1), gapMs == 3 ? 0 : 1) << gapMs;
    }
}

TEST (GenerativeEngineRender, AMutedPauserStillSilencesItsTarget)
{
    // Part 1 plays legato whole slots and pauses part 0 all the time.
    for (const bool pauserMuted : { false, true })
    {
        auto t = templateInC ({ melodyPart (0), melodyPart (1) });
        t.parts[1].pauseTargetPart = 0;
        // Full articulation fills each slot to its end and leaves no gap in which a note of part 0
        // could slip through.
        t.parts[1].articulation = 1.0f;
        EngineHarness h;
        h.load (t);
        h.engine.partMuted[1] = pauserMuted;
        h.renderMeasures (16);

        // The target stays silent in both runs. Muting takes away the pauser's own note-ons, but
        // the time it would have been sounding still counts against its target.
        EXPECT_EQ (h.countNoteOns (1), 0) << pauserMuted;
        if (pauserMuted)
            EXPECT_EQ (h.countNoteOns (2), 0);
        else
            EXPECT_GT (h.countNoteOns (2), 16);
    }
}

TEST (GenerativeEngineRender, MuteAndSolo)
{
    auto t = templateInC ({ melodyPart (0), melodyPart (1), melodyPart (2) });
    EngineHarness h;
    h.load (t);
    h.renderMeasures (4);
    // Each part must have been heard before the flags change; a part that never played would also
    // pass the later checks for an unchanged count.
    for (int ch = 1; ch <= 3; ++ch)
        ASSERT_GT (h.countNoteOns (ch), 0) << ch;

    // Muting stops new notes on the part at once; the notes it started still end.
    const auto before = h.countNoteOns (2);
    // Set directly on the running engine, without loading the template again. Part 1 is channel 2.
    h.engine.partMuted[1] = true;
    h.renderMeasures (8);
    EXPECT_EQ (h.countNoteOns (2), before);
    for (const auto& n : h.notesOnChannel (2))
        EXPECT_GE (n.end, n.start);

    // Solo: only the soloed part is heard, muted or not.
    const auto ch1 = h.countNoteOns (1), ch3 = h.countNoteOns (3);
    // Part 1 is still muted at this point, so its count can only rise again if solo takes
    // precedence over mute. The other two parts are not muted and must fall silent because of the
    // solo alone.
    h.engine.partSoloed[1] = true;
    h.renderMeasures (8);
    EXPECT_EQ (h.countNoteOns (1), ch1);
    EXPECT_EQ (h.countNoteOns (3), ch3);
    EXPECT_GT (h.countNoteOns (2), before);

    // A note of a part beyond the flags is silenced while anything is soloed.
    h.engine.pendingNoteOns.push_back ({ h.engine.position + 10, 60, 5, 20, h.engine.position + 100, false, true, 100 });
    // The queued note names part 20 on channel 5, although only three parts are loaded. It starts
    // ten samples into this block, so a single block is enough to decide whether it sounds.
    h.renderBlock (512);
    EXPECT_EQ (h.countNoteOns (5), 0);
    h.engine.partSoloed[1] = false;
    // The same note again, now with nothing soloed. That it sounds shows that the solo, and not
    // the unknown part index, silenced the first one.
    h.engine.pendingNoteOns.push_back ({ h.engine.position + 10, 60, 5, 20, h.engine.position + 100, false, true, 100 });
    h.renderBlock (512);
    EXPECT_EQ (h.countNoteOns (5), 1);
}

TEST (GenerativeEngineRender, ChordNotesKeepTheMuteOfTheirScheduling)
{
    for (const bool mutedWhenScheduled : { false, true })
    {
        auto t = templateInC ({ chordPart (0), melodyPart (1) });
        t.parts[0].chordArpeggiate = true;
        t.parts[0].chordArpeggiateProbability = 1.0f; // strum: the later notes start after the block
        // Keeps part 1 from playing on its own, so the only note that can appear on channel 2 is
        // the one queued by hand below.
        t.parts[1].pitchRangeLow = 90;
        t.parts[1].pitchRangeHigh = 10;
        EngineHarness h;
        h.load (t);

        // Must be set before the first block, because that block schedules the whole chord and
        // fixes the mute for all of its notes.
        h.engine.partMuted[0] = mutedWhenScheduled;
        h.renderBlock (512); // the chord of measure 1 is scheduled here
        const auto queued = h.engine.pendingNoteOns.size();
        // At least two strummed notes must still be waiting, in the muted run as well. If the
        // whole chord had already started, flipping the mute below would test nothing.
        ASSERT_GE (queued, 2u);

        // A single note queued now obeys the mute of the moment it starts.
        h.engine.pendingNoteOns.push_back ({ 30000, 70, 2, 1, 31000, false, true, 100 });
        // The chord part's mute is reversed while its later notes are still queued. Part 1 is
        // muted after its note was queued but before that note starts at 30000.
        h.engine.partMuted[0] = ! mutedWhenScheduled;
        h.engine.partMuted[1] = true;
        h.renderUntil (40000);

        // The state at scheduling decides: a chord scheduled while muted stays silent although the
        // part is unmuted by now, and one scheduled while audible plays all three notes although
        // the part is now muted.
        EXPECT_EQ (h.countNoteOns (1), mutedWhenScheduled ? 0 : 3) << mutedWhenScheduled;
        EXPECT_EQ (h.countNoteOns (2), 0);
    }
}

TEST (GenerativeEngineRender, SampleRateChangeLandsOnTheSameMeasure)
{
    // 97 BPM: a measure is 109113.4 samples at 44.1 kHz and 118762.9 at 48 kHz. Part 0 plays a
    // chord on every measure, part 1 whole-measure notes that follow each other without alignment.
    auto melody = melodyPart (1);
    // All the weight is on the first entry, so each draw gives the same whole-measure length.
    melody.rhythmRule = { 100, 0, 0, 0, 0, 0, 0, 0, 0 };
    auto t = templateInC ({ chordPart (0), melody });
    t.tempoBpm = 97.0;

    EngineHarness h (44100.0, 512, 7);
    h.load (t);
    // The grid uses whole samples: 109113.4 is rounded down to 109113 here, and 118762.9 is
    // rounded up to 118763 after the change.
    const auto oldMeasure = h.engine.roundedMeasureSamples();
    ASSERT_EQ (oldMeasure, 109113);
    h.renderUntil (oldMeasure * 5 / 2); // into the middle of measure 3

    // Checks that the old grid is exact before the switch, so that a later mismatch can be blamed
    // on the change of rate.
    for (const auto& n : h.notes())
        EXPECT_EQ (n.start % oldMeasure, 0) << n.start;

    // Marks where the events of the new rate begin. Earlier times are in 44.1 kHz samples and
    // cannot be compared with the new measure length.
    const auto switchedAt = h.events.size();
    const auto positionBefore = h.engine.position;
    // The position must be converted along with the rate. About two and a half measures is sample
    // 272782 on the old grid and roughly 296900 on the new one; left unconverted, it would fall
    // near measure 2.3.
    h.engine.setSampleRate (48000.0);
    const auto newMeasure = h.engine.roundedMeasureSamples();
    ASSERT_EQ (newMeasure, 118763);

    h.renderMeasures (10);

    std::map<int, std::vector<int64>> starts;
    for (size_t i = switchedAt; i < h.events.size(); ++i)
        if (h.events[i].on)
            starts[h.events[i].channel].push_back (h.events[i].time);
    ASSERT_FALSE (starts[1].empty());
    ASSERT_FALSE (starts[2].empty());

    // Both parts come back exactly at the start of measure 4 of the new grid; the chords stay on
    // every measure.
    EXPECT_EQ (starts[1].front(), 3 * newMeasure);
    // Measure 4 begins after three full measures, at sample 356289. For part 1 only this first
    // start is checked, while the chords are held to the grid throughout.
    EXPECT_EQ (starts[2].front(), 3 * newMeasure);
    for (auto s : starts[1])
        EXPECT_EQ (s % newMeasure, 0) << s;
    // Compares positions in measures, as the sample counts belong to different rates. The
    // tolerance of 0.01 measure is about 1188 samples, which leaves room for rendering in steps of
    // 512.
    EXPECT_NEAR ((double) h.engine.position / newMeasure, (double) positionBefore / oldMeasure + 10.0, 0.01);
}

TEST (GenerativeEngineRender, SteadyRenderingAllocatesNothing)
{
    EngineHarness h (48000.0, 512, 5);
    h.load (denseTemplate());
    h.renderBlocks (3000); // warm-up: let the queues reach their working size

    // The counted loop calls the engine directly, because the harness also records each event in a
    // growing list, and that growth would be counted.
    GenerativeEngine& engine = h.engine;
    juce::MidiBuffer out;
    // Reserves the space before counting. Clearing a MidiBuffer keeps its storage, so adding
    // events later does not have to enlarge it.
    out.ensureSize (16384);
    int events = 0;

    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    {
        AllocationCounter allocations;
        for (int i = 0; i < 20000; ++i)
        {
            out.clear();
            engine.renderNextBlock (out, 512);
            events += out.getNumEvents();
        }
        EXPECT_EQ (allocations.count(), 0);
    }
    // Shows that the counted blocks carried real work; a silent engine would also have allocated
    // nothing.
    EXPECT_GT (events, 10000);

    // The processor restarts playback from the audio thread.
    AllocationCounter restart;
    // The block after the reset belongs to the same count, since that is where the parts start to
    // schedule from the beginning again.
    engine.reset();
    engine.renderNextBlock (out, 512);
    EXPECT_EQ (restart.count(), 0);
}

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinite = std::numeric_limits<float>::infinity();
constexpr auto maxInt = std::numeric_limits<int>::max();
} // namespace

TEST (GenerativeEngineRender, HostileTemplateValuesStayBounded)
{
    struct Case
    {
        const char* name;
        // Receives the whole template and its part 0. Part 1 stays an ordinary melody unless a
        // case reaches it through the template.
        std::function<void (GenerativeTemplate&, GenerativePart&)> change;
    };
    const Case cases[] = {
        { "huge pitch range", [] (GenerativeTemplate&, GenerativePart& p) { p.pitchRangeLow = -1000000000; p.pitchRangeHigh = 1000000000; } },
        { "extreme pitch range", [] (GenerativeTemplate&, GenerativePart& p) { p.pitchRangeLow = std::numeric_limits<int>::min(); p.pitchRangeHigh = maxInt; } },
        { "huge phrases", [] (GenerativeTemplate&, GenerativePart& p) { p.runProbability = 1.0f; p.phraseLength = maxInt; p.phraseLengthRange = maxInt; p.runRoundRobinCount = maxInt; } },
        { "negative phrases", [] (GenerativeTemplate&, GenerativePart& p) { p.runProbability = 1.0f; p.phraseLength = -5; p.phraseLengthRange = -maxInt; } },
        { "NaN tempo multiplier", [] (GenerativeTemplate&, GenerativePart& p) { p.tempoMultiplier = notANumber; } },
        { "infinite tempo multiplier", [] (GenerativeTemplate&, GenerativePart& p) { p.tempoMultiplier = infinite; } },
        { "NaN chord rate", [] (GenerativeTemplate&, GenerativePart& p) { p.chordMode = true; p.chordRate = notANumber; } },
        { "infinite chord rate", [] (GenerativeTemplate&, GenerativePart& p) { p.chordMode = true; p.chordRate = infinite; p.chordType = 14; } },
        { "odd chord settings", [] (GenerativeTemplate&, GenerativePart& p) { p.chordMode = true; p.chordType = -3; p.voicing = 99; p.arpStyle = -1; p.chordArpeggiate = true; p.chordArpeggiateProbability = notANumber; } },
        { "NaN articulation and delay", [] (GenerativeTemplate&, GenerativePart& p) { p.articulation = notANumber; p.microDelayMs = infinite; } },
        { "NaN probabilities", [] (GenerativeTemplate&, GenerativePart& p) { p.restProbability = (double) notANumber; p.runProbability = notANumber; } },
        { "NaN tempo", [] (GenerativeTemplate& t, GenerativePart&) { t.tempoBpm = (double) notANumber; } },
        { "infinite tempo", [] (GenerativeTemplate& t, GenerativePart&) { t.tempoBpm = (double) infinite; } },
        { "huge tempo with chords", [] (GenerativeTemplate& t, GenerativePart& p) { t.tempoBpm = 1.0e300; p.chordMode = true; } },
        { "huge tempo multiplier on a look-ahead leader",
          [] (GenerativeTemplate& t, GenerativePart& p)
          {
              // The leader's slots become vanishingly short while part 1 has to look ahead at
              // them, so the search for the leader's next notes needs a limit of its own.
              p.tempoMultiplier = 1.0e30f;
              t.parts[1].lookAheadEnabled = true;
              t.parts[1].lookAheadWatchPart = 0;
          } },
        { "zero meter", [] (GenerativeTemplate& t, GenerativePart&) { t.meterNumerator = 0; t.meterDenominator = 0; } },
        { "huge meter", [] (GenerativeTemplate& t, GenerativePart&) { t.meterNumerator = maxInt; t.meterDenominator = 1; } },
        { "key outside 0..11", [] (GenerativeTemplate& t, GenerativePart&) { t.key = -7000; } },
        { "odd rule weights", [] (GenerativeTemplate&, GenerativePart& p) { p.rhythmRule = { -5, maxInt, maxInt, 0, 0, 0, 0, 0, maxInt }; p.nextNoteRule.fill (maxInt); } },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (48000.0, 512, 3);
        // Loading happens with ordinary values, and the case is applied afterwards to the template
        // the engine already holds.
        h.load (templateInC ({ melodyPart (0), melodyPart (1) }));
        // Straight into the engine's template: these values never pass a reader.
        c.change (*h.engine.tmpl, h.engine.tmpl->parts[0]);
        // Returning from this call is part of the check: a note length that collapses to zero or
        // is not a number could keep a scheduling loop from ever moving on.
        h.renderBlocks (400);

        // The position must advance by 204800 samples whatever the tempo or meter says, because it
        // follows the rendered samples and not musical time.
        EXPECT_EQ (h.engine.position, 400 * 512) << c.name;
        for (const auto& e : h.events)
        {
            // Asserts instead of expecting, so that a bad case stops at its first wrong note and
            // does not report thousands of them.
            ASSERT_GE (e.note, 0) << c.name;
            ASSERT_LE (e.note, 127) << c.name;
        }
        // Limits how far ahead the engine may queue. Extreme speeds could otherwise fill the
        // queues with more notes than the blocks can ever use up.
        EXPECT_LT (h.engine.pendingNoteOns.size() + h.engine.pendingNoteOffs.size(), 5000u) << c.name;
    }
}

TEST (GenerativeEngineRender, LinkedPartsAndAKeyScheduleAllocateNothing)
{
    // Synced followers in a chain (one in chord mode), a pauser, and a looping key/scale schedule
    // that changes key and mode every two measures; the processor's pushes before each block and
    // its restart at a measure happen on the audio thread too.
    auto t = denseTemplate();
    // Part 6 watches part 5 and part 7 watches part 6, so part 7 depends on a part that is itself
    // a follower.
    for (const auto i : { 6, 7 })
    {
        auto& p = t.parts[(size_t) i];
        p.lookAheadEnabled = true;
        p.lookAheadWatchPart = i - 1;
        p.lookAheadSyncEnabled = true;
        p.lookAheadProbability = 0.7f;
        p.lookAheadMode = i % 2;
    }
    t.parts[1].lookAheadEnabled = true;
    // Chord part 1 watches a part with a higher index, so the engine cannot rely on leaders coming
    // before their followers in the list.
    t.parts[1].lookAheadWatchPart = 8;
    t.parts[1].lookAheadSyncEnabled = true;
    t.parts[1].lookAheadProbability = 1.0f;
    t.keyScaleScheduleEnabled = true;
    t.keyScaleScheduleEnd = 1;
    for (int i = 0; i < 8; ++i)
    {
        KeyScaleChange c;
        // The changes fall on measures 1, 3, 5 and so on up to 15, with roots 0, 5, 10, 3, 8, 1,
        // 6, 11. At 132 BPM the counted run lasts about 117 measures, so the schedule is passed
        // many times.
        c.measure = 1 + 2 * i;
        c.root = (i * 5) % 12;
        c.mode = i % 3;
        t.keyScaleChanges.push_back (c);
    }

    EngineHarness h (48000.0, 512, 9);
    h.load (t);
    auto& engine = h.engine;
    juce::MidiBuffer out;
    out.ensureSize (16384);
    const auto block = [&]
    {
        // The host's key and scale are pushed before each block although the schedule is on, so
        // both sources of the key are at work in the same run.
        engine.applyKeyScaleParameters (0, 0);
        engine.setPartLookAhead (6, true, 5, true, 0, 1.0f, 0.7f);
        engine.keyChangeCutCountdown = 16;
        // steadyRun adds up the buffer's events after each block, so the previous block's events
        // have to go first.
        out.clear();
        engine.renderNextBlock (out, 512);
    };
    // The seek goes to measure 5, which is one of the scheduled key changes, so the jump and the
    // change of key meet.
    const auto run = steadyRun (engine, out, block, 3000, 5);
    if (! run)
        GTEST_SKIP() << "allocations are not counted in this build";
    EXPECT_EQ (run->allocations, 0);
    EXPECT_GT (run->events, 10000);
}

TEST (GenerativeEngineRender, DrumMidiAndAutomatedPartsAllocateNothing)
{
    // Five chord and melody parts, five Drum parts of 32 steps with ratchets, swing and Euclidean
    // lanes, five MIDI parts with loops along their arrangements, automation lanes that loop by
    // chance or run along the timeline, and a looping key/scale schedule.
    auto t = denseTemplate();
    // Drops parts 5 to 14 together with the pause and look-ahead links among them. The loops below
    // append in index order, so each new part's number again equals its position.
    t.parts.resize (5);
    for (int i = 5; i < 10; ++i)
    {
        auto p = melodyPart (i);
        p.kind = PartKind::Drum;
        p.drumSteps = 32;
        // Parts 6 and 8 use resolution 3 with swing unit 1, parts 5, 7 and 9 resolution 5 with
        // swing unit 2, so both combinations run side by side.
        p.drumResolution = i % 2 == 0 ? 3 : 5;
        p.drumSwing = 0.3f;
        p.drumSwingUnit = 1 + i % 2;
        p.microDelayMs = 4.0f;
        p.restProbability = 0.05;
        for (int l = 0; l < 4; ++l)
        {
            DrumLane lane;
            lane.key = 36 + l * 2;
            for (int s = 0; s < 32; ++s)
            {
                // Every third step sounds, shifted by one from lane to lane. The loudest value is
                // 90 + 31 = 121, which stays within the MIDI range.
                lane.velocities[(size_t) s] = (std::uint8_t) ((s + l) % 3 == 0 ? 90 + s : 0);
                lane.probabilities[(size_t) s] = (std::uint8_t) (50 + s);
                lane.ratchets[(size_t) s] = (std::uint8_t) (1 + (s + l) % 4);
            }
            // Only the last lane is Euclidean. Its 13 steps do not divide the part's 32, so the
            // lane and the grid around it do not repeat together.
            lane.euclidean = l == 3;
            lane.euclideanSteps = 13;
            lane.euclideanPulses = 5;
            lane.velocityLevel = 100;
            p.drumLanes.push_back (lane);
        }
        t.parts.push_back (p);
    }
    for (int i = 10; i < 15; ++i)
    {
        auto p = melodyPart (i);
        p.kind = PartKind::Midi;
        p.midiPlayPercent = 0.7f;
        p.midiSnapToScale = i % 2 == 0;
        p.microDelayMs = 3.0f;
        // The five parts enter in measures 2, 3, 1, 2 and 3, and the odd ones rest for a measure
        // between their stretches, so entries and exits are spread over the timeline.
        p.arrangeEnterMeasure = 1 + i % 3;
        p.arrangeLengthMeasures = 3;
        p.arrangeRestMeasures = i % 2;
        p.tempoMultiplier = i == 14 ? 4.0f : 1.0f;
        t.parts.push_back (p);
    }
    for (int i = 0; i < 15; i += 2)
    {
        // For even parts i % 4 is 0 or 2. Parts 0, 4, 8 and 12 therefore get a timeline in lane 0,
        // and parts 2, 6, 10 and 14 a loop in lane 2. The override and the status check further
        // down rely on these places.
        auto& lane = t.parts[(size_t) i].automation[(size_t) (i % 4)];
        lane.mode = i % 4 == 0 ? AutomationLane::timeline : AutomationLane::loop;
        lane.length = 1.5f;
        lane.chance = 0.6f;
        lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.9f }, { 1.5f, 0.4f } };
        if (lane.mode == AutomationLane::timeline)
            lane.points = { { 1.0f, 0.2f }, { 4.0f, 0.9f } };
    }
    t.parts[1].lookAheadEnabled = true;
    t.parts[1].lookAheadWatchPart = 10; // a synced follower of a MIDI part
    t.parts[1].lookAheadSyncEnabled = true;
    t.parts[1].lookAheadProbability = 0.8f;
    t.keyScaleScheduleEnabled = true;
    t.keyScaleScheduleEnd = 1;
    for (int i = 0; i < 4; ++i)
    {
        KeyScaleChange c;
        c.measure = 1 + 4 * i;
        c.root = (i * 7) % 12;
        c.mode = i % 2;
        t.keyScaleChanges.push_back (c);
    }

    EngineHarness h (48000.0, 512, 13);
    h.load (t);
    auto& engine = h.engine;
    for (int i = 10; i < 15; ++i)
    {
        PartMidiSequence loop;
        // The lengths are 4, 5, 3, 4 and 5 beats. The last note starts at 2.75 + 0.1 = 2.85 beats,
        // so all twelve fit even into the shortest loop.
        loop.loopLengthBeats = 3.0 + i % 3;
        loop.keyRoot = i % 12;
        for (int n = 0; n < 12; ++n)
            loop.notes.push_back ({ n * 0.25 + (n % 3) * 0.05, 0.2 + 0.1 * (n % 4), 48 + (n * 5) % 24, (std::uint8_t) (40 + n * 7) });
        engine.setPartMidiSequence (i, loop);
    }

    juce::MidiBuffer out;
    out.ensureSize (16384);
    int blocks = 0;
    const auto block = [&]
    {
        engine.applyKeyScaleParameters (0, 0);
        // Switches the override of part 2's looping lane every 500 blocks: off at block 500, on at
        // 1000, off at 1500. Warm-up blocks are counted too, so the measured part begins with it
        // on, and both directions occur while allocations are counted.
        if (++blocks % 500 == 0)
            engine.playStates[2].lanes[2].overridden.exchange (blocks % 1000 == 0);
        out.clear();
        engine.renderNextBlock (out, 512);
    };
    // Measure 9 is again the place of a scheduled key change. The warm-up is longer than in the
    // test above, as drums and MIDI loops add to the queues.
    const auto run = steadyRun (engine, out, block, 4000, 9);
    if (! run)
        GTEST_SKIP() << "allocations are not counted in this build";
    EXPECT_EQ (run->allocations, 0);
    EXPECT_GT (run->events, 50000);
    EXPECT_EQ (engine.automationLaneStatus (4, 0), 2);
}

TEST (GenerativeEngineRender, HostileDrumAndMidiValuesStayBounded)
{
    struct Case
    {
        const char* name;
        // The loop is handed over separately because it is not part of the template; it reaches
        // the engine through its own call.
        std::function<void (GenerativePart& drums, GenerativePart& midi, PartMidiSequence& loop)> change;
    };
    const Case cases[] = {
        { "odd grid settings", [] (GenerativePart& d, GenerativePart&, PartMidiSequence&) { d.drumSteps = std::numeric_limits<int>::min(); d.drumResolution = 99; d.drumSwingUnit = -5; d.drumSwing = notANumber; } },
        { "odd lane settings",
          [] (GenerativePart& d, GenerativePart&, PartMidiSequence&)
          {
              // Lane 0 is the plain grid and lane 1 the Euclidean one, as set up in the loop
              // below. Each gets extreme values for the fields it uses.
              auto& lane = d.drumLanes[0];
              lane.ratchets.fill (255);
              lane.velocityLevel = std::numeric_limits<int>::min();
              lane.volume = infinite;
              d.drumLanes[1].euclideanSteps = maxInt;
              d.drumLanes[1].euclideanPulses = std::numeric_limits<int>::min();
              d.drumLanes[1].euclideanRotation = std::numeric_limits<int>::min();
          } },
        { "a fast drum tempo", [] (GenerativePart& d, GenerativePart&, PartMidiSequence&) { d.tempoMultiplier = 1.0e30f; d.drumResolution = 5; } },
        { "odd MIDI settings", [] (GenerativePart&, GenerativePart& m, PartMidiSequence&) { m.midiOctaveShift = maxInt; m.midiArticulation = notANumber; m.midiVelocityMin = std::numeric_limits<int>::min(); m.midiPlayPercent = notANumber; } },
        { "a fast MIDI tempo", [] (GenerativePart&, GenerativePart& m, PartMidiSequence&) { m.tempoMultiplier = 1.0e30f; } },
        { "a slow MIDI tempo", [] (GenerativePart&, GenerativePart& m, PartMidiSequence&) { m.tempoMultiplier = 1.0e-30f; } },
        { "odd loop lengths", [] (GenerativePart&, GenerativePart&, PartMidiSequence& l) { l.loopLengthBeats = (double) notANumber; l.notes[0].start = (double) infinite; l.notes[1].length = -5.0; } },
        { "an odd arrangement", [] (GenerativePart&, GenerativePart& m, PartMidiSequence&) { m.arrangeEnterMeasure = -40; m.arrangeLengthMeasures = 3; m.arrangeRestMeasures = maxInt; } },
        { "a negative arrangement", [] (GenerativePart&, GenerativePart& m, PartMidiSequence&) { m.arrangeEnterMeasure = 3; m.arrangeLengthMeasures = -2; m.arrangeRestMeasures = 1; } },
    };

    for (const auto& c : cases)
    {
        auto drums = melodyPart (0);
        drums.kind = PartKind::Drum;
        DrumLane grid, euclid;
        // All steps sound, so a case that speeds up the drums or multiplies their hits produces as
        // many notes as the grid allows.
        grid.velocities.fill (100);
        euclid.euclidean = true;
        drums.drumLanes = { grid, euclid };
        auto midi = melodyPart (1);
        midi.kind = PartKind::Midi;
        PartMidiSequence loop;
        loop.loopLengthBeats = 2.0;
        // The case with odd loop lengths writes to notes 0 and 1, so the loop needs at least these
        // two.
        loop.notes = { { 0.0, 0.5, 60, 100 }, { 1.0, 0.5, 64, 90 } };

        EngineHarness h (48000.0, 512, 3);
        h.load (templateInC ({ drums, midi }));
        c.change (h.engine.tmpl->parts[0], h.engine.tmpl->parts[1], loop);
        // Has to follow the change above, which may have altered the loop; handing it over earlier
        // would leave those cases with ordinary notes.
        h.engine.setPartMidiSequence (1, loop);
        h.renderBlocks (400);

        EXPECT_EQ (h.engine.position, 400 * 512) << c.name;
        // Higher than the limit for melodies and chords, since a single drum step can hold several
        // ratcheted hits in each lane.
        EXPECT_LT (h.engine.pendingNoteOns.size() + h.engine.pendingNoteOffs.size(), 20000u) << c.name;
        std::vector<GenerativeEngine::PreviewNote> preview;
        for (const auto part : { 0, 1 })
        {
            // Asks for a stretch far longer than what was rendered, so the number of notes has to
            // be held down by the preview's own cap, for the drum part and the MIDI part alike.
            h.engine.previewPartNotes (part, 0.0, 1.0e6, preview);
            EXPECT_LE (preview.size(), GenerativeEngine::maxPreviewNotes) << c.name;
        }
    }
}
