/*
 * Steps a linear envelope through attack, decay, sustain and release, adding or subtracting a
 * fixed rate per sample. The note calls pick the stage, getNextSample advances it, and
 * goToNextState moves on when a level is reached. Attack and decay rates are worked out only in
 * setParameters, so a new sample rate must be set before it to affect them.
 */
#include "VoiceEnvelope.h"

void VoiceEnvelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    recalculateRates();
}

void VoiceEnvelope::reset() noexcept
{
    value = 0.0f;
    state = State::idle;
}

void VoiceEnvelope::noteOn() noexcept
{
    // The attack climbs from the current value, not from zero, so a restarted note doesn't jump. A
    // stage without length has a rate of -1 and is passed over.
    if (attackRate > 0.0f)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0f)
    {
        value = 1.0f;
        state = State::decay;
    }
    else
    {
        value = parameters.sustain;
        state = State::sustain;
    }
}

void VoiceEnvelope::noteOff() noexcept
{
    if (state == State::idle)
        return;

    if (parameters.release > 0.0f)
    {
        // Scaled to the current value, so the fall to zero takes the full release time from any
        // level: from 0.5 over 0.1 s at 44100 Hz, each sample drops 0.5 / 4410.
        releaseRate = (float) (value / (parameters.release * sampleRate));
        state = State::release;
    }
    else
    {
        reset();
    }
}

float VoiceEnvelope::getNextSample() noexcept
{
    switch (state)
    {
        case State::idle:
            return 0.0f;

        case State::attack:
            value += attackRate;

            if (value >= 1.0f)
            {
                value = 1.0f;
                goToNextState();
            }
            break;

        case State::decay:
            value -= decayRate;

            if (value <= parameters.sustain)
            {
                value = parameters.sustain;
                goToNextState();
            }
            break;

        case State::sustain:
            value = parameters.sustain;
            break;

        case State::release:
            value -= releaseRate;

            if (value <= 0.0f)
                goToNextState();
            break;
    }

    return value;
}

VoiceEnvelope::Run VoiceEnvelope::getRun() const noexcept
{
    constexpr auto never = std::numeric_limits<float>::infinity();

    // value - rate is the same float as value + (-rate), and -x >= -b is x <= b, so one test
    // serves the rising and the falling stages.
    switch (state)
    {
        case State::attack:  return { value, attackRate, 1.0f, 1.0f };
        // Falling stages are mirrored by the sign: with a sustain of 0.5 the run goes on while
        // -(value + step) < -0.5, that is, while the next value is above 0.5.
        case State::decay:   return { value, -decayRate, -1.0f, -parameters.sustain };
        case State::sustain: return { parameters.sustain, 0.0f, 1.0f, never };
        case State::release: return { value, -releaseRate, -1.0f, -0.0f };
        case State::idle:    break;
    }

    // Nothing is less than minus infinity, so an idle run ends on its first sample.
    return { 0.0f, 0.0f, 1.0f, -never };
}

void VoiceEnvelope::recalculateRates() noexcept
{
    const auto rate = [this] (float distance, float seconds)
    {
        // -1 marks a stage that takes no time; the callers test for rates above zero.
        return seconds > 0.0f ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    };

    attackRate = rate (1.0f, parameters.attack);
    decayRate = rate (1.0f - parameters.sustain, parameters.decay);
    releaseRate = rate (parameters.sustain, parameters.release);

    // New parameters can leave the current stage without length or already past its end, so it is
    // left at once.
    if ((state == State::attack && attackRate <= 0.0f)
        || (state == State::decay && (decayRate <= 0.0f || value <= parameters.sustain))
        || (state == State::release && releaseRate <= 0.0f))
    {
        goToNextState();
    }
}

void VoiceEnvelope::goToNextState() noexcept
{
    if (state == State::attack)
        state = decayRate > 0.0f ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}
