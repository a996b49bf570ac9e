#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

/*  The voice's linear ADSR envelope. Its values are the framework's juce::ADSR's, sample for sample
    (the same rates, the same float sums, the same stage changes), but between two stage changes
    every sample is the previous one plus a fixed step. The render loops use that: they take the
    step and the stage's end as plain numbers, add the step on every sample, and come back here only
    on the sample where a stage ends, instead of switching on the stage for every sample.
*/
class VoiceEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    /** The course of the current stage: while `sign * (value + step) < bound`, the next sample is
        `value + step` and the stage goes on; otherwise that sample needs getNextSample(). A stage
        that never ends by itself (sustain) has an infinite bound, one that ends at once (idle) a
        bound of minus infinity.
    */
    struct Run
    {
        float value, step, sign, bound;
    };

    void setParameters (const Parameters&) noexcept;
    const Parameters& getParameters() const noexcept    { return parameters; }
    void setSampleRate (double newRate) noexcept        { sampleRate = newRate; }

    void reset() noexcept;
    void noteOn() noexcept;
    void noteOff() noexcept;

    bool isActive() const noexcept                      { return state != State::idle; }

    float getNextSample() noexcept;

    /** The current stage as a run, for the loops that add the step themselves. In sustain the
        value is the sustain level, which getNextSample() would set on its next sample anyway.
    */
    Run getRun() const noexcept;

    /** Takes back the value a loop reached by adding the run's step (no stage ended on the way). */
    void setValue (float newValue) noexcept             { value = newValue; }

private:
    enum class State { idle, attack, decay, sustain, release };

    void recalculateRates() noexcept;
    void goToNextState() noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float value = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};
