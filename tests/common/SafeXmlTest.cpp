/*
 * Runs raw bytes through OutsideText::decode, SafeXml::parse and SafeXml::fromBinary and checks
 * what each accepts. The first test gives one text to all three, so the verdict on its UTF-8 can
 * be told apart from the verdict on its XML. The second keeps the text fixed and varies the header
 * and size of the binary form. Both walk a table and name the current row in the trace.
 */
#include "common/OutsideText.h"
#include "common/SafeXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts an eight-byte header, the four magic bytes and a little-endian length, before the text,
// with no terminating zero. The length is a parameter of its own so that a test can declare one
// that doesn't match the text.
juce::MemoryBlock binaryForm (const std::string& text, juce::uint32 declaredLength)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) declaredLength);
    out.write (text.data(), text.size());
    return out.getMemoryBlock();
}
} // namespace

TEST (SafeXml, RefusesTextTheFrameworksReaderCantBeTrustedWith)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        // Kept apart from read because valid UTF-8 isn't enough: "<A><?x?>a</A>" decodes, yet must
        // give no XML.
        bool utf8;
        bool read;
    };
    const Case cases[] = {
        { "plain", "<A x=\"1\"><B/>text</A>", true, true },
        { "with the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A/>", true, true },
        { "with a byte-order mark", "\xef\xbb\xbf<A/>", true, true },
        { "non-ASCII", "<A x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\"/>", true, true },
        { "escaped brackets", "<A x=\"&lt;?x?&gt;a\">&lt;?x?&gt;a</A>", true, true },
        { "a processing instruction followed by text", "<A><?x?>a</A>", true, false },
        { "one after the declaration", "<?xml version=\"1.0\"?><A><?x?>a</A>", true, false },
        { "a bad lead byte", "<A>\xff</A>", false, false },
        { "a lead byte at the end", "<A/>\xf0", false, false },
        { "a missing continuation", "<A x=\"\xe2\x82\"/>", false, false },
        { "past U+10FFFF", "<A x=\"\xf4\x90\x80\x80\"/>", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (OutsideText::decode (c.bytes.data(), c.bytes.size()).has_value(), c.utf8);
        EXPECT_EQ (SafeXml::parse (c.bytes.data(), c.bytes.size()) != nullptr, c.read);
        // The 8 is the header. The temporary block lives until the end of the full expression, so
        // its pointer holds during the call.
        EXPECT_EQ (SafeXml::fromBinary (binaryForm (c.bytes, (juce::uint32) c.bytes.size()).getData(),
                                        (int) c.bytes.size() + 8) != nullptr, c.read);
    }
}

// A bad byte just past the document shows which bytes were read: the text ends at the shorter of
// its declared length and the block.
TEST (SafeXml, TheBinaryFormIsReadWithinItsLengthAndTheBlock)
{
    const std::string text = "<A/>\xff";
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        int size;
        const char* root;
    };
    // Here whole is 13 bytes: 8 of header, 4 of "<A/>" and the bad one. Passing 12 as the size
    // leaves just "<A/>", even with 1000 declared; passing 13 lets the bad byte in and the result
    // is null.
    const auto whole = binaryForm (text, (juce::uint32) text.size());
    auto otherMagic = whole;
    otherMagic[0] = 'X';
    const Case cases[] = {
        { "the whole text, bad byte included", whole, (int) whole.getSize(), nullptr },
        { "a length ending before the bad byte", binaryForm (text, 4), (int) whole.getSize(), "A" },
        { "a block ending before the bad byte", binaryForm (text, 1000), 12, "A" },
        { "a length past the block", binaryForm (text, 1000), (int) whole.getSize(), nullptr },
        { "a zero length", binaryForm (text, 0), (int) whole.getSize(), nullptr },
        { "a negative length", binaryForm (text, 0x80000000u), (int) whole.getSize(), nullptr },
        { "another magic", otherMagic, (int) whole.getSize(), nullptr },
        { "the header alone", whole, 8, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xml = SafeXml::fromBinary (c.block.getData(), c.size);
        if (c.root == nullptr)
        {
            EXPECT_EQ (xml, nullptr);
        }
        else
        {
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName (c.root));
        }
    }
}
