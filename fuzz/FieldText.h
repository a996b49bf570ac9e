#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The text a field could hold for a fuzz input: the bytes as UTF-8 when they are valid, else each
// byte as its own character (a text field never holds broken UTF-8, which the framework's strings
// keep as it is).
inline juce::String fuzzFieldText (const char* bytes, std::size_t size)
{
    if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::String::fromUTF8 (bytes, (int) size);
    juce::String text;
    for (std::size_t i = 0; i < size; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (unsigned char) bytes[i]);
    return text;
}
