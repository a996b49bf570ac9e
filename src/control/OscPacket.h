#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The program's own codec for Open Sound Control 1.0 packets.
//
// The parser is strict about framing (lengths, padding that must fit, terminators) and lenient
// about content: bundle time tags are ignored, array brackets are flattened, bytes after the last
// argument of a message are ignored, and one bad element of a bundle does not cost the others.
// Every read is bounded by the datagram, and nothing is allocated from a size that was not checked
// against the bytes that are there. Failures are texts, never exceptions.
//
// Free functions without state: they may run on any thread.
namespace osc
{
// One typed argument; a plain value type, copied freely.
struct Argument
{
    Argument() = default;
    Argument (const juce::String& textToUse) : type ('s'), text (textToUse) {}
    Argument (const char* textToUse) : Argument (juce::String (juce::CharPointer_UTF8 (textToUse))) {}
    Argument (float value) : type ('f'), number ((double) value) {}

    char type = 0;          // the type tag as it stood in the type tag string
    double number = 0.0;    // numeric tags; 1 for 'T', 0 otherwise
    juce::String text;      // 's' and 'S'
    juce::MemoryBlock blob; // 'b'
};

// One received or outgoing message.
struct Message
{
    juce::String address;            // begins with "/" in a parsed message
    std::vector<Argument> arguments; // in wire order, array brackets removed
    juce::String senderAddress;      // dotted IPv4 text, filled in by the receiver
};

// The parser's cursor over one datagram: every read checks the bytes left before the end and
// advances the position only on success.
class PacketReader
{
public:
    PacketReader (const std::uint8_t* bytes, std::size_t endPosition, std::size_t startPosition = 0) noexcept
        : data (bytes), end (endPosition), position (startPosition)
    {
    }

    // Parses one element (a bundle or a message) that occupies the bytes from the position to
    // elementEnd, at nesting depth (0 for the packet itself); the position is elementEnd after.
    bool parseElement (std::size_t elementEnd, int depth, std::vector<Message>& out, juce::String& error);

    // A string up to its zero byte; bytes that are not well-formed UTF-8 become U+FFFD.
    bool readString (juce::String& text);
    bool readInt32 (std::int32_t& value);
    bool readInt64 (std::int64_t& value);
    bool readBlob (juce::MemoryBlock& blob);

    std::size_t bytesLeft() const noexcept { return position < end ? end - position : 0; }
    std::size_t getPosition() const noexcept { return position; }
    std::size_t getEnd() const noexcept { return end; }
    const std::uint8_t* getData() const noexcept { return data; }

private:
    bool parseBundle (std::size_t elementEnd, int depth, std::vector<Message>& out, juce::String& error);

    const std::uint8_t* data;
    std::size_t end;
    std::size_t position;
};

// Bundles may hold bundles down to this depth below the packet; a bundle deeper fails.
constexpr int maxBundleDepth = 8;

// Parses one datagram; the messages of every element that parsed are appended to out in packet
// order, depth first, whatever the result. False, with the last failure's text in error, when
// any element failed.
bool parsePacket (const void* data, std::size_t size, std::vector<Message>& out, juce::String& error);

// Parses one message from a reader whose end is the message's end.
bool parseMessage (PacketReader& reader, std::vector<Message>& out, juce::String& error);

// The helpers the encoder appends with.
struct OscWriter
{
    static void writeInt32 (juce::MemoryBlock& block, std::uint32_t value);
    // The string's UTF-8 bytes and 1 to 4 zero bytes, to a multiple of 4.
    static void writePaddedString (juce::MemoryBlock& block, const juce::String& text);
};

// The wire form of one message. The arguments carry the tags i, h, f, d, s, S, b, T, F, N or I;
// numbers out of an integer tag's range are clamped to it (not a number gives 0).
juce::MemoryBlock encodeMessage (const juce::String& address, const std::vector<Argument>& arguments);
} // namespace osc
