/*
 * Builds sampler sounds from audio files, sample containers and instrument files and checks the
 * PCM they hold, mostly against what independent tools decode. Source signals are generated into a
 * scratch folder, loaded through the fixture's build helpers, and compared byte for byte where the
 * result is exactly defined. Other tests cover shared decodes, input that yields no audio, false
 * header lengths, and the keys, velocities and channel a sound answers to. The load counters and
 * the cipher key override are static state shared by all sounds, so the fixture resets them before
 * each test.
 */
#include "SamplerTestSupport.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SampleContainer.h"
#include "sampler/SamplerSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace SamplerTestSupport;
using Bytes = std::vector<std::uint8_t>;

// Reads one little-endian sample from a single channel's bytes as a signed integer. The index
// counts samples, not bytes, and is not checked against the size.
int sampleAt (const Bytes& data, size_t index, bool is24Bit)
{
    if (is24Bit)
    {
        const auto* p = data.data() + index * 3;
        // The three bytes go into the top of a 32-bit word, so their sign bit becomes the word's
        // sign bit, and the signed shift back down extends it. Bytes 00 00 80 become 0x80000000
        // and then -8388608.
        return (int) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8;
    }

    const auto* p = data.data() + index * 2;
    // Passing through a 16-bit signed type restores the sign: bytes FF FF give 65535 and then -1.
    return (int) (std::int16_t) (std::uint16_t) (p[0] | p[1] << 8);
}

// Raw interleaved PCM split into its channels.
std::vector<Bytes> deinterleave (const MemoryBlock& raw, int channels, int bytesPerSample)
{
    std::vector<Bytes> out ((size_t) channels);
    const auto* p = static_cast<const std::uint8_t*> (raw.getData());
    const auto frameBytes = (size_t) (channels * bytesPerSample);

    // The division drops an incomplete frame at the end. For 24-bit stereo a frame is 6 bytes, of
    // which channel 0 takes bytes 0 to 2 and channel 1 takes bytes 3 to 5.
    for (size_t f = 0; f < raw.getSize() / frameBytes; ++f)
        for (int c = 0; c < channels; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), p + f * frameBytes + (size_t) (c * bytesPerSample),
                                    p + f * frameBytes + (size_t) ((c + 1) * bytesPerSample));
    return out;
}

// Supplies the format readers, the scratch folder and the helpers that turn files or zones into
// sounds. Tests that check load counts rely on the reset in SetUp, since they compare absolute
// numbers.
class SamplerSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ContainerCipher::clearKeyOverride();
        formats.registerBasicFormats();
        SamplerSound::resetLoadStats();
    }

    // Also runs when a test stops early on a failed assertion, so a key override set there cannot
    // leak into the next test.
    void TearDown() override    { ContainerCipher::clearKeyOverride(); }

    // The returned pointer owns the sound by reference count. Dropping the last one releases the
    // sound's share of its audio, which the cache test depends on.
    juce::ReferenceCountedObjectPtr<SamplerSound> build (const Zone& zone, bool lowMemory = false, int channel = 1)
    {
        return new SamplerSound (zone, formats, channel, lowMemory);
    }

    juce::ReferenceCountedObjectPtr<SamplerSound> buildFromFile (const File& file, bool lowMemory = false)
    {
        Zone z;
        z.sampleFile = file;
        return build (z, lowMemory);
    }

    // Expects the sound's audio to equal the file's PCM as sox decodes it.
    void expectSameAsSox (const SamplerSound& sound, const File& source, int expectedChannels, const StringArray& effects = {})
    {
        ASSERT_NE (sound.audio, nullptr);
        // The reference is decoded at whatever depth the sound chose, so this comparison alone
        // cannot reveal a wrong depth; callers check is24Bit themselves. A failed assertion in
        // here leaves only the helper, and the calling test carries on.
        const auto bytesPerSample = sound.is24Bit ? 3 : 2;
        const auto raw = soxRaw (source, bytesPerSample * 8, scratch.file ("raw.raw"), effects);
        const auto channels = deinterleave (raw, expectedChannels, bytesPerSample);

        ASSERT_EQ (sound.numChannels, expectedChannels);
        EXPECT_EQ (sound.numFrames, (int) (channels[0].size() / (size_t) bytesPerSample));
        EXPECT_TRUE (sound.audio->left == channels[0]);

        // A mono sound keeps its samples on the left and leaves the right side empty instead of
        // duplicating them.
        if (expectedChannels == 2)
            EXPECT_TRUE (sound.audio->right == channels[1]);
        else
            EXPECT_TRUE (sound.audio->right.empty());
    }

    Instrument instrumentOf (const std::vector<File>& samples)
    {
        // Zones follow the order of the list, so zones[0] belongs to the first file.
        Instrument inst;
        for (const auto& f : samples)
        {
            inst.zones.push_back (Zone());
            inst.zones.back().sampleFile = f;
        }
        return inst;
    }

    std::unique_ptr<Instrument> writeAndRead (const Instrument& inst, const File& vin)
    {
        String error;
        // These are EXPECT checks because a fatal gtest assertion needs a function that returns
        // void. The result may therefore be null, and callers have to test it before use.
        EXPECT_TRUE (InstrumentContainer::write (inst, vin, error)) << error;
        auto read = InstrumentContainer::read (vin, error);
        EXPECT_NE (read, nullptr) << error;
        return read;
    }

    juce::AudioFormatManager formats;
    ScratchFolder scratch;
};

//==============================================================================
TEST_F (SamplerSoundTest, DecodedPcmEqualsTheSourceSamples)
{
    // Longer than one decode block of 65536 frames, and exactly at the block boundaries.
    struct Case { const char* file; const char* rate; int channels; int bits; const char* length; bool flac; bool is24Bit; };

    // 100000 frames need one full block and a rest of 34464, 65536 fill a block exactly, 65537
    // leave a single frame over, and 150000 run into a third block. The 8-bit file is expected in
    // 16-bit form.
    for (const auto& c : { Case { "a.wav", "44100", 2, 16, "100000s", false, false },
                           Case { "b.wav", "48000", 2, 24, "70000s", false, true },
                           Case { "c.aiff", "44100", 1, 16, "65536s", false, false },
                           Case { "d.aiff", "96000", 2, 24, "65537s", false, true },
                           Case { "e.wav", "44100", 2, 16, "150000s", true, false },
                           Case { "f.wav", "48000", 1, 24, "80000s", true, true },
                           Case { "g.wav", "22050", 1, 8, "1000s", false, false } })
    {
        SCOPED_TRACE (c.file);
        auto file = soxSynth (scratch.file (c.file), { "-r", c.rate, "-c", String (c.channels), "-b", String (c.bits) },
                              { c.length, "whitenoise", "vol", "0.9" });

        if (c.flac)
            file = flacEncode (file, file.withFileExtension (".flac"));

        for (const auto lowMemory : { false, true })
        {
            // Low memory is requested only for sources expected at 16 bits, where it must change
            // nothing. A 24-bit source would be dithered down and could no longer equal the
            // reference, so it takes the full form in both passes.
            const auto sound = buildFromFile (file, lowMemory && ! c.is24Bit);
            expectSameAsSox (*sound, file, c.channels);
            EXPECT_EQ (sound->is24Bit, c.is24Bit);
            EXPECT_EQ (sound->sampleRate, String (c.rate).getDoubleValue());
            EXPECT_EQ (sound->audio->numFrames, sound->numFrames);
        }
    }
}

// Loads the same audio directly, from a sample container, from an instrument file and from an
// instrument written out of a container, and expects identical bytes from each path. This holds
// for the lossy Ogg source too, as every path decodes the same stream.
TEST_F (SamplerSoundTest, EverySourceOfAZoneGivesTheSameAudio)
{
    const auto wav = soxSynth (scratch.file ("s.wav"), { "-r", "44100", "-c", "2", "-b", "24" }, { "0.5", "pinknoise" });
    const auto flac = flacEncode (wav, scratch.file ("s.flac"));
    const auto ogg = oggEncode (wav, scratch.file ("s.ogg"));

    for (const auto& source : { wav, flac, ogg })
    {
        SCOPED_TRACE (source.getFileName().toStdString());
        const auto direct = buildFromFile (source);
        // Without this, sounds that all failed to load would agree with one another at zero
        // frames.
        ASSERT_GT (direct->numFrames, 0);

        // A sample container made by the independent tool, and a zone held in an instrument file.
        const auto vsmp = scratch.file (source.getFileNameWithoutExtension() + source.getFileExtension().substring (1) + ".vsmp");
        // The container's name includes the source extension, giving swav.vsmp, sflac.vsmp and
        // sogg.vsmp, so the three sources do not overwrite each other.
        const auto made = containerTool ({ "vsmp", keyHex(), source.getFullPathName(), vsmp.getFullPathName() });
        ASSERT_EQ (made.exitCode, 0) << made.output;
        const auto inst = writeAndRead (instrumentOf ({ source }), scratch.file ("one.vin"));
        ASSERT_NE (inst, nullptr);

        // An instrument saved from a zone whose sample is a container holds the audio inside it.
        const auto fromContainer = writeAndRead (instrumentOf ({ vsmp }), scratch.file ("via-container.vin"));
        ASSERT_NE (fromContainer, nullptr);

        for (const auto& other : { buildFromFile (vsmp), build (inst->zones[0]), build (fromContainer->zones[0]) })
        {
            EXPECT_EQ (other->numFrames, direct->numFrames);
            EXPECT_EQ (other->numChannels, 2);
            EXPECT_EQ (other->is24Bit, direct->is24Bit);
            EXPECT_TRUE (other->audio->left == direct->audio->left);
            EXPECT_TRUE (other->audio->right == direct->audio->right);
        }

        // A zone with both a sample file and a container range takes the container range.
        auto both = inst->zones[0];
        // The file named here does not exist, so getting the right frame count proves that the
        // container range was used.
        both.sampleFile = scratch.file ("missing.wav");
        EXPECT_EQ (build (both)->numFrames, direct->numFrames);
    }
}

// Lossy decoders may differ in the last bits, so the comparison is made at 16 bits with a
// tolerance instead of byte for byte.
TEST_F (SamplerSoundTest, OggVorbisIsKeptAt24BitsCloseToTheReferenceDecoder)
{
    const auto wav = soxSynth (scratch.file ("s.wav"), { "-r", "44100", "-c", "2", "-b", "16" }, { "1", "sine", "440", "sine", "550" });
    const auto ogg = oggEncode (wav, scratch.file ("s.ogg"));
    const auto sound = buildFromFile (ogg);
    ASSERT_TRUE (sound->is24Bit);

    const auto reference = deinterleave (soxRaw (ogg, 16, scratch.file ("o.raw")), 2, 2);
    // Must hold before the loop, which reads both channels of the reference at indexes taken from
    // the sound's frame count.
    ASSERT_EQ ((size_t) sound->numFrames, reference[0].size() / 2);
    int worst = 0;

    for (size_t i = 0; i < (size_t) sound->numFrames; ++i)
    {
        // Dividing by 256 brings a 24-bit value to the 16-bit scale: 1000 becomes 3.906 and rounds
        // to 4. Only the largest difference over both channels is kept.
        worst = std::max (worst, std::abs ((int) std::lround (sampleAt (sound->audio->left, i, true) / 256.0) - sampleAt (reference[0], i, false)));
        worst = std::max (worst, std::abs ((int) std::lround (sampleAt (sound->audio->right, i, true) / 256.0) - sampleAt (reference[1], i, false)));
    }

    EXPECT_LE (worst, 1);
}

TEST_F (SamplerSoundTest, ChannelsBeyondTwoAreDropped)
{
    // Each channel carries a different tone, so keeping the wrong pair or mixing channels together
    // would show up in the comparison.
    const auto six = soxSynth (scratch.file ("six.wav"), { "-r", "48000", "-c", "6", "-b", "24" },
                               { "0.2", "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500", "sine", "600" });
    const auto sound = buildFromFile (six);
    // The remix effect makes the reference from the first two channels alone, matching what the
    // sound is expected to keep.
    expectSameAsSox (*sound, six, 2, { "remix", "1", "2" });

    // A 16-bit mono file at 48 kHz stays 16-bit and undithered even in low-memory mode.
    const auto mono = soxSynth (scratch.file ("mono.wav"), { "-r", "48000", "-c", "1", "-b", "16" }, { "0.2", "sine", "300" });
    const auto low = buildFromFile (mono, true);
    expectSameAsSox (*low, mono, 1);
    EXPECT_FALSE (low->is24Bit);
    EXPECT_EQ (low->sampleRate, 48000.0);
}

TEST_F (SamplerSoundTest, FullScaleFloatsBecomeTheExtremeValues)
{
    const auto file = scratch.file ("float.wav");
    // The samples are written as 32-bit floats so that values beyond full scale reach the decoder
    // unclipped.
    mustRun ({ VESK_SYSTEM_PYTHON, "-c",
               "import numpy, soundfile, sys; soundfile.write(sys.argv[1], numpy.array([1.0, -1.0, 0.5, -0.5, 1.5, -3.0], "
               "dtype=numpy.float32), 44100, subtype='FLOAT')",
               file.getFullPathName() });

    const auto full = buildFromFile (file);
    ASSERT_TRUE (full->is24Bit);
    ASSERT_EQ (full->numFrames, 6);
    // The scale is 8388608, so 0.5 becomes 4194304 and -1.0 just fits at -8388608. 1.0 would be
    // one step too high and is held to 8388607, and 1.5 and -3.0 are held to the same limits.
    const int expected24[] { 8388607, -8388608, 4194304, -4194304, 8388607, -8388608 };

    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (sampleAt (full->audio->left, i, true), expected24[i]) << i;

    // Low memory keeps 16 bits with dither of less than one step either way.
    const auto low = buildFromFile (file, true);
    ASSERT_FALSE (low->is24Bit);
    // No tolerance is needed here: full scale arrives as about 32767.996, and with dither of less
    // than one step it either rounds to 32767 or is clamped there.
    EXPECT_EQ (sampleAt (low->audio->left, 0, false), 32767);
    EXPECT_GE (sampleAt (low->audio->left, 1, false), -32768);
    // Dither below the minimum is clamped away, while dither above it can lift the value by at
    // most one step, which leaves just these two results.
    EXPECT_LE (sampleAt (low->audio->left, 1, false), -32767);
    EXPECT_NEAR (sampleAt (low->audio->left, 2, false), 16384, 1);
}

// The dither of the low-memory form, written out from its definition: a 32-bit xorshift from
// 0x5645534B, two draws per sample, left samples of a block before right ones.
std::vector<Bytes> expectedLowMemory (const std::vector<Bytes>& source24)
{
    // One state serves all channels and blocks, so a single extra or missing draw would change
    // every later sample.
    std::uint32_t state = 0x5645534Bu;
    // The state must stay an unsigned 32-bit value, because the left shifts rely on the high bits
    // falling off.
    const auto draw = [&state] { state ^= state << 13; state ^= state >> 17; state ^= state << 5; return state; };
    const auto frames = source24[0].size() / 3;
    std::vector<Bytes> out (source24.size(), Bytes (frames * 2));

    // Blocks form the outer loop, so the draws alternate between channels in runs. With 70000
    // stereo frames the order is left 0 to 65535, right 0 to 65535, then left and right 65536 to
    // 69999.
    for (size_t start = 0; start < frames; start += 65536)
        for (size_t c = 0; c < source24.size(); ++c)
            for (size_t i = start; i < std::min (frames, start + 65536); ++i)
            {
                const auto s = sampleAt (source24[c], i, true) / 8388608.0;
                // Keeps the upper 24 bits of each draw. The two draws are separate statements
                // because their order decides which one is subtracted.
                const auto r1 = draw() >> 8;
                const auto r2 = draw() >> 8;
                // Each term lies in [0, 1), so the difference stays strictly between -1 and 1 and
                // centres on zero.
                const auto d = r1 / 16777216.0 - r2 / 16777216.0;
                // Clamping comes before rounding, which keeps the result within 16 bits even when
                // dither pushes a full-scale sample outward. With the default rounding mode, exact
                // halves go to the even neighbour.
                const auto v = (int) std::nearbyint (std::clamp (s * 32768.0 + d, -32768.0, 32767.0));
                // Stored low byte first, the same layout that sampleAt reads: -2 becomes FE FF.
                out[c][i * 2] = (std::uint8_t) v;
                out[c][i * 2 + 1] = (std::uint8_t) (v >> 8);
            }

    return out;
}

TEST_F (SamplerSoundTest, LowMemoryDitherRepeatsExactly)
{
    const auto file = soxSynth (scratch.file ("deep.wav"), { "-r", "44100", "-c", "2", "-b", "24" }, { "70000s", "whitenoise", "vol", "0.8" });
    // The expected bytes start from the reference tool's 24-bit decode, so the sound is checked
    // against both an outside decoder and a separate writing of the dither.
    const auto expected = expectedLowMemory (deinterleave (soxRaw (file, 24, scratch.file ("d.raw")), 2, 3));

    const auto first = buildFromFile (file, true);
    const auto second = buildFromFile (file, true);
    ASSERT_FALSE (first->is24Bit);
    ASSERT_EQ (first->numFrames, 70000);
    EXPECT_TRUE (first->audio->left == expected[0]);
    EXPECT_TRUE (first->audio->right == expected[1]);
    EXPECT_TRUE (second->audio->left == first->audio->left);
    EXPECT_TRUE (second->audio->right == first->audio->right);

    // Each zone starts the sequence afresh, also when it comes from an instrument file.
    const auto inst = writeAndRead (instrumentOf ({ file, file }), scratch.file ("deep.vin"));
    ASSERT_NE (inst, nullptr);
    // The second of two identical zones is the telling one: it would differ from the expected
    // bytes if the sequence ran on from the zone before it.
    EXPECT_TRUE (build (inst->zones[1], true)->audio->left == expected[0]);
}

//==============================================================================
TEST_F (SamplerSoundTest, CacheSharesDecodesWhileASoundHoldsThem)
{
    const auto a = soxSynth (scratch.file ("a.wav"), { "-r", "44100", "-c", "2", "-b", "24" }, { "0.2", "pinknoise" });
    const auto b = soxSynth (scratch.file ("b.wav"), { "-r", "44100", "-c", "1", "-b", "16" }, { "0.3", "sine", "200" });
    const auto vin = scratch.file ("shared.vin");
    auto inst = writeAndRead (instrumentOf ({ a, b }), vin);
    ASSERT_NE (inst, nullptr);

    auto first = build (inst->zones[0]);
    // Asks for another MIDI channel, which must not prevent sharing: the channel belongs to the
    // sound, while the decoded audio does not depend on it.
    auto again = build (inst->zones[0], false, 5);
    // Compares the pointers, not the samples, so equal audio decoded twice would fail.
    EXPECT_EQ (again->audio, first->audio);
    EXPECT_EQ (again->midiChannel, 5);
    EXPECT_EQ (again->numFrames, first->numFrames);
    EXPECT_TRUE (again->is24Bit);
    EXPECT_EQ (SamplerSound::getLoadStats().cacheHits, 1);
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 1);

    // The low-memory form and another zone of the same file are decoded on their own.
    auto low = build (inst->zones[0], true);
    auto other = build (inst->zones[1]);
    EXPECT_NE (low->audio, first->audio);
    EXPECT_FALSE (low->is24Bit);
    EXPECT_EQ (other->numChannels, 1);
    // The full form, the low-memory form and the second zone make three decodes.
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 3);
    EXPECT_EQ (SamplerSound::getLoadStats().cacheHits, 1);

    // Once no sound holds the audio, the entry is dead and the zone is decoded again.
    std::weak_ptr<const SamplerSound::Audio> watch = first->audio;
    // Both sounds have to go before the audio can. The weak pointer expiring shows that the cache
    // does not keep the audio alive; the low-memory sound is still held but has audio of its own.
    first = nullptr;
    again = nullptr;
    EXPECT_TRUE (watch.expired());
    auto rebuilt = build (inst->zones[0]);
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 4);
    EXPECT_EQ (SamplerSound::getLoadStats().cacheHits, 1);

    // A rewritten instrument file is a different source, even while old audio lives.
    inst = writeAndRead (instrumentOf ({ b, a }), vin);
    ASSERT_NE (inst, nullptr);
    auto replaced = build (inst->zones[0]);
    // The path and zone index are the same as before and the old audio is still held, yet it must
    // not be reused. The single channel confirms that the new first zone was read.
    EXPECT_NE (replaced->audio, rebuilt->audio);
    EXPECT_EQ (replaced->numChannels, 1);
    EXPECT_EQ (SamplerSound::getLoadStats().cacheHits, 1);

    SamplerSound::resetLoadStats();
    const auto cleared = SamplerSound::getLoadStats();
    EXPECT_EQ (cleared.zonesDecoded + cleared.cacheHits, 0);
    EXPECT_EQ (cleared.readMicros + cleared.decryptMicros + cleared.decodeMicros + cleared.convertMicros, 0);
}

//==============================================================================
TEST_F (SamplerSoundTest, UnusableAudioGivesASoundWithoutAudio)
{
    const auto wav = soxSynth (scratch.file ("ok.wav"), { "-r", "44100", "-c", "1", "-b", "16" }, { "0.05", "sine", "440" });
    const auto vin = scratch.file ("ok.vin");
    const auto inst = writeAndRead (instrumentOf ({ wav }), vin);
    ASSERT_NE (inst, nullptr);

    MemoryBlock wavBytes;
    wav.loadFileAsData (wavBytes);
    const auto renamed = writeBytes (scratch.file ("untagged.vsmp"), wavBytes);
    // Carries a valid tag and properly enciphered content, so it passes the container checks and
    // fails only when no audio format accepts the deciphered bytes.
    const auto garbage = writeBytes (scratch.file ("garbage.vsmp"), concat ({ bytesOf ("VESKSMP1"), enciphered ("no audio format reads this") }));
    const auto text = writeBytes (scratch.file ("notes.wav"), bytesOf ("just some text, long enough to look at"));

    // A WAV whose header has no frames.
    auto header = wavBytes;
    header.setSize (44);
    // Cutting at 44 bytes keeps only the header, and bytes 40 to 43 hold the length of the data
    // chunk, now zero.
    header[40] = header[41] = header[42] = header[43] = 0;
    const auto empty = writeBytes (scratch.file ("empty.wav"), header);

    auto beyondEnd = inst->zones[0];
    // The length stays as it was while the start moves to 8 bytes before the end, so the range
    // runs past the file.
    beyondEnd.containerOffset = vin.getSize() - 8;
    auto negative = inst->zones[0];
    negative.containerOffset = -8;
    auto huge = inst->zones[0];
    // Adding any positive offset to this length would overflow a signed 64-bit integer.
    huge.containerLength = std::numeric_limits<juce::int64>::max();

    struct Case { const char* what; Zone zone; };
    const auto fromFile = [] (const File& f) { Zone z; z.sampleFile = f; return z; };

    // With one gibibyte as the limit, a buffer sized from a false length cannot simply be
    // allocated.
    AddressSpaceCap cap (1024 * 1024 * 1024);
    ASSERT_TRUE (cap.isActive());

    for (const auto& c : { Case { "no file", Zone() },
                           Case { "missing file", fromFile (scratch.file ("missing.wav")) },
                           Case { "folder", fromFile (scratch.get()) },
                           Case { ".vsmp without the tag", fromFile (renamed) },
                           Case { "container of no known format", fromFile (garbage) },
                           Case { "not audio", fromFile (text) },
                           Case { "no frames", fromFile (empty) },
                           Case { "range beyond the end", beyondEnd },
                           Case { "negative offset", negative },
                           Case { "length beyond any file", huge } })
    {
        SCOPED_TRACE (c.what);
        const auto sound = build (c.zone);
        // Failure is reported through the missing audio, not through a null sound. The other
        // fields keep fixed values, including a sample rate of 44100, so code using the sound has
        // to check the audio pointer.
        EXPECT_EQ (sound->audio, nullptr);
        EXPECT_EQ (sound->numFrames, 0);
        EXPECT_EQ (sound->numChannels, 0);
        EXPECT_EQ (sound->sampleRate, 44100.0);
    }

    // Under another key the block deciphers to bytes no format recognises.
    ContainerCipher::setKeyOverride (MemoryBlock (32, true));
    // The instrument was read under the usual key, so its zone still has a valid range and only
    // the deciphering of the block goes wrong.
    EXPECT_EQ (build (inst->zones[0])->audio, nullptr);
    ContainerCipher::clearKeyOverride();
    // Failed attempts do not count as decoded zones, and none of the builds in this test
    // succeeded.
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 0);
}

TEST_F (SamplerSoundTest, HeaderLengthsAreHeldToTheBytesPresent)
{
    AddressSpaceCap cap (1024 * 1024 * 1024);
    ASSERT_TRUE (cap.isActive());

    // A WAV whose data chunk claims four gigabytes but holds a few hundred frames.
    const auto wav = soxSynth (scratch.file ("short.wav"), { "-r", "44100", "-c", "2", "-b", "16" }, { "300s", "sine", "440" });
    MemoryBlock bytes;
    wav.loadFileAsData (bytes);
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto dataAt = (size_t) (std::search (begin, begin + bytes.getSize(), "data", "data" + 4) - begin);
    // A search that finds nothing returns the end, making the position equal to the size. Stopping
    // here then prevents the writes below from leaving the buffer.
    ASSERT_LT (dataAt + 8, bytes.getSize());
    // The length field is little-endian, so these four bytes read as 0x7fffffff, or 2147483647
    // bytes.
    bytes[dataAt + 4] = bytes[dataAt + 5] = bytes[dataAt + 6] = (char) 0xff;
    bytes[dataAt + 7] = (char) 0x7f;
    const auto lying = writeBytes (scratch.file ("lying.wav"), bytes);

    const auto sound = buildFromFile (lying);
    ASSERT_NE (sound->audio, nullptr);
    // A stereo 16-bit frame takes 4 bytes, so the whole file size divided by 4 is an upper limit.
    // The 300 real frames must survive, so rejecting the file would not pass either.
    EXPECT_LE (sound->numFrames, (int) (bytes.getSize() / 4));
    EXPECT_GE (sound->numFrames, 300);

    // A FLAC whose stream information claims 2^31 - 1 frames.
    auto flac = flacEncode (wav, scratch.file ("short.flac"));
    MemoryBlock flacBytes;
    flac.loadFileAsData (flacBytes);
    ASSERT_EQ (std::memcmp (flacBytes.getData(), "fLaC", 4), 0);
    auto* p = static_cast<std::uint8_t*> (flacBytes.getData());
    // The frame count spans 36 bits: the low half of this byte and the four bytes after it. The
    // upper half belongs to the bit depth and has to be kept.
    p[21] = (std::uint8_t) ((p[21] & 0xf0) | 0x0);
    p[22] = 0x7f;
    p[23] = p[24] = p[25] = 0xff;
    const auto lyingFlac = writeBytes (scratch.file ("lying.flac"), flacBytes);

    const auto flacSound = buildFromFile (lyingFlac);
    // Either outcome is accepted: the file may be refused, or it may load with a length bounded by
    // its size.
    if (flacSound->audio != nullptr)
    {
        // The limit of 8192 frames per byte is generous, yet a file of 1000 bytes may claim only
        // 8192000 frames, far below the count in its header. The 64-bit casts keep the product
        // from overflowing.
        EXPECT_LE ((juce::int64) flacSound->numFrames, (juce::int64) flacBytes.getSize() * 8192);
    }
}

TEST_F (SamplerSoundTest, AnswersItsZonesKeysVelocitiesAndChannel)
{
    Zone z;
    z.loNote = 60;
    z.hiNote = 64;
    z.loVelocity = 1;
    z.hiVelocity = 90;
    Zone inverted;
    // The low key lies above the high key, so no note can satisfy both limits and the sound never
    // answers.
    inverted.loNote = 65;
    inverted.hiNote = 64;

    const auto sound = build (z, false, 3);
    const auto defaults = build (Zone());
    const auto never = build (inverted);

    // Probes each limit and the value just outside it, which shows that both ends of a range are
    // included. The velocities below are tested in the same way.
    for (const auto& [note, answers] : std::vector<std::pair<int, bool>> { { 59, false }, { 60, true }, { 64, true }, { 65, false } })
        EXPECT_EQ (sound->appliesToNote (note), answers) << note;

    for (const auto& [velocity, answers] : std::vector<std::pair<int, bool>> { { 0, false }, { 1, true }, { 90, true }, { 91, false } })
        EXPECT_EQ (sound->appliesToVelocity (velocity), answers) << velocity;

    EXPECT_TRUE (sound->appliesToChannel (3));
    EXPECT_FALSE (sound->appliesToChannel (1));

    // A zone left at its defaults covers keys and velocities from 0 to 127, while the inverted
    // zone refuses even keys in the middle.
    for (const int n : { 0, 64, 127 })
    {
        EXPECT_TRUE (defaults->appliesToNote (n));
        EXPECT_TRUE (defaults->appliesToVelocity (n));
        EXPECT_FALSE (never->appliesToNote (n));
    }

    EXPECT_EQ (defaults->zone.rootNote, 60);
    EXPECT_FALSE (defaults->zone.loopEnabled);
    EXPECT_EQ (defaults->zone.gainDb, 0.0);
    EXPECT_EQ (defaults->zone.pan, 0.0);
}
}
