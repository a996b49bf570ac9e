// The recorder on its own: takes written through a real recording thread from a thread that stands
// in for the audio thread, checked by tools that know nothing of the program (tests/tools/
// check_take.py), and its edge cases, failures and the audio thread's side.

#include "AllocationCounter.h"
#include "AudioFiles.h"
#include "TestSupport.h"
#include "processor/AudioRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <tuple>

namespace
{
constexpr const char* formatNames[] = { "wav", "aiff", "flac", "ogg" };
constexpr const char* extensions[] = { ".wav", ".aif", ".flac", ".ogg" };
constexpr double step24 = 1.0 / 8388608.0; // one step of a 24-bit sample

// A sine per channel (a different pitch on each) at half scale, with a one-sample marker of -0.9
// at sample 20011, so that a take shifted by even one sample cannot pass.
juce::AudioBuffer<float> testSignal (int channels, int length, double rate)
{
    juce::AudioBuffer<float> signal (channels, length);
    for (int c = 0; c < channels; ++c)
    {
        auto* x = signal.getWritePointer (c);
        const auto hz = 441.0 + 110.0 * c;
        for (int i = 0; i < length; ++i)
            x[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
        if (length > 20011)
            x[20011] = -0.9f;
    }
    return signal;
}

juce::AudioBuffer<float> constantSignal (int channels, int length, float value)
{
    juce::AudioBuffer<float> signal (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (signal.getWritePointer (c), value, length);
    return signal;
}

// The recorder with a recording thread of its own, as the processor has.
struct RecorderRig
{
    explicit RecorderRig (bool startThread = true)
    {
        if (startThread)
            thread.startThread();
    }

    ~RecorderRig()
    {
        recorder.reset();
        thread.stopThread (2000);
    }

    juce::TimeSliceThread thread { "VESK Recording" };
    std::unique_ptr<AudioRecorder> recorder = std::make_unique<AudioRecorder> (thread);
};

// Hands the signal to the recorder from a thread of its own, as the audio thread would, in blocks
// of varying size taken from a buffer longer than each block (only the block's own samples may be
// recorded). A block skipped because the FIFO was full is handed over again, so that the take
// holds every sample however slow the writing thread is.
void feedFromAudioThread (AudioRecorder& recorder, const juce::AudioBuffer<float>& signal)
{
    std::thread audio ([&]
    {
        static constexpr int sizes[] = { 512, 1, 64, 441, 1024, 17, 4096, 480, 128, 2000 };
        juce::AudioBuffer<float> block (signal.getNumChannels(), 4096);
        block.clear();
        const auto n = signal.getNumSamples();

        for (int position = 0, i = 0; position < n; ++i)
        {
            const auto count = std::min (sizes[i % 10], n - position);
            for (int c = 0; c < signal.getNumChannels(); ++c)
                block.copyFrom (c, 0, signal, c, position, count);

            for (;;)
            {
                const auto skipped = recorder.getSkippedBlocks();
                recorder.writeBlock (block, count);
                if (recorder.getSkippedBlocks() == skipped)
                    break;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            position += count;
        }
    });
    audio.join();
}

void writeInterleavedFloats (const juce::AudioBuffer<float>& signal, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int c = 0; c < signal.getNumChannels(); ++c)
            out.writeFloat (signal.getSample (c, i));
}

// The input with the take's fades: sample j of the first d times j / d, sample n-1-k of the last
// d times k / d.
double fadedValue (double input, int index, int n, int d)
{
    if (index < d)
        input *= (double) index / d;
    if (index >= n - d)
        input *= (double) (n - 1 - index) / d;
    return input;
}

// The largest difference between a take and the faded input.
double worstFadeError (const juce::AudioBuffer<float>& take, const juce::AudioBuffer<float>& input, int d)
{
    double worst = 0.0;
    const auto n = input.getNumSamples();
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (take.getSample (c, i) - fadedValue (input.getSample (c, i), i, n, d)));
    return worst;
}

juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

bool record (AudioRecorder& recorder, const juce::File& file, int format, double rate, const juce::AudioBuffer<float>& signal)
{
    juce::String error;
    if (! recorder.start (file, format, rate, signal.getNumChannels(), error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    feedFromAudioThread (recorder, signal);
    recorder.stop();
    return true;
}
} // namespace

//==================================================================================================
// Every format, channel count and rate: a 1.5-second take read back by soxi, ffprobe, ffmpeg,
// flac, ogginfo and soundfile.
class RecorderTakeTable : public testing::TestWithParam<std::tuple<int, int, int>>
{
};

TEST_P (RecorderTakeTable, ReadsBackAsFedWithFades)
{
    const auto [format, channels, rate] = GetParam();
    const TestSupport::TempFolder folder;
    const auto take = folder / (juce::String ("take") + extensions[format]);
    const auto signal = testSignal (channels, rate * 3 / 2, rate);

    RecorderRig rig;
    ASSERT_TRUE (record (*rig.recorder, take, format, rate, signal));
    EXPECT_FALSE (rig.recorder->isRecording());
    EXPECT_EQ (filesIn (folder.dir), juce::StringArray (take.getFileName())); // no temporary left beside it

    const auto input = folder / "input.f32";
    writeInterleavedFloats (signal, input);
    const auto result = TestSupport::runPythonTool ("check_take.py", { take.getFullPathName(), input.getFullPathName(), formatNames[format],
                                                                       juce::String (channels), juce::String (rate) });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    std::cout << "[ take ] " << formatNames[format] << " " << channels << " ch " << rate << " Hz: " << result.output.trim() << "\n";
}

INSTANTIATE_TEST_SUITE_P (FormatsChannelsRates, RecorderTakeTable,
                          testing::Combine (testing::Values (0, 1, 2, 3), testing::Values (1, 2), testing::Values (44100, 48000)),
                          [] (const testing::TestParamInfo<std::tuple<int, int, int>>& row)
                          {
                              return std::string (formatNames[std::get<0> (row.param)]) + "_" + std::to_string (std::get<1> (row.param))
                                   + "ch_" + std::to_string (std::get<2> (row.param));
                          });

//==================================================================================================
// The fade length: 50 ms, or half of a shorter take; both the recorder and the rewrite of a
// finished file give it.
TEST (RecorderFades, LengthIsFiftyMillisecondsOrHalfTheTake)
{
    struct Case { int length; int rate; int fade; };
    const Case cases[] = {
        { 2646, 44100, 1323 },  // 0.06 s: half the take, not 2205
        { 1, 44100, 0 },        // a single sample stays as it is
        { 2, 44100, 1 },
        { 4409, 44100, 2204 },  // just short of 100 ms
        { 4410, 44100, 2205 },  // exactly 100 ms
        { 4411, 44100, 2205 },
        { 100000, 48000, 2400 },
    };

    for (const auto viaRewrite : { false, true })
    {
        for (const auto& c : cases)
        {
            const TestSupport::TempFolder folder;
            const auto file = folder / "fade.wav";
            const auto input = constantSignal (2, c.length, 0.5f);

            if (viaRewrite)
            {
                auto stream = std::make_unique<juce::FileOutputStream> (file);
                auto writer = AudioRecorder::createWriter (AudioRecorder::wav, stream.get(), c.rate, 2);
                ASSERT_NE (writer, nullptr);
                stream.release();
                writer->writeFromAudioSampleBuffer (input, 0, c.length);
                writer.reset();

                juce::AudioFormatManager formats;
                formats.registerBasicFormats();
                rewriteAudioFileWithFades (formats, file, AudioRecorder::wav, c.rate, 2);
            }
            else
            {
                RecorderRig rig;
                ASSERT_TRUE (record (*rig.recorder, file, AudioRecorder::wav, c.rate, input));
            }

            const auto take = TestSupport::readAudioFile (file);
            ASSERT_EQ (take.getNumSamples(), c.length) << c.length << (viaRewrite ? " rewrite" : " recorder");
            EXPECT_LE (worstFadeError (take, input, c.fade), step24) << c.length << (viaRewrite ? " rewrite" : " recorder");
            if (c.fade == 0)
                EXPECT_EQ (take.getSample (0, 0), 0.5f);
            else
                EXPECT_EQ (take.getSample (1, c.length - 1), 0.0f);
            EXPECT_EQ (filesIn (folder.dir), juce::StringArray ("fade.wav"));
        }
    }
}

TEST (RecorderFades, RewriteLeavesAFileItCannotRedoAsItWas)
{
    const TestSupport::TempFolder folder;
    const auto file = folder / "take.wav";
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        auto writer = AudioRecorder::createWriter (AudioRecorder::wav, stream.get(), 48000.0, 2);
        stream.release();
        writer->writeFromAudioSampleBuffer (constantSignal (2, 9600, 0.5f), 0, 9600);
    }
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    rewriteAudioFileWithFades (formats, file, 4, 48000.0, 2); // no such format: no copy can be made
    rewriteAudioFileWithFades (formats, folder / "missing.wav", AudioRecorder::wav, 48000.0, 2);

    const auto text = folder / "notes.wav";
    text.replaceWithText ("not audio");
    rewriteAudioFileWithFades (formats, text, AudioRecorder::wav, 48000.0, 2);

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (before == after);
    EXPECT_EQ (text.loadFileAsString(), "not audio");
    EXPECT_EQ (filesIn (folder.dir), juce::StringArray ({ "notes.wav", "take.wav" }));
}

//==================================================================================================
TEST (RecorderTakes, StartDuringATakeFinishesTheFirstBeforeTheSecondOpens)
{
    const TestSupport::TempFolder folder;
    RecorderRig rig;
    auto& recorder = *rig.recorder;
    const auto first = testSignal (2, 30000, 48000.0);
    const auto second = testSignal (1, 12000, 44100.0);
    juce::String error;

    ASSERT_TRUE (recorder.start (folder / "one.flac", AudioRecorder::flac, 48000.0, 2, error)) << error;
    feedFromAudioThread (recorder, first);
    ASSERT_TRUE (recorder.start (folder / "two.aif", AudioRecorder::aiff, 44100.0, 1, error)) << error;

    // The first take is complete and faded by the time the second has started.
    const auto one = TestSupport::readAudioFile (folder / "one.flac");
    ASSERT_EQ (one.getNumSamples(), 30000);
    EXPECT_LE (worstFadeError (one, first, 2400), step24);
    EXPECT_FALSE ((folder / "two.aif").exists());
    EXPECT_TRUE (recorder.isRecording());

    feedFromAudioThread (recorder, second);
    recorder.stop();
    const auto two = TestSupport::readAudioFile (folder / "two.aif");
    ASSERT_EQ (two.getNumSamples(), 12000);
    EXPECT_LE (worstFadeError (two, second, 2205), step24);
    EXPECT_EQ (recorder.getFile(), folder / "two.aif");
}

TEST (RecorderTakes, StartOverAnExistingFileReplacesItWhenTheTakeIsComplete)
{
    const TestSupport::TempFolder folder;
    const auto file = folder / "take.wav";
    file.replaceWithText ("an older file");

    RecorderRig rig;
    juce::String error;
    ASSERT_TRUE (rig.recorder->start (file, AudioRecorder::wav, 44100.0, 2, error)) << error;
    const auto signal = testSignal (2, 8000, 44100.0);
    feedFromAudioThread (*rig.recorder, signal);
    EXPECT_EQ (file.loadFileAsString(), "an older file"); // until the take is complete

    rig.recorder->stop();
    EXPECT_EQ (TestSupport::readAudioFile (file).getNumSamples(), 8000);
    EXPECT_EQ (filesIn (folder.dir), juce::StringArray ("take.wav"));
}

TEST (RecorderTakes, StopWithoutATakeDoesNothing)
{
    const TestSupport::TempFolder folder;
    RecorderRig rig;
    rig.recorder->stop();
    EXPECT_FALSE (rig.recorder->isRecording());

    juce::String error;
    ASSERT_TRUE (rig.recorder->start (folder / "a.wav", AudioRecorder::wav, 48000.0, 2, error));
    rig.recorder->stop();
    const auto written = (folder / "a.wav").getLastModificationTime();
    rig.recorder->stop();
    EXPECT_EQ ((folder / "a.wav").getLastModificationTime(), written);
    EXPECT_EQ (filesIn (folder.dir), juce::StringArray ("a.wav"));
}

TEST (RecorderTakes, StartThatFailsLeavesThePathAsItWas)
{
    struct Case { int format; double rate; int channels; const char* text; };
    const Case cases[] = {
        { 4, 44100.0, 2, "This format couldn't write 2 channels at 44100Hz." },
        { -1, 48000.0, 1, "This format couldn't write 1 channels at 48000Hz." },
        { AudioRecorder::flac, 0.0, 2, "This format couldn't write 2 channels at 0Hz." },
        { AudioRecorder::oggVorbis, 44100.0, 0, "This format couldn't write 0 channels at 44100Hz." },
    };

    for (const auto& c : cases)
    {
        const TestSupport::TempFolder folder;
        const auto file = folder / "take.wav";
        file.replaceWithText ("kept");
        RecorderRig rig;
        juce::String error;
        const auto started = rig.recorder->start (file, c.format, c.rate, c.channels, error);
        EXPECT_FALSE (started) << c.format;
        EXPECT_FALSE (rig.recorder->isRecording());
        EXPECT_EQ (error, c.text);
        EXPECT_EQ (file.loadFileAsString(), "kept");
        EXPECT_EQ (filesIn (folder.dir), juce::StringArray ("take.wav"));
    }
    EXPECT_EQ (AudioRecorder::formatFailureText (2, 44100.5), "This format couldn't write 2 channels at 44100.5Hz.");
}

TEST (RecorderTakes, FolderThatCannotHoldTheFileGivesItsPath)
{
    const TestSupport::TempFolder folder;
    const auto notAFolder = folder / "plain";
    notAFolder.replaceWithText ("a file, not a folder");
    const auto target = notAFolder.getChildFile ("take.wav");

    RecorderRig rig;
    juce::String error;
    EXPECT_FALSE (rig.recorder->start (target, 4, 44100.0, 2, error)); // the file comes first
    EXPECT_EQ (error, "Couldn't create " + target.getFullPathName());
    EXPECT_FALSE (rig.recorder->isRecording());
    EXPECT_EQ (filesIn (folder.dir), juce::StringArray ("plain"));
}

TEST (RecorderTakes, TakeRemovedByAnotherProgramEndsQuietly)
{
    const TestSupport::TempFolder folder;
    RecorderRig rig;
    juce::String error;
    ASSERT_TRUE (rig.recorder->start (folder / "gone.ogg", AudioRecorder::oggVorbis, 48000.0, 2, error));
    feedFromAudioThread (*rig.recorder, testSignal (2, 20000, 48000.0));
    for (const auto& f : folder.dir.findChildFiles (juce::File::findFiles, false, "*"))
        f.deleteFile();
    feedFromAudioThread (*rig.recorder, testSignal (2, 20000, 48000.0));
    rig.recorder->stop();
    EXPECT_FALSE (rig.recorder->isRecording());
    EXPECT_TRUE (filesIn (folder.dir).isEmpty());
}

//==================================================================================================
// The audio thread's side: a block is taken whole or skipped and counted, never waited for.
TEST (RecorderAudioThread, BlocksItCannotTakeWholeAreSkippedAndCounted)
{
    const TestSupport::TempFolder folder;
    RecorderRig rig (false); // no writing thread: nothing drains the FIFO until the stop
    auto& recorder = *rig.recorder;
    juce::String error;
    ASSERT_TRUE (recorder.start (folder / "take.wav", AudioRecorder::wav, 48000.0, 2, error));

    const auto block = constantSignal (2, 1000, 0.25f);
    const auto mono = constantSignal (1, 1000, 0.25f);

    recorder.writeBlock (mono, 1000); // fewer channels than the take
    EXPECT_EQ (recorder.getSkippedBlocks(), 1);
    {
        const juce::SpinLock::ScopedLockType held (recorder.getWriterLock());
        recorder.writeBlock (block, 1000);
    }
    EXPECT_EQ (recorder.getSkippedBlocks(), 2);

    // The FIFO holds 32767 samples: 32 blocks of 1000 fit, the 33rd does not.
    for (int i = 0; i < 40; ++i)
        recorder.writeBlock (block, 1000);
    EXPECT_EQ (recorder.getSkippedBlocks(), 2 + 8);
    recorder.writeBlock (block, 767);
    EXPECT_EQ (recorder.getSkippedBlocks(), 2 + 8);
    recorder.writeBlock (block, 1);
    EXPECT_EQ (recorder.getSkippedBlocks(), 2 + 8 + 1);

    recorder.stop();
    recorder.writeBlock (block, 1000); // no take: nothing happens, nothing counts
    EXPECT_EQ (recorder.getSkippedBlocks(), 11);
    EXPECT_EQ (TestSupport::readAudioFile (folder / "take.wav").getNumSamples(), 32767);
}

TEST (RecorderAudioThread, WriteBlockAllocatesNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    const TestSupport::TempFolder folder;
    RecorderRig rig;
    auto& recorder = *rig.recorder;
    juce::String error;
    ASSERT_TRUE (recorder.start (folder / "take.ogg", AudioRecorder::oggVorbis, 48000.0, 2, error));
    const auto block = testSignal (2, 512, 48000.0);
    const auto mono = constantSignal (1, 512, 0.1f);

    std::int64_t allocations = 0;
    for (int i = 0; i < 2000; ++i)
    {
        AllocationCounter counter;
        recorder.writeBlock (i % 100 == 7 ? mono : block, 512 - i % 3);
        allocations += counter.count();
    }
    {
        const juce::SpinLock::ScopedLockType held (recorder.getWriterLock());
        AllocationCounter counter;
        recorder.writeBlock (block, 512);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    recorder.stop();
}
