/*
 * Converts between normalised levels and the texts of the editors' menus and fields. The level
 * formatters turn a level into plain units first and then choose a precision per target; the
 * readers parse leniently, convert back and limit the result to its range. A round trip keeps only
 * the digits shown: a cutoff of 3604 Hz appears as "3.60k" and reads back as 3600.
 */
#include "editor/tools/CallOutTexts.h"

#include "editor/tools/LenientNumbers.h"

#include <cmath>

namespace
{
float plainValue (AutomationTarget target, float normalisedLevel)
{
    return AutomationLane::fromNormalised ((int) target, normalisedLevel);
}
} // namespace

juce::String formatAutomationValue (AutomationTarget target, float normalisedLevel)
{
    const auto v = plainValue (target, normalisedLevel);
    switch (target)
    {
        case AutomationTarget::Cutoff:
            return juce::String (juce::roundToInt (v)) + " Hz";
        case AutomationTarget::Resonance:
            return juce::String (v, 1);
        case AutomationTarget::Volume:
            return v <= -99.5f ? juce::String ("-inf dB") : juce::String (v, 1) + " dB";
        case AutomationTarget::Pan:
            // Anything under one percent counts as the centre, so "0% left" never appears.
            if (std::abs (v) < 0.01f)
                return "centre";
            return juce::String (juce::roundToInt (std::abs (v) * 100.0f)) + "% " + (v < 0.0f ? "left" : "right");
    }
    return juce::String (v, 2);
}

juce::String formatLaneLevel (AutomationTarget target, float normalisedLevel)
{
    const auto v = plainValue (target, normalisedLevel);
    switch (target)
    {
        case AutomationTarget::Cutoff:
            return v >= 1000.0f ? juce::String (v / 1000.0f, 2) + "k" : juce::String (juce::roundToInt (v));
        case AutomationTarget::Volume:
            return v <= -99.9f ? juce::String ("-inf") : juce::String (v, 1);
        case AutomationTarget::Resonance:
        case AutomationTarget::Pan:
            break;
    }
    return juce::String (v, 2);
}

juce::String formatWithoutTrailingZeros (double value, int decimals)
{
    auto text = juce::String (value, decimals);
    // Without a point the zeros are part of the number: "10" would become "1". With one, trimming
    // stops at the point, so "10.000" gives "10." and then "10".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

juce::String formatBarNumber (float bar)
{
    return formatWithoutTrailingZeros ((double) bar, 3);
}

float readLaneLevel (AutomationTarget target, const juce::String& text)
{
    // Lower case lets "5K" and "-INF" match the checks below.
    const auto typed = text.trim().toLowerCase();
    if (target == AutomationTarget::Volume && typed.startsWith ("-inf"))
        return 0.0f;

    auto value = readLenientDecimal (typed);
    if (target == AutomationTarget::Cutoff && typed.endsWith ("k"))
        value *= 1000.0;
    const auto level = AutomationLane::toNormalised ((int) target, (float) value);
    // The finite check comes first because jlimit passes NaN through. An infinite level also
    // becomes 0, not the nearer limit.
    return std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
}

float readLoopLength (const juce::String& text)
{
    return juce::jmax (0.01f, (float) juce::jlimit (0.25, 64.0, readLenientDecimal (text)));
}

float readLoopChance (const juce::String& text)
{
    // The field holds a percentage: 50 gives 0.5, and 250 is limited to 1.
    return (float) juce::jlimit (0.0, 1.0, readLenientDecimal (text) / 100.0);
}

int readChangeMeasure (const juce::String& text)
{
    const auto measure = readLenientWholeNumber (text);
    return measure < 2 ? 1 : measure;
}

double readOuterDuration (const juce::String& text)
{
    const auto measures = readLenientDecimal (text);
    // Written as a test for above 0, so NaN ends up as 0 as well.
    return measures > 0.0 ? measures : 0.0;
}
