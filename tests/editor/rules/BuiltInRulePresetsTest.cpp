/*
 * Holds the built-in rule presets to exact names, key kinds, descriptions and weights, so that an
 * edit to any of them has to be repeated here. The four table lists are compared row by row
 * through one helper. The voices are then compared with rows that mostly refer to presets by name,
 * and those names are looked up in the same lists, so a voice must hold the weights of the preset
 * it refers to. Two smaller tests tie the first harmony preset to the engine's stock weights and
 * fix the wording of menu labels.
 */
#include "editor/rules/BuiltInRulePresets.h"

#include "engine/GenerativePart.h"

#include <gtest/gtest.h>

namespace
{
using W = std::vector<int>;
// The parentheses matter: this is twelve entries of 100, while braces would make a vector of the
// two numbers 12 and 100.
const W all100 (12, 100);

// One expected preset. The key kind is a plain number compared with the enum's value; 0 is the
// kind that the last test requires of all presets outside the Scale table.
struct Row
{
    const char* name;
    int keyKind;
    const char* description;
    W weights;
};

// Compares by position, so two presets that swap places fail even when their contents are right.
void expectList (const std::vector<BuiltInRulePresets::Preset>& list, const std::vector<Row>& rows)
{
    // Keeps the indexing below in range. A failed ASSERT returns from this helper only, so the
    // calling test still goes on to its next list.
    ASSERT_EQ (list.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (list[i].name, rows[i].name);
        EXPECT_EQ ((int) list[i].keyKind, rows[i].keyKind);
        EXPECT_EQ (list[i].description, rows[i].description);
        EXPECT_EQ (list[i].weights, rows[i].weights);
    }
}

TEST (BuiltInRulePresets, TableListsHoldTheirWeightsInMenuOrder)
{
    // The index counts semitones above the key note: "Root and fifth" has 100 at index 0 and 65 at
    // index 7, a fifth up.
    expectList (BuiltInRulePresets::scalePresets(), {
        { "Key note only", 0, "a pad or pedal that stays on the key note (the 1s let chords form around it)", { 100, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 } },
        { "Key note, hint of fifth", 0, "an organ drone: almost only the root", { 100, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0 } },
        { "Root and fifth", 0, "bare and bell-like", { 100, 0, 0, 0, 0, 0, 0, 65, 0, 0, 0, 0 } },
        { "Root, fourth and fifth", 2, "solid and open, for drums and low hits", { 100, 0, 0, 0, 0, 40, 0, 90, 20, 0, 0, 0 } },
        { "Hollow fourths and fifths", 2, "an empty, medieval sound for horns and organ", { 100, 0, 2, 2, 0, 70, 0, 70, 60, 0, 0, 2 } },
        { "Major pentatonic", 1, "five friendly notes, nothing that clashes", { 100, 0, 60, 0, 75, 0, 0, 90, 0, 60, 0, 0 } },
        { "Major pentatonic, bell-like", 1, "the root and fifth stand out: celesta and glockenspiel", { 100, 0, 40, 0, 85, 0, 0, 100, 0, 40, 0, 0 } },
        { "Minor pentatonic", 2, "five dark, open notes", { 100, 0, 0, 70, 0, 55, 0, 90, 0, 0, 60, 0 } },
        { "Every note", 0, "all twelve notes equally: unsettled and tense", all100 },
    });
    // Here the index is a step that wraps at the octave, so 11 is also one semitone down. "Close
    // neighbours" gives 85 to both 1 and 11, and 75 to both 2 and 10.
    expectList (BuiltInRulePresets::nextNotePresets(), {
        { "Anything goes", 0, "no preference between steps", all100 },
        { "Close neighbours", 0, "moves by small steps, up or down: choirs and pads", { 45, 85, 75, 15, 8, 8, 10, 8, 8, 15, 75, 85 } },
        { "Barely moves", 0, "stays near where it is: drones", { 70, 50, 30, 8, 5, 5, 5, 5, 5, 8, 30, 50 } },
        { "Bass line", 0, "repeats, fourths and fifths", { 40, 0, 20, 0, 0, 45, 0, 60, 0, 0, 0, 0 } },
        { "Fifth and fourth leaps", 0, "jumps between the strong notes: timpani", { 30, 0, 0, 0, 0, 40, 0, 60, 0, 0, 0, 0 } },
    });
    // "Sweet" has to stay first, because the stock harmony test below reads entry 0.
    expectList (BuiltInRulePresets::harmonyPresets(), {
        { "Sweet", 0, "thirds, fifths and sixths: warm and consonant (the default)", { 30, 0, 20, 85, 85, 60, 0, 75, 70, 70, 35, 0 } },
        { "Dark", 0, "seconds, sevenths and the tritone: crunchy, unsettled", { 25, 100, 90, 30, 10, 10, 50, 5, 10, 20, 90, 100 } },
        { "Ignore other parts", 0, "plays whatever it likes against the others", all100 },
    });
    // Rhythm rows hold nine weights, one for each note length, starting with the whole note,
    // dotted half and half. They are relative and need not add up to 100: "Slow bass" comes to
    // 150.
    expectList (BuiltInRulePresets::rhythmPresets(), {
        { "Whole notes only", 0, "one long note at a time: drones and bells", { 100, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Slow bells", 0, "mostly whole notes, some halves", { 70, 0, 30, 0, 0, 0, 0, 0, 0 } },
        { "Long and slow", 0, "whole, dotted-half and half notes: choirs and pads", { 55, 25, 20, 0, 0, 0, 0, 0, 0 } },
        { "Slow bass", 0, "long low notes with the odd half note", { 60, 30, 45, 10, 5, 0, 0, 0, 0 } },
        { "Timpani hits", 0, "mostly half notes, with a quarter or a whole now and then", { 25, 10, 55, 0, 35, 0, 0, 0, 0 } },
        { "Light quarters and eighths", 0, "a gentle, music-box pulse", { 0, 0, 15, 0, 55, 0, 40, 0, 0 } },
        { "Harp", 0, "steady quarter notes with a few halves and eighths", { 0, 0, 25, 0, 60, 0, 25, 0, 0 } },
        { "Sparkle", 0, "quarters and eighths with the odd half note", { 0, 0, 20, 0, 60, 0, 30, 0, 0 } },
        { "Restless eighths", 0, "eighths and triplets: nervous, ghostly", { 0, 0, 0, 10, 40, 0, 50, 30, 0 } },
    });
}

// The voices' tables by name: "" for one not carried, "all 100", a preset name of that table or
// literal weights.
TEST (BuiltInRulePresets, VoicesCarryTheTablesTheirRowsName)
{
    struct VoiceRow
    {
        const char* name;
        int keyKind;
        const char* description;
        // In the order scale, next note, harmony, rhythm. The position is the table number passed
        // to carries and presetsOfTable.
        const char* tables[4];
        // Read only where a table says "literal"; the other rows leave it empty.
        W literalScale;
    };
    // Harp and Music box spell out their scales because no Scale preset has those weights: Harp
    // has 55 and 80 where "Major pentatonic" has 60 and 75. A table of "all 100" is carried with
    // equal weights, which differs from one not carried at all.
    const VoiceRow rows[] {
        { "Dark choir", 0, "slow notes that move by step, in close, crunchy harmony", { "", "Close neighbours", "Dark", "Long and slow" }, {} },
        { "Timpani", 2, "slow, strong hits on the root, fourth and fifth", { "Root, fourth and fifth", "Fifth and fourth leaps", "", "Timpani hits" }, {} },
        { "Bass pedal", 0, "a slow bass that repeats and leans on fourths and fifths", { "", "Bass line", "", "Slow bass" }, {} },
        { "Bells", 0, "rare, ringing notes on the root and fifth", { "Root and fifth", "all 100", "all 100", "Slow bells" }, {} },
        { "Harp", 1, "steady pentatonic notes, a few longer and shorter", { "literal", "", "", "Harp" }, { 100, 0, 55, 0, 80, 0, 0, 90, 0, 55, 0, 0 } },
        { "Celesta", 1, "high, sparkling notes on the root and fifth", { "Major pentatonic, bell-like", "", "", "Sparkle" }, {} },
        { "Music box", 1, "a light, waltz-like pulse of pentatonic notes", { "literal", "", "", "Light quarters and eighths" }, { 100, 0, 70, 0, 80, 0, 0, 90, 0, 60, 0, 0 } },
        { "Ghost voices", 2, "restless minor-pentatonic notes", { "Minor pentatonic", "", "", "Restless eighths" }, {} },
        { "Hollow horns", 2, "empty fourths and fifths for chords", { "Hollow fourths and fifths", "all 100", "all 100", "" }, {} },
        { "Key pad", 0, "chords that always sit on the key note", { "Key note only", "all 100", "all 100", "" }, {} },
    };
    const auto& voices = BuiltInRulePresets::voicePresets();
    // Must hold before the loop, which uses the voice's index to read the fixed array of rows.
    ASSERT_EQ (voices.size(), std::size (rows));
    for (size_t v = 0; v < voices.size(); ++v)
    {
        const auto& row = rows[v];
        const auto& voice = voices[v];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (voice.name, row.name);
        EXPECT_EQ ((int) voice.keyKind, row.keyKind);
        EXPECT_EQ (voice.description, row.description);
        for (int t = 0; t < 4; ++t)
        {
            // Made a juce::String so that the comparisons below look at the text; == on two char
            // pointers would compare addresses.
            const juce::String what (row.tables[t]);
            SCOPED_TRACE (t);
            if (what.isEmpty())
            {
                EXPECT_FALSE (voice.carries (t));
                continue;
            }
            // Stops the whole test at the first missing table, before its weights are read.
            ASSERT_TRUE (voice.carries (t));
            if (what == "all 100")
                EXPECT_EQ (voice.tables[t], all100);
            else if (what == "literal")
                EXPECT_EQ (voice.tables[t], row.literalScale);
            else
            {
                // Only the list of table t is searched, so a preset name put in the wrong column
                // is not found. For Timpani, t = 1 finds "Fifth and fourth leaps" among the
                // next-note presets and expects its 40 at index 5 and 60 at index 7.
                const auto& list = BuiltInRulePresets::presetsOfTable (t);
                const auto preset = std::find_if (list.begin(), list.end(), [&] (const auto& p) { return p.name == what; });
                // Guards the dereference below, since find_if returns end() for an unknown name.
                ASSERT_NE (preset, list.end());
                EXPECT_EQ (voice.tables[t], preset->weights);
            }
        }
    }
}

TEST (BuiltInRulePresets, SweetIsTheStockHarmony)
{
    const auto& stock = stockHarmonyWeights();
    // The stock weights are copied into a W so that both sides have the same type. Changing either
    // the engine's default or the "Sweet" preset alone fails here.
    EXPECT_EQ (BuiltInRulePresets::harmonyPresets()[0].weights, W (stock.begin(), stock.end()));
}

// The labels are built from literal arguments, so this checks the wording apart from the preset
// lists.
TEST (BuiltInRulePresets, MenuLabelsMarkOnlyMajorAndMinorKeys)
{
    EXPECT_EQ (BuiltInRulePresets::menuLabel ("Major pentatonic", "five friendly notes, nothing that clashes", RulePresetKeyKind::major),
               "Major pentatonic (major keys) - five friendly notes, nothing that clashes");
    EXPECT_EQ (BuiltInRulePresets::menuLabel ("Timpani", "slow, strong hits on the root, fourth and fifth", RulePresetKeyKind::minor),
               "Timpani (minor keys) - slow, strong hits on the root, fourth and fifth");
    // The any kind adds no bracketed note, and the name is followed directly by the dash.
    EXPECT_EQ (BuiltInRulePresets::menuLabel ("Dark choir", "slow notes that move by step, in close, crunchy harmony", RulePresetKeyKind::any),
               "Dark choir - slow notes that move by step, in close, crunchy harmony");

    // Only Scale presets and voices carry a key kind.
    for (int t = 1; t < 4; ++t)
        for (const auto& p : BuiltInRulePresets::presetsOfTable (t))
            EXPECT_EQ (p.keyKind, RulePresetKeyKind::any) << p.name;
}
} // namespace
