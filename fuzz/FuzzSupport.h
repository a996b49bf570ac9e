#pragma once

#include "sampler/SampleFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

// What the sampler fuzz targets share: a scratch folder of this process and the formats the
// program reads samples with.
namespace FuzzSupport
{
inline const juce::File& folder (const char* prefix)
{
    static const juce::File f = [prefix] {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + juce::String ((int) getpid()));
        dir.createDirectory();
        return dir;
    }();
    return f;
}

inline juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager m;
    static const bool registered = (SampleFormats::registerAll (m), true);
    juce::ignoreUnused (registered);
    return m;
}
} // namespace FuzzSupport
