#include "processor/SamplePreviewPlayer.h"

#include "AllocationCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A buffer whose channel c holds (c + 1) x 0.001 x k at sample k: linear, so interpolation
// between neighbours is exact and every expected value can be written down directly.
juce::AudioBuffer<float> ramps (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            b.setSample (c, k, 0.001f * (float) (c + 1) * (float) k);
    return b;
}

// numSamples of the preview mixed into silent channels, in blocks of 512.
std::vector<std::vector<float>> mix (SamplePreviewPlayer& player, int numChannels, int numSamples)
{
    std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
    std::vector<float*> pointers ((size_t) numChannels);

    for (int start = 0; start < numSamples; start += 512)
    {
        for (int c = 0; c < numChannels; ++c)
            pointers[(size_t) c] = out[(size_t) c].data() + start;
        player.mixInto (pointers.data(), numChannels, std::min (512, numSamples - start));
    }
    return out;
}
} // namespace

TEST (SamplePreviewPlayer, ResamplesToTheOutputRateOnEveryChannelAtPointEightGain)
{
    struct Case
    {
        const char* what;
        int sourceChannels;
        int outputChannels;
        double sourceRate;
        double outputRate;
    };

    const Case cases[] = {
        { "mono 22.05 kHz at 44.1 kHz: half a source sample per output sample, on both channels", 1, 2, 22050.0, 44100.0 },
        { "stereo 48 kHz at 44.1 kHz", 2, 2, 48000.0, 44100.0 },
        { "stereo into four channels: the last source channel fills the rest", 2, 4, 44100.0, 44100.0 },
        { "output rate 0 counts as 44.1 kHz", 1, 2, 88200.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int length = 1000;
        SamplePreviewPlayer player;
        player.setOutputSampleRate (96000.0);
        player.setOutputSampleRate (c.outputRate);
        player.start (ramps (c.sourceChannels, length), c.sourceRate, "ramp");

        const auto out = mix (player, c.outputChannels, 3000);
        const auto ratio = c.sourceRate / (c.outputRate > 0.0 ? c.outputRate : 44100.0);

        for (int ch = 0; ch < c.outputChannels; ++ch)
        {
            const auto slope = 0.001 * (std::min (ch, c.sourceChannels - 1) + 1);
            for (int i = 0; i < 3000; ++i)
            {
                const auto position = i * ratio;
                const auto expected = position < length - 1 ? 0.8 * slope * position : 0.0;
                ASSERT_NEAR (out[(size_t) ch][(size_t) i], expected, 1.0e-5) << "channel " << ch << ", sample " << i;
            }
        }

        // It ran out of audio and stopped by itself.
        EXPECT_FALSE (player.isPlaying());
    }
}

TEST (SamplePreviewPlayer, StopsItselfAtTheEndAndAddsToWhatIsThere)
{
    SamplePreviewPlayer player;
    player.start (ramps (1, 100), 44100.0, "short");

    std::vector<float> left (512, 0.25f), right (512, -0.25f);
    float* channels[] = { left.data(), right.data() };
    player.mixInto (channels, 2, 512);

    // Position 99 is the last sample; interpolation needs its right neighbour, so 0..98 play.
    EXPECT_NEAR (left[98], 0.25f + 0.8f * 0.098f, 1.0e-6f);
    EXPECT_NEAR (right[98], -0.25f + 0.8f * 0.098f, 1.0e-6f);
    EXPECT_EQ (left[99], 0.25f);
    EXPECT_EQ (right[511], -0.25f);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPreviewName(), juce::String());

    // Started again, it plays from the beginning.
    player.start (ramps (1, 100), 44100.0, "again");
    EXPECT_TRUE (player.isPlaying());
    EXPECT_NEAR (mix (player, 1, 10)[0][5], 0.8f * 0.005f, 1.0e-6f);
}

TEST (SamplePreviewPlayer, NameOnlyWhilePlaying)
{
    SamplePreviewPlayer player;
    EXPECT_EQ (player.getPreviewName(), juce::String());

    player.start (ramps (2, 1000), 44100.0, "kick.wav");
    EXPECT_EQ (player.getPreviewName(), "kick.wav");

    player.stop();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPreviewName(), juce::String());
    EXPECT_TRUE (mix (player, 2, 512)[0] == std::vector<float> (512, 0.0f));

    // Fewer than two samples cannot be interpolated: nothing sounds, and it counts as playing
    // until stopped.
    for (int length : { 0, 1 })
    {
        SCOPED_TRACE (length);
        player.start (ramps (1, length), 44100.0, "tiny.wav");
        const auto out = mix (player, 2, 2048);
        EXPECT_TRUE (out[0] == std::vector<float> (2048, 0.0f));
        EXPECT_TRUE (player.isPlaying());
        EXPECT_EQ (player.getPreviewName(), "tiny.wav");
        player.stop();
        EXPECT_EQ (player.getPreviewName(), juce::String());
    }
}

TEST (SamplePreviewPlayer, SkipsTheBlockWhileTheLockIsHeldWithoutAllocating)
{
    SamplePreviewPlayer player;
    player.start (ramps (1, 10000), 44100.0, "held");

    std::vector<float> buffer (512, 0.0f);
    float* channels[] = { buffer.data() };

    {
        const juce::SpinLock::ScopedLockType hold (player.getLock());
        AllocationCounter allocations;
        player.mixInto (channels, 1, 512);
        if (AllocationCounter::isAvailable())
        {
            EXPECT_EQ (allocations.count(), 0);
        }
    }

    EXPECT_TRUE (buffer == std::vector<float> (512, 0.0f));
    EXPECT_TRUE (player.isPlaying());

    // Nothing was consumed while skipped: the next block starts at the beginning.
    {
        AllocationCounter allocations;
        player.mixInto (channels, 1, 512);
        if (AllocationCounter::isAvailable())
        {
            EXPECT_EQ (allocations.count(), 0);
        }
    }
    EXPECT_EQ (buffer[0], 0.0f);
    EXPECT_NEAR (buffer[511], 0.8f * 0.511f, 1.0e-6f);
}

//==============================================================================
// Files made by sox at test time.
class SamplePreviewPlayerFiles : public ::testing::Test
{
protected:
    // A file synthesised by sox: the output format, then the effects that make the sound.
    juce::File sox (const juce::String& name, const juce::StringArray& format, const juce::StringArray& effects)
    {
        const auto file = folder / name;
        juce::StringArray command { "sox", "-D", "-n" };
        command.addArray (format);
        command.add (file.getFullPathName());
        command.addArray (effects);
        const auto result = TestSupport::runProcess (command);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return file;
    }

    TestSupport::TempFolder folder;
};

TEST_F (SamplePreviewPlayerFiles, PlaysADecodedFileUnderItsName)
{
    // 0.1 s of a 441 Hz tone at 22.05 kHz, 16 bits: 2205 frames, heard for 4408 samples at 44.1 kHz.
    const auto file = sox ("tone.wav", { "-r", "22050", "-c", "1", "-b", "16" }, { "synth", "0.1", "sine", "441", "vol", "0.5" });

    SamplePreviewPlayer player;
    player.setOutputSampleRate (44100.0);
    juce::String error ("stale");
    ASSERT_TRUE (player.startFile (file, error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (player.getPreviewName(), "tone.wav");

    const auto out = mix (player, 2, 8192);
    EXPECT_NEAR (*std::max_element (out[0].begin(), out[0].begin() + 4408), 0.4f, 0.01f);
    EXPECT_EQ (out[1], out[0]);
    EXPECT_TRUE (std::all_of (out[0].begin() + 4408, out[0].end(), [] (float x) { return x == 0.0f; }));
    EXPECT_FALSE (player.isPlaying());
}

TEST_F (SamplePreviewPlayerFiles, UnreadableFilesFailClearlyAndLeaveThePreviewAlone)
{
    const auto garbage = folder / "noise.wav";
    ASSERT_TRUE (garbage.replaceWithText ("this is not audio"));

    struct Case
    {
        const char* what;
        juce::File file;
    };

    const Case cases[] = {
        { "not audio", garbage },
        { "missing", folder / "missing.wav" },
        { "a folder", folder.dir },
    };

    SamplePreviewPlayer player;
    player.start (ramps (1, 100000), 44100.0, "playing.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (player.startFile (c.file, error));
        EXPECT_TRUE (error.contains (c.file.getFullPathName())) << error;
        EXPECT_EQ (player.getPreviewName(), "playing.wav");
    }
}

// A WAV header may claim far more audio than the file holds; decoding sizes its buffer by the
// bytes that are really there, so such a file plays what it has instead of taking gigabytes.
TEST_F (SamplePreviewPlayerFiles, AHeaderClaimingMoreAudioThanTheFileHoldsPlaysWhatIsThere)
{
    const auto file = sox ("liar.wav", { "-r", "44100", "-c", "1", "-b", "16" }, { "synth", "0.05", "sine", "1000" });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    // The data chunk's size field: about a billion frames.
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* data = std::search (begin, begin + bytes.getSize(), "data", "data" + 4);
    ASSERT_NE (data, begin + bytes.getSize());
    const auto offset = (size_t) (data - begin) + 4;
    const juce::uint32 claimed = 0x7ffffff0u;
    for (int b = 0; b < 4; ++b)
        static_cast<unsigned char*> (bytes.getData())[offset + (size_t) b] = (unsigned char) (claimed >> (8 * b));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    SamplePreviewPlayer player;
    juce::String error;
    ASSERT_TRUE (player.startFile (file, error)) << error;

    // 2205 frames of audio and a few of header bytes counted as frames.
    mix (player, 1, 2205 + 64);
    EXPECT_FALSE (player.isPlaying());
}

// AIFF-C files are often named ".aifc"; the preview picks their reader by that name.
TEST_F (SamplePreviewPlayerFiles, PlaysAnAiffCFileNamedAifc)
{
    const auto wav = sox ("tone.wav", { "-r", "44100", "-c", "1", "-b", "16" }, { "synth", "0.1", "sine", "441", "vol", "0.5" });
    const auto file = folder / "tone.aifc";
    const auto converted = TestSupport::runProcess ({ "sox", wav.getFullPathName(), "-e", "signed-integer", file.getFullPathName() });
    ASSERT_EQ (converted.exitCode, 0) << converted.output;

    SamplePreviewPlayer player;
    player.setOutputSampleRate (44100.0);
    juce::String error;
    ASSERT_TRUE (player.startFile (file, error)) << error;
    EXPECT_EQ (player.getPreviewName(), "tone.aifc");
    const auto out = mix (player, 1, 4410);
    EXPECT_NEAR (*std::max_element (out[0].begin(), out[0].end()), 0.4f, 0.01f);
}
