// The recorder's writers at 48 kHz stereo: how many times faster than real time a take is written
// through the recording thread (FIFO, fades and encoder together), next to `flac -0` and
// `oggenc -q 9` encoding the same input in the same run, so the ratio can be read off one report;
// how long `stop` takes at the end of a 10-minute take; and the headroom the FIFO leaves.

#include <benchmark/benchmark.h>

#include "processor/AudioRecorder.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr const char* extensions[] = { ".wav", ".aif", ".flac", ".ogg" };

double now()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Something like music for the encoders: two slowly beating chords per side and a little noise.
juce::AudioBuffer<float> music (double seconds)
{
    const auto n = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> x (2, n);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const auto t = i / sampleRate;
            const auto chord = std::sin (juce::MathConstants<double>::twoPi * (220.0 + c) * t)
                             + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 277.2 * t)
                             + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 329.6 * t + c);
            const auto swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.25 * t);
            x.setSample (c, i, (float) (0.25 * chord * swell + 0.01 * (random.nextFloat() - 0.5f)));
        }
    return x;
}

struct Folder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("vesk-recorder-bench", "", false);
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
};

// Hands the whole signal over in 512-sample blocks as fast as the recorder takes them: a block
// that found the FIFO full is offered again after a short sleep.
void feed (AudioRecorder& recorder, const juce::AudioBuffer<float>& signal, int repeats = 1)
{
    juce::AudioBuffer<float> block (2, blockSize);
    for (int r = 0; r < repeats; ++r)
        for (int position = 0; position < signal.getNumSamples(); position += blockSize)
        {
            const auto n = std::min (blockSize, signal.getNumSamples() - position);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal, c, position, n);
            for (;;)
            {
                const auto skipped = recorder.getSkippedBlocks();
                recorder.writeBlock (block, n);
                if (recorder.getSkippedBlocks() == skipped)
                    break;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
}

// Seconds a command takes, or a negative number when it failed.
double timeCommand (const juce::String& command)
{
    const auto began = now();
    return std::system (command.toRawUTF8()) == 0 ? now() - began : -1.0;
}

// One take of 60 s per iteration, start to stop, through the recording thread; for FLAC and Ogg
// Vorbis also the command-line encoder on the same input (a 24-bit WAV file) in the same
// iteration, one thread each. realtime_x: audio seconds written per second; recorder_per_tool:
// the recorder's speed over the encoder's.
void recorderThroughput (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    constexpr double seconds = 60.0;
    const auto signal = music (seconds);
    const Folder folder;

    juce::TimeSliceThread thread ("VESK Recording");
    thread.startThread();
    AudioRecorder recorder (thread);

    // The reference encoders read the same samples from a 24-bit WAV file.
    const auto input = folder.dir.getChildFile ("input.wav");
    {
        auto stream = std::make_unique<juce::FileOutputStream> (input);
        auto writer = AudioRecorder::createWriter (AudioRecorder::wav, stream.get(), sampleRate, 2);
        stream.release();
        writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    }
    const auto toolOutput = folder.dir.getChildFile ("tool").getFullPathName();
    const juce::String tool = format == AudioRecorder::flac ? "flac -s -f -0 -o '" + toolOutput + "' '" + input.getFullPathName() + "'"
                            : format == AudioRecorder::oggVorbis ? "oggenc -Q -q 9 -o '" + toolOutput + "' '" + input.getFullPathName() + "'"
                            : juce::String();

    // The framework's FLAC option 0 leaves the encoder at its default level, 5: `flac -5` is the
    // like-for-like encoder, `flac -0` the fastest.
    const juce::String sameLevel = format == AudioRecorder::flac ? "flac -s -f -5 -o '" + toolOutput + "' '" + input.getFullPathName() + "'"
                                 : juce::String();

    double recorderSeconds = 0.0, toolSeconds = 0.0, sameLevelSeconds = 0.0;
    std::int64_t retried = 0;

    for (auto _ : state)
    {
        const auto began = now();
        juce::String error;
        if (! recorder.start (folder.dir.getChildFile (juce::String ("take") + extensions[format]), format, sampleRate, 2, error))
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        feed (recorder, signal);
        retried += recorder.getSkippedBlocks();
        recorder.stop();
        recorderSeconds += now() - began;

        if (tool.isNotEmpty())
        {
            const auto t = timeCommand (tool);
            if (t < 0.0)
            {
                state.SkipWithError ("the reference encoder failed");
                break;
            }
            toolSeconds += t;
        }
        if (sameLevel.isNotEmpty())
            sameLevelSeconds += std::max (0.0, timeCommand (sameLevel));
    }

    const auto iterations = (double) state.iterations();
    state.counters["realtime_x"] = seconds * iterations / recorderSeconds;
    state.counters["fifo_full_retries"] = (double) retried;
    if (toolSeconds > 0.0)
    {
        state.counters["tool_realtime_x"] = seconds * iterations / toolSeconds;
        state.counters["recorder_per_tool"] = toolSeconds / recorderSeconds;
    }
    if (sameLevelSeconds > 0.0)
    {
        state.counters["flac5_realtime_x"] = seconds * iterations / sameLevelSeconds;
        state.counters["recorder_per_flac5"] = sameLevelSeconds / recorderSeconds;
    }
    thread.stopThread (2000);
}

// The same writers alone on the calling thread, in 512-sample blocks, without the FIFO, the
// recording thread or the fades: what the recorder adds is the difference to the above.
void writerAlone (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    constexpr double seconds = 60.0;
    const auto signal = music (seconds);
    const Folder folder;
    double elapsed = 0.0;

    for (auto _ : state)
    {
        const auto began = now();
        const auto file = folder.dir.getChildFile (juce::String ("alone") + extensions[format]);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
        auto writer = AudioRecorder::createWriter (format, stream.get(), sampleRate, 2);
        stream.release();
        for (int position = 0; position < signal.getNumSamples(); position += blockSize)
            writer->writeFromAudioSampleBuffer (signal, position, std::min (blockSize, signal.getNumSamples() - position));
        writer.reset();
        elapsed += now() - began;
    }

    state.counters["realtime_x"] = seconds * (double) state.iterations() / elapsed;
}

// The time stop takes at the end of a 10-minute take fed as fast as the writer goes (so the FIFO
// is as full as it gets): what is left in it is written, the end is faded, the file closed, read
// back and moved into place.
void stopAfterTenMinutes (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    const auto minute = music (60.0);
    const Folder folder;

    juce::TimeSliceThread thread ("VESK Recording");
    thread.startThread();
    AudioRecorder recorder (thread);

    double stopSeconds = 0.0;
    for (auto _ : state)
    {
        juce::String error;
        recorder.start (folder.dir.getChildFile (juce::String ("take") + extensions[format]), format, sampleRate, 2, error);
        feed (recorder, minute, 10);
        const auto began = now();
        recorder.stop();
        stopSeconds += now() - began;
    }

    state.counters["stop_ms"] = 1000.0 * stopSeconds / (double) state.iterations();
    // A FIFO of 32768 holds 32767 samples; the writing thread looks at it at least every 5 ms.
    state.counters["fifo_headroom_ms"] = 1000.0 * (AudioRecorder::fifoSamples - 1) / sampleRate;
    thread.stopThread (2000);
}
} // namespace

BENCHMARK (recorderThroughput)->ArgNames ({ "format" })->DenseRange (0, 3)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (writerAlone)->ArgNames ({ "format" })->DenseRange (0, 3)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (stopAfterTenMinutes)->ArgNames ({ "format" })->DenseRange (0, 3)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
