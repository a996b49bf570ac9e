/*
 * Checks the template data and its helpers without running an engine: defaults, copying, stock
 * rules, pitch ranges, JSON comparison, name lookup and sorting. Most tests run a table of inputs
 * through one function and print the failing input. Together they fix how odd input is treated:
 * names that match nothing usually give -1 or a null pointer, while numbers out of range are
 * limited or fall back to a default. The tests share no state and can run in any order.
 */
#include "engine/GenerativeTemplate.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (GenerativeTemplate, NewTemplateHasItsDefaults)
{
    const GenerativeTemplate t;
    EXPECT_EQ (t.key, 9);
    EXPECT_EQ (t.mode, 0);
    EXPECT_EQ (t.tempoBpm, 120.0);
    EXPECT_EQ (t.meterNumerator, 4);
    EXPECT_EQ (t.meterDenominator, 4);
    EXPECT_FALSE (t.keyScaleScheduleEnabled);
    EXPECT_EQ (t.keyScaleScheduleEnd, 0);
    EXPECT_TRUE (t.parts.empty());
    EXPECT_TRUE (t.states.empty());
    EXPECT_FALSE (t.masterReverbEnabled);
    // Choices are stored as indexes, so checking through the name also catches a reordered list,
    // which would change the meaning of an unchanged number.
    EXPECT_EQ (PartNames::nameAt (PartNames::reverbTypes(), t.masterReverbType), "Room");
    EXPECT_FLOAT_EQ (t.masterReverbMix, 0.3f);
    EXPECT_FLOAT_EQ (t.masterDelayTimeMs, 300.0f);
    EXPECT_FLOAT_EQ (t.masterDelayFeedback, 0.35f);
    EXPECT_EQ (PartNames::nameAt (PartNames::syncDivisions(), t.masterDelaySyncDivision), "1/4");
    EXPECT_EQ (PartNames::nameAt (PartNames::chorusTypes(), t.masterChorusType), "Chorus");
    EXPECT_FLOAT_EQ (t.masterChorusDepth, 0.25f);
}

TEST (GenerativeTemplate, NewPartAndDrumLaneHaveTheirDefaults)
{
    const GenerativePart p;
    // The weights start at zero even though the part is marked as using the default scale; the
    // stock weights come from makeStockPartRules.
    for (auto w : p.scaleRule) EXPECT_EQ (w, 0);
    for (auto w : p.rhythmRule) EXPECT_EQ (w, 0);
    EXPECT_TRUE (p.scaleRuleIsDefault);
    EXPECT_EQ (p.pauseTargetPart, -1);
    EXPECT_FLOAT_EQ (p.filterCutoff, 3600.0f);
    EXPECT_FLOAT_EQ (p.filterResonance, 0.7071f);
    for (const auto& lane : p.automation)
    {
        EXPECT_EQ (lane.mode, AutomationLane::off);
        EXPECT_TRUE (lane.points.empty());
    }

    const DrumLane lane;
    for (int i = 0; i < DrumLane::maxSteps; ++i)
    {
        EXPECT_EQ (lane.velocities[(size_t) i], 0);
        EXPECT_EQ (lane.probabilities[(size_t) i], 100);
        EXPECT_EQ (lane.ratchets[(size_t) i], 1);
    }
}

TEST (GenerativeTemplate, CopiesShareNothing)
{
    GenerativeTemplate a;
    a.parts.resize (1);
    a.parts[0].drumLanes.resize (1);
    a.parts[0].automation[0].points.push_back ({ 0.5f, 0.5f });
    a.states.resize (1);

    // The edits below reach into nested lists at different depths, so a copy that shared any of
    // them would change a as well. 36 is the key a new lane starts with.
    auto b = a;
    b.parts[0].drumLanes[0].key = 40;
    b.parts[0].automation[0].points[0].y = 1.0f;
    b.states[0].name = "changed";

    EXPECT_EQ (a.parts[0].drumLanes[0].key, 36);
    EXPECT_EQ (a.parts[0].automation[0].points[0].y, 0.5f);
    EXPECT_TRUE (a.states[0].name.isEmpty());
    EXPECT_NE (a, b);
}

TEST (GenerativeTemplate, DefaultScaleRulesAndStockRules)
{
    EXPECT_EQ (defaultScaleRule (1), (ScaleWeights { 100, 0, 50, 65, 0, 55, 0, 85, 50, 0, 45, 0 }));
    // Both 32 and -1 fall back to mode 0. An index that wrapped around would turn -1 into the last
    // mode instead.
    EXPECT_EQ (defaultScaleRule (32), defaultScaleRule (0));
    EXPECT_EQ (defaultScaleRule (-1), defaultScaleRule (0));

    const auto rules = makeStockPartRules (27);
    EXPECT_EQ (rules.scale, (ScaleWeights { 100, 0, 60, 0, 70, 0, 0, 85, 0, 60, 0, 0 }));
    EXPECT_TRUE (rules.scaleIsDefault);
    EXPECT_EQ (rules.nextNote, stockNextNoteWeights());
    EXPECT_EQ (rules.rhythm, (RhythmWeights { 10, 15, 30, 25, 70, 20, 60, 15, 25 }));

    // The weights stay identical, so this shows that the flag alone makes two sets of rules
    // unequal.
    auto other = rules;
    other.scaleIsDefault = false;
    EXPECT_NE (rules, other);
}

TEST (GenerativeTemplate, PitchRangeForPart)
{
    GenerativeTemplate t;
    t.parts.resize (3);
    t.parts[1].kind = PartKind::Drum;
    t.parts[2].kind = PartKind::Midi;
    t.states.resize (2);
    t.states[0].parts.resize (1);
    t.states[0].parts[0].values["pitchRangeLow"] = 40.9;
    t.states[1].parts.resize (1);
    t.states[1].parts[0].values["pitchRangeHigh"] = 80.0; // lower than the part's: does not shrink it

    struct Case { int part; int margin; std::pair<int, int> expected; };
    // States can only widen the part's own range: 40.9 is cut to 40 and becomes the low end, while
    // 80 leaves the high end at 84. The margin then moves both ends outward, so 2 gives 38 and 86,
    // and each end is limited to 0 to 127 separately. A large negative margin therefore returns
    // low above high. Drum, MIDI and nonexistent parts get the full range.
    const Case cases[] = {
        { 0, 2, { 38, 86 } },
        { 0, 0, { 40, 84 } },
        { 0, 1000, { 0, 127 } },
        { 0, -1000, { 127, 0 } },
        { 1, 0, { 0, 127 } },
        { 2, 0, { 0, 127 } },
        { 3, 0, { 0, 127 } },
        { -1, 0, { 0, 127 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (t.pitchRangeForPart (c.part, c.margin), c.expected) << "part " << c.part << " margin " << c.margin;

    t.states[0].parts[0].values["pitchRangeLow"] = -1.0e300; // a hostile state must not overflow
    // The value must be limited while still a double, because C++ does not define converting one
    // this large to int.
    EXPECT_EQ (t.pitchRangeForPart (0, 0).first, 0);
}

TEST (GenerativeTemplate, ValuesEqual)
{
    // The framework's parser wants an array or object at the top, so each value is wrapped.
    auto parse = [] (const char* text)
    {
        const auto wrapped = juce::JSON::parse ("[" + juce::String (text) + "]");
        EXPECT_TRUE (wrapped.isArray()) << text;
        return wrapped[0];
    };
    struct Case { const char* a; const char* b; bool equal; };
    // The tolerance grows with the size of the numbers: 0.005 is accepted at 100, but 0.001 is too
    // much at 1. Near zero a small fixed allowance takes over, or 0 would equal nothing but
    // itself. Key order in objects is ignored, while array order and letter case count.
    const Case cases[] = {
        { "100", "100.005", true },
        { "1", "1.001", false },
        { "0", "0.0000005", true },
        { "3", "3.0", true },
        { "{\"a\": 1, \"b\": [1, 2]}", "{\"b\": [1, 2], \"a\": 1}", true },
        { "[1, 2]", "[2, 1]", false },
        { "[1.0, 2.00001]", "[1, 2]", true },
        { "[[0.300000011920929]]", "[[0.30000001192092896]]", true },
        { "[1, 2]", "[1, 2, 3]", false },
        { "{\"a\": 1}", "{\"a\": 1, \"b\": 2}", false },
        { "{\"a\": 1}", "{\"A\": 1}", false },
        { "{\"a\": \"x\"}", "{\"a\": \"X\"}", false },
        { "{\"a\": {\"b\": 2.00001}}", "{\"a\": {\"b\": 2}}", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TemplateJson::valuesEqual (parse (c.a), parse (c.b)), c.equal) << c.a << " vs " << c.b;

    // A boolean is not a number: the framework's own equality decides.
    EXPECT_EQ (TemplateJson::valuesEqual (juce::var (true), juce::var (1)), juce::var (true) == juce::var (1));
    EXPECT_TRUE (TemplateJson::valuesEqual (juce::var ((juce::int64) 5), juce::var (5.0)));
}

TEST (GenerativeTemplate, PitchClassNames)
{
    struct Case { const char* text; int pitchClass; };
    // The letter is read in either case, then one optional accidental, and the rest is ignored, so
    // "G#7" is 8. Results wrap within the octave: "Cb" is 11 and "B#" is 0. Only a small s means
    // sharp, which is why "CS" stays at 0.
    const Case cases[] = {
        { "a", 9 }, { "  F#  ", 6 }, { "Bb", 10 }, { "Cb", 11 }, { "B#", 0 }, { "Cs", 1 }, { "Eb", 3 },
        { "H", -1 }, { "", -1 }, { "   ", -1 }, { "CS", 0 }, { "Dxyz", 2 }, { "G#7", 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TemplateNames::pitchClassFromName (c.text), c.pitchClass) << "'" << c.text << "'";

    EXPECT_EQ (TemplateNames::pitchClassName (1), "C#");
    // The index is limited, not wrapped: 40 gives the last name, B, where a remainder of 4 would
    // give E.
    EXPECT_EQ (TemplateNames::pitchClassName (40), "B");
    EXPECT_EQ (TemplateNames::modeFromName ("hungarian minor"), 23);
    EXPECT_EQ (TemplateNames::modeFromName ("Hungarian"), -1);
    EXPECT_EQ (TemplateNames::sectionFromName ("CODA"), 6);
    EXPECT_EQ (TemplateNames::scheduleEndFromName ("Loop"), 1);
}

TEST (GenerativeTemplate, ChoiceNamesReadIgnoringCase)
{
    EXPECT_EQ (PartNames::indexOf (PartNames::chordTypes(), "root+octave up"), 3);
    EXPECT_EQ (PartNames::chorusTypeIndex ("Chorus (CE-1)"), 0);
    EXPECT_EQ (PartNames::chorusTypeIndex ("flanger (power paramour)"), 1);
    EXPECT_EQ (PartNames::chorusTypeIndex ("tremolo (bowing)"), 3);
    EXPECT_EQ (PartNames::chorusTypeIndex ("Phaser"), -1);
    // An index past either end gives the nearest name, so 9 reads as the last type and -3 as the
    // first.
    EXPECT_EQ (PartNames::nameAt (PartNames::delayTypes(), 9), "Tape");
    EXPECT_EQ (PartNames::nameAt (PartNames::delayTypes(), -3), "Analog");
    EXPECT_DOUBLE_EQ (syncDivisionBeats (7), 0.75);
    EXPECT_DOUBLE_EQ (drumResolutionBeats (5), 1.0 / 6.0);
}

TEST (GenerativeTemplate, FindStateAndMoods)
{
    GenerativeTemplate t;
    t.states.resize (2);
    t.states[0].name = "Calm";
    t.states[1].name = "Battle";
    ASSERT_NE (t.findState ("  calm "), nullptr);
    EXPECT_EQ (t.findState ("  calm ")->name, "Calm");
    // The result points into the states list itself, not to a copy, so it is good only until that
    // list is resized.
    EXPECT_EQ (t.findState ("battle"), &t.states[1]);
    EXPECT_EQ (t.findState ("Calm2"), nullptr);

    // The result takes its order and spelling from the fixed mood list, so "horror" comes back as
    // "Horror" after "Calm". Unknown names are dropped and repeats are merged.
    EXPECT_EQ (canonicalMoodOrder ({ "horror", "Calm", "Unknown", "calm" }), (juce::StringArray { "Calm", "Horror" }));
    EXPECT_TRUE (canonicalMoodOrder ({}).isEmpty());
}

TEST (GenerativeTemplate, AutomaticPartNames)
{
    struct Case { const char* name; bool automatic; };
    // Only an empty name, or "Part", one space and then digits to the end, counts as automatic.
    // The second space in "Part  1" is not a digit, so that name is treated as chosen by the user.
    const Case cases[] = {
        { "", true }, { "Part 1", true }, { "Part 15", true }, { "Part ", false }, { "Part", false },
        { "part 1", false }, { "Part 1a", false }, { "Part -1", false }, { "Lead", false }, { "Part  1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isAutomaticPartName (c.name), c.automatic) << "'" << c.name << "'";
}

TEST (GenerativeTemplate, KeyScaleChangesSortStably)
{
    // The roots serve as tags to follow each entry. Order goes by the first field and then the
    // second, so 4 at 1.5 leads, and 2 and 3, which tie, must keep their given order.
    std::vector<KeyScaleChange> changes { { 3, 1.0, 1, 0, 0, 0 }, { 1, 2.0, 2, 0, 0, 0 }, { 1, 2.0, 3, 0, 0, 0 }, { 1, 1.5, 4, 0, 0, 0 } };
    sortKeyScaleChanges (changes);
    std::vector<int> roots;
    for (const auto& c : changes)
        roots.push_back (c.root);
    EXPECT_EQ (roots, (std::vector<int> { 4, 2, 3, 1 }));

    KeyScaleChange c { 7, 3.0, 5, 5, 5, 5 };
    KeyScaleChange::init (c);
    EXPECT_EQ (c, KeyScaleChange {});
}
