#include "SamplerTestSupport.h"
#include "sampler/SampleFileReader.h"
#include "sampler/SampleFormats.h"
#include "sampler/SamplerSound.h"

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
