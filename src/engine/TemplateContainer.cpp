#include "TemplateContainer.h"

#include "common/ContainerCipher.h"

#include "common/OutsideText.h"
#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace TemplateContainer
{
namespace
{
    // Invalid UTF-8 is never let into a String: the framework's string walkers trust the encoding,
    // so a stray lead byte would send them past the terminator. A plain file's text up to the end
    // or the first zero byte, each malformed sequence made U+FFFD.
    juce::String textFromBytes (const char* data, size_t size)
    {
        return OutsideText::decodeReplacing (data, size);
    }

    std::optional<juce::String> templateTextFrom (const char* data, size_t size)
    {
        if (size > (size_t) INT_MAX)
            return std::nullopt;

        if (size > 0 && ! juce::CharPointer_UTF8::isValidString (data, (int) size))
            return std::nullopt;

        bool strictlyValid = false;
        auto text = OutsideText::decodeReplacing (data, size, &strictlyValid);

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
