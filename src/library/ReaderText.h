#pragma once

#include "common/RegularFile.h"
#include "engine/TemplateContainer.h"

#include <juce_core/juce_core.h>

#include <optional>

/*  The text of an instrument description (SFZ or JSON) for the readers: read only when the path
    names a regular file within the text cap, and decoded the way template text is, so that
    malformed UTF-8 becomes replacement characters instead of reaching the framework's string
    walkers. Reading stops at a zero byte.
*/
namespace ReaderText
{
inline std::optional<juce::String> read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! RegularFile::readAll (file, RegularFile::textCap, bytes))
        return std::nullopt;

    // The template reader would decipher bytes that start with its container tag; a description
    // is never such a container, so its first character is kept aside and the rest decoded.
    if (TemplateContainer::isLocked (bytes))
    {
        const juce::MemoryBlock rest (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1);
        return juce::String::charToString ((juce::juce_wchar) static_cast<const char*> (bytes.getData())[0])
               + TemplateContainer::unlock (rest).value_or (juce::String());
    }

    return TemplateContainer::unlock (bytes).value_or (juce::String());
}
} // namespace ReaderText
