#pragma once

#include "common/FileConstants.h"

#include <juce_core/juce_core.h>

#include <optional>

/*  Locked template containers and template files (".vtp").

    A container is the 8-byte tag "VESKTPL1" followed by the template's UTF-8 JSON text, padded
    to whole 8-byte blocks (PKCS #5) and enciphered with Blowfish in ECB mode under the shared
    container key, each block taken as two little-endian 32-bit words. A file that is not a
    container is plain JSON text and is read as it is.

    Every function is stateless and sets up its own cipher, so any of them may run on any thread,
    several at once (though not on the audio thread: they allocate and do file I/O).
*/
namespace TemplateContainer
{
    /** The 8 ASCII bytes that start every container, without a terminator. */
    inline constexpr const auto& tag = FileConstants::templateTag;
    constexpr size_t tagSize = FileConstants::tagSize;

    /** The tag, then the text's UTF-8 bytes padded and enciphered. */
    juce::MemoryBlock lock (const juce::String& text);

    /** True when the block holds at least the tag and starts with it. */
    bool isLocked (const juce::MemoryBlock& bytes);

    /** The template text held in a block of bytes.
        A block that is not a container is returned as UTF-8 text without any test. A container
        gives a value only when its deciphered bytes are valid UTF-8 whose first character after
        any leading white space is '{'.
    */
    std::optional<juce::String> unlock (const juce::MemoryBlock& bytes);

    /** The template text of a file, locked or plain; no value for an empty path, a missing file,
        a folder, a file that can't be read whole, or bytes that unlock() rejects.
    */
    std::optional<juce::String> readFile (const juce::File& file);

    /** Locks the text and replaces the file's content with it atomically: the bytes are written
        to a temporary file beside the target, which takes the target's place only once it holds
        them all. On failure the old file is left as it was, `error` is set to
        "Couldn't write template to: " and the full path, and false is returned. On success
        `error` is not touched.
    */
    bool writeFile (const juce::File& file, const juce::String& text, juce::String& error);
}
