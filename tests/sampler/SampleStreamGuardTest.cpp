#include "SamplerTestSupport.h"
#include "sampler/SampleFileReader.h"
#include "sampler/SampleFormats.h"
#include "sampler/SamplerSound.h"
#include "sampler/SixteenBit44kConverter.h"

namespace
{
using namespace SamplerTestSupport;

MemoryBlock bigEndian (juce::uint32 v, int bytes)
{
    MemoryBlock b ((size_t) bytes);
    for (int i = 0; i < bytes; ++i)
        static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) (v >> (8 * (bytes - 1 - i)));
    return b;
}

MemoryBlock chunk (const char* id, const MemoryBlock& body)
{
    auto c = concat ({ bytesOf (id), bigEndian ((juce::uint32) body.getSize(), 4), body });
    if (body.getSize() % 2 != 0)
        c.append ("", 1);
    return c;
}

// A mono 16-bit AIFF of `frames` frames of a ramp at 44.1 kHz, with `extra` chunks after its audio.
MemoryBlock aiff (int frames, const MemoryBlock& extra)
{
    // 44100 as an 80-bit extended float.
    const juce::uint8 rate[10] { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    const auto comm = chunk ("COMM", concat ({ bigEndian (1, 2), bigEndian ((juce::uint32) frames, 4), bigEndian (16, 2), MemoryBlock (rate, 10) }));
    auto audio = concat ({ bigEndian (0, 4), bigEndian (0, 4) });
    for (int i = 0; i < frames; ++i)
        audio.append (bigEndian ((juce::uint32) (i * 64), 2).getData(), 2);
    const auto body = concat ({ bytesOf ("AIFF"), comm, chunk ("SSND", audio), extra });
    return concat ({ bytesOf ("FORM"), bigEndian ((juce::uint32) body.getSize(), 4), body });
}

// A comment chunk: its count, then `notes` notes with empty texts (8 bytes each).
MemoryBlock comments (juce::uint32 count, int notes)
{
    auto body = bigEndian (count, 2);
    for (int i = 0; i < notes; ++i)
        body.append (concat ({ bigEndian (0, 4), bigEndian (0, 2), bigEndian (0, 2) }).getData(), 8);
    return chunk ("COMT", body);
}

// A marker chunk: its count, then `markers` markers with empty names (8 bytes each).
MemoryBlock markers (juce::uint32 count, int markers)
{
    auto body = bigEndian (count, 2);
    for (int i = 0; i < markers; ++i)
        body.append (concat ({ bigEndian ((juce::uint32) i + 1, 2), bigEndian (0, 4), bigEndian (0, 2) }).getData(), 8);
    return chunk ("MARK", body);
}
// A comment or marker chunk claiming 65535 entries and 16 MB, at the end of the file: nothing but its header.
MemoryBlock lengthPastTheEnd (const char* id)
{
    return concat ({ bytesOf (id), bigEndian (0x00ffffff, 4), bigEndian (0xffff, 2) });
}

// An ID3v2 tag holding `body`.
MemoryBlock id3Tag (const MemoryBlock& body)
{
    const auto size = (juce::uint32) body.getSize();
    const juce::uint8 header[] { 'I', 'D', '3', 4, 0, 0, (juce::uint8) ((size >> 21) & 0x7f), (juce::uint8) ((size >> 14) & 0x7f),
                                 (juce::uint8) ((size >> 7) & 0x7f), (juce::uint8) (size & 0x7f) };
    return concat ({ MemoryBlock (header, sizeof (header)), body });
}
} // namespace

// An AIFF chunk of comments or markers states how many it holds; the framework's reader builds
// every entry it is told of, on past the chunk and the file's end. A dozen bytes claiming 65535
// comments cost seconds, and a file can hold many such chunks. Each count is held to the entries
// its chunk has room for; the entries really there, and the audio, read as before.
TEST (SampleStreamGuard, AiffCommentAndMarkerCountsAreHeldToTheirChunks)
{
    struct Case { const char* name; MemoryBlock extra; int notes; int cues; };
    const auto many = [] { MemoryBlock b; for (int i = 0; i < 50; ++i) b.append (comments (0xffff, 0).getData(), 10); return b; }();
    const Case cases[] = {
        { "honest comments", comments (2, 2), 2, 0 },
        { "honest markers", markers (3, 3), 0, 3 },
        { "65535 comments claimed, none there", comments (0xffff, 0), 0, 0 },
        { "65535 comments claimed, one there", comments (0xffff, 1), 1, 0 },
        { "65535 markers claimed, two there", markers (0xffff, 2), 0, 2 },
        { "fifty chunks each claiming 65535 comments", many, 0, 0 },
        { "65535 comments claimed, the chunk's length past the file's end", lengthPastTheEnd ("COMT"), 0, 0 },
        { "65535 markers claimed, the chunk's length past the file's end", lengthPastTheEnd ("MARK"), 0, 0 },
    };

    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    ScratchFolder scratch;
    constexpr int frames = 100;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (scratch.file ("hostile.aiff"), aiff (frames, c.extra));
        const auto reader = SampleFileReader::create (formats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);

        // The reader makes three entries for each comment and four for each marker it builds.
        const auto& values = reader->metadataValues;
        EXPECT_EQ (values.getValue ("NumCueNotes", "0").getIntValue(), c.notes);
        EXPECT_EQ (values.getValue ("NumCuePoints", "0").getIntValue(), c.cues);
        EXPECT_LE (values.size(), 3 * c.notes + 4 * c.cues + 4);

        juce::AudioBuffer<float> audio (1, frames);
        ASSERT_TRUE (reader->read (&audio, 0, frames, 0, true, true));
        EXPECT_FLOAT_EQ (audio.getSample (0, frames - 1), (float) ((frames - 1) * 64) / 32768.0f);

        // The sampler's sounds read the same file through the same guard.
        Zone zone;
        zone.sampleFile = file;
        const juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formats, 1, false));
        EXPECT_EQ (sound->numFrames, frames);
    }
}

// The FLAC decoder passes over whatever comes before a stream's "fLaC" marker (an ID3v2 tag whole),
// so a stream can sit behind a few hundred bytes of a WAV header; its stated length is held there
// as at the file's start. A kilobyte claiming a billion frames otherwise reads as a million frames
// of made-up silence, which the converter resamples for seconds.
TEST (SampleStreamGuard, FlacLengthIsHeldWhereverTheDecoderFindsTheStream)
{
    constexpr int frames = 3000;
    ScratchFolder scratch;
    MemoryBlock flac;
    flacEncode (soxSynth (scratch.file ("real.wav"), { "-r", "96000", "-c", "1", "-b", "16" }, { String (frames) + "s", "sine", "440" }),
                scratch.file ("real.flac"))
        .loadFileAsData (flac);
    const auto lying = claimingAHugeLength (flac);

    // Bytes before the stream with no 0xff in them, which the decoder could take for a frame.
    MemoryBlock junk;
    for (int i = 0; i < 25; ++i)
        junk.append ("RIFF0000WAVEfmt ", 16);

    struct Case { const char* name; MemoryBlock bytes; };
    const Case cases[] = {
        { "at the start", lying },
        { "behind a WAV-like header", concat ({ junk, lying }) },
        { "behind an ID3v2 tag that holds a decoy marker", concat ({ id3Tag (concat ({ bytesOf ("fLaC"), junk })), lying }) },
        { "behind junk, the length honest", concat ({ junk, flac }) },
    };

    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (scratch.file ("hostile.flac"), c.bytes);
        const auto reader = SampleFileReader::create (formats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);

        // The converter resamples the frames that are there, no more.
        ConvertedSample converted;
        String error;
        ASSERT_TRUE (readSampleAs16Bit44k (file, formats, converted, error)) << error;
        EXPECT_EQ ((double) (converted.bytes.getSize() - 44) / 2.0, std::floor (frames * 44100.0 / 96000.0));

        Zone zone;
        zone.sampleFile = file;
        const juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formats, 1, false));
        EXPECT_EQ (sound->numFrames, frames);
    }
}
