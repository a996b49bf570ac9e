/*
 * Checks, table by table, how numbers become call-out texts and how typed texts become numbers.
 * Lane levels travel as a normalised 0..1 value, so the two helpers convert a plain value such as
 * 1200 Hz before formatting and convert back after reading. The other readers return lengths,
 * chances, measures and durations directly, and the tables fix their limits and what a text
 * without a number gives.
 */
#include "editor/tools/CallOutTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
float level (AutomationTarget target, float plain)
{
    return AutomationLane::toNormalised ((int) target, plain);
}

float plain (AutomationTarget target, float normalised)
{
    return AutomationLane::fromNormalised ((int) target, normalised);
}
} // namespace

TEST (CallOutTexts, LevelsReadAsTheFieldsAndMenusShowThem)
{
    struct Row
    {
        AutomationTarget target;
        float value;
        const char* field;
        const char* menu;
    };
    // Field and menu round differently. Volume -99.7 is still a number in the field but "-inf dB"
    // in the menu, while -99.95 is "-inf" in both; pan 0.004 rounds to 0.00 and counts as the
    // centre.
    const Row rows[] {
        { AutomationTarget::Cutoff, 3600.0f, "3.60k", "3600 Hz" },
        { AutomationTarget::Cutoff, 1200.0f, "1.20k", "1200 Hz" },
        { AutomationTarget::Cutoff, 800.4f, "800", "800 Hz" },
        { AutomationTarget::Resonance, 0.7071f, "0.71", "0.7" },
        { AutomationTarget::Volume, -100.0f, "-inf", "-inf dB" },
        { AutomationTarget::Volume, -99.95f, "-inf", "-inf dB" },
        { AutomationTarget::Volume, -99.7f, "-99.7", "-inf dB" },
        { AutomationTarget::Volume, -6.0f, "-6.0", "-6.0 dB" },
        { AutomationTarget::Pan, 0.0f, "0.00", "centre" },
        { AutomationTarget::Pan, 0.004f, "0.00", "centre" },
        { AutomationTarget::Pan, -0.35f, "-0.35", "35% left" },
        { AutomationTarget::Pan, 1.0f, "1.00", "100% right" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ((int) row.target) + " " + juce::String (row.value));
        const auto normalised = level (row.target, row.value);
        EXPECT_EQ (formatLaneLevel (row.target, normalised), row.field);
        EXPECT_EQ (formatAutomationValue (row.target, normalised), row.menu);
    }
}

TEST (CallOutTexts, BarNumbersLoseTrailingZeros)
{
    // Three decimals at most: 1.0004 rounds to 1.000 and then loses its point as well. Zeros
    // before the point stay, so 100 does not become 1.
    const std::pair<float, const char*> rows[] {
        { 8.5f, "8.5" }, { 12.0f, "12" }, { 1.125f, "1.125" }, { 0.0f, "0" }, { 1.0004f, "1" }, { 10.25f, "10.25" },
        { 100.0f, "100" },
    };
    for (const auto& [bar, text] : rows)
        EXPECT_EQ (formatBarNumber (bar), text) << bar;
}

TEST (CallOutTexts, TypedLevelsReadLeniently)
{
    struct Row
    {
        AutomationTarget target;
        const char* text;
        float plainValue;
    };
    const Row rows[] {
        { AutomationTarget::Cutoff, "5k", 5000.0f },
        { AutomationTarget::Cutoff, " 2.5K ", 2500.0f },
        { AutomationTarget::Cutoff, "1200", 1200.0f },
        { AutomationTarget::Volume, "-INF", -100.0f },
        { AutomationTarget::Volume, "-inf dB", -100.0f },
        { AutomationTarget::Volume, "-6", -6.0f },
        { AutomationTarget::Volume, "nan", 0.0f },     // no number: the plain 0, 0 dB
        { AutomationTarget::Pan, "left", 0.0f },       // centre
        { AutomationTarget::Pan, "-0.5", -0.5f },
        { AutomationTarget::Pan, "inf", 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto read = readLaneLevel (row.target, row.text);
        // The level comes back through a float in 0..1, so the match is within 1 % plus 0.001:
        // 50.001 Hz for 5000, and 0.001 where the expected value is 0.
        EXPECT_NEAR (plain (row.target, read), row.plainValue, 0.01f * std::abs (row.plainValue) + 0.001f);
    }

    // What no target can hold lands on its ends, never outside 0..1.
    EXPECT_EQ (readLaneLevel (AutomationTarget::Cutoff, "1e400"), 1.0f);
    EXPECT_EQ (readLaneLevel (AutomationTarget::Cutoff, "-1e400"), 0.0f);
    EXPECT_EQ (readLaneLevel (AutomationTarget::Resonance, "abc"), 0.0f);
}

TEST (CallOutTexts, TypedNumbersAreClampedAndNeverNotANumber)
{
    // Loop lengths stay within 0.25 to 64. The word "inf" counts as no number and gives the lower
    // limit, whereas 1e999 is a number too large and gives the upper one.
    const std::pair<const char*, float> lengths[] {
        { "0", 0.25f }, { "100", 64.0f }, { "2.5", 2.5f }, { "nan", 0.25f }, { "inf", 0.25f }, { "-nan", 0.25f },
        { "1e999", 64.0f }, { "", 0.25f },
    };
    for (const auto& [text, expected] : lengths)
        EXPECT_EQ (readLoopLength (text), expected) << text;

    // A percentage goes in and a fraction comes out: 50 gives 0.5, and 150 is held at 1.0.
    const std::pair<const char*, float> chances[] {
        { "150", 1.0f }, { "50", 0.5f }, { "-5", 0.0f }, { "nan", 0.0f }, { "inf", 0.0f }, { "-1e999", 0.0f },
    };
    for (const auto& [text, expected] : chances)
        EXPECT_EQ (readLoopChance (text), expected) << text;

    // Measures count from 1. A fraction is cut off, not rounded (12.7 gives 12), and a number
    // beyond int is held at its maximum instead of wrapping.
    const std::pair<const char*, int> measures[] {
        { "9", 9 }, { "12.7", 12 }, { "0", 1 }, { "-3", 1 }, { "abc", 1 }, { "", 1 }, { "nan", 1 },
        { "99999999999", std::numeric_limits<int>::max() }, { "-99999999999", 1 },
    };
    for (const auto& [text, expected] : measures)
        EXPECT_EQ (readChangeMeasure (text), expected) << text;

    // Negative numbers and texts without a number, "Auto" included, give 0.
    const std::pair<const char*, double> durations[] {
        { "8", 8.0 }, { "2.5", 2.5 }, { "", 0.0 }, { "-2", 0.0 }, { "nan", 0.0 }, { "Auto", 0.0 },
    };
    for (const auto& [text, expected] : durations)
        EXPECT_EQ (readOuterDuration (text), expected) << text;
}
