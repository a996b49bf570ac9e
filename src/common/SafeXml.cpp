/*
 * Funnels fromBinary and the byte version of parse into the string version, so bytes are decoded
 * first, then screened for processing instructions, and only then reach juce::parseXML.
 */
#include "common/SafeXml.h"

#include "common/OutsideText.h"

namespace SafeXml
{
namespace
{
    // The framework's tag for its binary form of XML, "VC2!" read as a little-endian number.
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    bool holdsStrayProcessingInstruction (const juce::String& text)
    {
        auto body = text.trimStart();
        if (body.startsWith ("<?"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);
        // This is a plain text search, so a "<?" inside a comment or CDATA section is refused as
        // well.
        return body.contains ("<?");
    }
}

bool isTrusted (const juce::String& text)
{
    return ! holdsStrayProcessingInstruction (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (! isTrusted (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size)
{
    const auto text = OutsideText::decode (data, size);
    return text.has_value() ? parse (*text) : nullptr;
}

std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    // The stated length is capped by the bytes that follow the header: a 20-byte chunk claiming
    // 100 yields 12.
    return parse (juce::addBytesToPointer (data, 8), (size_t) juce::jmin (sizeInBytes - 8, length));
}
}
