#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace SampleFileReader
{
    /** A reader for an audio file on disk, chosen by its extension as the format manager does,
        or null. The file is opened only when it is a regular file within the size cap of media
        files, so a FIFO or a device named as a sample never blocks or floods the reader.
    */
    std::unique_ptr<juce::AudioFormatReader> create (juce::AudioFormatManager& formats, const juce::File& file);
}
