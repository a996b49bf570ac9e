#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  The arithmetic of the window's 33 ms animation: which value an automatable knob shows, the
    header's measure counter and the metronome icon's flash. The editor reads the published values
    of the processor and the engine and applies the results; nothing here touches a control.
*/
namespace KnobAnimation
{
// The value a knob is set to, or none to leave it alone: while the user holds it, or when it
// already shows the target (the lane's value while it plays, else the parameter's, else its own).
std::optional<double> knobTarget (bool heldByUser, std::optional<float> laneValue, std::optional<float> parameterValue,
                                  double knobValue);

struct MeasureInputs
{
    bool playing = false;
    juce::int64 position = 0; // samples since the start
    double sampleRate = 44100.0;
    double tempo = 120.0;
    int numerator = 4, denominator = 4;
    // The loop length in measures of a looping key/scale arrangement (none when it does not loop).
    std::optional<double> loopLengthMeasures;
};

struct MeasureCount
{
    int measure = 0; // 1-based while playing, 0 stopped
    int loops = 0;   // how many times the arrangement has looped back
};

double samplesPerMeasure (double sampleRate, double tempo, int numerator, int denominator) noexcept;
MeasureCount measureCount (const MeasureInputs& in) noexcept;

struct BeatPulse
{
    float level = 0.0f;
    bool accent = false;
};

// Brightest on each beat and dark just before the next, accented on the bar's first beat; level 0
// with the blink off; none at all (the icon keeps its look) without a beat length.
std::optional<BeatPulse> beatPulse (bool blinkOn, juce::int64 position, juce::int64 beatLength, int beatsPerBar) noexcept;
} // namespace KnobAnimation
