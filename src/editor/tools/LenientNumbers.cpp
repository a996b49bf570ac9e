#include "editor/tools/LenientNumbers.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// The text from its first non-space character.
juce::String::CharPointerType skipLeadingSpaces (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty() && p.isWhitespace())
        ++p;
    return p;
}
} // namespace

double readLenientDecimal (const juce::String& text)
{
    auto p = skipLeadingSpaces (text);

    // Gathered as plain ASCII so the conversion below reads exactly this grammar.
    std::string number;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            number += '-';
        ++p;
    }

    bool anyDigit = false;
    while (isDigit (*p))
    {
        number += (char) *p++;
        anyDigit = true;
    }
    if (*p == '.')
    {
        number += '.';
        ++p;
        while (isDigit (*p))
        {
            number += (char) *p++;
            anyDigit = true;
        }
    }
    if (! anyDigit)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += (char) *q++;
        if (isDigit (*q))
        {
            while (isDigit (*q))
                exponent += (char) *q++;
            number += exponent;
        }
    }

    // The framework's reader converts in the C locale; it gives infinity past a double's range.
    auto ascii = juce::CharPointer_ASCII (number.c_str());
    const auto value = juce::CharacterFunctions::readDoubleValue (ascii);
    if (std::isinf (value))
        return value < 0.0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return value;
}

int readLenientWholeNumber (const juce::String& text)
{
    auto p = skipLeadingSpaces (text);

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    // Counted in a wider type and stopped at the first step past an int's range.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    while (isDigit (*p))
        magnitude = juce::jmin (limit, magnitude * 10 + (*p++ - '0'));

    if (negative)
        return (int) juce::jmax ((juce::int64) std::numeric_limits<int>::min(), -magnitude);
    return (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), magnitude);
}
