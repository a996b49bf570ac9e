// The preview's read of a file's start: sox-made tones of every shape it must cut, and headers
// that claim what is not there.
#include "sampler/PreviewClip.h"
#include "sampler/SampleFormats.h"

#include "AudioFiles.h"
#include "sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using SamplerTestSupport::ScratchFolder;
using SamplerTestSupport::soxSynth;

// Both tests share this one manager, which is built on the first call and lives until the process
// ends.
juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager m;
    // The comma operator runs the registration and then yields true, so the static's one-time
    // initialisation registers the formats once however often the function is called.
    static const bool registered = (SampleFormats::registerAll (m), true);
    juce::ignoreUnused (registered);
    return m;
}

struct ToneCase
{
    const char* name;
    juce::StringArray format;   // sox's output options
    juce::StringArray synth;    // sox's synth arguments
    // Forty seconds at 48 kHz are 1,920,000 frames, cut to 30 x 48000 = 1,440,000; half a second
    // at 44.1 kHz is under the limit and keeps its 22,050.
    int expectedFrames;
    int expectedChannels;
    double expectedRate;
};

// The expected frames are the file's own (seconds x rate) up to 30 s of its rate.
const ToneCase toneCases[] {
    { "forty seconds at 48 kHz stop at thirty", { "-r", "48000", "-b", "16", "-c", "1" }, { "40", "sine", "440" }, 1440000, 1, 48000.0 },
    { "a short stereo file is read whole", { "-r", "44100", "-b", "24", "-c", "2" }, { "0.5", "sine", "440" }, 22050, 2, 44100.0 },
    { "six channels give the first two", { "-r", "44100", "-b", "16", "-c", "6" }, { "0.25", "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500", "sine", "600" }, 11025, 2, 44100.0 },
    { "768 kHz is the highest rate taken", { "-r", "768000", "-b", "16", "-c", "1" }, { "0.1", "sine", "440" }, 76800, 1, 768000.0 },
};

TEST (PreviewClip, ReadsAtMostThirtySecondsOfTwoChannels)
{
    ScratchFolder scratch;

    for (const auto& c : toneCases)
    {
        SCOPED_TRACE (c.name);
        // The case's name, with underscores for spaces, names the file, so each case has its own
        // file in the shared folder.
        const auto file = soxSynth (scratch.file (juce::String (c.name).replaceCharacter (' ', '_') + ".wav"), c.format, c.synth);

        PreviewClip::Clip clip;
        // A fatal check, because the lines below index into the clip's samples.
        ASSERT_TRUE (PreviewClip::read (formats(), file, clip));
        EXPECT_EQ (clip.audio.getNumSamples(), c.expectedFrames);
        EXPECT_EQ (clip.audio.getNumChannels(), c.expectedChannels);
        EXPECT_EQ (clip.sampleRate, c.expectedRate);

        // The clip is the file's own start, channel for channel.
        const auto whole = TestSupport::readAudioFile (file);
        // Frame 1000 lies inside even the shortest case, which has 11,025 frames. The six channels
        // carry different tones, so a swapped or mixed-down channel shows there, while at frame 0
        // a sine is still near zero. The last frame shows that the clip is filled to its end.
        for (int ch = 0; ch < clip.audio.getNumChannels(); ++ch)
            for (const auto frame : { 0, 1000, c.expectedFrames - 1 })
                EXPECT_FLOAT_EQ (clip.audio.getSample (ch, frame), whole.getSample (ch, frame)) << "channel " << ch << " frame " << frame;
    }
}

// A plain PCM WAV whose header says what the case wants, followed by `payloadBytes` bytes.
juce::File writeWav (const juce::File& file, int channels, juce::uint32 rate, int bits, juce::uint32 claimedDataBytes,
                     size_t payloadBytes)
{
    juce::MemoryOutputStream out;
    // The header field has 16 bits: 65535 channels of 16 bits make 131070 bytes a frame, which is
    // stored as 131070 - 65536 = 65534.
    const auto blockAlign = (juce::uint16) (channels * bits / 8);
    out.write ("RIFF", 4);
    // The 36 bytes are the 4 of "WAVE", the 24 of the format chunk with its header, and the 8 of
    // the data chunk's header.
    out.writeInt ((int) (36 + claimedDataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    // Unsigned arithmetic, so a huge rate wraps instead of overflowing: 4,000,000,000 x 2 is
    // written as 3,705,032,704.
    out.writeInt ((int) (rate * blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) claimedDataBytes);
    // The payload's size is independent of the claimed one, which lets a small file state a length
    // it doesn't have.
    out.writeRepeatedByte (0x11, payloadBytes);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

enum class Bad { fifo, linkToDevice, manyChannels, wideFrames, fourGigahertz, aboveTheHighestRate, moreFramesThanBytes, empty, headerOnly, notAudio };

struct BadCase
{
    const char* name;
    Bad kind;
};

const BadCase badCases[] {
    { "a file swapped for a FIFO", Bad::fifo },
    { "a link to /dev/zero", Bad::linkToDevice },
    { "a header claiming 65535 channels", Bad::manyChannels },
    { "4000 channels, frames wider than the reader's buffer", Bad::wideFrames },
    { "a 4 GHz rate", Bad::fourGigahertz },
    { "a rate just above 768 kHz", Bad::aboveTheHighestRate },
    { "more frames than its bytes", Bad::moreFramesThanBytes },
    { "an empty file", Bad::empty },
    { "a header and no frames", Bad::headerOnly },
    { "text named .wav", Bad::notAudio },
};

// Puts one bad file at a fixed name. The folder must not hold that name yet, since mkfifo and
// symlink both fail on an existing path.
juce::File makeBad (Bad kind, const ScratchFolder& scratch)
{
    const auto path = scratch.file ("bad.wav");
    switch (kind)
    {
        case Bad::fifo:
            // Opening a FIFO for reading normally waits for a writer, and none comes here, so a
            // read that simply opened it would hang the test instead of failing it.
            EXPECT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);
            break;
        case Bad::linkToDevice:
            // The device yields zeros without end, so reading until the end of the file would
            // never finish.
            EXPECT_EQ (::symlink ("/dev/zero", path.getFullPathName().toRawUTF8()), 0);
            break;
        // Each holds a few of its frames: a reader that tried frames this wide would never finish.
        case Bad::manyChannels:         return writeWav (path, 65535, 44100, 16, 4 * 131070, 4 * 131070);
        case Bad::wideFrames:           return writeWav (path, 4000, 44100, 16, 4 * 8000, 4 * 8000);
        case Bad::fourGigahertz:        return writeWav (path, 1, 4000000000u, 16, 2000, 2000);
        case Bad::aboveTheHighestRate:  return writeWav (path, 1, 768001, 16, 2000, 2000);
        // Claims 400,000,000 / 4 = 100,000,000 stereo frames and holds 4000 / 4 = 1000.
        case Bad::moreFramesThanBytes:  return writeWav (path, 2, 44100, 16, 400000000, 4000);
        case Bad::empty:                path.create(); break;
        case Bad::headerOnly:           return writeWav (path, 1, 44100, 16, 0, 0);
        case Bad::notAudio:             path.replaceWithText ("not a sound\n"); break;
    }
    return path;
}

TEST (PreviewClip, UnreadableFilesGiveNothingAndLeaveTheClipAlone)
{
    for (const auto& c : badCases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case keeps "bad.wav" free for the next one.
        ScratchFolder scratch;
        const auto file = makeBad (c.kind, scratch);

        PreviewClip::Clip clip;
        // The clip starts with recognisable contents, 7 frames at a rate of 123, so a failed read
        // that cleared or half-filled it would be noticed.
        clip.audio.setSize (1, 7);
        clip.sampleRate = 123.0;
        EXPECT_FALSE (PreviewClip::read (formats(), file, clip));
        EXPECT_EQ (clip.audio.getNumSamples(), 7);
        EXPECT_EQ (clip.sampleRate, 123.0);
    }
}
} // namespace
