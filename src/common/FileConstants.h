#pragma once

#include <juce_core/juce_core.h>

// Names and tags of the program's own files, shared by the layers that read and write them.
namespace FileConstants
{
inline const juce::String instrumentExtension { ".vin" };
inline const juce::String sampleContainerExtension { ".vsmp" };
inline const juce::String packageInstrumentsFolder { "VESK Sample Libraries/Instruments/" };
inline const juce::String packageTemplatesFolder { "Templates/" };
inline const juce::String packageManifestName { "manifest.json" };

// The 8 ASCII bytes that begin each container file, without a terminator.
constexpr size_t tagSize = 8;
inline constexpr const char templateTag[] = "VESKTPL1";
inline constexpr const char instrumentTag[] = "VESKGIN1";
inline constexpr const char sampleContainerTag[] = "VESKSMP1";

// True when the file is a regular file that begins with the tag.
bool fileBeginsWith (const juce::File& file, const char* tag);

// True when the file has the extension (any letter case) and begins with the tag.
bool isTaggedFile (const juce::File& file, const juce::String& extension, const char* tag);
} // namespace FileConstants
