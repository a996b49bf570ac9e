#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace TestSupport
{
// The whole of an audio file the framework's basic formats read; an empty buffer when none does.
inline juce::AudioBuffer<float> readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace TestSupport
