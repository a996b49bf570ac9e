#include "common/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

// Names and OSC strings are shown, not refused: every byte that doesn't begin a well-formed
// sequence is one U+FFFD and the next byte is read afresh, the sequences the framework's own test
// lets by (overlong forms, surrogates) included, and nothing past the given size is read.
TEST (OutsideText, DecodeReplacingMarksEachMalformedByte)
{
    const std::string r = "\xef\xbf\xbd";
    struct Case { const char* what; std::string bytes; std::string expected; bool wellFormed; };
    for (const auto& c : { Case { "ASCII", "abc", "abc", true },
                           Case { "nothing", "", "", true },
                           Case { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", true },
                           Case { "stops at a zero byte", std::string ("ab\0\xff", 4), "ab", true },
                           Case { "a lead byte at the end", "{}\xc3", "{}" + r, false },
                           Case { "C0, FF and a lone continuation byte", "x\xc0\xff\x80y", "x" + r + r + r + "y", false },
                           Case { "a cut-off three-byte sequence", "\"\xe2\x82\"", "\"" + r + r + "\"", false },
                           Case { "an overlong zero", "\xc0\x80", r + r, false },
                           Case { "an overlong three-byte form", "\xe0\x80\xaf", r + r + r, false },
                           Case { "a surrogate", "\xed\xa0\x80", r + r + r, false },
                           Case { "past U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r, false },
                           Case { "F5 as a lead", "\xf5\x80", r + r, false },
                           Case { "a lead followed by ASCII", "\xe2" "AB", r + "AB", false } })
    {
        SCOPED_TRACE (c.what);
        bool wellFormed = ! c.wellFormed;
        const auto text = OutsideText::decodeReplacing (c.bytes.data(), c.bytes.size(), &wellFormed);
        EXPECT_EQ (text, juce::String::fromUTF8 (c.expected.data(), (int) c.expected.size()));
        EXPECT_EQ (std::string (text.toRawUTF8()), c.expected);
        EXPECT_EQ (wellFormed, c.wellFormed);
    }

    // The size is the end even without a zero byte: a lead byte just before it stays inside.
    const char bytes[] = { 'a', (char) 0xe2, (char) 0x82, (char) 0xac };
    EXPECT_EQ (std::string (OutsideText::decodeReplacing (bytes, 2).toRawUTF8()), "a" + r);
    EXPECT_EQ (OutsideText::decodeReplacing (nullptr, 5), juce::String());
}
