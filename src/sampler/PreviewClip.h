#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  The start of an audio file as a preview plays it: the first 30 seconds of its first two
    channels. The file is opened only when it is a regular file, and a header is believed only as
    far as the bytes behind it go, so a hostile or damaged file costs no more memory than 30
    seconds of two channels at the highest rate accepted. Message thread (the read blocks).
*/
namespace PreviewClip
{
    constexpr double maxSeconds = 30.0;
    constexpr int maxChannels = 2;

    /** Rates above this are taken for a broken header, not audio. */
    constexpr double maxSampleRate = 768000.0;

    /** The framework's WAV reader moves a frame at a time through a buffer of a few kilobytes and
        never gets past a frame wider than that; no real recording has this many channels.
    */
    constexpr unsigned int maxSourceChannels = 256;

    struct Clip
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
    };

    /** Reads the clip of the file into `clip`; false, leaving `clip` alone, when the file can't
        be opened, holds no audio or claims more than it holds.
    */
    bool read (juce::AudioFormatManager& formats, const juce::File& file, Clip& clip);
}
