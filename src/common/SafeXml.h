#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  The one way the program reads XML. The framework's reader has two faults for text from outside:
    bytes that aren't valid UTF-8 send it past the end of its buffer, and a processing instruction
    followed by text inside an element ("<?x?>a") sends it round a loop it never leaves. So every
    XML text is checked as UTF-8 first, and one with a processing instruction anywhere but the
    declaration at its start is refused; the program's writers never put one anywhere else.
*/
namespace SafeXml
{
    /** False for text the framework's reader would loop on, were it ever parsed as XML. */
    bool isTrusted (const juce::String& text);

    /** The document of the text; null for text that is no XML or that the reader can't be trusted
        with.
    */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for bytes from outside, refused unless they are valid UTF-8 (up to a zero byte). */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);

    /** The document of a host state chunk in the framework's binary form: the magic "VC2!", the
        text's length as 32 bits little-endian, then the text. Null when the form, the UTF-8 or the
        XML is wrong.
    */
    std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes);
}
