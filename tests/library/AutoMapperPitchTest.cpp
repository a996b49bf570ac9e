// Pitch of sox tones, checked against the notes they were made at and against aubio's yin, and
// the answers for audio without a pitch and for damaged files.

#include "TestSupport.h"
#include "library/AutoMapper.h"
#include "sampler/SampleFileReader.h"
#include "sampler/SampleFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using juce::File;
using juce::String;
using juce::StringArray;

// Fixture for pitch detection on single files. A test writes a file with sox() or, for headers sox
// would not produce, with wav(), and passes it to detect(). No folder mapping is involved, so a
// wrong note here lies in the reading or the pitch estimate.
class AutoMapperPitch : public ::testing::Test
{
protected:
    TestSupport::TempFolder scratch;
    juce::AudioFormatManager formats;

    void SetUp() override    { SampleFormats::registerAll (formats); }

    // sox -n <input options> out <rate, 16-bit> synth <arguments> [effects]
    File sox (const String& name, const StringArray& synth, double rate = 44100.0, int channels = 1,
              const StringArray& effects = {})
    {
        const auto file = scratch / name;
        // Order matters to sox: options placed before the output name describe that file, and the
        // synth arguments and effects must follow it. With two channels, two "sine" pairs give one
        // tone to each channel.
        StringArray args { "sox", "-n", "-r", String ((int) rate), "-c", String (channels), "-b", "16",
                           file.getFullPathName(), "synth" };
        args.addArray (synth);
        args.addArray (effects);
        const auto result = TestSupport::runProcess (args);
        EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << "\n" << result.output;
        return file;
    }

    // Keeps two failures apart: -2 means the file could not be opened as audio, -1 that it was
    // opened but gave no confident pitch.
    int detect (const File& file)
    {
        auto reader = SampleFileReader::create (formats, file);
        return reader != nullptr ? AutoMapper::detectRootNote (*reader) : -2;
    }

    // A WAV file of the given header fields and data bytes, written by hand.
    File wav (const String& name, int format, int channels, juce::uint32 rate, int bits, const juce::MemoryBlock& data,
              juce::uint32 claimedDataBytes = 0)
    {
        juce::MemoryOutputStream out;
        // 0 stands for the true size. Any other value goes only into the data chunk's header; the
        // RIFF size below still matches the bytes written.
        const auto dataBytes = claimedDataBytes != 0 ? claimedDataBytes : (juce::uint32) data.getSize();
        out.write ("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus the data. writeInt and writeShort are
        // little-endian, as WAV requires.
        out.writeInt ((int) (36 + data.getSize()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) format);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        // Unsigned arithmetic, because the damaged headers overflow it: 4000000000 * 2 wraps to
        // 3705032704, where a signed overflow would be undefined.
        out.writeInt ((int) (rate * (juce::uint32) (channels * bits / 8)));
        out.writeShort ((short) (channels * bits / 8));
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        out << data;
        const auto file = scratch / name;
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }
};

// The same notes at both rates show that the period in samples is converted with the file's own
// rate: 440 Hz is about 100 samples long at 44.1 kHz and 109 at 48 kHz. 55 Hz needs a period of
// about 802 samples.
TEST_F (AutoMapperPitch, SteadyTonesGiveTheirNotesAtBothRates)
{
    struct Case
    {
        const char* frequency;
        int note;
    };

    const Case cases[] { { "440", 69 }, { "261.6", 60 }, { "55", 33 } };

    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
            EXPECT_EQ (detect (sox (String (c.frequency) + "-" + String ((int) rate) + ".wav", { "0.3", "sine", c.frequency }, rate)),
                       c.note) << c.frequency << " Hz at " << rate;
}

TEST_F (AutoMapperPitch, AWeakFundamentalUnderAStrongOctaveIsStillTheRoot)
{
    // 220 Hz 12 dB under its 440 Hz partial: the first peak is the partial's, the octave check
    // finds the fundamental's period.
    const auto file = sox ("octave.wav", { "0.3", "sine", "220", "sine", "440" }, 44100.0, 2, { "remix", "1v0.2,2v0.796" });
    // The remix gains 0.2 and 0.796 differ by a factor of about 4, which is the 12 dB. Following
    // the louder partial would give 69, an octave too high.
    EXPECT_EQ (detect (file), 57);
}

TEST_F (AutoMapperPitch, StereoIsTheMeanOfItsChannels)
{
    // 330 Hz left, 220 Hz right: each alone is E4 or A3, their sum repeats at 110 Hz.
    EXPECT_EQ (detect (sox ("left.wav", { "0.3", "sine", "330" })), 64);
    EXPECT_EQ (detect (sox ("right.wav", { "0.3", "sine", "220" })), 57);
    // 330 is 3 * 110 and 220 is 2 * 110, so the mix has the period of 110 Hz, note 45. Reading
    // only one channel would give 64 or 57.
    EXPECT_EQ (detect (sox ("both.wav", { "0.3", "sine", "330", "sine", "220" }, 44100.0, 2)), 45);
}

TEST_F (AutoMapperPitch, NoConfidentPitchGivesNone)
{
    const struct
    {
        const char* name;
        // Arguments after "synth", which may run on into an effect: the silent case ends with "vol
        // 0".
        StringArray synth;
    } cases[] {
        { "silence.wav", { "0.3", "sine", "0", "vol", "0" } },
        { "noise.wav", { "0.3", "whitenoise" } },
        { "short.wav", { "0.015", "sine", "440" } }, // under 20 ms
    };

    for (const auto& c : cases)
        EXPECT_EQ (detect (sox (c.name, c.synth)), -1) << c.name;

    // 30 ms is analysed from its start.
    EXPECT_EQ (detect (sox ("30ms.wav", { "0.03", "sine", "440" })), 69);

    // Fewer than 64 samples, or no rate, have no pitch.
    std::vector<float> sine (4096);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
    // 440 Hz has a period of 100.23 samples, and the nearest whole one, 100, gives 441 Hz. The
    // tolerance excludes the neighbours: 99 gives 445.5 and 101 gives 436.6.
    EXPECT_NEAR (AutoMapper::estimateFrequency (sine.data(), 4096, 44100.0), 441.0, 3.0);
    EXPECT_EQ (AutoMapper::estimateFrequency (sine.data(), 63, 44100.0), 0.0);
    EXPECT_EQ (AutoMapper::estimateFrequency (sine.data(), 4096, 0.0), 0.0);
    EXPECT_EQ (AutoMapper::estimateFrequency (sine.data(), 4096, -1.0), 0.0);
}

TEST_F (AutoMapperPitch, CorrelationIsNormalisedAndZeroForSilence)
{
    const std::vector<double> square { 1, 1, -1, -1, 1, 1, -1, -1 };
    EXPECT_DOUBLE_EQ (AutoMapper::normalisedCorrelation (square, 4), 1.0);
    EXPECT_DOUBLE_EQ (AutoMapper::normalisedCorrelation (square, 2), -1.0);
    // At lag 1 there are seven pairs, four with equal signs and three with opposite ones, so the
    // sum is 1 over an energy of 7.
    EXPECT_DOUBLE_EQ (AutoMapper::normalisedCorrelation (square, 1), 1.0 / 7.0);
    // Silence has no energy to divide by; the result must be 0 and not the NaN of 0/0.
    EXPECT_EQ (AutoMapper::normalisedCorrelation (std::vector<double> (8, 0.0), 2), 0.0);
}

TEST_F (AutoMapperPitch, DamagedFilesGiveNoPitchInBoundedMemory)
{
    // 8820 samples of two bytes, 0.2 s at 44.1 kHz. The header tests reuse these bytes, so only
    // the header differs between them.
    juce::MemoryBlock tone16 (2 * 8820);
    auto* s = static_cast<juce::int16*> (tone16.getData());
    for (int i = 0; i < 8820; ++i)
        s[i] = (juce::int16) (10000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));

    juce::MemoryBlock nans (4 * 8820);
    auto* f = static_cast<float*> (nans.getData());
    std::fill (f, f + 8820, std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (detect (wav ("plain.wav", 1, 1, 44100, 16, tone16)), 69) << "the hand-written header itself is sound";
    // One frame of 65535 channels would take 131070 bytes, and only 17640 follow.
    EXPECT_EQ (detect (wav ("channels.wav", 1, 65535, 44100, 16, tone16)), -1);
    EXPECT_LT (detect (wav ("4GHz.wav", 1, 1, 4000000000u, 16, tone16)), 0) << "refused by the reader or by its rate";
    EXPECT_EQ (detect (wav ("1MHz.wav", 1, 1, 1000000, 16, tone16)), -1);
    EXPECT_EQ (detect (wav ("500Hz.wav", 1, 1, 500, 16, tone16)), -1);
    // Format 3 is floating point. Every comparison with NaN is false, so a confidence test written
    // the wrong way round could let it through as a note.
    EXPECT_EQ (detect (wav ("nan.wav", 3, 1, 44100, 32, nans)), -1);

    // A header claiming far more frames than follow is read for the frames that are there.
    EXPECT_EQ (detect (wav ("claims.wav", 1, 1, 44100, 16, tone16, 0x7ffffff0u)), 69);

    const auto empty = scratch / "empty.wav";
    empty.create();
    EXPECT_EQ (detect (empty), -2) << "no reader at all";
}

// aubio's yin, as a second opinion: the median of its frame estimates from 50 to 250 ms.
int aubioNote (const File& file)
{
    const auto result = TestSupport::runProcess ({ "aubiopitch", "-p", "yin", "-u", "midi", "-i", file.getFullPathName() });
    std::vector<double> notes;

    for (const auto& line : StringArray::fromLines (result.output))
    {
        const auto fields = StringArray::fromTokens (line, " \t", "");
        // Keeps lines with exactly a time and a pitch. The window leaves out the start and the end
        // of the 0.3 s tone, where a frame may hold only part of the sound.
        if (fields.size() == 2 && fields[0].getDoubleValue() >= 0.05 && fields[0].getDoubleValue() <= 0.25)
            notes.push_back (fields[1].getDoubleValue());
    }

    if (notes.empty())
        return -1;

    // The median ignores a few stray frames, such as octave errors, that would pull a mean away.
    // With an even count the upper of the two middle values is taken.
    std::sort (notes.begin(), notes.end());
    return juce::roundToInt (notes[notes.size() / 2]);
}

TEST_F (AutoMapperPitch, AgreesWithYinOverTheUsualRange)
{
    if (! File ("/usr/bin/aubiopitch").existsAsFile())
        GTEST_SKIP() << "aubio-tools is not installed";

    for (const auto* wave : { "sine", "sawtooth", "square" })
    {
        // Notes 33 to 96 run from 55 Hz to about 2093 Hz, just below the range where the octave
        // error shown at the end sets in.
        for (int note = 33; note <= 96; ++note)
        {
            const auto frequency = String (440.0 * std::pow (2.0, (note - 69) / 12.0), 3);
            const auto file = sox (String (wave) + String (note) + ".wav", { "0.3", wave, frequency }, 44100.0, 1, { "vol", "0.5" });
            const auto ours = detect (file);
            EXPECT_EQ (ours, note) << wave << " " << frequency << " Hz";
            // The check above compares with the note the tone was made at, this one with an
            // independent detector, so a badly generated tone can be told from a wrong estimate.
            EXPECT_EQ (ours, aubioNote (file)) << wave << " " << frequency << " Hz";
            // The loops make 192 files; removing each after use keeps the scratch folder small.
            file.deleteFile();
        }
    }

    // Above about 2.3 kHz whole-sample lags can find a bright tone's period an octave low.
    EXPECT_EQ (detect (sox ("saw2349.wav", { "0.3", "sawtooth", "2349" }, 48000.0, 1, { "vol", "0.5" })), 86);
}
} // namespace
