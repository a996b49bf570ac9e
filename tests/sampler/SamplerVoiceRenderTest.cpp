/*
 * Renders each case of a table with two voices prepared alike: one through renderNextBlock, a
 * block at a time, the other stepped by referenceSample on the voice's own fields. Releases, fades
 * and new targets reach both at the start of the same block, so their states stay in step. The
 * largest difference is judged against the loudest expected sample, and after each block the voice
 * must have dropped its sound exactly if the reference has ended. The sounds come from a fixture
 * that writes noisy test WAVs on first use.
 */
#include "SamplerTestSupport.h"
#include "sampler/SamplerVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The voice renders most samples through a loop that leaves out the fades, the glide and the gain
// smoothing, and runs the filter once for a mono source. These tests hold its output to a plain
// render that does every step on every sample, over the cases that move in and out of that loop.
namespace
{
using namespace SamplerTestSupport;

constexpr double outputRate = 48000.0;

// Every step of the voice, one sample at a time, on the state of a voice started like the one
// under test. Returns false once the note has ended.
bool referenceSample (SamplerVoice& v, float& outLeft, float& outRight)
{
    const auto& sound = *v.currentSound;
    const auto& audio = *sound.audio;
    const auto stereo = sound.numChannels >= 2 && ! audio.right.empty();
    const auto frames = sound.numFrames;
    const auto& zone = sound.zone;
    // The loop end isn't checked against the data, so a loop may end past the last frame; the
    // position check below then makes the jump.
    const auto loops = zone.loopEnabled && zone.loopStart < zone.loopEnd && zone.loopStart >= 0 && zone.loopStart < frames;

    auto read = [&] (const std::vector<std::uint8_t>& data, int index)
    {
        if (sound.is24Bit)
        {
            const auto* p = data.data() + 3 * index;
            // The three bytes go into the top of a 32-bit word, so that the shift back down by 8
            // extends the sign: 00 00 80 becomes 0x80000000, then -8388608, and reads as -1.0.
            return (float) ((std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8)
                   / 8388608.0f;
        }

        const auto* p = data.data() + 2 * index;
        return (float) (std::int16_t) (std::uint16_t) (p[0] | (p[1] << 8)) / 32768.0f;
    };

    // One-pole smoothing with a 3 ms time constant, 144 samples: each step covers about 0.7 % of
    // the distance left. Within 0.000001 the value snaps to its target, which it would otherwise
    // only approach.
    auto smooth = [keep = std::exp (-1.0f / ((float) outputRate * 0.003f))] (float& value, float target)
    {
        value = std::abs (target - value) < 0.000001f ? target : value + (target - value) * (1.0f - keep);
    };

    smooth (v.channelGain, v.channelGainTarget);
    smooth (v.channelPanLeft, v.channelPanLeftTarget);
    smooth (v.channelPanRight, v.channelPanRightTarget);

    // Checked before any read, so that i stays inside the data. A loop ending at 1000000 over
    // 30000 frames jumps here, to exactly its start and without the fraction. A one-shot ends here
    // with the outputs untouched.
    if (v.position >= frames)
    {
        if (! loops)
            return false;

        v.position = (double) zone.loopStart;
    }

    const auto i = (int) v.position;
    // The last frame interpolates with itself. At the end of a loop the neighbour is the next
    // frame in the data, not the loop start.
    const auto j = std::min (i + 1, frames - 1);
    const auto t = (float) (v.position - i);
    const auto& rightData = stereo ? audio.right : audio.left;
    const auto inL = read (audio.left, i) + (read (audio.left, j) - read (audio.left, i)) * t;
    const auto inR = read (rightData, i) + (read (rightData, j) - read (rightData, i)) * t;

    const auto e = v.envelope.getNextSample();
    const auto filteredL = v.filter.process (0, inL);
    const auto filteredR = v.filter.process (1, inR);

    auto u = 1.0f;
    // Taken before the count goes down: a fade of 240 runs from 240/240 to 1/240, and that last
    // sample is still heard before the note ends.
    const auto lastFadeSample = v.fadeOutRemaining == 1;

    if (v.fadeOutRemaining >= 1)
        u = (float) v.fadeOutRemaining-- / (float) v.fadeOutLength;

    const auto fadeInLength = (int) (outputRate * 0.002);
    auto w = 1.0f;

    // Counts up before dividing, so the 96 samples of the fade-in go from 1/96 to exactly 1.
    if (v.fadeInCount < fadeInLength)
        w = (float) ++v.fadeInCount / (float) fadeInLength;

    const auto endFadeLength = outputRate * 0.008;
    const auto framesLeft = frames - v.position;

    // The fade is 384 output samples long whatever the pitch: at a ratio of 2 it starts with fewer
    // than 768 frames left, and 384 frames left give a gain of 0.5.
    if (! loops && endFadeLength * v.pitchRatio > framesLeft)
        w *= (float) std::max (framesLeft / v.pitchRatio / endFadeLength, 0.0);

    const auto common = v.channelGain * e * u * w;
    outLeft = filteredL * v.zoneGainLeft * v.channelPanLeft * common;
    outRight = filteredR * v.zoneGainRight * v.channelPanRight * common;

    // The last step sets the target itself, so rounding from the repeated multiplication doesn't
    // stay in the pitch. The new ratio already applies to the advance below.
    if (v.glideStepsLeft > 0)
        v.pitchRatio = --v.glideStepsLeft == 0 ? v.glideTarget : v.pitchRatio * v.glideFactor;

    v.position += v.pitchRatio;

    // Keeps the overshoot: with a loop from 2000 to 20000, position 20000.4 becomes 2000.4.
    if (loops && v.position >= (double) zone.loopEnd)
        v.position = v.position - (double) zone.loopEnd + (double) zone.loopStart;

    return ! lastFadeSample && v.envelope.isActive();
}

struct Case
{
    const char* name;
    int bits, channels;
    bool loop;
    juce::int64 loopEnd;       // beyond the data: the loop jumps back where the data ends
    int note;
    bool glide;
    int blockSize;
    int outputChannels;
    // Block numbers from 0; -1 means the event doesn't happen.
    int releaseAtBlock, fadeAtBlock, gainChangeAtBlock, cutoffChangeAtBlock;
    float attack;
};

class Fixture
{
public:
    Fixture()
    {
        formats.registerBasicFormats();
    }

    // Two tones and a little noise, so that interpolation and the filter both have work to do.
    juce::ReferenceCountedObjectPtr<SamplerSound> sound (const Case& c)
    {
        // Cases of the same width and channel count share a file, since loop and pitch aren't part
        // of the data.
        const auto file = scratch.file ("render" + String (c.bits) + "_" + String (c.channels) + ".wav");

        if (! file.existsAsFile())
        {
            juce::AudioBuffer<float> data (c.channels, 30000);
            juce::Random random (7);

            for (int k = 0; k < data.getNumSamples(); ++k)
                for (int ch = 0; ch < c.channels; ++ch)
                    data.setSample (ch, k, 0.4f * std::sin (0.031f * (float) k * (float) (ch + 1)) + 0.2f * std::sin (0.0007f * (float) k)
                                               + 0.1f * (random.nextFloat() - 0.5f));

            juce::WavAudioFormat wav;
            // The writer owns the stream, and its destruction at the end of this block completes
            // the file before SamplerSound opens it.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                                  (unsigned int) c.channels, c.bits, {}, 0));
            writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
        }

        Zone zone;
        zone.sampleFile = file;
        zone.rootNote = 60;
        zone.loopEnabled = c.loop;
        zone.loopStart = 2000;
        zone.loopEnd = c.loopEnd;
        zone.pan = 0.3;
        return new SamplerSound (zone, formats, 1, false);
    }

    ScratchFolder scratch { "vesk-voice-render-test" };
    juce::AudioFormatManager formats;
};

// Gains start at their targets, so smoothing has nothing to do until a case moves a target. The
// unequal pans would show up swapped sides.
void prepare (SamplerVoice& v, const Case& c, SamplerSound* sound)
{
    v.setCurrentPlaybackSampleRate (outputRate);
    v.envelopeParameters = { c.attack, 0.05f, 0.6f, 0.04f };
    v.filterCutoff = 2500.0f;
    v.filterResonance = 1.4f;
    v.channelGain = v.channelGainTarget = 0.8f;
    v.channelPanLeft = v.channelPanLeftTarget = 1.0f;
    v.channelPanRight = v.channelPanRightTarget = 0.7f;

    if (c.glide)
    {
        v.glideEnabled = true;
        v.glidePending = true;
        v.glideFromNote = 55.0;
        v.glideTime = 0.02f;
    }

    v.startNote (c.note, 0.9f, sound, 8192 + 900);
}

TEST (SamplerVoiceRender, MatchesThePlainRenderSampleForSample)
{
    // Event times depend on the block size: block 3 of 300 samples is sample 900, well inside an
    // attack of 0.2 s (9600 samples).
    const Case cases[] {
        { "mono 16-bit one-shot to its end fade", 16, 1, false, 0, 67, false, 512, 2, -1, -1, -1, -1, 0.0f },
        { "stereo 16-bit one-shot to its end fade", 16, 2, false, 0, 72, false, 480, 2, -1, -1, -1, -1, 0.01f },
        { "mono 24-bit one-shot, odd blocks", 24, 1, false, 0, 64, false, 37, 2, -1, -1, -1, -1, 0.0f },
        { "stereo 24-bit loop", 24, 2, true, 20000, 62, false, 512, 2, -1, -1, -1, -1, 0.3f },
        { "mono 16-bit loop past the data", 16, 1, true, 1000000, 70, false, 256, 2, -1, -1, -1, -1, 0.0f },
        { "mono loop, mono output", 16, 1, true, 25000, 60, false, 512, 1, -1, -1, -1, -1, 0.0f },
        { "glide", 16, 1, false, 0, 63, true, 128, 2, -1, -1, -1, -1, 0.0f },
        { "release mid-note", 16, 1, true, 20000, 60, false, 512, 2, 20, -1, -1, -1, 0.0f },
        { "release during the attack", 24, 2, true, 20000, 60, false, 300, 2, 3, -1, -1, -1, 0.2f },
        { "forced fade", 16, 1, true, 20000, 61, false, 64, 2, -1, 100, -1, -1, 0.0f },
        { "gain and pan change mid-note", 16, 2, true, 20000, 58, false, 512, 2, -1, -1, 10, -1, 0.0f },
        { "cutoff change mid-note", 16, 1, true, 20000, 58, false, 512, 2, -1, -1, -1, 12, 0.0f },
    };

    Fixture fixture;

    for (const auto& c : cases)
    {
        auto sound = fixture.sound (c);
        ASSERT_GT (sound->numFrames, 0) << c.name;
        ASSERT_EQ (sound->is24Bit, c.bits == 24) << c.name;

        SamplerVoice voice, reference;
        prepare (voice, c, sound.get());
        prepare (reference, c, sound.get());

        juce::AudioBuffer<float> out (c.outputChannels, c.blockSize + 3);
        const auto blocks = 60000 / c.blockSize;
        auto referenceSounding = true;
        auto peak = 0.0f, worst = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            for (auto* v : { &voice, &reference })
            {
                if (b == c.releaseAtBlock)
                    v->stopNote (1.0f, true);
                // With blocks of 64, the 240 samples end 48 samples into the fourth block, so the
                // voice must stop mid-block.
                if (b == c.fadeAtBlock)
                    v->fadeOutLength = v->fadeOutRemaining = 240;
                if (b == c.gainChangeAtBlock)
                {
                    v->channelGainTarget = 0.3f;
                    v->channelPanRightTarget = 1.0f;
                }
                if (b == c.cutoffChangeAtBlock)
                    v->setFilter (600.0f, 0.9f);
            }

            // The block starts a few samples into the buffer, on a running sum.
            out.clear();
            out.setSample (0, 3, 0.25f);
            voice.renderNextBlock (out, 3, c.blockSize);
            // A render that overwrote the buffer instead of adding to it would leave this sample
            // 0.25 too low.
            out.setSample (0, 3, out.getSample (0, 3) - 0.25f);

            for (int k = 0; k < c.blockSize; ++k)
            {
                float l = 0.0f, r = 0.0f;

                // Once the reference has ended, l and r stay zero, so the voice must be silent for
                // the rest of the block and after it.
                if (referenceSounding)
                    referenceSounding = referenceSample (reference, l, r);

                // Mono output is the mean of both sides: 0.4 and 0.2 give 0.3.
                const float expected[2] { c.outputChannels == 2 ? l : (l + r) * 0.5f, r };

                for (int ch = 0; ch < c.outputChannels; ++ch)
                {
                    peak = std::max (peak, std::abs (expected[ch]));
                    worst = std::max (worst, std::abs (out.getSample (ch, 3 + k) - expected[ch]));
                }
            }

            ASSERT_EQ (voice.currentSound != nullptr, referenceSounding) << c.name << " block " << b;
        }

        // Without this, two silent renders would pass.
        EXPECT_GT (peak, 0.01f) << c.name;
        EXPECT_LE (worst, peak * 1.0e-6f) << c.name;

        if (c.blockSize == 128 && c.glide)
        {
            EXPECT_EQ (voice.glideStepsLeft, 0) << c.name;
        }

        // A mono source leaves both filter channels alike.
        if (c.channels == 1 && voice.currentSound != nullptr)
        {
            // Compared exactly: a second channel left behind would resume from old state when both
            // are filtered again.
            EXPECT_EQ (voice.filter.s1[1], voice.filter.s1[0]) << c.name;
            EXPECT_EQ (voice.filter.s2[1], voice.filter.s2[0]) << c.name;
        }
    }
}
} // namespace
