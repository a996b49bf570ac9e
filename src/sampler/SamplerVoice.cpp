#include "SamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double bendRangeSemitones = 2.0;
constexpr double bendCentre = 8192.0;

inline float readSample16 (const std::uint8_t* data, int index) noexcept
{
    const auto* p = data + 2 * index;
    return (float) (std::int16_t) (std::uint16_t) (p[0] | (p[1] << 8)) * (1.0f / 32768.0f);
}

inline float readSample24 (const std::uint8_t* data, int index) noexcept
{
    const auto* p = data + 3 * index;
    const auto v = (std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8;
    return (float) v * (1.0f / 8388608.0f);
}

template <bool is24Bit>
inline float readSample (const std::uint8_t* data, int index) noexcept
{
    if constexpr (is24Bit)
        return readSample24 (data, index);
    else
        return readSample16 (data, index);
}

inline void smoothTowards (float& value, float target, float keep) noexcept
{
    const auto difference = target - value;

    if (std::abs (difference) < 0.000001f)
        value = target;
    else
        value += difference * (1.0f - keep);
}
} // namespace

void SamplerVoice::LowPass::setParameters (float cutoffHz, float resonance) noexcept
{
    const auto nyquistSafe = sampleRate * 0.4999;
    const auto cutoff = juce::jlimit (0.0, nyquistSafe, (double) cutoffHz);
    const auto q = std::max ((double) resonance, 0.0001);
    g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    R2 = (float) (1.0 / q);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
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

    if (samplerSound == nullptr || samplerSound->numFrames < 1 || samplerSound->audio == nullptr)
    {
        clearCurrentNote();
        currentSound = nullptr;
        return;
    }

    pitchWheel = currentPitchWheelPosition;
    currentSound = samplerSound;

    const auto& zone = samplerSound->zone;
    const auto gain = zone.gainDb > -100.0 ? (float) std::pow (10.0f, 0.05f * (float) zone.gainDb) : 0.0f;
    const auto panShare = (float) ((zone.pan + 1.0) * 0.5);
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

void SamplerVoice::setEnvelope (const juce::ADSR::Parameters& parameters) noexcept
{
    envelopeParameters = parameters;
    envelope.setParameters (parameters);
}

void SamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (currentSound == nullptr || currentSound->numFrames < 1 || currentSound->audio == nullptr
        || outputBuffer.getNumChannels() < 1 || numSamples <= 0)
        return;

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

template <bool is24Bit, bool isStereoSource>
void SamplerVoice::renderSamples (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    const auto outputRate = getSampleRate();
    const auto keep = std::exp (-1.0f / ((float) std::max (outputRate, 8000.0) * 0.003f));

    const auto& audio = *currentSound->audio;
    const auto* left = audio.left.data();
    const auto* right = isStereoSource ? audio.right.data() : left;
    const auto frames = currentSound->numFrames;
    const auto framesD = (double) frames;

    // Loop points come from files unchecked: a loop only counts when its start lies inside the
    // audio, so that the jump back never reads outside it.
    const auto& zone = currentSound->zone;
    const auto loops = zone.loopEnabled && zone.loopStart < zone.loopEnd
                       && zone.loopStart >= 0 && zone.loopStart < (juce::int64) frames;
    const auto loopStart = (double) zone.loopStart;
    const auto loopEnd = (double) zone.loopEnd;

    const auto fadeInLength = std::max (1, (int) (outputRate * 0.002));
    const auto endFadeLength = std::max (outputRate * 0.008, 1.0);

    auto* outL = outputBuffer.getWritePointer (0, startSample);
    auto* outR = outputBuffer.getNumChannels() >= 2 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    for (int k = 0; k < numSamples; ++k)
    {
        smoothTowards (channelGain, channelGainTarget, keep);
        smoothTowards (channelPanLeft, channelPanLeftTarget, keep);
        smoothTowards (channelPanRight, channelPanRightTarget, keep);

        if (position >= framesD)
        {
            if (! loops)
            {
                endNote();
                return;
            }

            position = loopStart;
        }

        const auto i = (int) position;
        const auto j = std::min (i + 1, frames - 1);
        const auto t = (float) (position - (double) i);

        const auto li = readSample<is24Bit> (left, i);
        auto inL = li + (readSample<is24Bit> (left, j) - li) * t;
        auto inR = inL;

        if constexpr (isStereoSource)
        {
            const auto ri = readSample<is24Bit> (right, i);
            inR = ri + (readSample<is24Bit> (right, j) - ri) * t;
        }

        const auto e = envelope.getNextSample();
        const auto filteredL = filter.process (0, inL);
        const auto filteredR = filter.process (1, inR);

        auto u = 1.0f;
        auto lastFadeSample = false;

        if (fadeOutRemaining >= 1)
        {
            u = (float) fadeOutRemaining / (float) fadeOutLength;
            lastFadeSample = fadeOutRemaining == 1;
            --fadeOutRemaining;
        }

        auto w = 1.0f;

        if (fadeInCount < fadeInLength)
        {
            ++fadeInCount;
            w = (float) fadeInCount / (float) fadeInLength;
        }

        if (! loops)
        {
            // Output samples left before the data ends; the last 8 ms fade out linearly.
            const auto framesLeft = framesD - position;
            const auto ratio = std::max (pitchRatio, 0.000001);

            if (endFadeLength * ratio > framesLeft)
                w *= (float) std::max (framesLeft / ratio / endFadeLength, 0.0);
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

        if (loops && position >= loopEnd)
            position = position - loopEnd + loopStart;

        if (lastFadeSample || ! envelope.isActive())
        {
            endNote();
            return;
        }
    }
}

template void SamplerVoice::renderSamples<false, false> (juce::AudioBuffer<float>&, int, int) noexcept;
template void SamplerVoice::renderSamples<false, true> (juce::AudioBuffer<float>&, int, int) noexcept;
template void SamplerVoice::renderSamples<true, false> (juce::AudioBuffer<float>&, int, int) noexcept;
template void SamplerVoice::renderSamples<true, true> (juce::AudioBuffer<float>&, int, int) noexcept;
