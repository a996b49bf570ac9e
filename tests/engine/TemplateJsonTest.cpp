/*
 * Checks how templates are written to and read from JSON text and locked files. Most tests feed a
 * small piece of JSON to the fixture reader and compare the resulting fields, which pins down
 * defaults, clamping, dropped entries and the order of written keys. Others go through real files
 * in a temporary folder to cover error messages, relative paths and replacing an existing file.
 * One test walks a whole written template and damages its numbers one at a time in place, so it
 * has to restore each before moving on.
 */
#include "common/JsonValues.h"
#include "engine/GenerativeTemplate.h"
#include "engine/TemplateContainer.h"
#include "TemplateFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using TemplateFixtures::read;

namespace
{
using TestSupport::TempFolder;

// The first line where two JSON texts differ, to make a failed round trip readable.
juce::String firstDifference (const juce::String& a, const juce::String& b)
{
    const auto la = juce::StringArray::fromLines (a);
    const auto lb = juce::StringArray::fromLines (b);
    // Runs to the longer text's length. StringArray gives an empty string for an index past its
    // end, so extra lines in one text show up against ''. Lines are compared untrimmed and trimmed
    // just for display, so a change in indentation counts as a difference too.
    for (int i = 0; i < juce::jmax (la.size(), lb.size()); ++i)
        if (la[i] != lb[i])
            return "line " + juce::String (i + 1) + ": '" + la[i].trim() + "' vs '" + lb[i].trim() + "'";
    return {};
}

// Lists the keys in the order they were added, so comparing the result with a StringArray checks
// the written order as well as the set of keys. Anything that isn't an object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}
} // namespace

TEST (TemplateJson, EveryFeatureSurvivesJsonAndLockedFiles)
{
    TempFolder folder;
    const auto original = TemplateFixtures::everyFeature (folder.dir);

    for (const auto* fileName : { "everything.vtp", "plain.json" })
    {
        const auto file = folder.dir.getChildFile (fileName);
        // Starts non-empty on each pass to show that success clears it. On the .vtp pass
        // saveToFile has to do so; on the .json pass nothing touches it before loadFromFile.
        juce::String error = "stale";
        if (juce::String (fileName).endsWith (".vtp"))
        {
            ASSERT_TRUE (original.saveToFile (file, error)) << error;
            EXPECT_TRUE (error.isEmpty());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            // The loader also accepts plain JSON under the .vtp extension, so a save that forgot
            // to lock the file would still pass the rest of this round trip.
            EXPECT_TRUE (TemplateContainer::isLocked (bytes));
        }
        else
        {
            ASSERT_TRUE (file.replaceWithText (GenerativeTemplate::toJsonString (original)));
        }

        const auto loaded = GenerativeTemplate::loadFromFile (file, error);
        ASSERT_TRUE (loaded.has_value()) << error;
        EXPECT_TRUE (error.isEmpty());

        // Field by field: parts, lanes, drum lanes and states compare member-wise.
        ASSERT_EQ (loaded->parts.size(), original.parts.size());
        for (size_t i = 0; i < original.parts.size(); ++i)
        {
            // Lanes and drum lanes are compared ahead of the whole part so that a failure names
            // the member at fault instead of just reporting two unequal parts.
            EXPECT_EQ (loaded->parts[i].automation, original.parts[i].automation) << "part " << i;
            EXPECT_EQ (loaded->parts[i].drumLanes, original.parts[i].drumLanes) << "part " << i;
            EXPECT_EQ (loaded->parts[i], original.parts[i]) << "part " << i;
        }
        // A state stores part settings as doubles, and the text form keeps about 15 significant
        // digits of them; everything else in a state comes back exactly.
        ASSERT_EQ (loaded->states.size(), original.states.size());
        // A copy to adjust, because the state values are overwritten below before the exact
        // comparisons. The untouched result in loaded is still needed for the JSON checks at the
        // end.
        auto loadedTemplate = *loaded;
        for (size_t i = 0; i < original.states.size(); ++i)
        {
            auto& back = loadedTemplate.states[i];
            const auto& state = original.states[i];
            ASSERT_EQ (back.parts.size(), state.parts.size());
            for (size_t p = 0; p < state.parts.size(); ++p)
            {
                ASSERT_EQ (back.parts[p].values.size(), state.parts[p].values.size());
                // Taken by reference so that the assignment at the end of the loop changes
                // loadedTemplate. Equal sizes plus every loaded key being found in the original
                // mean that both maps hold the same keys.
                for (auto& [key, value] : back.parts[p].values)
                {
                    ASSERT_EQ (state.parts[p].values.count (key), 1u) << key;
                    const auto expected = state.parts[p].values.at (key);
                    // The tolerance is relative: a stored 100 may be off by 1e-11, while a stored
                    // 0 has to come back as exactly 0.
                    EXPECT_NEAR (value, expected, std::abs (expected) * 1.0e-13) << key;
                    // Once a value has passed the tolerance check, the original replaces it, so
                    // the equality checks on the state and the template can be exact about
                    // everything else.
                    value = expected;
                }
            }
            EXPECT_EQ (back, state) << "state " << i;
        }
        EXPECT_EQ (loadedTemplate, original) << fileName;

        // Compares the template as it was read, without the replaced state values: writing it
        // again has to give equal values and, in the next check, the same text. Comparing with an
        // empty string makes a failure print the first differing line.
        EXPECT_TRUE (TemplateJson::valuesEqual (GenerativeTemplate::toJson (*loaded), GenerativeTemplate::toJson (original)));
        EXPECT_EQ (firstDifference (GenerativeTemplate::toJsonString (*loaded), GenerativeTemplate::toJsonString (original)), "");
    }
}

// Pins the keys written even at their default values, and their order: six general ones, 21 for
// the master effects and then the parts array. A setting added to the always-written group has to
// be added here as well.
TEST (TemplateJson, NewTemplateWritesOnlyItsAlwaysKeys)
{
    const auto json = GenerativeTemplate::toJson (GenerativeTemplate {});
    juce::StringArray expected { "name", "key", "mode", "tempoBpm", "meterNumerator", "meterDenominator" };
    for (const auto* effect : { "ReverbEnabled", "ReverbType", "ReverbRoomSize", "ReverbDamping", "ReverbMix",
                                "ReverbDiffuseSharp", "ReverbBeforeDelay", "DelayEnabled", "DelayType", "DelayTimeMs",
                                "DelayFeedback", "DelayMix", "DelaySyncEnabled", "DelaySyncDivision", "ChorusEnabled",
                                "ChorusType", "ChorusRate", "ChorusDepth", "ChorusMix", "ChorusSyncEnabled",
                                "ChorusSyncDivision" })
        expected.add (juce::String ("master") + effect);
    expected.add ("parts");
    EXPECT_EQ (keysOf (json), expected);
    // Key and mode are stored as names, not numbers. "A" stands for key 9 and "Major" for mode 0,
    // the values that TopLevelReading expects when a file gives neither.
    EXPECT_EQ (json["key"].toString(), "A");
    EXPECT_EQ (json["mode"].toString(), "Major");
    EXPECT_EQ (json["parts"].getArray()->size(), 0);

    TempFolder folder;
    const auto file = folder.dir.getChildFile ("Untitled Song.json");
    ASSERT_TRUE (file.replaceWithText (GenerativeTemplate::toJsonString (GenerativeTemplate {})));
    juce::String error;
    const auto loaded = GenerativeTemplate::loadFromFile (file, error);
    ASSERT_TRUE (loaded.has_value()) << error;
    // A template that was never named takes the file's name without its extension.
    EXPECT_EQ (loaded->name, "Untitled Song");
    // The file holds an empty parts array, and that is respected. Leaving the array out altogether
    // gives a single part instead, as the next test shows.
    EXPECT_TRUE (loaded->parts.empty());
    auto expectedTemplate = GenerativeTemplate {};
    expectedTemplate.name = "Untitled Song";
    EXPECT_EQ (*loaded, expectedTemplate);
}

TEST (TemplateJson, TopLevelReading)
{
    // A file with only a tempo loads as a single-part template built from its top-level keys.
    auto t = read (R"({"tempoBpm": 90, "phraseLength": 7, "reverbMix": 0.5})");
    EXPECT_EQ (t.key, 9);
    EXPECT_EQ (t.mode, 0);
    EXPECT_EQ (t.tempoBpm, 90.0);
    EXPECT_EQ (t.name, "Fixture");
    // Has to be fatal, since the checks below index the first part.
    ASSERT_EQ (t.parts.size(), 1u);
    EXPECT_EQ (t.parts[0].phraseLength, 7);
    EXPECT_EQ (t.parts[0].name, "Fixture");
    EXPECT_FLOAT_EQ (t.parts[0].filterCutoff, 2000.0f);
    EXPECT_EQ (t.parts[0].nextNoteRule, stockNextNoteWeights());
    // Top-level effect keys are the master chain's older names; they never reach a part.
    EXPECT_FLOAT_EQ (t.masterReverbMix, 0.5f);
    EXPECT_FLOAT_EQ (t.parts[0].reverbMix, 0.3f);

    // When both spellings are present the newer name wins, although the older one comes first in
    // the text.
    EXPECT_FLOAT_EQ (read (R"({"key": "C", "reverbMix": 0.5, "masterReverbMix": 0.25})").masterReverbMix, 0.25f);

    struct Case { const char* json; int key; int mode; int numerator; int denominator; };
    // Unknown names fall back to key 9 and mode 0, and names match in any case. The meter counts
    // only as a pair: a numerator of 3 alone leaves 4/4, and its row carries a key because half a
    // meter isn't enough for the file to load. Each half of a full pair is raised to at least 1,
    // so 3/0 becomes 3/1 and -2/-4 becomes 1/1.
    const Case cases[] = {
        { R"({"key": "Eb"})", 3, 0, 4, 4 },
        { R"({"key": "X", "tempoBpm": 100})", 9, 0, 4, 4 },
        { R"({"mode": "dorian"})", 9, 2, 4, 4 },
        { R"({"mode": "Nope", "key": "D"})", 2, 0, 4, 4 },
        { R"({"meterNumerator": 7, "meterDenominator": 8})", 9, 0, 7, 8 },
        { R"({"key": "C", "meterNumerator": 3})", 0, 0, 4, 4 },
        { R"({"key": "C", "meterNumerator": 3, "meterDenominator": 0})", 0, 0, 3, 1 },
        { R"({"key": "C", "meterNumerator": -2, "meterDenominator": -4})", 0, 0, 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto r = read (c.json);
        EXPECT_EQ (r.key, c.key) << c.json;
        EXPECT_EQ (r.mode, c.mode) << c.json;
        EXPECT_EQ (r.meterNumerator, c.numerator) << c.json;
        EXPECT_EQ (r.meterDenominator, c.denominator) << c.json;
    }

    EXPECT_FLOAT_EQ (read (R"({"key": "C", "loudnessTrimDb": -30})").loudnessTrimDb, -24.0f);
    // Four entries shrink to two: "Unknown" is dropped, "calm" repeats "Calm", and "horror" takes
    // its listed spelling. The result follows the mood list's order, not the file's.
    EXPECT_EQ (read (R"({"key": "C", "moods": ["horror", "Calm", "Unknown", "calm"]})").moods,
               (juce::StringArray { "Calm", "Horror" }));
    // A bare string is not read as a list of one.
    EXPECT_TRUE (read (R"({"key": "C", "moods": "Calm"})").moods.isEmpty());
    EXPECT_EQ (read (R"({"name": "", "key": "C"})").name, "Fixture");
    // A trim of 0 is the default, so it is left out when written even though the file spelled it
    // out.
    EXPECT_FALSE (GenerativeTemplate::toJson (read (R"({"key": "C", "loudnessTrimDb": 0})")).getDynamicObject()->hasProperty ("loudnessTrimDb"));
}

TEST (TemplateJson, ReadErrors)
{
    struct Case { const char* json; const char* error; };
    // A name, a parts array or half a meter doesn't make a template by itself; the reader wants a
    // key, a tempo or a full meter among the explicit settings. Entry numbers in the messages
    // count from 0, so the third element is "Entry 2", and one bad entry refuses the whole file.
    const Case cases[] = {
        { R"({"parts": [{}], "name": "x"})",
          "Template has neither a \"themeMidi\" reference nor explicit key/tempo/meter - at least one is required." },
        { R"({"meterNumerator": 3})",
          "Template has neither a \"themeMidi\" reference nor explicit key/tempo/meter - at least one is required." },
        { R"({"key": "C", "parts": [{}, {}, 5]})", "Entry 2 of \"parts\" is not a JSON object." },
        { R"({"key": "C", "parts": ["a"]})", "Entry 0 of \"parts\" is not a JSON object." },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (TemplateFixtures::fromText (c.json, error).has_value()) << c.json;
        EXPECT_EQ (error, c.error) << c.json;
    }

    TempFolder folder;
    juce::String error;
    const auto missing = folder.dir.getChildFile ("missing.vtp");
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (juce::File(), error).has_value());
    // A default File has an empty path, so the message ends right after the colon and space.
    EXPECT_EQ (error, "Template file not found: ");
    // An existing folder is refused like a path that isn't set: the target has to be a file. A
    // missing .vtp gets the other message, with just the file name in it.
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (folder.dir, error).has_value());
    EXPECT_EQ (error, "Template file not found: " + folder.dir.getFullPathName());
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (missing, error).has_value());
    EXPECT_EQ (error, "This template file is damaged or isn't a VESK template: missing.vtp");

    const auto garbage = folder.dir.getChildFile ("garbage.vtp");
    // This content isn't a locked container, so despite the extension it is handed to the JSON
    // parser, and the message is the parser's. The length check makes sure that some detail
    // follows the fixed prefix.
    garbage.replaceWithText ("not json at all");
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (garbage, error).has_value());
    EXPECT_TRUE (error.startsWith ("Failed to parse template JSON: ")) << error;
    EXPECT_GT (error.length(), juce::String ("Failed to parse template JSON: ").length());

    const auto array = folder.dir.getChildFile ("array.json");
    array.replaceWithText ("[1, 2]");
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (array, error).has_value());
    // The text is valid JSON but not an object. The parser has nothing to complain about, so the
    // prefix stands alone.
    EXPECT_EQ (error, "Failed to parse template JSON: ");

    // Deep nesting is refused before the recursive parser can run out of stack.
    const auto deep = folder.dir.getChildFile ("deep.json");
    // The brackets balance, so the text is well formed and the refusal can come only from its
    // depth.
    deep.replaceWithText ("{\"a\":" + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}");
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (deep, error).has_value());
    EXPECT_TRUE (error.startsWith ("Failed to parse template JSON: ")) << error;
    // The parser also takes single-quoted strings: a double quote inside one must not hide the
    // brackets that follow from the nesting count.
    deep.replaceWithText ("{\"a\":['\"'," + juce::String::repeatedString ("[", 100000) + "}");
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (deep, error).has_value());
    EXPECT_TRUE (error.startsWith ("Failed to parse template JSON: ")) << error;

    // The text of a locked file whose payload is damaged.
    auto locked = TemplateContainer::lock (R"({"key": "C"})");
    // XOR with a non-zero value changes the byte whatever it held. The start of the file is left
    // as it was, so the loader still takes it for a locked file and reports damage instead of
    // trying to parse it as JSON.
    static_cast<char*> (locked.getData())[9] ^= 0x55;
    const auto damaged = folder.dir.getChildFile ("damaged.vtp");
    damaged.replaceWithData (locked.getData(), locked.getSize());
    EXPECT_FALSE (GenerativeTemplate::loadFromFile (damaged, error).has_value());
    EXPECT_EQ (error, "This template file is damaged or isn't a VESK template: damaged.vtp");

    // A successful load clears an old message.
    const auto good = folder.dir.getChildFile ("good.json");
    good.replaceWithText (R"({"key": "C"})");
    // error still holds the damaged-file message from the load above, so finding it empty
    // afterwards proves that success cleared it.
    EXPECT_TRUE (GenerativeTemplate::loadFromFile (good, error).has_value());
    EXPECT_TRUE (error.isEmpty());
}

TEST (TemplateJson, KeyScaleSchedule)
{
    {
        // Three of the six entries survive: an unknown root, an unknown mode and a bare number are
        // each dropped. Measure 0, beat 0.5 is raised to measure 1, beat 1, and its unknown
        // section and negative number become 0. The rest is sorted by position, and the two
        // changes at measure 5, beat 2 keep their file order, D before F.
        const auto t = read (R"({"key": "C", "keyScaleChanges": [
            {"measure": 5, "beat": 2, "root": "D", "mode": "Minor", "section": "chorus", "sectionNumber": 2},
            {"measure": 0, "beat": 0.5, "root": "E", "mode": "Major", "section": "Nope", "sectionNumber": -1},
            {"measure": 5, "beat": 2, "root": "F", "mode": "Major"},
            {"measure": 2, "root": "X", "mode": "Major"},
            {"measure": 2, "root": "G", "mode": "Unknown"},
            7
        ], "keyScaleScheduleEnd": "LOOP"})");
        ASSERT_EQ (t.keyScaleChanges.size(), 3u);
        EXPECT_EQ (t.keyScaleChanges[0], (KeyScaleChange { 1, 1.0, 4, 0, 0, 0 }));
        EXPECT_EQ (t.keyScaleChanges[1], (KeyScaleChange { 5, 2.0, 2, 1, 3, 2 }));
        EXPECT_EQ (t.keyScaleChanges[2].root, 5);
        // "loop" without the inner-loop key is the older way of saying inner loop.
        EXPECT_TRUE (t.keyScaleInnerLoopEnabled);
        // Having been turned into the inner-loop flag, "loop" no longer counts as the schedule's
        // end, which goes back to 0. The schedule is on without a key of its own because there is
        // more than one change.
        EXPECT_EQ (t.keyScaleScheduleEnd, 0);
        EXPECT_TRUE (t.keyScaleScheduleEnabled);
    }

    struct Case { const char* json; bool enabled; bool innerLoop; int end; };
    // Without an explicit key, one change leaves the schedule off and two switch it on; an
    // explicit false wins over the count. The fourth row differs from the block above in that the
    // inner-loop key is present, so "loop" keeps its plain meaning, end 1, even though that key is
    // false. An unknown end reads as 0.
    const Case cases[] = {
        { R"({"key": "C", "keyScaleChanges": [{"root": "C", "mode": "Major"}]})", false, false, 0 },
        { R"({"key": "C", "keyScaleChanges": [{"root": "C", "mode": "Major"}, {"root": "D", "mode": "Major"}]})", true, false, 0 },
        { R"({"key": "C", "keyScaleScheduleEnabled": false, "keyScaleChanges": [{"root": "C", "mode": "Major"}, {"root": "D", "mode": "Major"}]})", false, false, 0 },
        { R"({"key": "C", "keyScaleScheduleEnd": "loop", "keyScaleInnerLoopEnabled": false})", false, false, 1 },
        { R"({"key": "C", "keyScaleScheduleEnd": "end"})", false, false, 2 },
        { R"({"key": "C", "keyScaleScheduleEnd": "whatever"})", false, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto t = read (c.json);
        EXPECT_EQ (t.keyScaleScheduleEnabled, c.enabled) << c.json;
        EXPECT_EQ (t.keyScaleInnerLoopEnabled, c.innerLoop) << c.json;
        EXPECT_EQ (t.keyScaleScheduleEnd, c.end) << c.json;
    }

    const auto loop = read (R"({"key": "C", "keyScaleLoopBackToMeasure": -3, "keyScaleLoopBackToBeat": 0.5,
        "keyScaleLoopRepeatCount": -1, "keyScaleLoopBodyEndMeasure": 0, "keyScaleLoopBodyEndBeat": -2,
        "keyScaleLoopFirstPassEndMeasure": 4, "keyScaleLoopFirstPassEndBeat": 2.5, "keyScaleOuterDurationMeasures": "12"})");
    // The position to loop back to is kept at measure 1, beat 1 or later, whereas the end
    // positions and the repeat count go down to 0. The duration given as the text "12" isn't taken
    // as a number and stays 0.
    EXPECT_EQ (loop.keyScaleLoopBackToMeasure, 1);
    EXPECT_EQ (loop.keyScaleLoopBackToBeat, 1.0);
    EXPECT_EQ (loop.keyScaleLoopRepeatCount, 0);
    EXPECT_EQ (loop.keyScaleLoopBodyEndMeasure, 0);
    EXPECT_EQ (loop.keyScaleLoopBodyEndBeat, 0.0);
    EXPECT_EQ (loop.keyScaleLoopFirstPassEndMeasure, 4);
    EXPECT_EQ (loop.keyScaleLoopFirstPassEndBeat, 2.5);
    EXPECT_EQ (loop.keyScaleOuterDurationMeasures, 0.0);
}

TEST (TemplateJson, States)
{
    juce::String states;
    // The first raw string stops right after the S, where the closing parenthesis and quote stand,
    // so the index lands inside the JSON name: "S0", "S1" and so on up to "S17".
    for (int i = 0; i < 18; ++i)
        states << (i > 0 ? "," : "") << R"({"name": "S)" << i << R"(", "key": "C", "mode": "Major"})";

    const auto many = read (R"({"key": "C", "states": [)" + states + "]}");
    // The first 16 are kept and the rest dropped, so the last one left has index 15.
    EXPECT_EQ (many.states.size(), 16u);
    EXPECT_EQ (many.states.back().name, "S15");

    // Of the eight entries, Calm, Fast and Slow remain. The others fall out for a name already
    // taken (compared without case, after trimming), an empty name, an unknown mode, a missing key
    // and not being an object. Unlike a bad entry in the parts array, these don't stop the
    // template from loading.
    const auto t = read (R"({"tempoBpm": 111, "states": [
        {"name": "  Calm  ", "key": "D", "mode": "Dorian", "restartAtMeasure": 300, "parts": [
            {"muted": true, "volumeDb": -200, "values": {"phraseLength": 4, "gainDb": 3, "pauseTarget": 2}},
            5,
            {"volumeDb": 40}
        ]},
        {"name": "calm", "key": "C", "mode": "Major"},
        {"name": "", "key": "C", "mode": "Major"},
        {"name": "Odd", "key": "C", "mode": "Strange"},
        {"name": "NoKey", "mode": "Major"},
        "not an object",
        {"name": "Fast", "key": "E", "mode": "Minor", "tempoBpm": 1000,
         "arrangement": {"changes": [{"measure": 3, "root": "A", "mode": "Minor"}, {"root": "C", "mode": "Major"}],
                         "end": "End", "enabled": true, "loopBackMeasure": 0, "loopBackBeat": 1, "outerDuration": 4}},
        {"name": "Slow", "key": "E", "mode": "Minor", "tempoBpm": 5, "arrangement": [1, 2]}
    ]})");
    ASSERT_EQ (t.states.size(), 3u);

    const auto& calm = t.states[0];
    EXPECT_EQ (calm.name, "Calm");
    EXPECT_EQ (calm.key, 2);
    EXPECT_EQ (calm.mode, 2);
    // A state without a tempo of its own takes the template's 111.
    EXPECT_FLOAT_EQ (calm.tempoBpm, 111.0f);
    // Clamped from 300.
    EXPECT_EQ (calm.restartAtMeasure, 256);
    ASSERT_EQ (calm.parts.size(), 3u);
    EXPECT_TRUE (calm.parts[0].muted);
    EXPECT_FLOAT_EQ (calm.parts[0].volumeDb, -100.0f);
    // Only keys of the state-field list are kept ("gainDb" is not one).
    EXPECT_EQ (calm.parts[0].values, (std::map<juce::String, double> { { "pauseTarget", 2.0 }, { "phraseLength", 4.0 } }));
    // The stray 5 becomes a default entry instead of being removed. Entries go by position, so
    // dropping it would move the third entry's volume onto the second part.
    EXPECT_EQ (calm.parts[1], TemplateState::PartEntry {});
    EXPECT_FLOAT_EQ (calm.parts[2].volumeDb, 12.0f);

    const auto& fast = t.states[1];
    EXPECT_FLOAT_EQ (fast.tempoBpm, 400.0f);
    ASSERT_EQ (fast.arrangement.changes.size(), 2u);
    // The list starts at measure 1 although the first change in the text stands at measure 3.
    EXPECT_EQ (fast.arrangement.changes[0].measure, 1);
    EXPECT_EQ (fast.arrangement.end, 2);
    EXPECT_TRUE (fast.arrangement.enabled);
    EXPECT_FALSE (fast.arrangement.innerLoop);
    EXPECT_EQ (fast.arrangement.loopBackMeasure, 1);
    EXPECT_EQ (fast.arrangement.outerDuration, 4.0);

    // State tempos are held between 20 and 400: Fast came down from 1000 and Slow up from 5.
    EXPECT_FLOAT_EQ (t.states[2].tempoBpm, 20.0f);
    // An arrangement that is an array instead of an object is ignored, and the state itself is
    // kept.
    EXPECT_TRUE (t.states[2].arrangement.isEmpty());

    // The state writer: no arrangement key for an empty one, restart only when set, values in key order.
    const auto written = GenerativeTemplate::toJson (t);
    // Refers into written, which has to stay alive for as long as the checks below use it.
    const auto& writtenStates = *written["states"].getArray();
    EXPECT_EQ (keysOf (writtenStates[0]), (juce::StringArray { "name", "key", "mode", "tempoBpm", "restartAtMeasure", "parts" }));
    EXPECT_EQ (keysOf (writtenStates[2]), (juce::StringArray { "name", "key", "mode", "tempoBpm", "parts" }));
    // The file listed phraseLength first. The values sit in a std::map, so they are written sorted
    // by key.
    EXPECT_EQ (keysOf (writtenStates[0]["parts"][0]["values"]), (juce::StringArray { "pauseTarget", "phraseLength" }));
    // An entry without values still writes its mute and volume, which keeps its place in the list,
    // but leaves the values object out.
    EXPECT_EQ (keysOf (writtenStates[0]["parts"][1]), (juce::StringArray { "muted", "volumeDb" }));
}

TEST (TemplateJson, PartsArray)
{
    juce::String parts;
    // Twenty parts, all empty objects but the fifth, which brings its own name and channel.
    for (int i = 0; i < 20; ++i)
        parts << (i > 0 ? "," : "") << (i == 4 ? R"({"name": "Bass", "midiChannel": 9})" : "{}");

    const auto t = read (R"({"key": "C", "mode": "Minor", "parts": [)" + parts + "]}");
    // Reading stops at 15 parts, the same number as the highest MIDI channel a part may have.
    ASSERT_EQ (t.parts.size(), 15u);
    // Missing names and channels come from the part's position counted from 1, so index 14 gives
    // "Part 15" on channel 15. The fifth part would have been on channel 5 but keeps its explicit
    // 9.
    EXPECT_EQ (t.parts[0].name, "Part 1");
    EXPECT_EQ (t.parts[0].midiChannel, 1);
    EXPECT_EQ (t.parts[14].name, "Part 15");
    EXPECT_EQ (t.parts[14].midiChannel, 15);
    EXPECT_EQ (t.parts[4].name, "Bass");
    EXPECT_EQ (t.parts[4].midiChannel, 9);
    // Parts start from the prototype: stock rules and the template mode's scale.
    EXPECT_EQ (t.parts[3].scaleRule, defaultScaleRule (1));
    EXPECT_TRUE (t.parts[3].scaleRuleIsDefault);
    EXPECT_EQ (t.parts[3].harmonyRule, stockHarmonyWeights());
    EXPECT_FLOAT_EQ (t.parts[3].filterCutoff, 2000.0f);
}

TEST (TemplateJson, PartObjectReading)
{
    // Wraps one part object in the smallest template that loads and returns the part as read. A
    // template that fails to load is reported by read and has no parts; the empty check then gives
    // a default part instead of an invalid access.
    auto part = [] (const juce::String& object)
    {
        const auto t = read (R"({"key": "C", "parts": [)" + object + "]}");
        return t.parts.empty() ? GenerativePart {} : t.parts[0];
    };

    // Channels run from 1 to 15, so 16 is lowered and 0 is raised.
    EXPECT_EQ (part (R"({"midiChannel": 16})").midiChannel, 15);
    EXPECT_EQ (part (R"({"midiChannel": 0})").midiChannel, 1);

    // The arpeggio settings mean nothing without chord mode, so the reader resets both, even when
    // the file sets them. An empty part object gives the same 0, which the fixture's MIDI and drum
    // parts have to match.
    const auto chordOff = part (R"({"chordMode": false, "chordArpeggiate": true, "chordArpeggiateProbability": 0.7})");
    EXPECT_FALSE (chordOff.chordArpeggiate);
    EXPECT_EQ (chordOff.chordArpeggiateProbability, 0.0f);
    EXPECT_EQ (part ("{}").chordArpeggiateProbability, 0.0f);
    const auto chordOn = part (R"({"chordMode": true, "chordArpeggiate": true, "chordArpeggiateProbability": 0.7})");
    EXPECT_TRUE (chordOn.chordArpeggiate);
    EXPECT_FLOAT_EQ (chordOn.chordArpeggiateProbability, 0.7f);

    const auto five = part (R"({"scaleRule": [1, 2, 3, 4, 5]})");
    // Five weights fill the first five slots and the other seven become 0, not their stock values.
    // Giving the array also clears the default flag, unless the file states the flag itself as on
    // the next line but one.
    EXPECT_EQ (five.scaleRule, (ScaleWeights { 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE (five.scaleRuleIsDefault);
    EXPECT_TRUE (part (R"({"scaleRule": [1, 2, 3, 4, 5], "scaleRuleIsDefault": true})").scaleRuleIsDefault);
    // Rule weights are taken as they stand: neither 500 nor -5 is brought into a range.
    EXPECT_EQ (part (R"({"rhythmRule": [500, -5]})").rhythmRule, (RhythmWeights { 500, -5, 0, 0, 0, 0, 0, 0, 0 }));
    // A value that is no array leaves the stock weights in place.
    EXPECT_EQ (part (R"({"harmonyRule": "x"})").harmonyRule, stockHarmonyWeights());

    // The pointer to member lets one loop check many different int settings; a new case needs just
    // a row in the table.
    struct ChoiceCase { const char* json; int GenerativePart::* member; int expected; };
    // Named choices match without regard to case and read as their index, with unknown names
    // giving 0. Whole numbers are clamped to the setting's range, even 1e12, which doesn't fit an
    // int, but velocityMin passes through as 500. A number written as text works for
    // pauseTargetPart. The chorus row needs its own raw-string delimiter because its text contains
    // a closing parenthesis followed by a quote, which would end a plain one early.
    const ChoiceCase choices[] = {
        { R"({"chordType": "root+octave up"})", &GenerativePart::chordType, 3 },
        { R"({"chordType": "Nonsense"})", &GenerativePart::chordType, 0 },
        { R"j({"chorusType": "Flanger (Electric Mistress)"})j", &GenerativePart::chorusType, 1 },
        { R"({"voicing": "drop 3"})", &GenerativePart::voicing, 2 },
        { R"({"runNoteLength": "quarter"})", &GenerativePart::runNoteLength, 0 },
        { R"({"kind": "drum"})", &GenerativePart::kind, PartKind::Drum },
        { R"({"kind": "Synth"})", &GenerativePart::kind, PartKind::Generative },
        { R"({"drumResolution": "1/16 triplet"})", &GenerativePart::drumResolution, 5 },
        { R"({"delaySyncDivision": "1/8."})", &GenerativePart::delaySyncDivision, 7 },
        { R"({"midiNoteLengthQuantize": "32ND"})", &GenerativePart::midiNoteLengthQuantize, 4 },
        { R"({"lookAheadMode": "unison"})", &GenerativePart::lookAheadMode, 1 },
        { R"({"arrangeEnterMeasure": -4})", &GenerativePart::arrangeEnterMeasure, 1 },
        { R"({"arrangeLengthMeasures": -4})", &GenerativePart::arrangeLengthMeasures, 0 },
        { R"({"arrangeRestMeasures": 6})", &GenerativePart::arrangeRestMeasures, 6 },
        { R"({"drumSteps": 64})", &GenerativePart::drumSteps, 32 },
        { R"({"drumSwingUnit": 0})", &GenerativePart::drumSwingUnit, 1 },
        { R"({"pitchRangeHigh": 2000000000})", &GenerativePart::pitchRangeHigh, 127 },
        { R"({"pitchRangeLow": -40})", &GenerativePart::pitchRangeLow, 0 },
        { R"({"phraseLength": 0})", &GenerativePart::phraseLength, 1 },
        { R"({"phraseLengthRange": 1e12})", &GenerativePart::phraseLengthRange, 16 },
        { R"({"velocityMin": 500})", &GenerativePart::velocityMin, 500 },
        { R"({"pauseTargetPart": "3"})", &GenerativePart::pauseTargetPart, 3 },
    };
    for (const auto& c : choices)
        EXPECT_EQ (part (c.json).*(c.member), c.expected) << c.json;

    // Float settings are clamped at both ends: articulation to 0.1 and 4, the micro delay to 0 and
    // 100 ms. Swing stops at 1.
    EXPECT_FLOAT_EQ (part (R"({"midiArticulation": 9})").midiArticulation, 4.0f);
    EXPECT_FLOAT_EQ (part (R"({"midiArticulation": 0})").midiArticulation, 0.1f);
    EXPECT_FLOAT_EQ (part (R"({"drumSwing": 2})").drumSwing, 1.0f);
    EXPECT_FLOAT_EQ (part (R"({"microDelayMs": 1e9})").microDelayMs, 100.0f);
    EXPECT_FLOAT_EQ (part (R"({"microDelayMs": -5})").microDelayMs, 0.0f);

    const auto flags = part (R"({"name": "Solo"})");
    EXPECT_EQ (flags.name, "Solo");
    EXPECT_TRUE (flags.rangeFollowsInstrument);
    EXPECT_FALSE (flags.muted);
    // Writing goes the other way: settings still at their default are left out here, including
    // rangeFollowsInstrument, whose default is true. The drum keys are missing because this part
    // is not a drum part.
    const auto written = GenerativeTemplate::partToJson (flags);
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("rangeFollowsInstrument"));
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("muted"));
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("instrument"));
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("automation"));
    for (const auto* drumKey : { "drumSteps", "drumResolution", "drumSwing", "drumSwingUnit", "drumLanes" })
        EXPECT_FALSE (written.getDynamicObject()->hasProperty (drumKey)) << drumKey;

    // Drum keys are read whatever the part's kind.
    const auto drumKeys = part (R"({"drumSteps": 8, "drumLanes": [{"key": 40}]})");
    EXPECT_EQ (drumKeys.kind, PartKind::Generative);
    EXPECT_EQ (drumKeys.drumSteps, 8);
    EXPECT_EQ (drumKeys.drumLanes.size(), 1u);
}

// Every number of a template with every feature, set in turn to NaN, an infinity or a number
// beyond the float range (as text or as a JSON number), reads back as a finite number: what the
// template then writes holds no other.
TEST (TemplateJson, NoNumberInAFileReadsAsNonFinite)
{
    TempFolder folder;
    // One JSON tree serves the whole test. It is const, yet its numbers can be replaced, because a
    // var holds its objects and arrays by reference and hands out non-const pointers to them.
    const auto json = GenerativeTemplate::toJson (TemplateFixtures::everyFeature (folder.dir));

    // Where each number stands: an object's property or an array's element, and a path to show.
    struct Place
    {
        // Looks the value up anew on each call instead of storing its address. It relies on the
        // containers in json, which it reaches through raw pointers, so json has to outlive the
        // list of places.
        std::function<juce::var&()> at;
        juce::String path;
    };
    std::vector<Place> places;
    // A std::function because the lambda calls itself, which it can't do through an auto variable
    // still being initialised. Strings and booleans are neither numbers nor containers, so the
    // walk ends at them.
    std::function<void (const juce::var&, const juce::String&)> collect = [&] (const juce::var& v, const juce::String& path)
    {
        if (auto* o = v.getDynamicObject())
        {
            for (const auto& p : o->getProperties())
            {
                const auto name = p.name;
                // The property name is copied into the closure, so the place doesn't depend on the
                // loop variable.
                if (JsonValues::isNumber (p.value))
                    places.push_back ({ [o, name]() -> juce::var& { return *o->getProperties().getVarPointer (name); },
                                        path + "." + name.toString() });
                else
                    collect (p.value, path + "." + name.toString());
            }
        }
        else if (auto* a = v.getArray())
        {
            for (int i = 0; i < a->size(); ++i)
                if (JsonValues::isNumber ((*a)[i]))
                    places.push_back ({ [a, i]() -> juce::var& { return a->getReference (i); }, path + "[" + juce::String (i) + "]" });
                else
                    collect ((*a)[i], path + "[" + juce::String (i) + "]");
        }
    };
    collect (json, "");
    // Guards against a walk that finds little or nothing, in which case the loop below would pass
    // without testing anything.
    ASSERT_GT (places.size(), 100u);

    // Searches depth first and returns the path of the first number that is NaN or infinite, or an
    // empty string when all are finite. The return type is spelled out because the branches return
    // different expressions, one of them a bare {}.
    std::function<juce::String (const juce::var&, const juce::String&)> firstNonFinite = [&] (const juce::var& v, const juce::String& path) -> juce::String
    {
        if (JsonValues::isNumber (v))
            return std::isfinite ((double) v) ? juce::String() : path;
        if (auto* o = v.getDynamicObject())
            for (const auto& p : o->getProperties())
                if (auto found = firstNonFinite (p.value, path + "." + p.name.toString()); found.isNotEmpty())
                    return found;
        if (auto* a = v.getArray())
            for (int i = 0; i < a->size(); ++i)
                if (auto found = firstNonFinite ((*a)[i], path + "[" + juce::String (i) + "]"); found.isNotEmpty())
                    return found;
        return {};
    };

    // 1.0e308 is finite as a double but far above the largest float, about 3.4e38, so it would
    // turn infinite when narrowed. The three strings reach the reader as text, the rest as JSON
    // numbers.
    const juce::var bad[] = { "nan", "inf", "-inf", 1.0e308, -1.0e308, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN() };
    for (const auto& place : places)
    {
        // A copy, not a reference, since the slot itself is about to be overwritten.
        const auto original = place.at();
        for (const auto& value : bad)
        {
            place.at() = value;
            juce::String error;
            const auto read = GenerativeTemplate::fromJson (json, folder.dir, {}, error);
            // A bad number must not make the whole template unreadable; the load has to succeed
            // with some finite value in its place.
            ASSERT_TRUE (read.has_value()) << place.path << " = " << value.toString() << ": " << error;
            // Looks through everything the template writes, not just the damaged spot, so a bad
            // value that spreads to another setting is found as well.
            const auto found = firstNonFinite (GenerativeTemplate::toJson (*read), "");
            EXPECT_TRUE (found.isEmpty()) << place.path << " = " << value.toString() << " reads as non-finite " << found;
        }
        // Puts the number back before moving on, so that one place at a time is bad and a failure
        // message names the right one.
        place.at() = original;
    }
}

TEST (TemplateJson, DrumLanes)
{
    auto lanesOf = [] (const juce::String& lanes)
    {
        // at() throws if the part is missing, which GoogleTest reports as a failure, where a plain
        // index would read past the end.
        return read (R"({"key": "C", "parts": [{"kind": "Drum", "drumLanes": )" + lanes + "}]}").parts.at (0).drumLanes;
    };

    // One lane with nearly everything out of range, one entry that is no object and one lane with
    // too high a key. "skip" is removed without leaving a gap, so the third entry ends up at index
    // 1.
    const auto lanes = lanesOf (R"([{"ratchets": [0, 7, 2], "velocities": [200, -3, 64], "probabilities": [150],
                                     "volume": 9, "velocityLevel": 0, "euclideanSteps": 0, "euclideanPulses": 99,
                                     "euclideanRotation": 40, "euclideanVelocity": 0},
                                    "skip", {"key": 300}])");
    ASSERT_EQ (lanes.size(), 2u);
    const auto& a = lanes[0];
    EXPECT_EQ (a.key, 0);
    // Ratchets stay between 1 and 4: 0 is raised, 7 lowered and 2 kept. Steps beyond the given
    // array hold 1.
    EXPECT_EQ (a.ratchets[0], 1);
    EXPECT_EQ (a.ratchets[1], 4);
    EXPECT_EQ (a.ratchets[2], 2);
    for (size_t i = 3; i < 32; ++i)
        EXPECT_EQ (a.ratchets[i], 1);
    EXPECT_EQ (a.velocities[0], 127);
    EXPECT_EQ (a.velocities[1], 0);
    EXPECT_EQ (a.velocities[2], 64);
    EXPECT_EQ (a.probabilities[0], 100);
    // A step the array doesn't mention keeps the default chance of 100; it isn't set to 0 as
    // missing scale weights are.
    EXPECT_EQ (a.probabilities[1], 100);
    EXPECT_FLOAT_EQ (a.volume, 4.0f);
    EXPECT_EQ (a.velocityLevel, 1);
    EXPECT_EQ (a.euclideanSteps, 1);
    // Pulses may go up to 32, the number of steps a lane holds, but the rotation stops at 31.
    EXPECT_EQ (a.euclideanPulses, 32);
    EXPECT_EQ (a.euclideanRotation, 31);
    EXPECT_EQ (a.euclideanVelocity, 1);
    EXPECT_EQ (lanes[1].key, 127);

    juce::String seventy = "[";
    for (int i = 0; i < 70; ++i)
        seventy << (i > 0 ? "," : "") << R"({"key": )" << (i % 128) << "}";
    // Lanes beyond the first 64 are dropped and the file still loads.
    EXPECT_EQ (lanesOf (seventy + "]").size(), 64u);

    // A value that is not an array leaves the lanes alone; an empty array clears them.
    const auto kept = read (R"({"key": "C", "drumLanes": [{"key": 38}], "parts": [{"drumLanes": 5}, {"drumLanes": []}]})");
    EXPECT_EQ (kept.parts[0].drumLanes.size(), 1u);
    EXPECT_TRUE (kept.parts[1].drumLanes.empty());
}

TEST (TemplateJson, RelativePathsResolveAgainstTheTemplateFolder)
{
    TempFolder folder;
    // The template lies one folder below the temporary one, so that "../Midi" has somewhere to
    // lead and a path resolved against the wrong folder gives a different result.
    const auto templates = folder.dir.getChildFile ("Templates");
    templates.createDirectory();
    const auto absolute = folder.dir.getChildFile ("elsewhere/Kit.vin").getFullPathName();

    const auto file = templates.getChildFile ("paths.json");
    // Backslashes in a Windows path are doubled because JSON treats a single one as the start of
    // an escape.
    file.replaceWithText (R"({"key": "C", "parts": [
        {"instrument": "Instruments/Piano", "importedMidi": "../Midi/theme.mid"},
        {"instrument": ")" + absolute.replace ("\\", "\\\\") + R"("},
        {"instrument": ""}
    ]})");

    juce::String error;
    const auto t = GenerativeTemplate::loadFromFile (file, error);
    ASSERT_TRUE (t.has_value()) << error;
    // None of these instrument or MIDI files is created by the test: paths are resolved without
    // asking whether their target exists.
    EXPECT_EQ (t->parts[0].instrument, templates.getChildFile ("Instruments/Piano"));
    EXPECT_EQ (t->parts[0].importedMidi, folder.dir.getChildFile ("Midi/theme.mid"));
    EXPECT_EQ (t->parts[1].instrument.getFullPathName(), absolute);
    // An empty string means no instrument. Resolved like the others it would have pointed at the
    // template folder itself.
    EXPECT_EQ (t->parts[2].instrument, juce::File());
}

TEST (TemplateJson, SavingReplacesTheFileWholeOrReportsFailure)
{
    TempFolder folder;
    const auto file = folder.dir.getChildFile ("song.vtp");
    GenerativeTemplate first;
    first.name = "First";
    juce::String error;
    ASSERT_TRUE (first.saveToFile (file, error)) << error;

    GenerativeTemplate second;
    second.name = "Second";
    // Gives the second template different content from the first, beyond its name.
    second.parts.resize (2);
    ASSERT_TRUE (second.saveToFile (file, error)) << error;
    // Shows that saving over an existing file replaced its content instead of failing or keeping
    // the old one.
    EXPECT_EQ (GenerativeTemplate::loadFromFile (file, error)->name, "Second");
    // Nothing but the template is left in the folder: the temporary file took the target's place.
    EXPECT_EQ (folder.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A target whose folder cannot exist (its parent is a file) fails with a message.
    const auto blocker = folder.dir.getChildFile ("blocker");
    // A file can't contain other files, so this makes the write fail in the same way on any
    // platform, without relying on folder permissions.
    blocker.replaceWithText ("x");
    const auto impossible = blocker.getChildFile ("song.vtp");
    EXPECT_FALSE (second.saveToFile (impossible, error));
    EXPECT_EQ (error, "Couldn't write template to: " + impossible.getFullPathName());
    // The failed save went to another path, and the template saved before it still loads as it
    // was.
    EXPECT_EQ (GenerativeTemplate::loadFromFile (file, error)->name, "Second");
}
