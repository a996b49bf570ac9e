#include "common/OutsideText.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace OutsideText
{
namespace
{
// The length of the well-formed sequence at `bytes[i]` and its code point, or 0 when it is
// malformed. Stricter than the framework's test, which lets overlong forms and surrogates by.
size_t sequenceAt (const juce::uint8* bytes, size_t size, size_t i, juce::juce_wchar& code) noexcept
{
    const auto lead = bytes[i];
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }

    // The sequence's length and the lowest code point it may encode (anything lower is overlong).
    size_t count = 0;
    juce::juce_wchar lowest = 0;
    if (lead >= 0xc2 && lead <= 0xdf)      { count = 2; code = lead & 0x1f; lowest = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef) { count = 3; code = lead & 0x0f; lowest = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4) { count = 4; code = lead & 0x07; lowest = 0x10000; }

    if (count == 0 || size - i < count)
        return 0;

    for (size_t k = 1; k < count; ++k)
    {
        if ((bytes[i + k] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[i + k] & 0x3f);
    }

    return code >= lowest && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff) ? count : 0;
}
} // namespace

size_t lengthToZero (const void* data, size_t size) noexcept
{
    if (data == nullptr)
        return 0;
    const auto* bytes = static_cast<const char*> (data);
    return (size_t) (std::find (bytes, bytes + size, '\0') - bytes);
}

bool isValidUtf8 (const void* data, size_t size) noexcept
{
    const auto length = lengthToZero (data, size);
    return length == 0 || (length <= (size_t) INT_MAX && juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), (int) length));
}

std::optional<juce::String> decode (const void* data, size_t size)
{
    // A byte-order mark at the start says only that the text is UTF-8; it is not part of it.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
        return decode (static_cast<const char*> (data) + 3, size - 3);

    if (! isValidUtf8 (data, size))
        return std::nullopt;

    const auto length = lengthToZero (data, size);
    if (length == 0)
        return juce::String();

    const auto* start = static_cast<const char*> (data);
    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + length));
}

juce::String decodeReplacing (const void* data, size_t size, bool* wellFormed)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto length = lengthToZero (data, size);
    juce::juce_wchar code = 0;

    // Most text is well formed and is taken as it stands, without a copy of its bytes.
    size_t i = 0;
    for (size_t count = 0; i < length && (count = sequenceAt (bytes, length, i, code)) > 0;)
        i += count;

    if (wellFormed != nullptr)
        *wellFormed = (i == length);
    const auto* text = static_cast<const char*> (data);
    if (i == length)
        return length == 0 ? juce::String() : juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));

    juce::MemoryOutputStream mended (length + 16);
    mended.write (text, i);
    while (i < length)
    {
        const auto count = sequenceAt (bytes, length, i, code);
        if (count > 0)
            mended.write (text + i, count);
        else
            mended.write ("\xef\xbf\xbd", 3);
        i += count > 0 ? count : 1;
    }
    return mended.toUTF8();
}
}
