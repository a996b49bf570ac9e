#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Records the processor's output to an audio file while it plays. The message thread starts and
// stops takes, the audio thread hands over every block, and the processor's "VESK Recording"
// time-slice thread writes the file, so the audio thread never touches the disk.
//
// Each take starts and ends without a click: a linear fade-in over its first 50 ms and a fade-out
// over its last 50 ms (half the take when it is shorter than 100 ms), the first and the last
// sample being 0. The writing thread applies them as it writes, holding back the first 100 ms
// until the fade-in's length is certain and always the last 50 ms until the take ends, so the
// file is encoded once and nothing grows with the take's length.
//
// A take is written to a temporary file beside the chosen one and moved over it only once it is
// complete, so a take that could not start or did not finish leaves the chosen path as it was.
//
// Threads: start and stop on the message thread; writeBlock on the audio thread, where it only
// tries writerLock and copies into a lock-free FIFO: it allocates nothing and never waits.
class AudioRecorder
{
public:
    // Per channel: the FIFO between the audio thread and the writing thread.
    static constexpr int fifoSamples = 32768;
    static constexpr double fadeSeconds = 0.05;

    // The formats by index; anything else is a format that cannot write.
    enum Format : int
    {
        wav = 0,
        aiff = 1,
        flac = 2,
        oggVorbis = 3
    };

    explicit AudioRecorder (juce::TimeSliceThread& recordingThread);
    ~AudioRecorder();

    // Finishes a running take first. False, with error set and the path untouched, when the file
    // cannot be created or the format cannot write that rate and channel count.
    bool start (const juce::File& file, int formatIndex, double sampleRate, int numChannels, juce::String& error);

    // Returns when the take's file is complete, faded and in place. Does nothing without a take.
    void stop();

    // Audio thread: hands over the first numSamples samples of the buffer's first numChannels
    // channels. The block is skipped, whole, when the lock is held, the FIFO lacks room for it or
    // the buffer has fewer channels than the take.
    void writeBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isRecording() const noexcept { return recording.load(); }

    // Blocks skipped since the take started.
    std::int64_t getSkippedBlocks() const noexcept { return skippedBlocks.load(); }

    // The current or last take.
    juce::File getFile() const { return file; }
    int getFormatIndex() const noexcept { return formatIndex; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    // A writer of the format on the stream: WAV, AIFF and FLAC at 24 bits (FLAC at its fastest
    // setting), Ogg Vorbis at its second-best quality option. On success the writer owns the
    // stream; on failure (null) the caller still does.
    static std::unique_ptr<juce::AudioFormatWriter> createWriter (int formatIndex, juce::OutputStream* stream,
                                                                  double sampleRate, int numChannels);

    // "This format couldn't write 2 channels at 44100Hz."
    static juce::String formatFailureText (int numChannels, double sampleRate);

    // The lock writeBlock tries; exposed so a test can hold it.
    juce::SpinLock& getWriterLock() noexcept { return writerLock; }

    class Take;

private:
    juce::TimeSliceThread& backgroundThread;
    juce::AudioFormatManager formatManager;
    juce::SpinLock writerLock;
    std::unique_ptr<Take> take; // guarded by writerLock; null when not recording
    std::atomic<bool> recording { false };
    std::atomic<std::int64_t> skippedBlocks { 0 };

    juce::File file;
    juce::File temporaryFile;
    int formatIndex = wav;
    double sampleRate = 44100.0;
    int numChannels = 2;

    JUCE_DECLARE_NON_COPYABLE (AudioRecorder)
};

// Gives a finished file the take's fades, reading and writing it block by block into a second
// file in the same format, which replaces it only once it is complete and reads back with every
// sample. A file that cannot be read, is empty, or whose copy cannot be written stays as it was.
// Message thread (or any thread that owns the file).
void rewriteAudioFileWithFades (juce::AudioFormatManager& manager, const juce::File& file, int formatIndex,
                                double sampleRate, int numChannels);
