#include "SamplerVoice.h"

#include "VoiceSampleReads.h"

#include "common/HotLoops.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double bendRangeSemitones = 2.0;
constexpr double bendCentre = 8192.0;
// Far above any gain an instrument means (x 100,000), and low enough that 64 voices of full-scale
// audio stay finite through every stage after the voice.
constexpr double maxZoneGainDb = 100.0;

using VoiceSampleReads::readSample;

inline void smoothTowards (float& value, float target, float keep) noexcept
{
    const auto difference = target - value;

    if (std::abs (difference) < 0.000001f)
        value = target;
    else
        value += difference * (1.0f - keep);
}

template <bool is24Bit, bool isStereoSource>
inline void readFrame (const std::uint8_t* left, const std::uint8_t* right, int frames, double position, float& inL, float& inR) noexcept
{
    const auto i = (int) position;
    const auto j = std::min (i + 1, frames - 1);
    const auto t = (float) (position - (double) i);

    const auto li = readSample<is24Bit> (left, i);
    inL = li + (readSample<is24Bit> (left, j) - li) * t;
    inR = inL;

    if constexpr (isStereoSource)
    {
        const auto ri = readSample<is24Bit> (right, i);
        inR = ri + (readSample<is24Bit> (right, j) - ri) * t;
    }
}
} // namespace

void SamplerVoice::LowPass::setParameters (float cutoffHz, float resonance) noexcept
{
    const auto nyquistSafe = sampleRate * 0.4999;
    const auto cutoff = juce::jlimit (0.0, nyquistSafe, (double) cutoffHz);
    const auto q = std::max ((double) resonance, 0.0001);
    const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const auto k = 1.0 / q;
    const auto c1 = 1.0 / (1.0 + g * (g + k));
    a1 = (float) c1;
    a2 = (float) (g * c1);
    a3 = (float) (g * g * c1);
}

SamplerVoice::SamplerVoice()
{
    filter.setParameters (filterCutoff, filterResonance);
}

SamplerVoice::~SamplerVoice() = default;

bool SamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SamplerSound*> (sound) != nullptr;
}

double SamplerVoice::ratioFor (double note, double bendSemitones) const noexcept
{
    if (currentSound == nullptr)
        return 1.0;

    const auto outputRate = getSampleRate();

    if (outputRate <= 0.0)
        return 0.0;

    return std::pow (2.0, (note - (double) currentSound->zone.rootNote + bendSemitones) / 12.0)
           * currentSound->sampleRate / outputRate;
}

void SamplerVoice::endNote() noexcept
{
    clearCurrentNote();
    currentSound = nullptr;
    envelope.reset();
}

void SamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition)
{
    auto* samplerSound = dynamic_cast<SamplerSound*> (sound);

    playingChannel = 0;

    if (samplerSound == nullptr || samplerSound->numFrames < 1 || samplerSound->audio == nullptr)
    {
        clearCurrentNote();
        currentSound = nullptr;
        return;
    }

    for (int c = 1; c <= 16; ++c)
        if (isPlayingChannel (c))
            playingChannel = c;

    pitchWheel = currentPitchWheelPosition;
    currentSound = samplerSound;

    const auto& zone = samplerSound->zone;
    // Zones hold what their files say; a gain past any real one (up to infinity) or a pan past
    // the sides must still give finite audio, so both are held to what can sound.
    const auto gainDb = std::min (zone.gainDb, maxZoneGainDb);
    const auto gain = gainDb > -100.0 ? (float) std::pow (10.0f, 0.05f * (float) gainDb) : 0.0f;
    const auto pan = zone.pan >= -1.0 ? std::min (zone.pan, 1.0) : -1.0; // NaN sits left, as below -1
    const auto panShare = (float) ((pan + 1.0) * 0.5);
    zoneGainRight = panShare * gain * velocity;
    zoneGainLeft = (1.0f - panShare) * gain * velocity;

    position = 0.0;
    fadeInCount = 0;

    const auto bend = ((double) pitchWheel - bendCentre) / bendCentre * bendRangeSemitones;
    glideStepsLeft = 0;

    if (glideEnabled && glidePending)
    {
        const auto start = ratioFor (glideFromNote, 0.0);
        const auto target = ratioFor ((double) midiNoteNumber, bend);
        pitchRatio = start;
        glideTarget = target;

        if (start <= 0.0 || target <= 0.0)
        {
            pitchRatio = target;
        }
        else
        {
            const auto steps = std::max (1, (int) ((double) glideTime * getSampleRate()));
            glideFactor = std::pow (target / start, 1.0 / (double) steps);
            glideStepsLeft = steps;
        }
    }
    else
    {
        pitchRatio = ratioFor ((double) midiNoteNumber, bend);
    }

    glidePending = false;

    filter.reset();
    filter.setSampleRate (getSampleRate());
    filter.setParameters (filterCutoff, filterResonance);

    envelope.setSampleRate (getSampleRate());
    envelope.reset();
    envelope.setParameters (envelopeParameters);
    envelope.noteOn();
}

void SamplerVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        endNote();
        return;
    }

    // With a release of 0 the envelope goes idle here, and the voice ends on its next sample.
    envelope.noteOff();
}

void SamplerVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchWheel = newPitchWheelValue;
    glideStepsLeft = 0;

    const auto bend = ((double) pitchWheel - bendCentre) / bendCentre * bendRangeSemitones;
    pitchRatio = currentSound != nullptr ? ratioFor ((double) getCurrentlyPlayingNote(), bend) : 1.0;
}

void SamplerVoice::controllerMoved (int, int) {}

void SamplerVoice::setFilter (float cutoffHz, float resonance) noexcept
{
    filterCutoff = cutoffHz;
    filterResonance = resonance;
    filter.setParameters (cutoffHz, resonance);
}

void SamplerVoice::setEnvelope (const VoiceEnvelope::Parameters& parameters) noexcept
{
    envelopeParameters = parameters;
    envelope.setParameters (parameters);
}

SamplerVoice::BlockSource SamplerVoice::makeBlockSource() const noexcept
{
    const auto outputRate = getSampleRate();
    const auto& audio = *currentSound->audio;
    const auto& zone = currentSound->zone;
    const auto frames = currentSound->numFrames;
    const auto stereo = currentSound->numChannels >= 2 && ! audio.right.empty();

    BlockSource source;
    source.left = audio.left.data();
    source.right = stereo ? audio.right.data() : source.left;
    source.frames = frames;
    source.framesD = (double) frames;

    // Loop points come from files unchecked: a loop only counts when its start lies inside the
    // audio, so that the jump back never reads outside it.
    source.loops = zone.loopEnabled && zone.loopStart < zone.loopEnd
                   && zone.loopStart >= 0 && zone.loopStart < (juce::int64) frames;
    source.loopStart = (double) zone.loopStart;
    source.loopEnd = (double) zone.loopEnd;

    source.fadeInLength = std::max (1, (int) (outputRate * 0.002));
    source.endFadeLength = std::max (outputRate * 0.008, 1.0);
    source.keep = std::exp (-1.0f / ((float) std::max (outputRate, 8000.0) * 0.003f));
    return source;
}

// The sample loops are templates, of which the compiler makes no processor-level copies: they are
// inlined into renderAnyFormat, which it copies.
template <bool is24Bit, bool isStereoSource>
VESK_ALWAYS_INLINE void SamplerVoice::renderSamples (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    const auto source = makeBlockSource();

    auto* outL = outputBuffer.getWritePointer (0, startSample);
    auto* outR = outputBuffer.getNumChannels() >= 2 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    auto ended = false;

    for (int done = 0; done < numSamples && ! ended;)
    {
        const auto left = numSamples - done;
        auto run = steadyRunLength (source, left);

        if (run > 0)
        {
            ended = outR != nullptr ? renderSteady<is24Bit, isStereoSource, true> (source, outL + done, outR + done, run)
                                    : renderSteady<is24Bit, isStereoSource, false> (source, outL + done, nullptr, run);
        }
        else
        {
            run = generalRunLength (source, left);
            ended = renderGeneral<is24Bit, isStereoSource> (source, outL + done, outR != nullptr ? outR + done : nullptr, run);
        }

        done += run;
    }

    // A mono source feeds both filter channels the same input, so only channel 0 was run; the
    // other one is kept equal to it.
    if constexpr (! isStereoSource)
    {
        filter.s1[1] = filter.s1[0];
        filter.s2[1] = filter.s2[0];
    }

    if (ended)
        endNote();
}

int SamplerVoice::steadyRunLength (const BlockSource& source, int numSamples) const noexcept
{
    if (channelGain != channelGainTarget || channelPanLeft != channelPanLeftTarget || channelPanRight != channelPanRightTarget
        || fadeOutRemaining >= 1 || fadeInCount < source.fadeInLength || glideStepsLeft > 0 || ! (pitchRatio >= 0.000001))
        return 0;

    if (source.loops)
        return numSamples;

    // The end fade begins once fewer than endFadeLength * ratio frames are left. Samples up to a
    // whole step short of that point are certainly outside it, whatever the rounding of the
    // position's sums.
    const auto stepsToFade = (source.framesD - source.endFadeLength * pitchRatio - position) / pitchRatio;

    if (! (stepsToFade >= 1.0))
        return 0;

    return stepsToFade >= (double) numSamples ? numSamples : (int) stepsToFade;
}

int SamplerVoice::generalRunLength (const BlockSource& source, int numSamples) const noexcept
{
    // Smoothing, the forced fade and the end fade last until the note ends or past the block
    // often enough; fade-in and glide have a known end, after which the steady case may start.
    if (channelGain != channelGainTarget || channelPanLeft != channelPanLeftTarget || channelPanRight != channelPanRightTarget
        || fadeOutRemaining >= 1)
        return numSamples;

    const auto fadeInLeft = std::max (0, source.fadeInLength - fadeInCount);
    const auto bounded = std::max (fadeInLeft, glideStepsLeft);

    return bounded > 0 ? std::min (bounded, numSamples) : numSamples;
}

template <bool is24Bit, bool isStereoSource>
VESK_ALWAYS_INLINE bool SamplerVoice::renderGeneral (const BlockSource& source, float* outL, float* outR, int numSamples) noexcept
{
    const auto keep = source.keep;
    const auto framesD = source.framesD;
    const auto loops = source.loops;

    for (int k = 0; k < numSamples; ++k)
    {
        smoothTowards (channelGain, channelGainTarget, keep);
        smoothTowards (channelPanLeft, channelPanLeftTarget, keep);
        smoothTowards (channelPanRight, channelPanRightTarget, keep);

        if (position >= framesD)
        {
            if (! loops)
                return true;

            position = source.loopStart;
        }

        float inL, inR;
        readFrame<is24Bit, isStereoSource> (source.left, source.right, source.frames, position, inL, inR);

        const auto e = envelope.getNextSample();
        const auto filteredL = filter.process (0, inL);
        const auto filteredR = isStereoSource ? filter.process (1, inR) : filteredL;

        auto u = 1.0f;
        auto lastFadeSample = false;

        if (fadeOutRemaining >= 1)
        {
            u = (float) fadeOutRemaining / (float) fadeOutLength;
            lastFadeSample = fadeOutRemaining == 1;
            --fadeOutRemaining;
        }

        auto w = 1.0f;

        if (fadeInCount < source.fadeInLength)
        {
            ++fadeInCount;
            w = (float) fadeInCount / (float) source.fadeInLength;
        }

        if (! loops)
        {
            // Output samples left before the data ends; the last 8 ms fade out linearly.
            const auto framesLeft = framesD - position;
            const auto ratio = std::max (pitchRatio, 0.000001);

            if (source.endFadeLength * ratio > framesLeft)
                w *= (float) std::max (framesLeft / ratio / source.endFadeLength, 0.0);
        }

        const auto common = channelGain * e * u * w;
        const auto outLeft = filteredL * zoneGainLeft * channelPanLeft * common;
        const auto outRight = filteredR * zoneGainRight * channelPanRight * common;

        if (outR != nullptr)
        {
            outL[k] += outLeft;
            outR[k] += outRight;
        }
        else
        {
            outL[k] += (outLeft + outRight) * 0.5f;
        }

        if (glideStepsLeft > 0)
        {
            pitchRatio *= glideFactor;

            if (--glideStepsLeft == 0)
                pitchRatio = glideTarget;
        }

        position += pitchRatio;

        if (loops && position >= source.loopEnd)
            position = position - source.loopEnd + source.loopStart;

        if (lastFadeSample || ! envelope.isActive())
            return true;
    }

    return false;
}

// The same steps as the general loop with its idle cases left out: gain and pans sit on their
// targets, no fade or glide runs and a one-shot stays before its end fade. The state lives in
// locals so that the stores into the output do not force it back to memory on every sample.
template <bool is24Bit, bool isStereoSource, bool stereoOutput>
VESK_ALWAYS_INLINE bool SamplerVoice::renderSteady (const BlockSource& source, float* outL, float* outR, int numSamples) noexcept
{
    auto run = envelope.getRun();
    auto level = run.value, e = run.value;
    auto active = true;
    auto pos = position;
    const auto ratio = pitchRatio;
    const auto framesD = source.framesD;
    const auto loops = source.loops;
    const auto loopStart = source.loopStart;
    const auto loopEnd = source.loopEnd;

    const auto a1 = filter.a1, a2 = filter.a2, a3 = filter.a3;
    auto s1L = filter.s1[0], s2L = filter.s2[0];
    auto s1R = filter.s1[1], s2R = filter.s2[1];

    const auto gain = channelGain;
    const auto zoneLeft = zoneGainLeft, zoneRight = zoneGainRight;
    const auto panLeft = channelPanLeft, panRight = channelPanRight;

    auto ended = false;

    for (int k = 0; k < numSamples; ++k)
    {
        // Only a loop gets here past the end of the data (a loop end beyond it).
        if (pos >= framesD)
        {
            if (! loops)
            {
                ended = true;
                break;
            }

            pos = loopStart;
        }

        float inL, inR;
        readFrame<is24Bit, isStereoSource> (source.left, source.right, source.frames, pos, inL, inR);

        // The envelope adds its step until the sample on which its stage ends.
        e = level + run.step;

        if (run.sign * e >= run.bound)
        {
            envelope.setValue (level);
            e = envelope.getNextSample();
            run = envelope.getRun();
            level = run.value;
            active = envelope.isActive();
        }
        else
        {
            level = e;
        }

        const auto filteredL = LowPass::step (inL, s1L, s2L, a1, a2, a3);
        const auto filteredR = isStereoSource ? LowPass::step (inR, s1R, s2R, a1, a2, a3) : filteredL;

        const auto common = gain * e;
        const auto outLeft = filteredL * zoneLeft * panLeft * common;
        const auto outRight = filteredR * zoneRight * panRight * common;

        if constexpr (stereoOutput)
        {
            outL[k] += outLeft;
            outR[k] += outRight;
        }
        else
        {
            outL[k] += (outLeft + outRight) * 0.5f;
        }

        pos += ratio;

        if (loops && pos >= loopEnd)
            pos = pos - loopEnd + loopStart;

        if (! active)
        {
            ended = true;
            break;
        }
    }

    // The envelope holds the last value given, as if it had made every sample itself.
    envelope.setValue (e);
    position = pos;
    filter.s1[0] = s1L;
    filter.s2[0] = s2L;

    if constexpr (isStereoSource)
    {
        filter.s1[1] = s1R;
        filter.s2[1] = s2R;
    }

    return ended;
}

VESK_HOT_LOOP void SamplerVoice::renderAnyFormat (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    const auto stereo = currentSound->numChannels >= 2 && ! currentSound->audio->right.empty();

    if (currentSound->is24Bit)
    {
        if (stereo) renderSamples<true, true> (outputBuffer, startSample, numSamples);
        else        renderSamples<true, false> (outputBuffer, startSample, numSamples);
    }
    else
    {
        if (stereo) renderSamples<false, true> (outputBuffer, startSample, numSamples);
        else        renderSamples<false, false> (outputBuffer, startSample, numSamples);
    }
}

void SamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (currentSound == nullptr || currentSound->numFrames < 1 || currentSound->audio == nullptr
        || outputBuffer.getNumChannels() < 1 || numSamples <= 0)
        return;

    renderAnyFormat (outputBuffer, startSample, numSamples);
}
