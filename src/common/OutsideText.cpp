#include "common/OutsideText.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace OutsideText
{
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
}
