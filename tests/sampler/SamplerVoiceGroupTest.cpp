#include "SamplerTestSupport.h"
#include "sampler/SamplerVoiceGroup.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Voices rendered together in lanes must sound as each one rendered alone. Two identical sets of
// voices play the same score into the same buffers, one voice by one, the other through the
// group; their sums agree to within float rounding on every sample, and their notes end on the
// same blocks.
namespace
{
using namespace SamplerTestSupport;

constexpr double outputRate = 48000.0;

struct Score
{
    int sound;             // index into the fixture's sounds
    int note;
    int startBlock;
    bool glide;
    int releaseAtBlock, fadeAtBlock, gainChangeAtBlock;
    juce::ADSR::Parameters envelope;
};

class Fixture
{
public:
    Fixture()
    {
        formats.registerBasicFormats();

        struct Kind { int bits, channels; bool loop; juce::int64 loopEnd; };
        const Kind kinds[] {
            { 16, 2, true, 20000 },     // stereo 16-bit loop
            { 16, 1, true, 1000000 },   // mono 16-bit loop whose end lies past the data
            { 24, 2, false, 0 },        // stereo 24-bit one-shot
            { 24, 1, true, 25000 },     // mono 24-bit loop
            { 16, 1, false, 0 },        // mono 16-bit one-shot
        };

        for (const auto& kind : kinds)
            sounds.push_back (makeSound (kind.bits, kind.channels, kind.loop, kind.loopEnd));
    }

    std::vector<juce::ReferenceCountedObjectPtr<SamplerSound>> sounds;

private:
    juce::ReferenceCountedObjectPtr<SamplerSound> makeSound (int bits, int channels, bool loop, juce::int64 loopEnd)
    {
        const auto file = scratch.file ("group" + String (bits) + "_" + String (channels) + ".wav");

        if (! file.existsAsFile())
        {
            juce::AudioBuffer<float> data (channels, 30000);
            juce::Random random (11);

            for (int k = 0; k < data.getNumSamples(); ++k)
                for (int ch = 0; ch < channels; ++ch)
                    data.setSample (ch, k, 0.4f * std::sin (0.027f * (float) k * (float) (ch + 1)) + 0.2f * std::sin (0.0009f * (float) k)
                                               + 0.1f * (random.nextFloat() - 0.5f));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                                  (unsigned int) channels, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
        }

        Zone zone;
        zone.sampleFile = file;
        zone.rootNote = 60;
        zone.loopEnabled = loop;
        zone.loopStart = 2000;
        zone.loopEnd = loopEnd;
        zone.pan = -0.2;
        return new SamplerSound (zone, formats, 1, false);
    }

    ScratchFolder scratch { "vesk-voice-group-test" };
    juce::AudioFormatManager formats;
};

void start (SamplerVoice& v, const Score& s, SamplerSound* sound, int index)
{
    v.setCurrentPlaybackSampleRate (outputRate);
    v.envelopeParameters = s.envelope;
    v.filterCutoff = 1500.0f + 400.0f * (float) index;
    v.filterResonance = 0.6f + 0.1f * (float) (index % 7);
    v.channelGain = v.channelGainTarget = 0.5f + 0.02f * (float) index;
    v.channelPanLeft = v.channelPanLeftTarget = 1.0f;
    v.channelPanRight = v.channelPanRightTarget = 0.6f;

    if (s.glide)
    {
        v.glideEnabled = true;
        v.glidePending = true;
        v.glideFromNote = 52.0;
        v.glideTime = 0.03f;
    }

    v.startNote (s.note, 0.7f + 0.01f * (float) index, sound, 8192 + 97 * index);
}

TEST (SamplerVoiceGroup, SoundsAsEveryVoiceRenderedAlone)
{
    const juce::ADSR::Parameters slow { 0.05f, 0.2f, 0.6f, 0.1f };
    const juce::ADSR::Parameters quick { 0.003f, 0.004f, 0.5f, 0.004f };   // stages end inside blocks
    const juce::ADSR::Parameters flat { 0.0f, 0.0f, 1.0f, 0.0f };          // sustain from the start, no release
    const juce::ADSR::Parameters decayOnly { 0.0f, 0.03f, 0.3f, 0.02f };

    // Eight or more voices of one format fill a whole group; the rest make groups with empty
    // lanes, or a single voice that renders alone.
    const Score score[] {
        { 0, 60, 0, false, 40, -1, -1, slow },
        { 0, 64, 0, false, -1, -1, -1, quick },
        { 0, 67, 1, false, 12, -1, -1, quick },
        { 0, 55, 2, false, -1, 30, -1, slow },       // forced fade
        { 0, 72, 0, false, -1, -1, 20, slow },       // gain and pan change
        { 0, 48, 3, true, -1, -1, -1, slow },        // glide
        { 0, 62, 0, false, 25, -1, -1, flat },       // release of 0: ends at once
        { 0, 59, 5, false, -1, -1, -1, decayOnly },
        { 0, 66, 0, false, 33, -1, -1, decayOnly },
        { 0, 70, 7, false, -1, -1, -1, quick },
        { 1, 61, 0, false, 30, -1, -1, slow },
        { 1, 68, 0, false, -1, -1, -1, quick },
        { 1, 57, 4, true, 45, -1, -1, slow },
        { 2, 65, 0, false, -1, -1, -1, slow },       // one-shots run into their end fade
        { 2, 76, 1, false, -1, -1, -1, quick },
        { 2, 58, 9, false, -1, 20, -1, slow },
        { 3, 63, 0, false, 50, -1, -1, decayOnly },
        { 3, 69, 2, false, -1, -1, -1, quick },
        { 3, 71, 0, false, -1, -1, 15, slow },
        { 4, 60, 6, false, -1, -1, -1, quick },
    };
    constexpr int voiceCount = (int) std::size (score);

    // Voice i plays into buffer i % buffers: lanes then add into buffers of their own.
    struct Run { const char* name; int blockSize; int outputChannels; int buffers; };
    const Run runs[] {
        { "stereo output, 512-sample blocks", 512, 2, 1 },
        { "stereo output, odd blocks", 37, 2, 1 },
        { "mono output", 256, 1, 1 },
        { "two stereo buffers", 512, 2, 2 },
        { "three mono buffers, odd blocks", 45, 1, 3 },
    };

    Fixture fixture;

    for (const auto& run : runs)
    {
        std::vector<std::unique_ptr<SamplerVoice>> alone, grouped;

        for (int i = 0; i < voiceCount; ++i)
        {
            alone.push_back (std::make_unique<SamplerVoice>());
            grouped.push_back (std::make_unique<SamplerVoice>());
        }

        std::vector<juce::AudioBuffer<float>> expected, actual;

        for (int i = 0; i < run.buffers; ++i)
        {
            expected.emplace_back (run.outputChannels, run.blockSize + 3);
            actual.emplace_back (run.outputChannels, run.blockSize + 3);
        }

        const auto blocks = 90000 / run.blockSize;
        auto peak = 0.0f, worst = 0.0f;
        auto inLanes = 0;

        for (int b = 0; b < blocks; ++b)
        {
            // Block numbers in the score count 512-sample blocks.
            const auto scoreBlock = [&] (int at) { return at >= 0 && b == at * 512 / run.blockSize; };
            const auto firstOfScoreBlock = b == 0 || (b * run.blockSize) / 512 != ((b - 1) * run.blockSize) / 512;

            for (int i = 0; i < voiceCount; ++i)
            {
                const auto& s = score[(size_t) i];

                for (auto* v : { alone[(size_t) i].get(), grouped[(size_t) i].get() })
                {
                    if (! firstOfScoreBlock)
                        continue;
                    if (scoreBlock (s.startBlock))
                        start (*v, s, fixture.sounds[(size_t) s.sound].get(), i);
                    if (scoreBlock (s.releaseAtBlock))
                        v->stopNote (1.0f, true);
                    if (scoreBlock (s.fadeAtBlock))
                        v->fadeOutLength = v->fadeOutRemaining = 300;
                    if (scoreBlock (s.gainChangeAtBlock))
                    {
                        v->channelGainTarget = 0.2f;
                        v->channelPanRightTarget = 1.0f;
                    }
                }
            }

            // Each block starts a few samples into its buffer.
            for (int i = 0; i < run.buffers; ++i)
            {
                expected[(size_t) i].clear();
                actual[(size_t) i].clear();
            }

            for (int i = 0; i < voiceCount; ++i)
                if (alone[(size_t) i]->currentSound != nullptr)
                    alone[(size_t) i]->renderNextBlock (expected[(size_t) (i % run.buffers)], 3, run.blockSize);

            SamplerVoiceGroup::Entry playing[voiceCount];
            auto count = 0;

            for (int i = 0; i < voiceCount; ++i)
                if (grouped[(size_t) i]->currentSound != nullptr)
                    playing[count++] = { grouped[(size_t) i].get(), &actual[(size_t) (i % run.buffers)] };

            inLanes += SamplerVoiceGroup::render (playing, count, 3, run.blockSize);

            for (int i = 0; i < run.buffers; ++i)
            {
                for (int ch = 0; ch < run.outputChannels; ++ch)
                {
                    EXPECT_EQ (actual[(size_t) i].getSample (ch, 0), 0.0f) << run.name;

                    for (int k = 0; k < run.blockSize; ++k)
                    {
                        const auto want = expected[(size_t) i].getSample (ch, 3 + k);
                        peak = std::max (peak, std::abs (want));
                        worst = std::max (worst, std::abs (actual[(size_t) i].getSample (ch, 3 + k) - want));
                    }
                }
            }

            for (int i = 0; i < voiceCount; ++i)
                ASSERT_EQ (grouped[(size_t) i]->currentSound != nullptr, alone[(size_t) i]->currentSound != nullptr)
                    << run.name << ", voice " << i << ", block " << b;
        }

        EXPECT_GT (peak, 0.1f) << run.name;
        EXPECT_LE (worst, peak * 1.0e-6f) << run.name;
        EXPECT_GT (inLanes, 4 * blocks) << run.name;   // voices took lanes, not only the lone path

        // The grouped voices carry on from the same state as the lone ones.
        for (int i = 0; i < voiceCount; ++i)
        {
            const auto& a = *alone[(size_t) i];
            const auto& g = *grouped[(size_t) i];

            if (a.currentSound == nullptr)
                continue;

            EXPECT_EQ (g.position, a.position) << run.name << ", voice " << i;
            EXPECT_NEAR (g.filter.s2[1], a.filter.s2[1], 1.0e-6f) << run.name << ", voice " << i;
        }
    }
}
} // namespace
