#include "processor/Metronome.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Division and remainder rounded towards minus infinity: a counter set to a position before
// the start still finds its beat and its place in the measure.
std::int64_t floorDiv (std::int64_t a, std::int64_t b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floorMod (std::int64_t a, std::int64_t b) noexcept
{
    return a - floorDiv (a, b) * b;
}
} // namespace

void Metronome::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
}

void Metronome::startClick (bool accented) noexcept
{
    const auto frequency = accented ? 1500.0 : 1000.0;
    amplitude = accented ? 0.9f : 0.6f;
    phase = 0.0;
    phaseStep = twoPi * frequency / sampleRate;
    clickIndex = 0;
    samplesLeft = (int) std::lround (sampleRate * 0.04);
    decayConstant = sampleRate * 0.008;
}

void Metronome::process (float* const* channels, int numChannels, int numSamples,
                         bool enabled, float gainDb, double tempoBpm, int numerator, int denominator) noexcept
{
    if (! enabled)
        samplesLeft = 0;

    const auto gain = (double) juce::Decibels::decibelsToGain (gainDb, -100.0f);
    const auto num = numerator > 1 ? numerator : 1;
    const auto den = denominator > 1 ? denominator : 1;
    // Written so that a tempo that is not a number counts as the slowest one.
    const auto tempo = tempoBpm > 1.0 ? tempoBpm : 1.0;
    const auto length = std::max<std::int64_t> (std::llround (4.0 / den * 60.0 / tempo * sampleRate), 1);

    beatLength.store (length, std::memory_order_relaxed);
    beatsPerMeasure.store (num, std::memory_order_relaxed);
    blockStartCounter.store (counter, std::memory_order_relaxed);

    if (! enabled)
    {
        counter += numSamples > 0 ? numSamples : 0;
        return;
    }

    // Where the counter stands in its beat, stepped along instead of divided out every sample.
    auto positionInBeat = floorMod (counter, length);
    auto beat = floorDiv (counter, length);

    for (int i = 0; i < numSamples; ++i)
    {
        if (positionInBeat == 0)
            startClick (floorMod (beat, num) == 0);

        if (samplesLeft > 0)
        {
            const auto s = (float) (std::sin (phase) * std::exp (-clickIndex / decayConstant) * amplitude * gain);
            phase += phaseStep;
            ++clickIndex;
            --samplesLeft;

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] += s;
        }

        ++counter;

        if (++positionInBeat == length)
        {
            positionInBeat = 0;
            ++beat;
        }
    }
}
