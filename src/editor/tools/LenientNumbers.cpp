#include "editor/tools/LenientNumbers.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// The grammar is ASCII only, so the text is read byte by byte up to its terminator: no decoding
// of multi-byte characters, which could step past the end of a malformed text.
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

const char* skipLeadingSpaces (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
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
        number += *p++;
        anyDigit = true;
    }
    if (*p == '.')
    {
        number += '.';
        ++p;
        while (isDigit (*p))
        {
            number += *p++;
            anyDigit = true;
        }
    }
    if (! anyDigit)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit (*q))
        {
            // Limited, so the framework's reader cannot overflow on it: any exponent this large
            // already gives infinity or zero, for every mantissa a text can hold.
            constexpr juce::int64 exponentLimit = 1000000000;
            juce::int64 exponent = 0;
            while (isDigit (*q))
                exponent = juce::jmin (exponentLimit, exponent * 10 + (*q++ - '0'));
            number += (negativeExponent ? "e-" : "e") + std::to_string (exponent);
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
