#include "editor/tools/LenientNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The leading number of a typed text, 0 without one; never NaN or infinity, whatever the words
// the framework's own conversion would read as such.
TEST (LenientNumbers, DecimalsTakeTheLeadingNumber)
{
    const auto largest = std::numeric_limits<double>::max();
    struct Row
    {
        const char* text;
        double expected;
    };
    const Row rows[] {
        { "12.5abc", 12.5 },  { " -3e2 ", -300.0 },   { "abc", 0.0 },     { "", 0.0 },          { "   ", 0.0 },
        { "nan", 0.0 },       { "inf", 0.0 },         { "-inf", 0.0 },    { "infinity", 0.0 },  { "NaN5", 0.0 },
        { "1e400", largest }, { "-1e400", -largest }, { "1e-400", 0.0 },  { "....", 0.0 },      { ".5", 0.5 },
        { "1.2.3", 1.2 },     { "600.1", 600.1 },     { "+7", 7.0 },      { "-.25", -0.25 },    { "5.", 5.0 },
        { "2e", 2.0 },        { "2e+", 2.0 },         { "3E-1x", 0.3 },   { "- 4", 0.0 },       { "+-4", 0.0 },
        { "\t 8\n", 8.0 },    { "0x10", 0.0 },        { "1,5", 1.0 },     { "007", 7.0 },       { "\xc2\xa0" "9", 0.0 },
        { "1000000000000000000000000000000000000000e-30", 1.0e9 },
        { "1e-00000080000000000", 0.0 },      { "1e99999999999999999999", largest },
        { "-0.0001e0000000000000000000000000000004", -1.0 },
    };

    for (const auto& row : rows)
    {
        const auto value = readLenientDecimal (juce::String::fromUTF8 (row.text));
        EXPECT_TRUE (std::isfinite (value)) << row.text;
        EXPECT_DOUBLE_EQ (value, row.expected) << row.text;
    }
}

// A malformed text (a multi-byte lead byte just before the terminator) is read up to its end and
// no further: the digits after the terminator are not the text's.
TEST (LenientNumbers, NothingPastTheEndOfAMalformedTextIsRead)
{
    const char bytes[] { '\xca', '\0', '4', '4', '\0' };
    const auto text = juce::String::fromUTF8 (bytes, 4);
    EXPECT_EQ (readLenientDecimal (text), 0.0);
    EXPECT_EQ (readLenientWholeNumber (text), 0);
}

TEST (LenientNumbers, WholeNumbersTakeTheLeadingWholeNumberAndSaturate)
{
    const auto most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    struct Row
    {
        const char* text;
        int expected;
    };
    const Row rows[] {
        { "12.9", 12 },          { "x", 0 },                      { "", 0 },          { " -5 bars", -5 },
        { "+3", 3 },             { "99999999999", most },         { "-99999999999", least },
        { "2147483647", most },  { "2147483648", most },          { "-2147483648", least },
        { "-2147483649", least }, { "1e3", 1 },                   { ".9", 0 },        { "- 2", 0 },
        { "00000000000000000000012", 12 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (readLenientWholeNumber (row.text), row.expected) << row.text;
}
