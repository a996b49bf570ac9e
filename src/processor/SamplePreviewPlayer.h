#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

// Plays one decoded audio file (the browser's preview) into the output, at 0.8 gain, resampled
// by linear interpolation from the file's rate to the output rate. A mono file plays on every
// output channel.
//
// The message thread starts and stops previews; the audio thread mixes. Both share the audio,
// the position and the name under a spin lock, which the audio thread only tries: when the
// message thread holds it (for the few instructions a swap takes) that block goes without the
// preview instead of waiting.
class SamplePreviewPlayer
{
public:
    SamplePreviewPlayer();

    // Message thread. Replaces whatever plays with audio from its start. A source rate not above
    // 0 counts as 44.1 kHz. The previous audio is released after the lock is given back.
    void start (juce::AudioBuffer<float> audio, double sourceRate, const juce::String& name);

    // Message thread. Decodes the file and starts it under its file name. On failure nothing
    // changes, error says what went wrong and the result is false.
    bool startFile (const juce::File& file, juce::String& error);

    // Message thread.
    void stop();

    // The name of the preview while it plays, else empty.
    juce::String getPreviewName() const;

    bool isPlaying() const noexcept { return playing.load(); }

    // Any thread. A rate not above 0 counts as 44.1 kHz.
    void setOutputSampleRate (double rate) noexcept;

    // Audio thread: adds the next numSamples of the preview to the channels. Ends the preview
    // when the audio runs out. Allocates nothing and never waits.
    void mixInto (float* const* channels, int numChannels, int numSamples) noexcept;

    // The lock the audio thread tries; exposed so a test can hold it.
    juce::SpinLock& getLock() noexcept { return lock; }

private:
    juce::AudioFormatManager formats;

    mutable juce::SpinLock lock;
    juce::AudioBuffer<float> audio;
    juce::String name;
    double sourceSampleRate = 44100.0;
    double readPosition = 0.0; // source samples

    std::atomic<double> outputSampleRate { 44100.0 };
    std::atomic<bool> playing { false };

    JUCE_DECLARE_NON_COPYABLE (SamplePreviewPlayer)
};
