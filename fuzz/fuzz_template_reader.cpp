// Feeds arbitrary bytes to the template reader, both as the bytes of a template file (plain or
// locked) and as plain text locked by the program itself, so that the deciphered path and the
// JSON reader behind it both see hostile input.
#include "engine/GenerativeTemplate.h"
#include "engine/TemplateContainer.h"

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("vesk-fuzz-template");

    const juce::MemoryBlock bytes (data, size);
    juce::String error;

    if (auto text = TemplateContainer::unlock (bytes))
        GenerativeTemplate::fromJsonText (*text, folder, "Fuzz", error);

    const auto asText = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (auto text = TemplateContainer::unlock (TemplateContainer::lock (asText)))
        if (auto t = GenerativeTemplate::fromJsonText (*text, folder, "Fuzz", error))
            GenerativeTemplate::toJsonString (*t);

    return 0;
}
