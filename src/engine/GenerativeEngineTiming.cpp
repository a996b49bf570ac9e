#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;
using EngineMath::atLeast;

namespace
{
const GenerativeTemplate& defaultTemplate()
{
    static const GenerativeTemplate t;
    return t;
}

double beatsPerMeasureOf (const GenerativeTemplate& t)
{
    return 4.0 / (double) juce::jmax (1, t.meterDenominator.get()) * (double) t.meterNumerator;
}

double secondsPerBeatOf (const GenerativeTemplate& t)
{
    return 60.0 / GenerativeEngine::limitTemplateTempo (t.tempoBpm);
}

// The exact length of a measure in samples at a given rate.
double measureProduct (const GenerativeTemplate& t, double rate)
{
    return beatsPerMeasureOf (t) * secondsPerBeatOf (t) * rate;
}

int64 roundedAtLeastOne (double samples)
{
    return juce::jmax ((int64) 1, EngineMath::roundHalfAway (samples));
}
} // namespace

double GenerativeEngine::beatsPerMeasure() const
{
    return beatsPerMeasureOf (tmpl.has_value() ? *tmpl : defaultTemplate());
}

int64 GenerativeEngine::measureSamples() const
{
    const auto& t = tmpl.has_value() ? *tmpl : defaultTemplate();
    return EngineMath::truncate (atLeast (measureProduct (t, sampleRate), 1.0));
}

int64 GenerativeEngine::roundedMeasureSamples() const
{
    const auto& t = tmpl.has_value() ? *tmpl : defaultTemplate();
    return roundedAtLeastOne (measureProduct (t, sampleRate));
}

int64 GenerativeEngine::roundedBeatSamples() const
{
    const auto& t = tmpl.has_value() ? *tmpl : defaultTemplate();
    return roundedAtLeastOne (secondsPerBeatOf (t) * sampleRate);
}

double GenerativeEngine::limitTemplateTempo (double bpm) noexcept
{
    return EngineMath::clampNumber (bpm, 1.0, maxTemplateTempo);
}

double GenerativeEngine::templateTempo() const
{
    return limitTemplateTempo (tmpl.has_value() ? tmpl->tempoBpm : defaultTemplate().tempoBpm);
}

//==================================================================================================
int GenerativeEngine::currentKey() const noexcept
{
    return (tmpl.has_value() ? *tmpl : defaultTemplate()).key;
}

int GenerativeEngine::currentMode() const noexcept
{
    return (tmpl.has_value() ? *tmpl : defaultTemplate()).mode;
}

double GenerativeEngine::currentTempo() const noexcept
{
    return (tmpl.has_value() ? *tmpl : defaultTemplate()).tempoBpm;
}

int GenerativeEngine::currentMeterNumerator() const noexcept
{
    return (tmpl.has_value() ? *tmpl : defaultTemplate()).meterNumerator;
}

int GenerativeEngine::currentMeterDenominator() const noexcept
{
    return (tmpl.has_value() ? *tmpl : defaultTemplate()).meterDenominator;
}

//==================================================================================================
double GenerativeEngine::partTempo (const GenerativePart& part) const
{
    const auto tempo = tmpl.has_value() ? tmpl->tempoBpm : defaultTemplate().tempoBpm;
    return EngineMath::clampNumber ((double) part.tempoMultiplier * tempo, 0.01, maxPartTempo);
}

double GenerativeEngine::partBeatLength (const GenerativePart& part) const
{
    return 60.0 / partTempo (part) * sampleRate;
}

double GenerativeEngine::drumStepLength (const GenerativePart& part) const
{
    return drumResolutionBeats (juce::jlimit (0, 5, part.drumResolution)) * partBeatLength (part);
}

double GenerativeEngine::measurePosition (int measure, double beat) const
{
    return (double) (juce::jmax (measure, 1) - 1) + (atLeast (beat, 1.0) - 1.0) / atLeast (beatsPerMeasure(), 0.01);
}

//==================================================================================================
void GenerativeEngine::setSampleRate (double newRate)
{
    if (! std::isfinite (newRate))
        newRate = 0.0;

    if (sampleRate <= 0.0 || newRate <= 0.0)
    {
        sampleRate = newRate;
        reset();
        return;
    }

    if (newRate == sampleRate)
        return;

    const auto g = newRate / sampleRate;
    const auto scale = [g] (int64 x) { return EngineMath::roundHalfEven ((double) x * g); };

    const auto& t = tmpl.has_value() ? *tmpl : defaultTemplate();
    const auto oldMeasure = roundedAtLeastOne (measureProduct (t, sampleRate));
    const auto newMeasure = roundedAtLeastOne (measureProduct (t, newRate));
    const auto oldBeat = roundedAtLeastOne (secondsPerBeatOf (t) * sampleRate);
    const auto newBeat = roundedAtLeastOne (secondsPerBeatOf (t) * newRate);

    // Times on the measure or beat grid move to the same place on the new grid, not to a rounded
    // product, so that a part waiting for measure 3 starts exactly on measure 3.
    const auto onGrid = [&] (int64 x)
    {
        if (x > 0 && x % oldMeasure == 0)
            return x / oldMeasure * newMeasure;
        if (x > 0 && x % oldBeat == 0)
            return x / oldBeat * newBeat;
        return scale (x);
    };

    position = scale (position);
    blockStart = scale (blockStart);
    keyScaleScheduleTime = scale (keyScaleScheduleTime);

    for (auto& n : pendingNoteOns)
    {
        n.start = scale (n.start);
        n.end = scale (n.end);
    }

    // The start of a sounding note moves with its end: the notes' sounding test and the pause
    // rule compare it with the rescaled position.
    for (auto& n : pendingNoteOffs)
    {
        n.start = scale (n.start);
        n.end = scale (n.end);
    }

    for (auto& state : playStates)
    {
        state.nextEventTime = onGrid (state.nextEventTime);
        state.lookAheadWindowEnd = onGrid (state.lookAheadWindowEnd);
        state.midiLoopStart = onGrid (state.midiLoopStart);
        for (auto& interval : state.soundingIntervals)
        {
            interval.start = scale (interval.start);
            interval.end = scale (interval.end);
        }
    }

    sampleRate = newRate;
}

//==================================================================================================
// MIDI loops.

int64 GenerativeEngine::midiOffset (const GenerativePart& part, double beats) const
{
    return EngineMath::truncate (juce::jmax (0.0, beats * partBeatLength (part)));
}

int64 GenerativeEngine::midiPassLength (int part) const
{
    if (! isPart (part) || part >= (int) midiSequences.size() || midiSequences[(size_t) part].notes.empty())
        return 0;

    // The loop's length rounded to whole beats of the template's tempo. A pass of no beats (a
    // short loop in a fast part tempo) would start the next pass where it began and replay its
    // notes without time moving on, so a pass lasts at least one beat.
    const auto beat = roundedBeatSamples();
    const auto loop = midiOffset (tmpl->parts[(size_t) part], midiSequences[(size_t) part].loopLengthBeats);
    return beat * juce::jmax ((int64) 1, EngineMath::roundHalfAway ((double) loop / (double) beat));
}
