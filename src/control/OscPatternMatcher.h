#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Matches one OSC address pattern against address parts, one "/"-separated part at a time,
// without backtracking. Each part of the pattern is compiled once into steps; matching carries
// the set of positions of the address part that the steps so far can reach (one bit per
// position) through each step, so the work on one address part grows with the pattern part's
// length and never multiplies over its wildcards. The work done is counted in steps, so that a
// caller can bound it.
//
// '?' is any one character, '*' any run (also none), "[...]" one character of a set or range
// ('!' first negates, '-' first or last is itself), "{a,b}" one of the literal alternatives;
// anything else is itself, in the same case. A '[' or '{' left open makes its part match nothing.
// Empty parts ("//") and a trailing "/" are ignored, as in the addresses.
//
// A plain value without shared state: any thread, one at a time per object.
class OscPatternMatcher
{
public:
    // Address parts longer than this never match; every address of the vocabulary is far shorter.
    static constexpr int maxAddressPartLength = 63;

    explicit OscPatternMatcher (const juce::String& pattern);

    int getPartCount() const noexcept { return (int) parts.size(); }

    // True when the pattern's part at that index matches the whole address part.
    bool matchesPart (int index, const juce::String& addressPart);

    // The work done by matchesPart since construction.
    std::int64_t getSteps() const noexcept { return steps; }

    // The "/"-separated parts of an address or pattern, empty ones left out.
    static juce::StringArray splitParts (const juce::String& address);

private:
    struct Step
    {
        enum Kind : std::uint8_t { literal, anyOne, anyRun, charSet, alternatives };
        using Text = std::vector<juce::juce_wchar>;

        Kind kind = literal;
        juce::juce_wchar character = 0; // literal
        bool negated = false;           // charSet
        std::uint64_t members[2] {};    // charSet: one bit per ASCII code; nothing beyond ASCII is a member
        std::vector<Text> texts;        // alternatives
    };

    struct Part
    {
        std::vector<Step> steps;
        bool matchesNothing = false; // a '[' or '{' left open
    };

    static Part compile (const juce::String& text);

    std::vector<Part> parts;
    std::int64_t steps = 0;
};
