#include "processor/LoudnessMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A power per sub-block whose loudness is the given LUFS value.
double powerOf (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

LoudnessMeter meterOf (std::initializer_list<std::pair<int, double>> runs)
{
    LoudnessMeter meter;
    for (const auto& [count, lufs] : runs)
        for (int i = 0; i < count; ++i)
            meter.addSubBlockPower (lufs <= -900.0 ? 0.0 : powerOf (lufs));
    return meter;
}

double measureSine (double rate, double seconds, bool bothChannels)
{
    LoudnessMeter meter;
    LoudnessMeter::Collector collector (meter, rate, 2);
    const int n = (int) (rate * seconds);
    std::vector<float> left ((size_t) n), right ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        left[(size_t) i] = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / rate);
    if (bothChannels)
        right = left;
    const float* channels[] = { left.data(), right.data() };
    collector.process (channels, 2, n);
    return meter.integratedLoudness();
}
} // namespace

TEST (LoudnessMeter, GatesTheCollectedSubBlocks)
{
    struct Case
    {
        const char* what;
        LoudnessMeter meter;
        double expected;
    };

    const Case cases[] = {
        { "nothing", meterOf ({}), -200.0 },
        { "silence", meterOf ({ { 50, -1000.0 } }), -200.0 },
        { "shorter than one 400 ms block", meterOf ({ { 3, -20.0 } }), -200.0 },
        { "exactly one block", meterOf ({ { 4, -20.0 } }), -20.0 },
        { "steady level", meterOf ({ { 100, -23.0 } }), -23.0 },
        { "everything below the absolute gate", meterOf ({ { 100, -75.0 } }), -200.0 },
        // The quiet blocks pass the absolute gate but lie more than 10 LU below the mean. Of the
        // 13 blocks that touch the loud second, 7 lie wholly in it and 6 partly (3/4, 2/4 and
        // 1/4 of it on each side): their mean is 10/13 of the loud power.
        { "quiet with one loud second", meterOf ({ { 300, -55.0 }, { 10, -15.0 }, { 290, -55.0 } }),
          -15.0 + 10.0 * std::log10 (10.0 / 13.0) },
        // Two levels within 10 LU of each other both count: overlapping blocks included, the
        // mean of the two powers.
        { "two close levels", meterOf ({ { 100, -20.0 }, { 100, -26.0 } }),
          -0.691 + 10.0 * std::log10 ((powerOf (-20.0) + powerOf (-26.0)) / 2.0) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.meter.integratedLoudness(), c.expected, 1.0e-3) << c.what;

    // With a mean near -62 the relative gate lies near -72, so -71 LUFS blocks are above it;
    // the absolute gate still excludes them. Counted, they would pull the result to about -64.5.
    const auto belowAbsolute = meterOf ({ { 100, -62.0 }, { 100, -71.0 } }).integratedLoudness();
    EXPECT_GT (belowAbsolute, -62.4);
    EXPECT_LE (belowAbsolute, -62.0);
}

TEST (LoudnessMeter, FullScaleSineMeasuresMinusThreeInOneChannelAndZeroInTwo)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        EXPECT_NEAR (measureSine (rate, 5.0, false), -3.0, 0.1) << rate;
        EXPECT_NEAR (measureSine (rate, 5.0, true), 0.0, 0.1) << rate;
    }
}

TEST (LoudnessMeter, CollectorKeepsOnlyCompleteSubBlocks)
{
    LoudnessMeter meter;
    LoudnessMeter::Collector collector (meter, 44100.0, 2);
    EXPECT_EQ (collector.getFramesPerSubBlock(), 4410);

    std::vector<float> ones (1000, 0.5f);
    const float* channels[] = { ones.data(), ones.data() };
    for (int block = 0; block < 45; ++block) // 45000 frames: ten sub-blocks and 900 frames
        collector.process (channels, 2, 1000);

    EXPECT_EQ (meter.getSubBlockPowers().size(), 10u);
}

//==============================================================================
// The same files measured by an independent implementation: ffmpeg's ebur128 filter. The files
// are made here with sox, so the fixture's origin is plain.
class LoudnessMeterCrossCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::makeScratchFolder ("vesk-loudness");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    static juce::String run (const juce::StringArray& args, int& exitCode)
    {
        juce::ChildProcess process;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            exitCode = -1;
            return {};
        }
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        exitCode = (int) process.getExitCode();
        return output;
    }

    // sox with the given arguments; "OUT" and names of earlier files are replaced by paths.
    juce::File sox (const juce::String& name, juce::StringArray args)
    {
        const auto file = folder.getChildFile (name);
        for (auto& a : args)
            if (a == "OUT")
                a = file.getFullPathName();
            else if (a.endsWith (".wav"))
                a = folder.getChildFile (a).getFullPathName();

        args.insert (0, "sox");
        args.insert (1, "-D"); // no dither: the file holds exactly what was synthesised
        args.insert (2, "-R"); // the same noise on every run
        int code = 0;
        const auto output = run (args, code);
        EXPECT_EQ (code, 0) << output;
        return file;
    }

    struct FfmpegResult
    {
        double summary; // the "I: ... LUFS" line, one decimal; ffmpeg's floor is -70
        double precise; // the same measurement in its frame metadata, three decimals
    };

    static FfmpegResult ffmpegLoudness (const juce::File& file)
    {
        int code = 0;
        const auto output = run ({ "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i", file.getFullPathName(),
                                   "-af", "ebur128=peak=sample:metadata=1,ametadata=mode=print:key=lavfi.r128.I",
                                   "-f", "null", "-" }, code);
        EXPECT_EQ (code, 0) << output;

        const auto summary = output.fromLastOccurrenceOf ("Integrated loudness:", false, false);
        const auto line = summary.fromFirstOccurrenceOf ("I:", false, false).upToFirstOccurrenceOf ("LUFS", false, false);
        EXPECT_TRUE (line.trim().containsAnyOf ("0123456789")) << output;

        const auto lastFrame = output.fromLastOccurrenceOf ("lavfi.r128.I=", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return { line.trim().getDoubleValue(), lastFrame.trim().getDoubleValue() };
    }

    static double ourLoudness (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "unreadable " << file.getFullPathName();
            return 0.0;
        }

        const auto channels = (int) reader->numChannels;
        juce::AudioBuffer<float> audio (channels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        LoudnessMeter meter;
        LoudnessMeter::Collector collector (meter, reader->sampleRate, channels);
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            const float* pointers[2] = { audio.getReadPointer (0, start), audio.getReadPointer (juce::jmin (1, channels - 1), start) };
            collector.process (pointers, channels, juce::jmin (512, audio.getNumSamples() - start));
        }
        return meter.integratedLoudness();
    }

    juce::File folder;
};

TEST_F (LoudnessMeterCrossCheck, AgreesWithFfmpegOnTheSameFiles)
{
    const juce::StringArray stereo48 { "-r", "48000", "-c", "2" };
    const juce::StringArray mono48 { "-r", "48000", "-c", "1" };

    // The rate and channel count go to the null input, so every channel is synthesised apart.
    auto make = [&] (const juce::String& name, const juce::StringArray& format, const juce::StringArray& effects)
    {
        juce::StringArray args (format);
        args.addArray (juce::StringArray { "-n", "-b", "32", "-e", "floating-point", "OUT" });
        args.addArray (effects);
        return sox (name, args);
    };

    // The pieces of the quiet minute.
    make ("quiet1.wav", stereo48, { "synth", "30", "pinknoise", "vol", "0.003" });
    make ("loud.wav", stereo48, { "synth", "1", "pinknoise", "vol", "0.3" });
    make ("quiet2.wav", stereo48, { "synth", "29", "pinknoise", "vol", "0.003" });

    struct Case
    {
        const char* what;
        juce::File file;
    };

    const Case cases[] = {
        { "pink noise, stereo", make ("pink_stereo.wav", stereo48, { "synth", "20", "pinknoise", "vol", "0.25" }) },
        { "pink noise, mono", make ("pink_mono.wav", mono48, { "synth", "20", "pinknoise", "vol", "0.25" }) },
        { "pink noise, 44.1 kHz, right side 12 dB lower",
          make ("pink_44k.wav", { "-r", "44100", "-c", "2" },
                { "synth", "20", "pinknoise", "vol", "0.25", "remix", "1", "2v0.25" }) },
        { "1 kHz tone bursts, 250 ms in every second",
          make ("bursts.wav", stereo48, { "synth", "0.25", "sine", "1000", "vol", "0.5", "pad", "0", "0.75", "repeat", "9" }) },
        { "full-scale 1 kHz sine in the left channel only",
          make ("sine_left.wav", stereo48, { "synth", "10", "sine", "1000", "remix", "1", "0" }) },
        { "a quiet minute with one loud second", sox ("quiet_minute.wav", { "quiet1.wav", "loud.wav", "quiet2.wav", "OUT" }) },
        { "silence", make ("silence.wav", stereo48, { "trim", "0", "10" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.file.existsAsFile());

        const auto ours = ourLoudness (c.file);
        const auto theirs = ffmpegLoudness (c.file);
        std::cout << "    " << c.what << ": ours " << juce::String (ours, 3) << " LUFS, ffmpeg "
                  << juce::String (theirs.summary, 1) << " (" << juce::String (theirs.precise, 3) << ") LUFS" << std::endl;

        if (theirs.summary <= -70.0)
        {
            EXPECT_EQ (ours, -200.0); // nothing passes the gates
        }
        else
        {
            EXPECT_NEAR (ours, theirs.summary, 0.1);
            // ffmpeg gates on a histogram of 0.01 LU bins; unrounded, the two stay this close.
            EXPECT_NEAR (ours, theirs.precise, 0.03);
        }
    }
}
