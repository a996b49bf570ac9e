/*
 * Checks the conversion of sample files to 16-bit 44.1 kHz WAV data, first on its own and then as
 * the step an instrument goes through when it is saved. Sources are generated with external tools
 * in a scratch folder, converted in memory and compared byte by byte, against the exact source
 * values or through independent decoders. Later tests cover files that must be refused and headers
 * that overstate their length. The last one writes a container with the converter plugged in,
 * reads it back and decodes its zones.
 */
#include "SamplerTestSupport.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerSound.h"
#include "sampler/SixteenBit44kConverter.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

namespace
{
using namespace SamplerTestSupport;

// These helpers do no bounds checks, so the block must be long enough. le16 yields 0 to 65535;
// sample16 casts that to a signed value, so 0xFFFF becomes -1. Its index counts single values
// after the 44-byte header, not frames.
juce::uint32 le32 (const MemoryBlock& b, size_t at)    { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + at); }
int le16 (const MemoryBlock& b, size_t at)             { return juce::ByteOrder::littleEndianShort (static_cast<const char*> (b.getData()) + at); }
int sample16 (const MemoryBlock& wav, size_t index)    { return (int) (juce::int16) le16 (wav, 44 + index * 2); }

class SixteenBit44kConverterTest : public ::testing::Test
{
protected:
    // The key override is state outside the fixture and could be left over from another test.
    // Without registered formats the manager could open no file at all.
    void SetUp() override
    {
        ContainerCipher::clearKeyOverride();
        formats.registerBasicFormats();
    }

    // A failure is recorded but does not stop the test, so this is meant for files that must
    // convert; the refusals call the function directly.
    ConvertedSample convert (const File& file)
    {
        ConvertedSample result;
        String error;
        EXPECT_TRUE (readSampleAs16Bit44k (file, formats, result, error)) << error;
        return result;
    }

    // The rate is text so that fractions such as 44100.4 can be asked for. The synth list starts
    // with the length, in seconds or, with an "s" suffix, in samples; wave types and frequencies
    // follow, one pair per channel for the sines.
    File make (const char* name, const char* rate, int channels, int bits, const StringArray& synth)
    {
        return soxSynth (scratch.file (name), { "-r", rate, "-c", String (channels), "-b", String (bits) }, synth);
    }

    juce::AudioFormatManager formats;
    ScratchFolder scratch;
};

//==============================================================================
TEST_F (SixteenBit44kConverterTest, SixteenBitAt44kPassesThroughByteForByte)
{
    const auto wav = make ("a.wav", "44100", 2, 16, { "0.3", "pinknoise" });
    const auto flac = flacEncode (wav, scratch.file ("a.flac"));
    const auto offRate = make ("b.aiff", "44100.4", 1, 16, { "0.2", "sine", "440" });
    const auto eightBit = make ("c.wav", "44100", 1, 8, { "0.2", "sine", "440" });

    // Passing through means the file's own bytes, still compressed for the FLAC. A rate that
    // rounds to 44100 counts as 44100, and 8 bits are not widened to 16.
    for (const auto& file : { wav, flac, offRate, eightBit })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original));
        const auto result = convert (file);
        EXPECT_TRUE (result.bytes == original);
        EXPECT_EQ (result.ratio, 1.0);
        EXPECT_FALSE (result.converted);
    }
}

TEST_F (SixteenBit44kConverterTest, TwentyFourBitIsDitheredToSixteen)
{
    const auto deep = make ("deep.wav", "44100", 1, 24, { "20000s", "sine", "440", "vol", "0.7" });
    const auto result = convert (deep);
    ASSERT_TRUE (result.converted);
    EXPECT_EQ (result.ratio, 1.0);
    ASSERT_EQ (result.bytes.getSize(), 44u + 20000u * 2u);
    EXPECT_EQ (le16 (result.bytes, 22), 1);
    EXPECT_EQ (le16 (result.bytes, 34), 16);

    // Dither of less than one step either way and then rounding keep every value within 1.5
    // steps of the exact one; many differ from plain rounding.
    const auto raw = soxRaw (deep, 24, scratch.file ("deep.raw"));
    const auto* p = static_cast<const juce::uint8*> (raw.getData());
    int differsFromRounding = 0;

    for (size_t i = 0; i < 20000; ++i)
    {
        // The three little-endian bytes go into the top of a 32-bit word, and shifting back down
        // extends the sign: FF FF FF becomes -1. One 16-bit step is 256 of these, so 384 stands
        // for exactly 1.5.
        const auto v24 = (int) ((juce::uint32) p[i * 3] << 8 | (juce::uint32) p[i * 3 + 1] << 16 | (juce::uint32) p[i * 3 + 2] << 24) >> 8;
        const auto exact = v24 / 256.0;
        const auto got = sample16 (result.bytes, i);
        ASSERT_LT (std::abs (got - exact), 1.5) << i;
        differsFromRounding += got != (int) std::round (exact) ? 1 : 0;
    }

    // Plain rounding would give a count of 0, so this shows that dither was really applied.
    EXPECT_GT (differsFromRounding, 1000);
}

TEST_F (SixteenBit44kConverterTest, FortyEightKilohertzBecomes44099FramesWithTheDocumentedHeader)
{
    const auto source = make ("s48.wav", "48000", 2, 16, { "48000s", "sine", "440", "sine", "660" });
    const auto first = convert (source);
    // The dither has to be repeatable: the same source must give the same bytes each time.
    const auto second = convert (source);

    ASSERT_TRUE (first.converted);
    EXPECT_EQ (first.ratio, 0.91875);
    EXPECT_TRUE (first.bytes == second.bytes);

    const auto& b = first.bytes;
    ASSERT_EQ (b.getSize(), 44u + 176396u);
    EXPECT_EQ (std::memcmp (b.getData(), "RIFF", 4), 0);
    // 44099 frames of 4 bytes are 176396 bytes of audio; the RIFF size adds the 36 header bytes
    // that follow its own field, giving 176432.
    EXPECT_EQ (le32 (b, 4), 176432u);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (b.getData()) + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ (le32 (b, 16), 16u);
    EXPECT_EQ (le16 (b, 20), 1);
    EXPECT_EQ (le16 (b, 22), 2);
    EXPECT_EQ (le32 (b, 24), 44100u);
    EXPECT_EQ (le32 (b, 28), 176400u);
    EXPECT_EQ (le16 (b, 32), 4);
    EXPECT_EQ (le16 (b, 34), 16);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (b.getData()) + 36, "data", 4), 0);
    EXPECT_EQ (le32 (b, 40), 176396u);

    // Independent readers agree on the format and on every sample.
    const auto wav = scratch.file ("converted.wav");
    ASSERT_TRUE (wav.replaceWithData (b.getData(), b.getSize()));
    // The path is handed to the shell as $0, so it needs no quoting of its own. Each soxi call
    // prints one line, in the order expected below.
    const auto soxi = StringArray::fromLines (mustRun ({ "sh", "-c", "soxi -r \"$0\"; soxi -c \"$0\"; soxi -b \"$0\"; soxi -s \"$0\"; soxi -e \"$0\"",
                                                         wav.getFullPathName() }).trim());
    EXPECT_EQ (soxi, StringArray ({ "44100", "2", "16", "44099", "Signed Integer PCM" }));

    const auto python = mustRun ({ VESK_SYSTEM_PYTHON, "-c",
                                   "import hashlib, soundfile, sys\n"
                                   "data, rate = soundfile.read(sys.argv[1], dtype='int16')\n"
                                   "info = soundfile.info(sys.argv[1])\n"
                                   "print(rate, data.shape[0], data.shape[1], info.subtype, hashlib.sha256(data.astype('<i2').tobytes()).hexdigest())",
                                   wav.getFullPathName() }).trim();
    // Hashes only the audio after the header. The script hashes its decoded samples as
    // little-endian 16-bit values, frame by frame, which is the same layout.
    const auto digest = juce::SHA256 (static_cast<const char*> (b.getData()) + 44, b.getSize() - 44).toHexString();
    EXPECT_EQ (python, "44100 44099 2 PCM_16 " + digest);
}

TEST_F (SixteenBit44kConverterTest, OnlyTheFirstTwoChannelsAreKept)
{
    const auto six = make ("six.wav", "48000", 6, 24, { "0.2", "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500", "sine", "600" });
    const auto two = scratch.file ("two.wav");
    mustRun ({ "sox", six.getFullPathName(), two.getFullPathName(), "remix", "1", "2" });

    // The dither runs frame by frame over the kept channels, so both give the same bytes.
    const auto fromSix = convert (six);
    EXPECT_EQ (le16 (fromSix.bytes, 22), 2);
    EXPECT_TRUE (fromSix.bytes == convert (two).bytes);
}

TEST_F (SixteenBit44kConverterTest, FullScaleFloatsStayAtTheLimits)
{
    const auto file = scratch.file ("float.wav");
    mustRun ({ VESK_SYSTEM_PYTHON, "-c",
               "import numpy, soundfile, sys; soundfile.write(sys.argv[1], numpy.array([1.0, -1.0, 2.0, -2.0], dtype=numpy.float32), 44100, subtype='FLOAT')",
               file.getFullPathName() });
    const auto result = convert (file);
    // Four mono samples of 2 bytes each. Positive full scale would be 32768, one more than 16 bits
    // hold, so it must stop at 32767. 2.0 would be 65536 and wrap to 0 if it were merely cut to 16
    // bits. At -1.0 one step of play is allowed.
    ASSERT_EQ (result.bytes.getSize(), 44u + 8u);
    EXPECT_EQ (sample16 (result.bytes, 0), 32767);
    EXPECT_GE (sample16 (result.bytes, 1), -32768);
    EXPECT_LE (sample16 (result.bytes, 1), -32767);
    EXPECT_EQ (sample16 (result.bytes, 2), 32767);
    EXPECT_EQ (sample16 (result.bytes, 3), -32768);
}

TEST_F (SixteenBit44kConverterTest, UnreadableSamplesFail)
{
    const auto text = scratch.file ("notes.wav");
    text.replaceWithText ("not audio at all, but named like it");
    MemoryBlock header;
    make ("ok.wav", "44100", 1, 24, { "0.01", "sine", "440" }).loadFileAsData (header);
    header.setSize (44);                 // sox writes extensible headers for 24 bits: cut to no frames
    const auto noFrames = writeBytes (scratch.file ("noframes.wav"), header);
    // Well-formed audio, refused for its rate alone. The next test converts files at 1000 and
    // 192000 Hz, so those must stay accepted.
    const auto tooFast = make ("fast.wav", "800000", 1, 16, { "100s", "sine", "440" });
    const auto tooSlow = make ("slow.wav", "500", 1, 16, { "100s", "sine", "40" });

    for (const auto& file : { scratch.file ("missing.wav"), text, scratch.file ("x.vin"), scratch.get(), noFrames, tooFast, tooSlow, File() })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        ConvertedSample result;
        String error;
        EXPECT_FALSE (readSampleAs16Bit44k (file, formats, result, error));
        // Every cause gives the same message with the full path; for the empty File() nothing
        // follows the colon.
        EXPECT_EQ (error, "Couldn't read sample: " + file.getFullPathName());
    }
}

// A header may claim far more audio than the file holds; the conversion works on what is there.
// Without a bound a small FLAC claiming a billion frames became tens of millions of frames, and
// at a low rate, resampled 44 times over, gigabytes.
TEST_F (SixteenBit44kConverterTest, HeaderLengthsAreHeldToTheBytesPresent)
{
    struct Case { const char* name; const char* rate; int channels; int bits; bool compressed; };
    const Case cases[] = {
        { "resampled.wav", "48000", 2, 16, false },
        { "deep.wav", "44100", 1, 24, false },
        { "eight.aiff", "8000", 1, 8, false },
        { "deep.aiff", "44100", 2, 24, false },
        { "deep.flac", "44100", 1, 24, true },
        { "low.flac", "1000", 1, 16, true },
        { "high.flac", "192000", 2, 16, true },
    };
    constexpr int frames = 3000;

    // A buffer sized by the claimed length should run into this 1 GiB limit instead of quietly
    // succeeding. If the cap could not be set the test would prove little, hence the assertion.
    AddressSpaceCap cap (1024 * 1024 * 1024);
    ASSERT_TRUE (cap.isActive());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto real = c.compressed ? flacEncode (make ("real.wav", c.rate, c.channels, c.bits, { String (frames) + "s", "sine", "440" }),
                                                     scratch.file (String ("real-") + c.name))
                                       : make (c.name, c.rate, c.channels, c.bits, { String (frames) + "s", "sine", "440" });
        MemoryBlock bytes;
        ASSERT_TRUE (real.loadFileAsData (bytes));
        const auto lying = writeBytes (scratch.file (String ("lying-") + c.name), claimingAHugeLength (bytes));

        ConvertedSample result;
        String error;
        ASSERT_TRUE (readSampleAs16Bit44k (lying, formats, result, error)) << error;
        ASSERT_TRUE (result.converted);
        // Output frames take 2 bytes per channel after the 44-byte header.
        const auto outputFrames = (double) (result.bytes.getSize() - 44) / (2.0 * c.channels);
        const auto ratio = 44100.0 / String (c.rate).getDoubleValue();

        // What the file holds is kept, and nothing more: for PCM no more frames than its bytes
        // carry (a frame's size each, the header's bytes included), resampled as it is; a FLAC
        // stream gives the frames it really holds, not silence made up to the length it claims.
        const auto bytesPerFrame = (double) (c.channels * c.bits / 8);
        // At 1000 Hz the ratio is 44.1, so 3000 frames become 132300; at 48000 Hz they become
        // 2756.
        EXPECT_GE (outputFrames, std::floor (frames * ratio));

        if (c.compressed)
            EXPECT_EQ (outputFrames, std::floor (frames * ratio));
        else
            EXPECT_LE (outputFrames, std::floor ((double) bytes.getSize() / bytesPerFrame * ratio) + 1.0);
    }
}

//==============================================================================
TEST_F (SixteenBit44kConverterTest, SavedInstrumentHoldsConvertedZonesWithScaledLoops)
{
    const auto at48k = make ("z48.wav", "48000", 2, 16, { "48000s", "sine", "440", "sine", "550" });
    const auto at44k = make ("z44.wav", "44100", 1, 16, { "0.2", "sine", "330" });

    Instrument inst;
    inst.name = "Converted";
    for (const auto& f : { at48k, at44k })
    {
        // Both zones get the same loop. Its end lies beyond the 8820 frames of the second one,
        // which matters for the checks below.
        Zone z;
        z.sampleFile = f;
        z.loopEnabled = true;
        z.loopStart = 1000;
        z.loopEnd = 48000;
        inst.zones.push_back (z);
    }

    const auto vin = scratch.file ("converted.vin");
    String error;
    ASSERT_TRUE (InstrumentContainer::write (inst, vin, error, makeSixteenBit44kConverter())) << error;
    const auto read = InstrumentContainer::read (vin, error);
    ASSERT_NE (read, nullptr) << error;

    // 1000 x 0.91875 = 918.75 rounds to 919; 48000 x 0.91875 = 44100 lies one frame past the
    // 44099 frames of converted audio and is held to its end.
    EXPECT_EQ (read->zones[0].loopStart, 919);
    EXPECT_EQ (read->zones[0].loopEnd, 44099);
    // This zone was not converted, so its loop points are kept as they are, even the end that lies
    // past its data.
    EXPECT_EQ (read->zones[1].loopStart, 1000);
    EXPECT_EQ (read->zones[1].loopEnd, 48000);

    const auto converted = juce::ReferenceCountedObjectPtr<SamplerSound> (new SamplerSound (read->zones[0], formats, 1, false));
    EXPECT_EQ (converted->numFrames, 44099);
    EXPECT_EQ (converted->sampleRate, 44100.0);
    EXPECT_EQ (converted->numChannels, 2);
    EXPECT_FALSE (converted->is24Bit);

    // The unchanged zone decodes exactly as its source.
    const auto stored = juce::ReferenceCountedObjectPtr<SamplerSound> (new SamplerSound (read->zones[1], formats, 1, false));
    Zone direct;
    direct.sampleFile = at44k;
    const auto original = juce::ReferenceCountedObjectPtr<SamplerSound> (new SamplerSound (direct, formats, 1, false));
    EXPECT_TRUE (stored->audio->left == original->audio->left);

    // A zone held in an instrument file has no sample file to convert.
    EXPECT_FALSE (InstrumentContainer::write (*read, scratch.file ("again.vin"), error, makeSixteenBit44kConverter()));
    // The path in the message is empty because the zone read back names no file.
    EXPECT_EQ (error, "Couldn't read sample: ");
}
}
