/*
 * Decodes OSC datagrams into Message values and encodes a message back into bytes. A datagram
 * enters through parsePacket as one element; parseElement sends it to parseBundle, which calls
 * parseElement again for each element inside, or to parseMessage, which reads address, type tags
 * and arguments in that order. Each nested bundle or message gets its own PacketReader that ends
 * where the element ends, so a wrong length inside cannot reach into its neighbour. Both
 * directions use big-endian numbers and pad strings and blobs to multiples of 4 bytes.
 */
#include "control/OscPacket.h"

#include "common/OutsideText.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace osc
{
namespace
{
// The zero is part of the marker: the name and its terminator fill exactly 8 bytes, so one memcmp
// tests both.
constexpr std::uint8_t bundleMarker[8] = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 };

// The second argument follows the address directly, so callers start it with ": ".
juce::String messageError (const juce::String& address, const char* what)
{
    return "OSC message " + address + what;
}

// Assembles the value byte by byte, which works for any host byte order and alignment: 00 00 01 02
// gives 258. Each byte is widened to unsigned first, because shifting a promoted int by 24 could
// run into its sign bit. The caller must have checked that 4 bytes are there.
std::uint32_t readBigEndian32 (const std::uint8_t* p) noexcept
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | (std::uint32_t) p[3];
}

// Clamps before converting, so that a number outside the integer's range (or not a number)
// never reaches a conversion whose result is undefined.
template <typename Int>
Int truncateClamped (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    constexpr auto lowest = (double) std::numeric_limits<Int>::lowest();
    constexpr auto highest = (double) std::numeric_limits<Int>::max();
    if (value <= lowest)
        return std::numeric_limits<Int>::lowest();
    // The comparison has to include equality. For 64 bits, the maximum rounds up to 2^63 as a
    // double, which no longer fits the integer, so a value equal to it must not reach the cast.
    if (value >= highest)
        return std::numeric_limits<Int>::max();
    return (Int) value;
}

// The high half goes first, matching the order in which readInt64 reads the halves.
void writeInt64 (juce::MemoryBlock& block, std::uint64_t value)
{
    OscWriter::writeInt32 (block, (std::uint32_t) (value >> 32));
    OscWriter::writeInt32 (block, (std::uint32_t) value);
}
} // namespace

//==================================================================================================
bool PacketReader::readString (juce::String& text)
{
    // Besides catching an exhausted reader, this keeps the unsigned end - position below from
    // wrapping to a huge search length.
    if (position >= end)
        return false;

    const auto* start = data + position;
    const auto* zero = static_cast<const std::uint8_t*> (std::memchr (start, 0, end - position));
    if (zero == nullptr)
        return false;

    const auto length = (std::size_t) (zero - start);
    // Rounds up to a multiple of 4 with room for at least one zero byte: a length of 3 takes 4
    // bytes, and a length of 4 takes 8.
    const auto padded = (length + 4) & ~(std::size_t) 3;
    // A terminator alone is not enough; the padding has to fit as well. The padding bytes
    // themselves are skipped without a look at their values.
    if (padded > end - position)
        return false;

    text = OutsideText::decodeReplacing (start, length);
    position += padded;
    return true;
}

bool PacketReader::readInt32 (std::int32_t& value)
{
    if (bytesLeft() < 4)
        return false;
    value = (std::int32_t) readBigEndian32 (data + position);
    position += 4;
    return true;
}

bool PacketReader::readInt64 (std::int64_t& value)
{
    // Both halves are checked together, so a failure never leaves the cursor in the middle of a
    // number.
    if (bytesLeft() < 8)
        return false;
    const auto high = (std::uint64_t) readBigEndian32 (data + position);
    const auto low = (std::uint64_t) readBigEndian32 (data + position + 4);
    value = (std::int64_t) ((high << 32) | low);
    position += 8;
    return true;
}

bool PacketReader::readBlob (juce::MemoryBlock& blob)
{
    // Remembered because readInt32 moves the cursor past the size; a size that is then refused has
    // to put it back to keep the rule that failed reads do not advance.
    const auto start = position;
    std::int32_t size = 0;
    if (! readInt32 (size))
        return false;

    // The size is checked against the bytes that are there before anything is allocated.
    if (size < 0 || (std::size_t) size > bytesLeft())
    {
        position = start;
        return false;
    }

    blob.replaceAll (data + position, (std::size_t) size);
    // A blob that ends the message may leave out its padding.
    position += std::min (((std::size_t) size + 3) & ~(std::size_t) 3, bytesLeft());
    return true;
}

//==================================================================================================
bool PacketReader::parseElement (std::size_t elementEnd, int depth, std::vector<Message>& out, juce::String& error)
{
    // The first comparison protects the unsigned subtraction. Whatever lacks the marker is treated
    // as a message, so unrecognisable bytes are reported as a bad address.
    const auto isBundle = elementEnd >= position && elementEnd - position >= 8
                          && std::memcmp (data + position, bundleMarker, 8) == 0;

    bool ok = false;
    if (isBundle)
    {
        ok = parseBundle (elementEnd, depth, out, error);
    }
    else
    {
        PacketReader message (data, elementEnd, position);
        ok = parseMessage (message, out, error);
    }

    // Set on failure too, wherever parsing stopped. This lets parseBundle carry on with the next
    // element after a bad one.
    position = elementEnd;
    return ok;
}

bool PacketReader::parseBundle (std::size_t elementEnd, int depth, std::vector<Message>& out, juce::String& error)
{
    // The outermost bundle has depth 0, so depths 0 to 7 are accepted and a bundle at depth 8 is
    // refused, which bounds the recursion. A plain message at depth 8 still parses, as only
    // bundles are tested.
    if (depth >= maxBundleDepth)
    {
        error = "OSC bundle: nested too deeply";
        return false;
    }

    // Steps over the marker, which parseElement has already matched; that match also guarantees
    // that the subtraction below cannot wrap.
    position += 8;
    if (elementEnd - position < 8)
    {
        error = "OSC bundle: truncated time tag";
        return false;
    }

    // The time tag is ignored: every message is delivered as soon as the packet has been read.
    position += 8;

    PacketReader bundle (data, elementEnd, position);
    bool ok = true;
    // Each round takes at least the 4 bytes of the size, so the loop ends even when sizes are 0.
    // The condition also means that readInt32 cannot fail here. An element of size 0 counts as a
    // message without an address and so as a failure.
    while (bundle.bytesLeft() >= 4)
    {
        std::int32_t size = 0;
        bundle.readInt32 (size);
        // With an unusable size the start of the next element is unknown, so the rest of the
        // bundle is given up. Messages already appended to out stay there.
        if (size < 0 || (std::size_t) size > bundle.bytesLeft())
        {
            error = "OSC bundle: an element's size runs past the end of the packet";
            return false;
        }

        // The size does not count its own 4 bytes. In a bundle at offset 0, the first size is at
        // 16 and its element starts at 20; a size of 16 ends it at 36, where the next size is
        // read. A failure only clears ok, and the loop continues.
        if (! bundle.parseElement (bundle.getPosition() + (std::size_t) size, depth + 1, out, error))
            ok = false;
    }

    // Fewer than 4 bytes left cannot hold a size; they are skipped.
    return ok;
}

//==================================================================================================
bool parsePacket (const void* data, std::size_t size, std::vector<Message>& out, juce::String& error)
{
    // 4 bytes is the least a padded string can take, so nothing shorter can hold an address.
    if (data == nullptr || size < 4)
    {
        error = "OSC packet: too short";
        return false;
    }

    PacketReader reader (static_cast<const std::uint8_t*> (data), size);
    return reader.parseElement (size, 0, out, error);
}

bool parseMessage (PacketReader& reader, std::vector<Message>& out, juce::String& error)
{
    // Filled locally and moved to out only once complete, so a message that fails partway adds
    // nothing.
    Message message;
    if (! reader.readString (message.address) || ! message.address.startsWithChar ('/'))
    {
        error = "OSC message: the address is missing or does not start with '/'";
        return false;
    }

    // An address with nothing after it is accepted as a message without arguments, not reported as
    // a missing tag string.
    if (reader.bytesLeft() == 0)
    {
        out.push_back (std::move (message));
        return true;
    }

    juce::String tags;
    if (! reader.readString (tags) || ! tags.startsWithChar (','))
    {
        error = messageError (message.address, ": the type tag string is missing");
        return false;
    }

    // Sets the error and returns false, so that each case below can leave with a single return. It
    // also serves for a string without a terminator and a blob with an impossible size.
    const auto endsEarly = [&]
    {
        error = messageError (message.address, ": the packet ends before all its arguments");
        return false;
    };

    // Every argument needs at least its tag, so a type tag string bounds the argument count by
    // the bytes that carried it.
    message.arguments.reserve ((std::size_t) tags.length());

    // Starts after the comma. The tag stays a full character for the switch and the error text;
    // narrowing it to char for the type is harmless, since only the tags listed below get as far
    // as being stored.
    for (auto p = tags.getCharPointer() + 1; ! p.isEmpty(); ++p)
    {
        const auto tag = *p;
        Argument argument;
        argument.type = (char) tag;

        switch (tag)
        {
            case 'i':
            case 'c':
            {
                std::int32_t v = 0;
                if (! reader.readInt32 (v))
                    return endsEarly();
                argument.number = (double) v;
                break;
            }
            case 'm':
            case 'r':
            {
                std::int32_t v = 0;
                if (! reader.readInt32 (v))
                    return endsEarly();
                // Going through unsigned keeps values with the top bit set positive: FF000000
                // becomes 4278190080 instead of -16777216.
                argument.number = (double) (std::uint32_t) v;
                break;
            }
            case 'f':
            {
                std::int32_t v = 0;
                if (! reader.readInt32 (v))
                    return endsEarly();
                float f = 0.0f;
                // Copies the bit pattern, since a cast would convert the integer's value: the bits
                // 3F800000 have to become 1.0.
                std::memcpy (&f, &v, sizeof (f));
                argument.number = (double) f;
                break;
            }
            case 'd':
            {
                std::int64_t v = 0;
                if (! reader.readInt64 (v))
                    return endsEarly();
                double d = 0.0;
                std::memcpy (&d, &v, sizeof (d));
                argument.number = d;
                break;
            }
            case 'h':
            case 't':
            {
                std::int64_t v = 0;
                if (! reader.readInt64 (v))
                    return endsEarly();
                // A double holds whole numbers exactly only up to 2^53; larger ones are rounded
                // here.
                argument.number = (double) v;
                break;
            }
            case 's':
            case 'S':
                if (! reader.readString (argument.text))
                    return endsEarly();
                break;
            case 'b':
                if (! reader.readBlob (argument.blob))
                    return endsEarly();
                break;
            case 'T':
                argument.number = 1.0;
                break;
            // These read no bytes and leave number at 0, so only the stored type tells them apart.
            case 'F':
            case 'N':
            case 'I':
                break;
            case '[':
            case ']':
                // Goes to the next tag without storing an argument, so ",i[ff]" gives three
                // arguments. Brackets are not checked for pairing.
                continue;
            default:
                // The data size of an unknown tag is unknown too, so later arguments cannot be
                // located and the whole message is dropped.
                error = messageError (message.address, ": unsupported type tag '") + juce::String::charToString (tag) + "'";
                return false;
        }

        message.arguments.push_back (std::move (argument));
    }

    // Bytes after the last argument are ignored.
    out.push_back (std::move (message));
    return true;
}

//==================================================================================================
void OscWriter::writeInt32 (juce::MemoryBlock& block, std::uint32_t value)
{
    const std::uint8_t bytes[4] = { (std::uint8_t) (value >> 24), (std::uint8_t) (value >> 16),
                                    (std::uint8_t) (value >> 8), (std::uint8_t) value };
    block.append (bytes, 4);
}

void OscWriter::writePaddedString (juce::MemoryBlock& block, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    // Counted in UTF-8 bytes, not characters, because the padding depends on the bytes written.
    const auto length = std::strlen (utf8);
    block.append (utf8, length);
    const std::uint8_t zeros[4] = {};
    // Yields 1 to 4 and never 0, so a terminator is always present: 3 bytes get 1 zero, 4 bytes
    // get 4.
    block.append (zeros, 4 - length % 4);
}

juce::MemoryBlock encodeMessage (const juce::String& address, const std::vector<Argument>& arguments)
{
    juce::MemoryBlock block;
    OscWriter::writePaddedString (block, address);

    juce::String tags (",");
    // All tags precede all data on the wire, so the arguments are walked twice, and both loops
    // must keep the same order. Without arguments the lone comma is still written, so "/a" encodes
    // to 8 bytes.
    for (const auto& argument : arguments)
        tags += juce::String::charToString ((juce::juce_wchar) (std::uint8_t) argument.type);
    OscWriter::writePaddedString (block, tags);

    for (const auto& argument : arguments)
    {
        switch (argument.type)
        {
            case 'i':
                OscWriter::writeInt32 (block, (std::uint32_t) truncateClamped<std::int32_t> (argument.number));
                break;
            case 'h':
                writeInt64 (block, (std::uint64_t) truncateClamped<std::int64_t> (argument.number));
                break;
            case 'f':
            {
                // A finite number beyond single precision becomes the largest float of its sign,
                // as a conversion out of range is undefined.
                const auto n = argument.number;
                constexpr auto largest = (double) std::numeric_limits<float>::max();
                // Infinities and NaN skip the clamp because float can represent them; 1e39 is
                // finite but too large, so it becomes the largest float.
                const auto f = std::isfinite (n) && std::abs (n) > largest ? (float) std::copysign (largest, n) : (float) n;
                std::uint32_t bits = 0;
                std::memcpy (&bits, &f, sizeof (bits));
                OscWriter::writeInt32 (block, bits);
                break;
            }
            case 'd':
            {
                std::uint64_t bits = 0;
                std::memcpy (&bits, &argument.number, sizeof (bits));
                writeInt64 (block, bits);
                break;
            }
            case 's':
            case 'S':
                OscWriter::writePaddedString (block, argument.text);
                break;
            case 'b':
            {
                const auto size = argument.blob.getSize();
                OscWriter::writeInt32 (block, (std::uint32_t) size);
                block.append (argument.blob.getData(), size);
                const std::uint8_t zeros[4] = {};
                // The outer remainder turns 4 into 0: a blob of 5 bytes gets 3 zeros and one of 8
                // gets none. Unlike a string it needs no terminator, as its size is written first.
                block.append (zeros, (4 - size % 4) % 4);
                break;
            }
            default:
                break; // 'T', 'F', 'N' and 'I' carry no data
        }
    }

    return block;
}
} // namespace osc
