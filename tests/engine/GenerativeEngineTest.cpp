// The engine's state, time units, lifecycle and shared queries.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// Shared starting point with parts 0, 1 and 2, returned by value so a test can edit tempo, meter
// or a part before loading it. Several tests below use 3, 7 or 40 as part numbers that do not
// exist and would need changing if parts were added here.
GenerativeTemplate threeMelodies()
{
    return templateInC ({ melodyPart (0), melodyPart (1), melodyPart (2) });
}
} // namespace

TEST (GenerativeEngine, EmptyTemplateOnlyAdvancesTime)
{
    GenerativeEngine engine;
    EXPECT_FALSE (engine.tmpl.has_value());

    engine.clearTemplate();
    ASSERT_TRUE (engine.tmpl.has_value());
    EXPECT_TRUE (engine.tmpl->parts.empty());
    EXPECT_EQ (engine.tmpl->key, 9);
    EXPECT_EQ (engine.tmpl->tempoBpm, 120.0);

    juce::MidiBuffer out;
    // Ten blocks of 512 move the position to 5120, while blockStart stays at the start of the last
    // block, 9 * 512 = 4608.
    for (int i = 0; i < 10; ++i)
        engine.renderNextBlock (out, 512);
    EXPECT_TRUE (out.isEmpty());
    EXPECT_EQ (engine.position, 5120);
    EXPECT_EQ (engine.blockStart, 4608);

    // Without any template at all, too.
    engine.tmpl.reset();
    engine.renderNextBlock (out, 100);
    EXPECT_TRUE (out.isEmpty());
    EXPECT_EQ (engine.position, 5220);
}

TEST (GenerativeEngine, LoadTemplateSetsUpPartsAndFlags)
{
    auto t = templateInC ({ melodyPart (0), melodyPart (1), melodyPart (2), melodyPart (3) });
    t.parts[3].muted = true;

    EngineHarness h;
    // Set stale flags on parts 0 to 2 and move time forward first, so the checks below can tell a
    // real reset from values that were zero all along. Only the mute that the template itself asks
    // for, on part 3, may survive the load.
    h.engine.partSoloed[1] = true;
    h.engine.partReverbFreeze[2] = true;
    h.engine.partMuted[0] = true;
    h.renderBlocks (3);
    h.load (t);

    auto& e = h.engine;
    // Walks every flag slot, not just the four loaded parts, so a flag left over from a template
    // with more parts would show up too.
    for (int i = 0; i < GenerativeEngine::flagCount; ++i)
    {
        EXPECT_EQ (e.partMuted[(size_t) i], i == 3) << i;
        EXPECT_FALSE (e.partSoloed[(size_t) i]) << i;
        EXPECT_FALSE (e.partReverbFreeze[(size_t) i]) << i;
    }
    EXPECT_EQ (e.playStates.size(), 4u);
    EXPECT_EQ (e.midiSequences.size(), 4u);
    EXPECT_EQ (e.position, 0);
    EXPECT_EQ (e.getTemplateName(), "Harness");
}

TEST (GenerativeEngine, FailedLoadLeavesThePreviousTemplatePlaying)
{
    EngineHarness h;
    h.load (threeMelodies());
    h.renderBlocks (200);
    const auto before = h.countNoteOns();
    // Without notes before the failed load, the final comparison could not show that the music
    // carried on.
    ASSERT_GT (before, 0);

    juce::String error;
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("missing", ".vtp");
    EXPECT_FALSE (h.engine.loadTemplate (missing, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (error.contains (missing.getFileName())) << error;

    ASSERT_TRUE (h.engine.tmpl.has_value());
    EXPECT_EQ (h.engine.tmpl->parts.size(), 3u);
    // The failed load must leave time alone as well: 200 blocks of 512 put the position at 102400,
    // where a successful load would have put it back to 0.
    EXPECT_EQ (h.engine.position, 200 * 512);

    h.renderBlocks (200);
    EXPECT_GT (h.countNoteOns(), before);
}

TEST (GenerativeEngine, RandomVelocityDrawsFromTheOrderedRange)
{
    struct Case
    {
        int velocityMin, velocityMax, lowest, highest;
    };
    // The limits may come in either order and outside MIDI's range. 99 and 60 draw from 60 to 99,
    // 0 and 200 are limited to 1 and 127, and -5 and -9 both become 1. The lowest result is 1
    // because a note-on with velocity 0 means note-off in MIDI.
    const Case cases[] = { { 99, 60, 60, 99 }, { 0, 200, 1, 127 }, { 70, 70, 70, 70 }, { -5, -9, 1, 1 } };

    for (const auto& c : cases)
    {
        EngineHarness h;
        auto t = threeMelodies();
        t.parts[1].velocityMin = c.velocityMin;
        t.parts[1].velocityMax = c.velocityMax;
        h.load (t);

        // Both start values lie outside any expected velocity, so the first draw replaces them.
        // The widest case has 127 values, so with even draws 5000 tries practically always reach
        // both ends.
        int lowest = 1000, highest = -1000;
        for (int i = 0; i < 5000; ++i)
        {
            const auto v = h.engine.randomVelocity (1);
            lowest = juce::jmin (lowest, v);
            highest = juce::jmax (highest, v);
        }
        EXPECT_EQ (lowest, c.lowest) << c.velocityMin << " " << c.velocityMax;
        EXPECT_EQ (highest, c.highest) << c.velocityMin << " " << c.velocityMax;
    }
}

TEST (GenerativeEngine, FoldIntoRange)
{
    struct Case
    {
        int note, low, high, expected;
    };
    // Folding moves a note by whole octaves to the nearest fit: 30 goes up through 42 to 54, and
    // 100 comes down through 88 to 76. The result is -1 when no octave fits, as with 50 in 60 to
    // 61, or when low is above high. The int extremes need remainder arithmetic that does not
    // overflow: the minimum has pitch class 4 and lands on 4, the maximum has pitch class 7 and
    // lands on 127.
    const Case cases[] = {
        { 30, 48, 84, 54 }, { 100, 48, 84, 76 }, { 50, 60, 61, -1 }, { 60, 60, 60, 60 }, { 61, 60, 60, -1 },
        { 72, 60, 71, 60 }, { 5, 70, 50, -1 },
        { std::numeric_limits<int>::min(), 0, 127, 4 }, { std::numeric_limits<int>::max(), 0, 127, 127 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GenerativeEngine::foldIntoRange (c.note, c.low, c.high), c.expected) << c.note << " " << c.low << " " << c.high;
}

TEST (GenerativeEngine, SoundingNote)
{
    auto t = threeMelodies();
    t.parts[2].kind = PartKind::Drum;
    t.parts[2].drumResolution = 3;       // 1/32
    t.parts[2].tempoMultiplier = 12.5f;  // a step of 240 samples (5 ms) at 120 BPM and 48 kHz

    EngineHarness h;
    h.load (t);
    auto& e = h.engine;
    // 120 * 12.5 is 1500 BPM, so a beat is 1920 samples and a 1/32 step is an eighth of that, 240.
    // The drum checks below depend on this length.
    ASSERT_EQ (e.drumStepLength (e.tmpl->parts[2]), 240.0);

    // A drum note held for 2 seconds counts as sounding for one step.
    e.pendingNoteOffs.push_back ({ 96000, 36, 3, 2, false, 0 });
    // Sample 100 lies inside the 240-sample step and 480 lies past it, although the note-off is
    // not due until 96000.
    EXPECT_EQ (e.soundingNote (2, 100), 36);
    EXPECT_EQ (e.soundingNote (2, 480), -1);

    // Two notes starting together: the lower; an earlier start wins over a lower note.
    e.pendingNoteOns.push_back ({ 1000, 67, 1, 0, 5000, false, true, 100 });
    // A note counts whether its note-on is still queued or only its note-off remains, so one of
    // each is used here. Both cover 1000 up to but not including 5000, hence the -1 at 999 and at
    // 5000.
    e.pendingNoteOffs.push_back ({ 5000, 64, 1, 0, false, 1000 });
    EXPECT_EQ (e.soundingNote (0, 1000), 64);
    EXPECT_EQ (e.soundingNote (0, 999), -1);
    EXPECT_EQ (e.soundingNote (0, 5000), -1);
    e.pendingNoteOffs.push_back ({ 5000, 72, 1, 0, false, 900 });
    EXPECT_EQ (e.soundingNote (0, 1000), 72);

    EXPECT_EQ (e.soundingNote (1, 1000), -1);
    EXPECT_EQ (e.soundingNote (-1, 1000), -1);
    EXPECT_EQ (e.soundingNote (40, 1000), -1);
}

TEST (GenerativeEngine, RecordSoundingInterval)
{
    EngineHarness h;
    h.load (threeMelodies());
    auto& e = h.engine;
    // This reference points into playStates, so it is good only while no other template is loaded.
    auto& list = e.playStates[1].soundingIntervals;

    e.recordSoundingInterval (1); // no note window
    EXPECT_TRUE (list.empty());

    e.noteWindowStart = 100;
    e.noteWindowEnd = 100;
    e.recordSoundingInterval (1); // empty window
    EXPECT_TRUE (list.empty());

    e.noteWindowEnd = 200;
    e.recordSoundingInterval (1);
    e.recordSoundingInterval (1); // the same slot once
    e.recordSoundingInterval (7); // no such part
    ASSERT_EQ (list.size(), 1u);

    // Slots that ended more than 8 seconds ago are dropped once the list's storage is full, so
    // the list keeps its size instead of growing.
    e.position = 8 * 48000 + 201;
    // The first slot ended at 200 and the position is now 384201, one sample more than 8 seconds
    // (384000) later. It is therefore old enough to drop, but stays until the storage is full.
    const auto room = list.capacity();
    ASSERT_GE (room, 16u);
    while (list.size() < room)
    {
        // Scaling by the list size gives each slot its own start, so none is taken for a repeat,
        // and all lie at or after the position, so none is old enough to drop.
        e.noteWindowStart = e.position + (int64) list.size() * 10;
        e.noteWindowEnd = e.noteWindowStart + 10;
        e.recordSoundingInterval (1);
    }
    EXPECT_EQ (list.front().start, 100);
    e.noteWindowStart = e.position + 100000;
    e.noteWindowEnd = e.position + 100010;
    // The list is full here, so this call must drop the old slot before adding the new one. One
    // out and one in leaves size and capacity unchanged.
    e.recordSoundingInterval (1);
    EXPECT_EQ (list.capacity(), room);
    EXPECT_EQ (list.size(), room);
    EXPECT_NE (list.front().start, 100);
    EXPECT_EQ (list.back().start, e.position + 100000);
}

TEST (GenerativeEngine, TimeUnits)
{
    struct Case
    {
        double tempo;
        int numerator, denominator;
        double rate;
        int64 measure, roundedMeasure, roundedBeat;
    };
    // The third case separates the two measure lengths. At 123 BPM a quarter note is 23414.63
    // samples, so 5/8 is 58536.59: measureSamples cuts it to 58536 and roundedMeasureSamples gives
    // 58537. The beat is a quarter note whatever the denominator.
    const Case cases[] = {
        { 120.0, 4, 4, 48000.0, 96000, 96000, 24000 },
        { 97.0, 7, 8, 44100.0, 95474, 95474, 27278 },
        { 123.0, 5, 8, 48000.0, 58536, 58537, 23415 },
        { 0.0, 4, 4, 48000.0, 11520000, 11520000, 2880000 }, // a tempo below 1 counts as 1
        { 1.0e12, 4, 4, 48000.0, 11520, 11520, 2880 },       // and one above 1000 as 1000
        { 120.0, 0, 4, 48000.0, 1, 1, 24000 },               // every length at least 1
    };

    for (const auto& c : cases)
    {
        GenerativeEngine e;
        e.clearTemplate();
        e.tmpl->tempoBpm = c.tempo;
        e.tmpl->meterNumerator = c.numerator;
        e.tmpl->meterDenominator = c.denominator;
        e.sampleRate = c.rate;
        EXPECT_EQ (e.measureSamples(), c.measure) << c.tempo;
        EXPECT_EQ (e.roundedMeasureSamples(), c.roundedMeasure) << c.tempo;
        EXPECT_EQ (e.roundedBeatSamples(), c.roundedBeat) << c.tempo;
    }

    GenerativeEngine e;
    e.clearTemplate();
    e.sampleRate = 48000.0;
    // Measures and beats count from 1 and the result from 0: two full measures plus 1.5 of 4 beats
    // is 2.375. Measure 0, beat 0 would come out negative and is held at 0.
    EXPECT_DOUBLE_EQ (e.measurePosition (3, 2.5), 2.375);
    EXPECT_DOUBLE_EQ (e.measurePosition (0, 0.0), 0.0);

    GenerativePart p;
    p.tempoMultiplier = 2.0f;
    EXPECT_DOUBLE_EQ (e.partBeatLength (p), 12000.0);
    p.tempoMultiplier = 0.0f; // limited to 0.01 BPM
    EXPECT_DOUBLE_EQ (e.partBeatLength (p), 60.0 / 0.01 * 48000.0);
    p.tempoMultiplier = std::numeric_limits<float>::quiet_NaN();
    // A multiplier that is not a number ends at the lower limit, the same as 0, so the length
    // stays finite.
    EXPECT_DOUBLE_EQ (e.partBeatLength (p), 60.0 / 0.01 * 48000.0);
    p.tempoMultiplier = 1.0e9f; // limited to 4000 BPM
    EXPECT_DOUBLE_EQ (e.partBeatLength (p), 720.0);
}

TEST (GenerativeEngine, IsResting)
{
    struct Case
    {
        int enter, length, rest;
        const char* pattern; // measures 1..12, 'x' plays, '.' rests
    };
    // In the first case the part enters at measure 3, then repeats two measures of playing and one
    // of rest. Length 0 plays on without end, and rest 0 after a positive length plays once and
    // stays silent.
    const Case cases[] = {
        { 3, 2, 1, "..xx.xx.xx.x" },
        { 1, 0, 0, "xxxxxxxxxxxx" },
        { 5, 0, 0, "....xxxxxxxx" },
        { 2, 3, 0, ".xxx........" },
        { 1, -1, 0, "............" }, // a negative length (never from a file) plays nothing
    };

    for (const auto& c : cases)
    {
        auto t = threeMelodies();
        t.parts[0].arrangeEnterMeasure = c.enter;
        t.parts[0].arrangeLengthMeasures = c.length;
        t.parts[0].arrangeRestMeasures = c.rest;
        EngineHarness h;
        h.load (t);
        // The reader keeps lengths at 0 or more; set the part directly for the other cases.
        h.engine.tmpl->parts[0].arrangeLengthMeasures = c.length;

        juce::String pattern;
        // At 120 BPM, 4/4 and 48 kHz a measure is 96000 samples. The extra 5 samples probe just
        // inside each measure.
        for (int m = 1; m <= 12; ++m)
            pattern << (h.engine.isResting (0, (m - 1) * 96000 + 5) ? "." : "x");
        EXPECT_EQ (pattern, juce::String (c.pattern)) << c.enter << " " << c.length << " " << c.rest;
    }

    EngineHarness h;
    h.load (threeMelodies());
    EXPECT_FALSE (h.engine.isResting (-1, 0));
    EXPECT_FALSE (h.engine.isResting (3, 0));
}

TEST (GenerativeEngine, SetSampleRateRescalesInPlace)
{
    // 7/8 at 97 BPM: the measure is 95474.2 samples at 44.1 kHz and 103917.5 at 48 kHz.
    auto t = threeMelodies();
    t.tempoBpm = 97.0;
    t.meterNumerator = 7;
    t.meterDenominator = 8;

    EngineHarness h (44100.0);
    h.load (t);
    auto& e = h.engine;
    const auto oldMeasure = e.roundedMeasureSamples();
    const auto oldBeat = e.roundedBeatSamples();
    ASSERT_EQ (oldMeasure, 95474);

    e.position = 150000;
    // Times on the measure or beat grid must land on the new grid, not just be scaled. 2 * 95474
    // scaled alone gives 207835, but measure 3 now starts at 2 * 103918 = 207836, and such a gap
    // would grow with each measure.
    e.playStates[0].nextEventTime = 2 * oldMeasure; // measure 3
    e.playStates[1].nextEventTime = 5 * oldBeat;    // beat 6
    e.playStates[2].nextEventTime = 100001;         // off the grid
    e.pendingNoteOns.push_back ({ 150100, 60, 1, 0, 160000, false, true, -1 });
    e.pendingNoteOffs.push_back ({ 151000, 62, 2, 1, false, 149000 });

    e.setSampleRate (48000.0);
    const auto g = 48000.0 / 44100.0;
    EXPECT_EQ (e.sampleRate, 48000.0);
    EXPECT_EQ (e.roundedMeasureSamples(), 103918);
    EXPECT_EQ (e.playStates[0].nextEventTime, 2 * 103918);
    EXPECT_EQ (e.playStates[1].nextEventTime, 5 * e.roundedBeatSamples());
    EXPECT_EQ (e.playStates[2].nextEventTime, (int64) std::nearbyint (100001 * g));
    EXPECT_EQ (e.position, (int64) std::nearbyint (150000 * g));
    EXPECT_EQ (e.pendingNoteOns[0].start, (int64) std::nearbyint (150100 * g));
    EXPECT_EQ (e.pendingNoteOffs[0].end, (int64) std::nearbyint (151000 * g));
    EXPECT_EQ (e.pendingNoteOffs[0].start, (int64) std::nearbyint (149000 * g));

    // Halves round to even.
    e.setSampleRate (32000.0);
    // From 32 kHz to 48 kHz the factor is exactly 1.5, so 3 becomes 4.5 and then 4, while 5
    // becomes 7.5 and then 8.
    e.position = 3;
    e.pendingNoteOns[0].start = 5;
    e.setSampleRate (48000.0);
    EXPECT_EQ (e.position, 4);
    EXPECT_EQ (e.pendingNoteOns[0].start, 8);

    // The same rate changes nothing; a rate of 0 resets.
    e.setSampleRate (48000.0);
    EXPECT_EQ (e.position, 4);
    e.setSampleRate (0.0);
    EXPECT_EQ (e.sampleRate, 0.0);
    EXPECT_EQ (e.position, 0);
    EXPECT_TRUE (e.pendingNoteOns.empty());
    EXPECT_TRUE (e.pendingNoteOffs.empty());
    EXPECT_EQ (e.playStates[0].nextEventTime, 0);

    // From no rate to a rate also resets; a rate that is not a number counts as none.
    e.setSampleRate (44100.0);
    EXPECT_EQ (e.sampleRate, 44100.0);
    e.setSampleRate (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (e.sampleRate, 0.0);
    juce::MidiBuffer out;
    // Without a usable rate a block produces no events, yet time still moves on by its length from
    // the reset position.
    e.renderNextBlock (out, 512);
    EXPECT_TRUE (out.isEmpty());
    EXPECT_EQ (e.position, 512);
}

TEST (GenerativeEngine, StockPartRulesFollowTheMode)
{
    GenerativeEngine e;
    e.clearTemplate();
    e.tmpl->mode = 27; // Major Pentatonic
    const auto rules = e.stockPartRules();
    // The nonzero weights sit at 0, 2, 4, 7 and 9 semitones, the notes of a major pentatonic
    // scale.
    EXPECT_EQ (rules.scale, (ScaleWeights { 100, 0, 60, 0, 70, 0, 0, 85, 0, 60, 0, 0 }));
    EXPECT_TRUE (rules.scaleIsDefault);
    EXPECT_EQ (rules.rhythm, stockRhythmWeights());
}

TEST (GenerativeEngine, TemplateNameIsNeverTornWhileRenamed)
{
    // Long names live on the heap, so a torn read would touch freed storage.
    const juce::String first = juce::String::repeatedString ("first name ", 40);
    const juce::String second = juce::String::repeatedString ("second name ", 40);

    GenerativeEngine e;
    e.clearTemplate();
    e.setTemplateName (first);
    EXPECT_EQ (e.tmpl->name, first);

    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 };
    std::thread reader ([&]
    {
        juce::String seen;
        while (! done.load())
        {
            const auto name = e.getTemplateName();
            if (name != first && name != second)
                ++bad;
            // The try version can return false, so the text is compared only after a success.
            if (e.tryGetTemplateName (seen) && seen != first && seen != second)
                ++bad;
        }
    });

    // Building each name from raw text gives it storage of its own; a plain copy of a juce::String
    // would share storage that first and second keep alive. The last pass, 19999, is odd, so the
    // name ends as first.
    for (int i = 0; i < 20000; ++i)
        e.setTemplateName (juce::String ((i % 2 == 0 ? second : first).toRawUTF8()));
    // The reader loops until this is set, so it has to come before join or the test would never
    // finish.
    done = true;
    reader.join();

    EXPECT_EQ (bad.load(), 0);
    EXPECT_EQ (e.getTemplateName(), first);
    EXPECT_EQ (e.tmpl->name, first);
}
