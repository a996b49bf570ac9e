/*
 * Checks the processor's accessors for parts, names, note ranges, template gain, mutes, solos and
 * the timeline against values worked out by hand. The tests mostly write the engine's fields
 * directly, grouping structural edits in an EngineEditScope, and then read through the processor.
 * The last test runs the readers beside a block thread; there the direct edits end before that
 * thread starts, and afterwards everything goes through the processor's own methods and
 * parameters.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace ProcessorTest;

// Indexes that name no part read as none and change nothing; with no parts at all the clamped
// part is a default one of the processor's own.
TEST (ProcessorAccessors, IndexesOutsideThePartsAreHarmless)
{
    auto empty = withParts (0);
    EXPECT_EQ (empty->getPartCount(), 0);
    EXPECT_EQ (empty->getPartClamped (3).name, GenerativePart {}.name);

    auto p = withParts (3);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        part (*p, 1).kind = PartKind::Midi;
        part (*p, 2).kind = PartKind::Drum;
    }
    part (*p, 0).name = "First";
    part (*p, 2).name = "Last";
    const auto before = GenerativeTemplate::toJsonString (*p->getEngine().tmpl);
    // With three parts, -1 and 3 are the nearest misses; the two extremes would overflow if an
    // index were moved by one before it is checked.
    for (const auto index : { -1, 3, 16, INT_MAX, INT_MIN })
    {
        EXPECT_FALSE (p->isMidiPart (index)) << index;
        EXPECT_FALSE (p->isDrumPart (index)) << index;
        EXPECT_TRUE (p->rulesOfPart (index) == p->getEngine().stockPartRules()) << index;
        // Starting away from 0 shows that the call writes both ends even when there is no such
        // part.
        int low = 5, high = 5;
        p->getMidiPartNoteRange (index, low, high);
        EXPECT_EQ (low + high, 0) << index;
        p->setPartName (index, "Renamed");
    }
    // One comparison after the loop covers every rename tried with a bad index.
    EXPECT_EQ (GenerativeTemplate::toJsonString (*p->getEngine().tmpl), before);
    EXPECT_EQ (p->getPartClamped (-5).name, "First");
    EXPECT_EQ (p->getPartClamped (99).name, "Last");
    EXPECT_TRUE (p->isMidiPart (1));
    EXPECT_TRUE (p->isDrumPart (2));
    EXPECT_FALSE (p->isMidiPart (0));
}

TEST (ProcessorAccessors, PartNames)
{
    auto p = withParts (2);
    struct Case { juce::String typed, stored; };
    // A stored name has no tabs, line breaks or outer spaces and at most 24 characters, so the
    // alphabet ends at x. A name left blank becomes "Part" and the part's number, here index 1
    // plus 1, and letters outside ASCII pass unchanged.
    const Case cases[] = {
        { "\tBass\r\n line  ", "Bass line" },
        { "abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnopqrstuvwx" },
        { "   \t ", "Part 2" },
        { juce::String::repeatedString ("Long ", 2000), "Long Long Long Long Long" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")) },
    };
    for (const auto& c : cases)
    {
        p->setPartName (1, c.typed);
        EXPECT_EQ (part (*p, 1).name, c.stored) << c.typed.substring (0, 40);
    }
    EXPECT_EQ (part (*p, 1).midiChannel, 2);
}

TEST (ProcessorAccessors, TemplateGainRoundsToTenthsWithinItsRange)
{
    auto p = withParts (1);
    struct Case { float dB, stored; };
    // Halves round away from zero on both sides: 0.25 becomes 0.3, where rounding to even would
    // give 0.2. The range is -24 to 24 dB.
    const Case cases[] = { { 0.05f, 0.1f }, { -0.05f, -0.1f }, { 0.25f, 0.3f }, { 3.14f, 3.1f }, { 30.0f, 24.0f }, { -99.0f, -24.0f } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (p->setTemplateGainDb (c.dB));
        EXPECT_FLOAT_EQ (p->getEngine().tmpl->loudnessTrimDb, c.stored) << c.dB;
    }
    // The result is true although nothing is stored. The trim is still the -24 of the last row; an
    // infinity that was merely clamped would have left 24.
    EXPECT_TRUE (p->setTemplateGainDb (std::nanf ("")));
    EXPECT_TRUE (p->setTemplateGainDb (INFINITY));
    EXPECT_FLOAT_EQ (p->getEngine().tmpl->loudnessTrimDb, -24.0f) << "not a number keeps the trim";
}

// The notes move by the shorter way round between the keys: from C to A is 3 down and not 9 up, so
// 60 and 72 become 57 and 69. Octaves add 12 each before the clamp: 100 with a shift of 4 would be
// 148 and ends at 127.
TEST (ProcessorAccessors, MidiNoteRangeFollowsTheTemplatesKeyAndTheOctaveShift)
{
    struct Case { int templateKey, fileKey, octave; std::vector<int> notes; int low, high; };
    const Case cases[] = {
        { 2, 0, 0, { 60, 64, 67 }, 62, 69 },      // D over a file in C: +2
        { 9, 0, 0, { 60, 72 }, 57, 69 },          // A over C: -3
        { 0, 0, 1, { 60, 61 }, 72, 73 },
        { 0, 0, 4, { 100, 120 }, 127, 127 },      // clamped to the MIDI range
        { 0, 0, 0, {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto p = withParts (1);
        PartMidiSequence sequence;
        for (auto n : c.notes)
            sequence.notes.push_back ({ 0.0, 1.0, n, 100 });
        sequence.loopLengthBeats = 4.0;
        sequence.keyRoot = c.fileKey;
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            part (*p, 0).kind = PartKind::Midi;
            part (*p, 0).midiOctaveShift = c.octave;
            p->getEngine().tmpl->key = c.templateKey;
            p->getEngine().setPartMidiSequence (0, sequence);
        }
        // Neither -1 is a possible result, so the 0 and 0 of the empty sequence must have been
        // written by the call.
        int low = -1, high = -1;
        p->getMidiPartNoteRange (0, low, high);
        EXPECT_EQ (low, c.low) << c.templateKey << " " << c.octave;
        EXPECT_EQ (high, c.high) << c.templateKey << " " << c.octave;
    }
}

TEST (ProcessorAccessors, MuteSoloAndAutomationResume)
{
    auto p = withParts (3);
    auto& e = p->getEngine();
    e.partMuted[0] = true;
    e.partSoloed[2] = true;
    EXPECT_TRUE (p->anyPartMuted());
    EXPECT_TRUE (p->isPartSilenced (0));
    EXPECT_TRUE (p->isPartSilenced (1)) << "another part is soloed";
    EXPECT_FALSE (p->isPartSilenced (2));
    EXPECT_TRUE (p->isPartSilenced (16)) << "past the flags only the solo rule";
    p->clearAllSolos();
    // Only the solo silenced this part; part 0 keeps its own mute until the mutes are cleared.
    EXPECT_FALSE (p->isPartSilenced (1));
    EXPECT_FALSE (p->isPartSilenced (16));
    p->clearAllMutes();
    EXPECT_FALSE (p->anyPartMuted());

    // Stops the test before the next line would index an empty list.
    ASSERT_GE (e.playStates.size(), 1u);
    auto& slot = e.playStates[0].lanes[(size_t) AutomationTarget::Cutoff];
    slot.overridden = true;
    p->resumeAutomation (AutomationTarget::Cutoff);
    EXPECT_FALSE (slot.overridden.load());
}

TEST (ProcessorAccessors, Timeline)
{
    auto p = withParts (1);
    // The position counts samples, so without a sample rate it has no length in time and must read
    // as 0.
    p->getEngine().position = 72000;
    EXPECT_EQ (p->getPlayheadMeasures(), 0.0) << "no sample rate yet";
    p->setRateAndBufferSizeDetails (48000.0, 512); // as a host does before preparing
    p->prepareToPlay (48000.0, 512);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().tmpl->tempoBpm = 120.0;
        p->getEngine().tmpl->meterNumerator = 6;
        p->getEngine().tmpl->meterDenominator = 8;
    }
    // 6/8 at 120 BPM: three quarter notes a measure, 1.5 s.
    p->getEngine().position = 72000;
    EXPECT_NEAR (p->getPlayheadMeasures(), 1.0, 1e-9);

    EXPECT_EQ (p->keyScaleChangeAtMeasure (1), -1) << "no schedule";
    // The list has an entry for each measure from 0 up to the one asked for, hence four.
    EXPECT_EQ (p->keyScaleChangesPerMeasure (3), std::vector<int> ({ 0, 0, 0, 0 }));
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        auto& t = *p->getEngine().tmpl;
        t.keyScaleScheduleEnabled = true;
        t.keyScaleChanges = { KeyScaleChange { 1, 1.0, 2, 0 } };
    }
    EXPECT_EQ (p->keyScaleChangeAtMeasure (0), -1);
    // A single change that does not loop stays in force from its measure onwards.
    for (const auto m : { 1, 2, 7 })
        EXPECT_EQ (p->keyScaleChangeAtMeasure (m), 0) << m;

    // Two changes two measures apart, looping: the schedule jumps back every four measures.
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        auto& t = *p->getEngine().tmpl;
        t.keyScaleChanges = { KeyScaleChange { 1, 1.0, 2, 0 }, KeyScaleChange { 3, 1.0, 7, 0 } };
        t.keyScaleScheduleEnd = 1;
    }
    EXPECT_EQ (p->keyScaleChangeAtMeasure (2), 0);
    EXPECT_EQ (p->keyScaleChangeAtMeasure (3), 1);
    // Measure 5 is measure 1 of the second round, so the first change applies again.
    EXPECT_EQ (p->keyScaleChangeAtMeasure (5), 0);
    // Each entry counts the jumps back so far: measures 1 to 4 are the first round, 5 to 8 the
    // second, and 9 opens the third.
    EXPECT_EQ (p->keyScaleChangesPerMeasure (9), std::vector<int> ({ 0, 0, 0, 0, 0, 1, 1, 1, 1, 2 }));
    // Asking for measure 0 still gives entries for measures 0 and 1.
    EXPECT_EQ (p->keyScaleChangesPerMeasure (0).size(), 2u);
}

// The timeline and part readers run beside a thread rendering blocks, as the editor's timers do
// (a ThreadSanitizer build checks this case).
TEST (ProcessorAccessors, ReadersRunBesideABlockThread)
{
    auto p = withParts (2);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        part (*p, 1).kind = PartKind::Midi;
        PartMidiSequence sequence;
        sequence.notes.push_back ({ 0.0, 1.0, 60, 100 });
        sequence.loopLengthBeats = 4.0;
        p->getEngine().setPartMidiSequence (1, sequence);
        p->getEngine().tmpl->keyScaleScheduleEnabled = true;
        p->getEngine().tmpl->keyScaleChanges = { KeyScaleChange { 1, 1.0, 2, 0 } };
    }
    p->setPlaying (true);
    FakeAudioThread audio (*p);
    audio.waitForBlocks (10);
    // Adding up the results keeps the reads in use, so the compiler cannot drop them.
    double sum = 0.0;
    for (int i = 0; i < 500; ++i)
    {
        sum += p->getPlayheadMeasures() + p->keyScaleChangeAtMeasure (1 + i % 8);
        int low = 0, high = 0;
        p->getMidiPartNoteRange (1, low, high);
        sum += low + p->rulesOfPart (0).scale[0];
        p->setTemplateGainDb ((float) (i % 10) - 5.0f);
        setPlain (*p, ParamIds::midiOctaveShift, (float) (i % 3) - 1.0f);
        if (i % 50 == 49)
            audio.waitForBlocks (1); // blocks run between the reads however busy the machine is
    }
    audio.join();
    EXPECT_TRUE (std::isfinite (sum));
    // The 10 blocks awaited at the start and one after every 50 of the 500 rounds make at least
    // 20.
    EXPECT_GE (audio.blocks.load(), 20);
}
