/*
 * Works out what the animation shows from the arguments alone, so nothing is remembered between
 * frames. The measure counter divides the position by samplesPerMeasure, whose lower limit of one
 * sample keeps that division defined. An empty result from knobTarget or beatPulse tells the
 * caller to change nothing.
 */
#include "editor/KnobAnimation.h"

#include <cmath>
#include <limits>

namespace KnobAnimation
{
std::optional<double> knobTarget (bool heldByUser, std::optional<float> laneValue, std::optional<float> parameterValue,
                                  double knobValue)
{
    if (heldByUser)
        return std::nullopt;
    const auto target = laneValue.has_value() ? (double) *laneValue
                        : parameterValue.has_value() ? (double) *parameterValue
                                                     : knobValue;
    // Compared as floats, since the targets are floats: a double's extra digits would otherwise
    // make the knob look changed on every frame.
    if (! std::isfinite (target) || juce::approximatelyEqual ((float) knobValue, (float) target))
        return std::nullopt;
    return target;
}

double samplesPerMeasure (double sampleRate, double tempo, int numerator, int denominator) noexcept
{
    // A tempo, rate or meter that makes no sense still gives a finite measure of a sample or more.
    if (! std::isfinite (tempo))
        tempo = 1.0;
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = 44100.0;
    // 4/4 at 120 and 44100 Hz gives 4 * 60 / 120 * 44100 = 88200 samples; 7/8 gives 77175.
    const auto length = 4.0 / (double) std::max (denominator, 1) * (double) std::max (numerator, 0) * 60.0
                        / std::max (tempo, 1.0) * sampleRate;
    return juce::jlimit (1.0, 1.0e15, length);
}

MeasureCount measureCount (const MeasureInputs& in) noexcept
{
    if (! in.playing)
        return {};

    const auto perMeasure = samplesPerMeasure (in.sampleRate, in.tempo, in.numerator, in.denominator);
    const auto position = std::max ((juce::int64) 0, in.position);
    MeasureCount out;
    // Position 200000 at 88200 per measure is measure 3. The cap leaves room for the added 1.
    out.measure = (int) std::min ((juce::int64) std::numeric_limits<int>::max() - 1,
                                  position / (juce::int64) perMeasure) + 1;
    if (in.loopLengthMeasures.has_value() && *in.loopLengthMeasures > 1.0e-6)
    {
        // The tiny addition keeps rounding from missing a loop that has just completed.
        const auto loops = std::floor ((double) position / perMeasure / *in.loopLengthMeasures + 1.0e-9);
        out.loops = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), loops);
    }
    return out;
}

std::optional<BeatPulse> beatPulse (bool blinkOn, juce::int64 position, juce::int64 beatLength, int beatsPerBar) noexcept
{
    if (! blinkOn)
        return BeatPulse {};
    if (beatLength <= 0)
        return std::nullopt;

    const auto p = std::max ((juce::int64) 0, position);
    const auto beat = p / beatLength;
    const auto fraction = (double) (p % beatLength) / (double) beatLength;
    const auto dark = 1.0 - fraction;
    // Cubing makes the flash fade fast: halfway through the beat the level is 0.125.
    return BeatPulse { (float) (dark * dark * dark), beat % std::max (beatsPerBar, 1) == 0 };
}
} // namespace KnobAnimation
