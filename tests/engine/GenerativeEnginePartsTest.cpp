// Part management (add, duplicate, remove, reorder, kind) and the timeline preview.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

using namespace EngineFixtures;
using juce::int64;

namespace
{
constexpr int64 measure = 96000; // 4/4 at 120 BPM and 48 kHz

GenerativeTemplate named (std::initializer_list<const char*> names)
{
    std::vector<GenerativePart> parts;
    for (auto* name : names)
    {
        auto p = melodyPart ((int) parts.size());
        p.name = name;
        parts.push_back (p);
    }
    return templateInC (parts);
}

TemplateState stateWith (int parts)
{
    TemplateState s;
    s.name = "Calm";
    for (int i = 0; i < parts; ++i)
    {
        TemplateState::PartEntry entry;
        entry.volumeDb = (float) -i;
        s.parts.push_back (entry);
    }
    return s;
}

// What must hold after every edit.
void expectConsistent (const GenerativeEngine& e, const char* after)
{
    const auto n = e.tmpl->parts.size();
    ASSERT_EQ (e.playStates.size(), n) << after;
    ASSERT_EQ (e.midiSequences.size(), n) << after;
    for (size_t j = 0; j < n; ++j)
    {
        const auto& p = e.tmpl->parts[j];
        EXPECT_EQ (p.midiChannel, (int) j + 1) << after;
        EXPECT_TRUE (p.lookAheadWatchPart >= -1 && p.lookAheadWatchPart < (int) n) << after << " part " << j;
        EXPECT_TRUE (p.pauseTargetPart >= -1 && p.pauseTargetPart < (int) n) << after << " part " << j;
        EXPECT_EQ (e.getImportedMidiPath ((int) j), p.importedMidi.getFullPathName()) << after;
    }
    for (const auto& s : e.tmpl->states)
        EXPECT_LE (s.parts.size(), n) << after;
    for (const auto& note : e.pendingNoteOns)
        EXPECT_EQ (note.channel, note.part + 1) << after;
}
} // namespace

TEST (GenerativeEngineParts, AddPart)
{
    EngineHarness h;
    auto t = templateInC ({});
    t.mode = 1;
    h.load (t);
    auto& e = h.engine;

    ASSERT_TRUE (e.addPart());
    const auto& p = e.tmpl->parts[0];
    EXPECT_EQ (p.name, "Part 1");
    EXPECT_EQ (p.midiChannel, 1);
    EXPECT_EQ (p.gainDb, -100.0f);
    EXPECT_EQ (p.scaleRule, defaultScaleRule (1));
    EXPECT_EQ (p.nextNoteRule, stockNextNoteWeights());
    EXPECT_EQ (p.harmonyRule, stockHarmonyWeights());
    EXPECT_EQ (p.rhythmRule, stockRhythmWeights());
    EXPECT_EQ (p.chordArpeggiateProbability, 0.0f);
    expectConsistent (e, "add");

    while ((int) e.tmpl->parts.size() < GenerativeTemplate::maxParts)
        ASSERT_TRUE (e.addPart());
    EXPECT_EQ (e.tmpl->parts[14].name, "Part 15");
    const auto full = e.tmpl->parts;
    EXPECT_FALSE (e.addPart());
    EXPECT_FALSE (e.duplicatePart (0));
    EXPECT_TRUE (e.tmpl->parts == full);
    expectConsistent (e, "add to 15");
}

TEST (GenerativeEngineParts, APartAddedWhilePlayingStartsNowOnABarLine)
{
    // After ten minutes of playing, a new Drum part starts at the next bar line: it does not catch
    // up on ten minutes of steps in one block.
    EngineHarness h;
    h.load (templateInC ({ melodyPart (0) }));
    h.renderUntil (600 * 48000 + 30000); // in the middle of a measure
    const auto before = h.events.size();

    ASSERT_TRUE (h.engine.addPart());
    auto& drums = h.engine.tmpl->parts[1];
    h.engine.setPartKind (1, PartKind::Drum, {});
    drums.gainDb = 0.0f;
    DrumLane lane;
    lane.key = 36;
    lane.velocities.fill (100);
    drums.drumLanes = { lane };
    const auto now = h.engine.position;
    h.renderMeasures (2);

    std::vector<int64> hits;
    for (size_t i = before; i < h.events.size(); ++i)
        if (h.events[i].on && h.events[i].channel == 2)
            hits.push_back (h.events[i].time);
    ASSERT_GE (hits.size(), 16u);
    EXPECT_EQ (hits.front(), (now + measure - 1) / measure * measure);
    EXPECT_EQ (hits[1] - hits[0], 6000);
}

TEST (GenerativeEngineParts, DuplicatePart)
{
    auto t = named ({ "Lead", "Bass", "   " });
    t.parts[0].muted = true;
    t.parts[0].rangeFollowsInstrument = true;
    t.parts[0].gainDb = -3.0f;
    t.parts[0].pauseTargetPart = 1;
    EngineHarness h;
    h.load (t);
    auto& e = h.engine;
    PartMidiSequence loop;
    loop.loopLengthBeats = 4.0;
    loop.notes = { { 0.0, 1.0, 60, 100 } };
    e.setPartMidiSequence (0, loop);

    ASSERT_TRUE (e.duplicatePart (0));
    const auto& copy = e.tmpl->parts[3];
    EXPECT_EQ (copy.name, "Lead copy");
    EXPECT_EQ (copy.midiChannel, 4);
    EXPECT_FALSE (copy.muted);
    EXPECT_FALSE (copy.rangeFollowsInstrument);
    EXPECT_EQ (copy.gainDb, -100.0f);
    EXPECT_EQ (copy.pauseTargetPart, 1);
    EXPECT_EQ (e.midiSequences[3].notes, loop.notes);

    ASSERT_TRUE (e.duplicatePart (2));
    EXPECT_EQ (e.tmpl->parts[4].name, "Part 3 copy");
    EXPECT_FALSE (e.duplicatePart (5));
    EXPECT_FALSE (e.duplicatePart (-1));
    expectConsistent (e, "duplicate");
}

TEST (GenerativeEngineParts, RemovePart)
{
    auto t = named ({ "Part 1", "Bass", "Part 3", "Keys" });
    t.parts[1].tempoMultiplier = 2.0f;
    t.parts[2].tempoMultiplier = 0.5f;
    t.parts[2].lookAheadEnabled = true;
    t.parts[2].lookAheadSyncEnabled = true;
    t.parts[2].lookAheadWatchPart = 0; // watches the part that goes
    t.parts[3].lookAheadEnabled = true;
    t.parts[3].lookAheadWatchPart = 2;
    t.parts[3].pauseTargetPart = 0;
    t.parts[1].pauseTargetPart = 3;
    t.states = { stateWith (4), stateWith (1) };
    t.states[1].name = "Short";
    EngineHarness h;
    h.load (t);
    auto& e = h.engine;
    e.partMuted = { true, false, true, false };
    e.partSoloed[3] = true;
    e.partReverbFreeze[1] = true;
    e.setPartKind (3, PartKind::Generative, juce::File ("/tmp/keys.mid"));

    // Queued and sounding notes of the part that goes (0) and of the ones that move down.
    e.position = 10000;
    e.pendingNoteOns = { { 50000, 60, 1, 0, 60000, false, true, 100 }, { 50000, 62, 2, 1, 60000, false, true, 100 },
                         { 50000, 64, 4, 3, 60000, false, true, 100 } };
    e.pendingNoteOffs = { { 90000, 48, 1, 0, false, 0 }, { 90000, 49, 1, 0, true, 0 }, { 90000, 50, 3, 2, false, 0 } };

    ASSERT_TRUE (e.removePart (0));
    const auto& parts = e.tmpl->parts;
    ASSERT_EQ (parts.size(), 3u);
    EXPECT_EQ (parts[0].name, "Bass");
    EXPECT_EQ (parts[1].name, "Part 2");
    EXPECT_EQ (parts[2].name, "Keys");
    // The parts that move keep their own tempo.
    EXPECT_EQ (parts[0].tempoMultiplier, 2.0f);
    EXPECT_EQ (parts[1].tempoMultiplier, 0.5f);
    // Links: one to the removed part goes with its look-ahead; the others follow their parts.
    EXPECT_EQ (parts[1].lookAheadWatchPart, -1);
    EXPECT_FALSE (parts[1].lookAheadEnabled);
    EXPECT_FALSE (parts[1].lookAheadSyncEnabled);
    EXPECT_EQ (parts[2].lookAheadWatchPart, 1);
    EXPECT_EQ (parts[2].pauseTargetPart, -1);
    EXPECT_EQ (parts[0].pauseTargetPart, 2);
    // Flags, paths and named states move down with their parts.
    EXPECT_EQ (e.partMuted[0], false);
    EXPECT_EQ (e.partMuted[1], true);
    EXPECT_EQ (e.partMuted[3], false);
    EXPECT_EQ (e.partSoloed[2], true);
    EXPECT_EQ (e.partSoloed[3], false);
    EXPECT_EQ (e.partReverbFreeze[0], true);
    EXPECT_EQ (e.getImportedMidiPath (2), "/tmp/keys.mid");
    EXPECT_EQ (e.getImportedMidiPath (3), "");
    ASSERT_EQ (e.tmpl->states[0].parts.size(), 3u);
    EXPECT_EQ (e.tmpl->states[0].parts[0].volumeDb, -1.0f);
    EXPECT_TRUE (e.tmpl->states[1].parts.empty());

    // The removed part's queued note is gone, its sounding note ends at once on its own channel;
    // the others now belong to their new index and channel.
    ASSERT_EQ (e.pendingNoteOns.size(), 2u);
    EXPECT_EQ (e.pendingNoteOns[0].note, 62);
    EXPECT_EQ (e.pendingNoteOns[0].part, 0);
    EXPECT_EQ (e.pendingNoteOns[0].channel, 1);
    EXPECT_EQ (e.pendingNoteOns[1].part, 2);
    EXPECT_EQ (e.pendingNoteOns[1].channel, 3);
    ASSERT_EQ (e.pendingNoteOffs.size(), 2u);
    EXPECT_EQ (e.pendingNoteOffs[0].note, 48);
    EXPECT_EQ (e.pendingNoteOffs[0].channel, 1);
    EXPECT_EQ (e.pendingNoteOffs[0].end, 10000);
    EXPECT_EQ (e.pendingNoteOffs[0].part, -1);
    EXPECT_EQ (e.pendingNoteOffs[1].channel, 2);
    expectConsistent (e, "remove");

    EXPECT_FALSE (e.removePart (3));
    EXPECT_FALSE (e.removePart (-1));
}

TEST (GenerativeEngineParts, RemovingAPartLeavesNoneOfItsNotesOnAnotherChannel)
{
    // Part 0 plans chords a measure ahead (a spread over the whole measure) and part 1 plays; part
    // 0 goes in the middle of a measure. Channel 1 then belongs to part 1: no chord tone of part 0
    // may start on it afterwards.
    auto chords = chordPart (0);
    chords.chordArpeggiate = true;
    chords.chordArpeggiateProbability = 1.0f;
    chords.arpStyle = 1;
    chords.pitchRangeLow = 84;
    chords.pitchRangeHigh = 110;
    auto melody = melodyPart (1);
    melody.pitchRangeLow = 40;
    melody.pitchRangeHigh = 60;
    EngineHarness h;
    h.load (templateInC ({ chords, melody }));
    h.renderUntil (measure / 4);
    ASSERT_FALSE (h.engine.pendingNoteOns.empty());

    const auto from = h.events.size();
    ASSERT_TRUE (h.engine.removePart (0));
    h.renderMeasures (2);
    int channelOne = 0;
    for (size_t i = from; i < h.events.size(); ++i)
        if (h.events[i].on)
        {
            EXPECT_EQ (h.events[i].channel, 1);
            EXPECT_LE (h.events[i].note, 60) << "a note of the removed part at " << h.events[i].time;
            ++channelOne;
        }
    EXPECT_GT (channelOne, 0);
}

TEST (GenerativeEngineParts, ReorderParts)
{
    auto t = named ({ "Part 1", "Bass", "Part 3" });
    t.parts[0].pauseTargetPart = 1;
    t.parts[2].lookAheadEnabled = true;
    t.parts[2].lookAheadWatchPart = 0;
    t.parts[1].lookAheadWatchPart = 7; // names no part: left alone
    t.parts[1].gainDb = -6.0f;
    t.states = { stateWith (3), stateWith (1) };
    t.states[1].name = "Short";
    EngineHarness h;
    h.load (t);
    auto& e = h.engine;
    e.partMuted[0] = true;
    e.partSoloed[1] = true;
    e.partReverbFreeze[2] = true;
    e.setPartKind (1, PartKind::Midi, juce::File ("/tmp/bass.mid"));
    e.pendingNoteOns = { { 50000, 60, 1, 0, 60000, false, true, 100 } };
    e.pendingNoteOffs = { { 90000, 50, 2, 1, false, 0 }, { 90000, 51, 9, 12, false, 0 } };

    ASSERT_TRUE (e.reorderParts ({ 1, 0, 2 }));
    const auto& parts = e.tmpl->parts;
    EXPECT_EQ (parts[0].name, "Bass");
    EXPECT_EQ (parts[1].name, "Part 2");
    EXPECT_EQ (parts[2].name, "Part 3");
    EXPECT_EQ (parts[0].kind, PartKind::Midi);
    EXPECT_EQ (parts[1].pauseTargetPart, 0);
    EXPECT_EQ (parts[2].lookAheadWatchPart, 1);
    EXPECT_EQ (parts[0].lookAheadWatchPart, 7);
    EXPECT_TRUE (e.partMuted[1] && ! e.partMuted[0]);
    EXPECT_TRUE (e.partSoloed[0] && ! e.partSoloed[1]);
    EXPECT_TRUE (e.partReverbFreeze[2]);
    EXPECT_EQ (e.getImportedMidiPath (0), "/tmp/bass.mid");
    EXPECT_EQ (e.pendingNoteOns[0].part, 1);
    EXPECT_EQ (e.pendingNoteOns[0].channel, 2);
    EXPECT_EQ (e.pendingNoteOffs[0].part, 0);
    EXPECT_EQ (e.pendingNoteOffs[0].channel, 1);
    EXPECT_EQ (e.pendingNoteOffs[1].channel, 9); // names no part: left alone
    EXPECT_EQ (e.tmpl->states[0].parts[0].volumeDb, -1.0f);
    EXPECT_EQ (e.tmpl->states[0].parts[1].volumeDb, 0.0f);
    // A state without an entry for the part now at a place gets one with the part's volume.
    ASSERT_EQ (e.tmpl->states[1].parts.size(), 3u);
    EXPECT_EQ (e.tmpl->states[1].parts[0].volumeDb, -6.0f);
    EXPECT_EQ (e.tmpl->states[1].parts[1].volumeDb, 0.0f);
    e.tmpl->parts[0].lookAheadWatchPart = -1;
    expectConsistent (e, "reorder");

    const auto before = e.tmpl->parts;
    for (const auto& bad : std::vector<std::vector<int>> { { 0, 0, 1 }, { 0, 1 }, { 0, 1, 3 }, { 0, 1, -1 }, { 0, 1, 2, 3 } })
        EXPECT_FALSE (e.reorderParts (bad));
    EXPECT_TRUE (e.tmpl->parts == before);
}

TEST (GenerativeEngineParts, EveryEditKeepsPartsOnTheirChannels)
{
    // Edits at random while the template plays; after each one every part i plays on channel i + 1
    // and the links, flags, paths and named states still line up.
    auto t = named ({ "Part 1", "Bass", "Part 3", "Lead" });
    t.parts[3].pauseTargetPart = 1;
    t.parts[2].lookAheadEnabled = true;
    t.parts[2].lookAheadWatchPart = 3;
    t.states = { stateWith (4) };
    EngineHarness h (48000.0, 512, 3);
    h.load (t);
    auto& e = h.engine;
    juce::Random choose (17);

    for (int step = 0; step < 300; ++step)
    {
        const auto n = (int) e.tmpl->parts.size();
        const auto what = choose.nextInt (5);
        juce::String name;
        if (what == 0)
        {
            name = "add";
            e.addPart();
            if (n < 15)
                e.tmpl->parts.back().gainDb = 0.0f;
        }
        else if (what == 1)
        {
            name = "duplicate";
            e.duplicatePart (n > 0 ? choose.nextInt (n) : 0);
        }
        else if (what == 2 && n > 1)
        {
            name = "remove";
            e.removePart (choose.nextInt (n));
        }
        else
        {
            name = "reorder";
            std::vector<int> order ((size_t) n);
            std::iota (order.begin(), order.end(), 0);
            for (int i = n - 1; i > 0; --i)
                std::swap (order[(size_t) i], order[(size_t) choose.nextInt (i + 1)]);
            EXPECT_TRUE (e.reorderParts (order));
        }
        e.partMuted[(size_t) choose.nextInt (GenerativeEngine::flagCount)] = choose.nextBool();
        expectConsistent (e, name.toRawUTF8());

        const auto from = h.events.size();
        h.renderBlocks (40);
        // A note-off may still end a removed part's note on the channel it had.
        const auto count = (int) e.tmpl->parts.size();
        for (size_t i = from; i < h.events.size(); ++i)
            ASSERT_LE (h.events[i].channel, h.events[i].on ? count : count + 1) << name;
    }
}

TEST (GenerativeEngineParts, PreviewOfADrumPart)
{
    DrumLane snare;
    snare.key = 38;
    snare.velocities.fill (100);
    DrumLane kick;
    kick.key = 36;
    kick.velocities[0] = kick.velocities[8] = 100;
    DrumLane hat;
    hat.key = 42;
    hat.euclidean = true;
    hat.euclideanSteps = 8;
    hat.euclideanPulses = 3;
    DrumLane quiet;
    quiet.key = 50;
    quiet.velocities.fill (100);
    quiet.volume = 0.0f;

    auto p = melodyPart (0);
    p.kind = PartKind::Drum;
    p.drumLanes = { snare };
    EngineHarness h;
    h.load (templateInC ({ p }));
    auto& e = h.engine;
    std::vector<GenerativeEngine::PreviewNote> out;

    // One grid lane at 1/16 in 4/4 between 0 and 1 measure: 16 hits of 0.05 measure.
    e.previewPartNotes (0, 0.0, 1.0, out);
    ASSERT_EQ (out.size(), 16u);
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_NEAR (out[i].start, (double) i / 16.0, 1.0e-12);
        EXPECT_NEAR (out[i].length, 0.05, 1.0e-12);
        EXPECT_EQ (out[i].level, 0.5f);
    }

    // Levels by the lanes' keys in ascending order; the silent lane is left out, the Euclidean
    // lane has its own pattern.
    e.tmpl->parts[0].drumLanes = { snare, kick, hat, quiet };
    e.previewPartNotes (0, 1.0, 2.0, out);
    std::map<float, std::vector<double>> byLevel;
    for (const auto& n : out)
        byLevel[n.level].push_back (n.start);
    EXPECT_EQ (byLevel[0.0f], (std::vector<double> { 1.0, 1.5 }));              // kick
    EXPECT_EQ (byLevel[1.0f / 3.0f].size(), 16u);                               // snare
    EXPECT_EQ (byLevel[2.0f / 3.0f], (std::vector<double> { 1.0, 1.1875, 1.375, 1.5, 1.6875, 1.875 })); // hat
    EXPECT_EQ (byLevel.size(), 3u);

    // Never more than 4000 notes, however long the range; nothing for an empty range.
    e.previewPartNotes (0, 0.0, 1.0e9, out);
    EXPECT_EQ (out.size(), GenerativeEngine::maxPreviewNotes);
    e.previewPartNotes (0, 2.0, 2.0, out);
    EXPECT_TRUE (out.empty());
    e.previewPartNotes (1, 0.0, 1.0, out);
    EXPECT_TRUE (out.empty());

    // A Generative part previews nothing.
    e.tmpl->parts[0].kind = PartKind::Generative;
    e.previewPartNotes (0, 0.0, 1.0, out);
    EXPECT_TRUE (out.empty());
}

TEST (GenerativeEngineParts, PreviewOfAMidiPart)
{
    // A two-measure loop with notes at beats 0, 1 and 6 (velocities 60, 100, 120), entering at
    // measure 2, playing 2 and resting 1: spans [2, 3], [5, 6], ...
    auto p = melodyPart (0);
    p.kind = PartKind::Midi;
    p.arrangeEnterMeasure = 2;
    p.arrangeLengthMeasures = 2;
    p.arrangeRestMeasures = 1;
    EngineHarness h;
    h.load (templateInC ({ p }));
    auto& e = h.engine;
    PartMidiSequence loop;
    loop.loopLengthBeats = 8.0;
    loop.notes = { { 0.0, 1.0, 60, 60 }, { 1.0, 0.5, 62, 100 }, { 6.0, 4.0, 64, 120 } };
    e.setPartMidiSequence (0, loop);

    std::vector<GenerativeEngine::PreviewNote> out;
    e.previewPartNotes (0, 0.0, 7.0, out);
    struct Expected
    {
        double start, length;
        float level;
    };
    const Expected expected[] = {
        { 1.0, 0.25, 0.0f }, { 1.25, 0.125, 2.0f / 3.0f }, { 2.5, 1.0, 1.0f }, // first span
        { 4.0, 0.25, 0.0f }, { 4.25, 0.125, 2.0f / 3.0f }, { 5.5, 1.0, 1.0f }, // second span
    };
    ASSERT_EQ (out.size(), std::size (expected));
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_NEAR (out[i].start, expected[i].start, 1.0e-9) << i;
        EXPECT_NEAR (out[i].length, expected[i].length, 1.0e-9) << i;
        EXPECT_FLOAT_EQ (out[i].level, expected[i].level) << i;
    }

    // From the middle of a span: notes that have ended before it are left out.
    e.previewPartNotes (0, 1.3, 2.0, out);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_NEAR (out[0].start, 1.25, 1.0e-9);

    // Without an arrangement the loop repeats from the start; the cap holds.
    e.tmpl->parts[0].arrangeEnterMeasure = 1;
    e.tmpl->parts[0].arrangeLengthMeasures = 0;
    e.previewPartNotes (0, 0.0, 1.0e7, out);
    EXPECT_EQ (out.size(), GenerativeEngine::maxPreviewNotes);
    EXPECT_NEAR (out[3].start, 2.0, 1.0e-9);

    // Spans too short for any note of the loop: nothing, and quickly, over a long range.
    e.tmpl->parts[0].arrangeLengthMeasures = 1;
    e.tmpl->parts[0].arrangeRestMeasures = 1;
    e.setPartMidiSequence (0, [] { PartMidiSequence s; s.loopLengthBeats = 8.0; s.notes = { { 5.0, 1.0, 60, 90 } }; return s; }());
    e.previewPartNotes (0, 0.0, 1.0e7, out);
    EXPECT_TRUE (out.empty());
}
