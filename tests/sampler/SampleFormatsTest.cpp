/*
 * AIFF-C files named .aifc must decode through the registered formats exactly as sox decodes them,
 * and registering must otherwise leave the framework's basic formats as they are. Each test starts
 * with a manager filled by SetUp, and aifc() makes real files with sox to read through it. The
 * first two tests use that manager directly; the last goes through the engine and the converter,
 * which take no manager from the caller.
 */
#include "SamplerTestSupport.h"
#include "sampler/SampleFormats.h"
#include "sampler/SamplerEngine.h"
#include "sampler/SamplerSound.h"
#include "sampler/SixteenBit44kConverter.h"

#include <cstring>

namespace
{
using namespace SamplerTestSupport;

class SampleFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override    { SampleFormats::registerAll (formats); }

    // A tone made by sox and written by sox as AIFF-C, which it picks by the ".aifc" name.
    File aifc (const String& name, const char* rate, int channels, int bits)
    {
        // Two tones, so that in a stereo file the channels differ and a swap would be caught.
        const auto wav = soxSynth (scratch.file (name + ".wav"), { "-r", rate, "-c", String (channels), "-b", String (bits) },
                                   { "0.2", "sine", "440", "sine", "660" });
        const auto out = scratch.file (name + ".aifc");
        mustRun ({ "sox", wav.getFullPathName(), "-e", "signed-integer", out.getFullPathName() });
        MemoryBlock head;
        out.loadFileAsData (head);
        // An IFF file starts with "FORM" and a four-byte size, so the form type sits at offset 8.
        // Plain AIFF would have "AIFF" there and the tests would prove nothing about AIFF-C.
        EXPECT_EQ (std::memcmp (static_cast<const char*> (head.getData()) + 8, "AIFC", 4), 0) << "sox wrote no AIFF-C";
        return out;
    }

    static Zone zoneOf (const File& file)
    {
        Zone z;
        z.sampleFile = file;
        return z;
    }

    juce::AudioFormatManager formats;
    ScratchFolder scratch;
};
} // namespace

TEST_F (SampleFormatsTest, AiffCNamedAifcDecodesAsSoxDecodesIt)
{
    struct Case { const char* name; const char* rate; int channels; int bits; };
    for (const auto& c : { Case { "mono16", "44100", 1, 16 }, Case { "stereo24", "48000", 2, 24 } })
    {
        SCOPED_TRACE (c.name);
        const auto file = aifc (c.name, c.rate, c.channels, c.bits);
        const juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zoneOf (file), formats, 1, false));
        ASSERT_NE (sound->audio, nullptr);

        const auto bytesPerSample = c.bits / 8;
        // Sox's decoded samples as raw interleaved bytes, split into one byte block per channel,
        // so the comparisons below are bit-exact and sizes are in bytes, not frames.
        const auto reference = deinterleave (soxRaw (file, c.bits, scratch.file ("raw.raw")), c.channels, bytesPerSample);
        EXPECT_EQ (sound->is24Bit, c.bits == 24);
        EXPECT_EQ (sound->numChannels, c.channels);
        EXPECT_EQ (sound->sampleRate, String (c.rate).getDoubleValue());
        EXPECT_EQ ((size_t) sound->numFrames * (size_t) bytesPerSample, reference[0].size());
        EXPECT_TRUE (sound->audio->left == reference[0]);
        if (c.channels == 2)
            EXPECT_TRUE (sound->audio->right == reference[1]);

        // The framework's basic formats alone find no format for the name.
        juce::AudioFormatManager basic;
        basic.registerBasicFormats();
        // A sound whose file finds no format is still constructed; only its audio is null.
        EXPECT_EQ (juce::ReferenceCountedObjectPtr<SamplerSound> (new SamplerSound (zoneOf (file), basic, 1, false))->audio, nullptr);
    }
}

TEST_F (SampleFormatsTest, TheBasicFormatsInTheirOrderWithAifcClaimedByAiff)
{
    juce::AudioFormatManager basic;
    basic.registerBasicFormats();
    // Equal counts are required first, because the loop uses one index for both managers.
    ASSERT_EQ (formats.getNumKnownFormats(), basic.getNumKnownFormats());

    for (int i = 0; i < basic.getNumKnownFormats(); ++i)
    {
        auto* ours = formats.getKnownFormat (i);
        auto* theirs = basic.getKnownFormat (i);
        SCOPED_TRACE (theirs->getFormatName().toStdString());
        EXPECT_EQ (ours->getFormatName(), theirs->getFormatName());

        auto extensions = theirs->getFileExtensions();
        // Only the AIFF entry may differ from the basic list, and only by this one extension added
        // at the end.
        if (theirs->getFormatName() == juce::AiffAudioFormat().getFormatName())
            extensions.add (".aifc");
        EXPECT_EQ (ours->getFileExtensions(), extensions);
    }

    EXPECT_EQ (formats.getDefaultFormat()->getFormatName(), juce::WavAudioFormat().getFormatName());
    // Asked in capitals, so the lookup must ignore case.
    ASSERT_NE (formats.findFormatForFileExtension (".AIFC"), nullptr);
    EXPECT_EQ (formats.findFormatForFileExtension (".AIFC")->getFormatName(), juce::AiffAudioFormat().getFormatName());
}

// The sampler engine and the 16-bit 44.1 kHz converter open sample files by name with their own
// format managers.
TEST_F (SampleFormatsTest, TheEngineAndTheConverterReadAifcZones)
{
    const auto file = aifc ("zone", "48000", 2, 24);

    SamplerEngine engine;
    auto instrument = std::make_unique<Instrument>();
    instrument->zones.push_back (zoneOf (file));
    ASSERT_TRUE (engine.installInstrument (1, std::move (instrument)));
    ASSERT_EQ (engine.getSynth().getNumSoundsInList(), 1);
    const auto* sound = engine.getSynth().getSamplerSound (0);
    ASSERT_NE (sound, nullptr);
    // 0.2 s x 48000 = 9600 frames: the engine keeps the file's own rate.
    EXPECT_EQ (sound->numFrames, 9600);

    MemoryBlock converted;
    double ratio = 0.0;
    String error;
    ASSERT_TRUE (makeSixteenBit44kConverter() (zoneOf (file), converted, ratio, error)) << error;
    // The ratio is new rate over old, 0.91875, the factor that turns a frame position in the
    // source into one in the converted sample.
    EXPECT_EQ (ratio, 44100.0 / 48000.0);
    EXPECT_EQ (std::memcmp (converted.getData(), "RIFF", 4), 0);
}
