/*
 * Turns an OSC address pattern into small steps and runs an address part through them as bit
 * arithmetic. The constructor splits the pattern and compiles its parts, which stay unchanged
 * afterwards; matchesPart builds position masks for the text it is given and lets each step move
 * the set of reached positions on. The set starts at bit 0, and the match succeeds when the bit at
 * the text's length is set after the last step. The work counter is the one member that matching
 * changes, and it keeps growing from call to call.
 */
#include "control/OscPatternMatcher.h"

#include <array>

namespace
{
using Mask = std::uint64_t;

// The characters of one address part with, per ASCII code, the positions holding it.
struct AddressPart
{
    // The text may hold at most 63 characters, which matchesPart checks first: a longer one would
    // need shifts past the 64 bits of a mask. For "aba" the mask of 'a' is 101 in binary and that
    // of 'b' is 010.
    explicit AddressPart (const juce::String& text)
    {
        for (auto c : text)
            characters.push_back (c);
        length = (int) characters.size();
        for (int j = 0; j < length; ++j)
            if (characters[(size_t) j] < 128)
                positions[(size_t) characters[(size_t) j]] |= Mask (1) << j;
        // Bit j stands for "the first j characters are matched", so there are length + 1.
        everyPosition = length >= 63 ? ~Mask (0) : (Mask (2) << length) - 1;
        // A character can stand at each position except the one after the last: with length 3,
        // everyPosition is 1111 and this is 111.
        characterPositions = everyPosition >> 1;
    }

    // The positions holding c; a character beyond ASCII is found by a scan.
    Mask positionsOf (juce::juce_wchar c, std::int64_t& steps) const
    {
        if (c >= 0 && c < 128)
            return positions[(size_t) c];
        steps += length;
        Mask found = 0;
        for (int j = 0; j < length; ++j)
            if (characters[(size_t) j] == c)
                found |= Mask (1) << j;
        return found;
    }

    std::vector<juce::juce_wchar> characters;
    std::array<Mask, 128> positions {};
    int length = 0;
    Mask everyPosition = 1, characterPositions = 0;
};

bool isMember (const std::uint64_t (&members)[2], juce::juce_wchar c)
{
    // The code's top bit picks the word and its lower six bits the place in it: 'a' is 97, so it
    // sits in members[1] at bit 33.
    return c >= 0 && c < 128 && (members[c >> 6] >> (c & 63) & 1) != 0;
}

void addMember (std::uint64_t (&members)[2], juce::juce_wchar c)
{
    // A character beyond ASCII is not stored, so a plain set refuses it and a negated set accepts
    // it.
    if (c >= 0 && c < 128)
        members[c >> 6] |= std::uint64_t (1) << (c & 63);
}
} // namespace

OscPatternMatcher::OscPatternMatcher (const juce::String& pattern)
{
    for (const auto& text : splitParts (pattern))
        parts.push_back (compile (text));
}

juce::StringArray OscPatternMatcher::splitParts (const juce::String& address)
{
    juce::StringArray list;
    list.addTokens (address, "/", juce::StringRef());
    // With false, parts made of spaces are kept; only truly empty ones go, such as the one before
    // a leading "/".
    list.removeEmptyStrings (false);
    return list;
}

OscPatternMatcher::Part OscPatternMatcher::compile (const juce::String& text)
{
    Part part;
    std::vector<juce::juce_wchar> chars;
    for (auto c : text)
        chars.push_back (c);

    // i stands at the next unread character. The step is appended at the foot of this loop, so a
    // continue of this loop leaves it out of the part.
    for (size_t i = 0; i < chars.size();)
    {
        const auto c = chars[i++];
        Step step;
        if (c == '?')
        {
            step.kind = Step::anyOne;
        }
        else if (c == '*')
        {
            // A run of stars is one star.
            if (! part.steps.empty() && part.steps.back().kind == Step::anyRun)
                continue;
            step.kind = Step::anyRun;
        }
        else if (c == '[')
        {
            step.kind = Step::charSet;
            if (i < chars.size() && chars[i] == '!')
            {
                step.negated = true;
                ++i;
            }
            bool closed = false, empty = true;
            while (i < chars.size())
            {
                const auto member = chars[i++];
                if (member == ']')
                {
                    closed = true;
                    break;
                }
                empty = false;
                // A '-' between two characters is a range; first or last it is itself.
                if (i + 1 < chars.size() && chars[i] == '-' && chars[i + 1] != ']')
                {
                    const auto last = chars[i + 1];
                    i += 2;
                    // "[a-c]" adds a, b and c. A range that runs backwards adds nothing, and one
                    // that ends beyond ASCII is cut off at 127.
                    for (auto m = member; m <= last && m < 128; ++m)
                        addMember (step.members, m);
                    continue;
                }
                addMember (step.members, member);
            }
            if (! closed)
            {
                // The steps gathered so far are incomplete, so matchesPart has to look at this
                // flag before it runs them.
                part.matchesNothing = true;
                return part;
            }
            if (empty)
                continue; // "[]" and "[!]" take no character
        }
        else if (c == '{')
        {
            step.kind = Step::alternatives;
            Step::Text current;
            bool closed = false;
            while (i < chars.size())
            {
                const auto member = chars[i++];
                if (member != '}' && member != ',')
                {
                    current.push_back (member);
                    continue;
                }
                // Each ',' or '}' ends a text, even an empty one: "{a,}" holds "a" and an empty
                // text, which lets the step match without taking a character. Wildcards inside the
                // braces are plain characters.
                step.texts.push_back (std::move (current));
                current.clear();
                if (member == '}')
                {
                    closed = true;
                    break;
                }
            }
            if (! closed)
            {
                part.matchesNothing = true;
                return part;
            }
        }
        else
        {
            step.kind = Step::literal;
            step.character = c;
        }
        part.steps.push_back (std::move (step));
    }
    return part;
}

bool OscPatternMatcher::matchesPart (int index, const juce::String& addressPartText)
{
    if (! juce::isPositiveAndBelow (index, (int) parts.size()))
        return false;
    const auto& part = parts[(size_t) index];
    // These refusals come before the masks are built and add nothing to the work counter.
    if (part.matchesNothing || addressPartText.length() > maxAddressPartLength)
        return false;

    const AddressPart address (addressPartText);
    steps += address.length + 1;

    // The positions from which the whole text follows.
    const auto textPositions = [&] (const Step::Text& text)
    {
        // Position p stays when text[k] stands at p + k for every k. Looking for "ab" in "abab",
        // 'a' gives 0101 and 'b' gives 1010, shifted to 0101, so the text starts at 0 and at 2.
        Mask found = address.everyPosition;
        for (size_t k = 0; k < text.size() && found != 0; ++k)
        {
            ++steps;
            found &= address.positionsOf (text[k], steps) >> k;
        }
        return found;
    };

    // The pattern "a*c" on "abc", in binary: 1 at the start, 10 after 'a', 1110 after the star,
    // 1000 after 'c'. Bit 3 is the length of the text, so it matches.
    Mask reach = 1; // nothing matched yet
    for (const auto& step : part.steps)
    {
        ++steps;
        switch (step.kind)
        {
            case Step::literal:
                reach = (reach & address.positionsOf (step.character, steps)) << 1;
                break;
            case Step::anyOne:
                reach = (reach & address.characterPositions) << 1;
                break;
            // reach & (~reach + 1) keeps the lowest set bit; less one and inverted, it covers that
            // bit and those above it. With length 3, 0100 becomes 1100.
            case Step::anyRun:
                // Every position from the first one reached onwards.
                reach = address.everyPosition & ~((reach & (~reach + 1)) - 1);
                break;
            case Step::charSet:
            {
                steps += address.length;
                Mask inSet = 0;
                for (int j = 0; j < address.length; ++j)
                    if (isMember (step.members, address.characters[(size_t) j]) != step.negated)
                        inSet |= Mask (1) << j;
                reach = (reach & inSet) << 1;
                break;
            }
            case Step::alternatives:
            {
                // The alternatives all start from the same reach and their results are joined, so
                // several positions can stay open: "{a,ab}" at the start of "abc" reaches 1 and 2.
                Mask next = 0;
                for (const auto& text : step.texts)
                {
                    // A text longer than the address part cannot follow anywhere (and would
                    // shift past the mask).
                    if ((int) text.size() <= address.length)
                        next |= (reach & textPositions (text)) << text.size();
                }
                reach = next;
                break;
            }
        }
        if (reach == 0)
            return false;
    }
    // Only the position after the last character counts, so a pattern that covers just the
    // beginning of the text fails here.
    return (reach >> address.length & 1) != 0;
}
