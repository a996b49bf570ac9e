#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  Text that comes from outside the program (a host's state chunk, a settings file, a template, a
    skin description, an instrument description, a MIDI file's text events) must be valid UTF-8
    before the framework sees it: its strings and parsers walk UTF-8 by trusting the lead bytes,
    and its conversion checks only by assertion, so a stray lead byte sends them past the end of
    the buffer. Every reader turns such bytes into text here.
*/
namespace OutsideText
{
    /** The number of bytes before the first zero byte (or all of them). */
    size_t lengthToZero (const void* data, size_t size) noexcept;

    /** True when the bytes up to the first zero byte are valid UTF-8, judged by the framework's
        own test over exactly that many bytes.
    */
    bool isValidUtf8 (const void* data, size_t size) noexcept;

    /** The text of the bytes up to the first zero byte, without a leading byte-order mark; no value when they aren't valid UTF-8 (or
        are too many for a string).
    */
    std::optional<juce::String> decode (const void* data, size_t size);

    inline std::optional<juce::String> decode (const juce::MemoryBlock& bytes)
    {
        return decode (bytes.getData(), bytes.getSize());
    }

    /** For text that is shown rather than refused (a name, an OSC string): the text of the bytes
        up to the first zero byte, where each byte that doesn't begin a well-formed sequence (a
        stray continuation byte, C0, C1 or F5 to FF, a cut-off sequence, an overlong form, a
        surrogate, a code point past U+10FFFF) becomes U+FFFD and the next byte is read afresh.
        Nothing past `size` is read. `wellFormed`, when given, says whether nothing was replaced.
    */
    juce::String decodeReplacing (const void* data, size_t size, bool* wellFormed = nullptr);
}
