#include "TemplateContainer.h"

#include "common/ContainerCipher.h"

#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace TemplateContainer
{
namespace
{
    // Invalid UTF-8 is never let into a String: the framework's string walkers trust the encoding
    // (and its own validity test does not look at continuation bytes), so a stray lead byte would
    // send them past the terminator. Each malformed sequence becomes U+FFFD; `wasValid` tells
    // whether the bytes were strict UTF-8 and so were taken exactly as they stand.
    // Length of the well-formed UTF-8 sequence at data[i], or 0 when it is malformed.
    size_t sequenceLength (const juce::uint8* data, size_t size, size_t i, juce::juce_wchar& c)
    {
        const auto lead = data[i];
        const size_t count = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (count == 0 || i + count > size)
            return 0;

        c = count == 1 ? lead : count == 2 ? (lead & 0x1f) : count == 3 ? (lead & 0x0f) : (lead & 0x07);
        for (size_t k = 1; k < count; ++k)
        {
            if ((data[i + k] & 0xc0) != 0x80)
                return 0;
            c = (c << 6) | (data[i + k] & 0x3f);
        }

        static constexpr juce::juce_wchar smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        const bool valid = c >= smallest[count] && c <= 0x10ffff && ! (c >= 0xd800 && c <= 0xdfff);
        return valid ? count : 0;
    }

    juce::String decodeUtf8 (const juce::uint8* data, size_t size, bool& wasValid)
    {
        juce::juce_wchar c = 0;
        size_t i = 0;
        while (i < size)
        {
            const auto n = sequenceLength (data, size, i, c);
            if (n == 0)
                break;
            i += n;
        }

        wasValid = (i == size);
        if (wasValid)
            return juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data)),
                                 juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data + size)));

        juce::String result;
        result.preallocateBytes (size + 16);
        for (i = 0; i < size;)
        {
            const auto n = sequenceLength (data, size, i, c);
            result += n > 0 ? c : (juce::juce_wchar) 0xfffd;
            i += n > 0 ? n : 1;
        }
        return result;
    }

    size_t lengthToZero (const char* data, size_t size)
    {
        return (size_t) (std::find (data, data + size, '\0') - data);
    }

    // The text of the bytes up to the end or the first zero byte.
    juce::String textFromBytes (const char* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return {};

        bool wasValid = false;
        return decodeUtf8 (reinterpret_cast<const juce::uint8*> (data), lengthToZero (data, size), wasValid);
    }

    std::optional<juce::String> templateTextFrom (const char* data, size_t size)
    {
        if (size > (size_t) INT_MAX)
            return std::nullopt;

        if (size > 0 && ! juce::CharPointer_UTF8::isValidString (data, (int) size))
            return std::nullopt;

        bool strictlyValid = false;
        auto text = decodeUtf8 (reinterpret_cast<const juce::uint8*> (data), lengthToZero (data, size), strictlyValid);

        if (! strictlyValid)
            return std::nullopt;

        // The same notion of white space as the JSON reader that parses the text next.
        if (*text.getCharPointer().findEndOfWhitespace() != '{')
            return std::nullopt;

        return text;
    }

    std::optional<juce::String> openPayload (const juce::MemoryBlock& container)
    {
        // A payload that isn't whole blocks can't have come from lock(); it is judged as stored.
        juce::MemoryBlock payload (static_cast<const char*> (container.getData()) + tagSize,
                                   container.getSize() - tagSize);
        ContainerCipher::decipherInPlace (payload);
        return templateTextFrom (static_cast<const char*> (payload.getData()), payload.getSize());
    }
}

juce::MemoryBlock lock (const juce::String& text)
{
    const auto payload = ContainerCipher::encipherWithPadding (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::MemoryBlock container (tag, tagSize);
    container.append (payload.getData(), payload.getSize());
    return container;
}

bool isLocked (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() >= tagSize && std::memcmp (bytes.getData(), tag, tagSize) == 0;
}

std::optional<juce::String> unlock (const juce::MemoryBlock& bytes)
{
    if (! isLocked (bytes))
        return textFromBytes (static_cast<const char*> (bytes.getData()), bytes.getSize());

    if (bytes.getSize() == tagSize)
        return std::nullopt;

    return openPayload (bytes);
}

std::optional<juce::String> readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! RegularFile::readAll (file, RegularFile::textCap, bytes))
        return std::nullopt;

    return unlock (bytes);
}

bool writeFile (const juce::File& file, const juce::String& text, juce::String& error)
{
    const auto fail = [&]
    {
        error = "Couldn't write template to: " + file.getFullPathName();
        return false;
    };

    if (file == juce::File() || file.isDirectory())
        return fail();

    const auto bytes = lock (text);
    juce::TemporaryFile temp (file, SaveTemporary::besideTarget (file));

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return fail();

        out.flush();

        if (out.getStatus().failed())
            return fail();
    }

    // The stream doesn't report a short write (a full disk) from its buffer, so the size on disk
    // is the real test that every byte arrived before the old file is given up.
    if (temp.getFile().getSize() != (juce::int64) bytes.getSize())
        return fail();

    if (! temp.overwriteTargetFileWithTemporary())
        return fail();

    return true;
}
}
