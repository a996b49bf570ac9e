/*
 * Processes blocks of audio in place, either through a gain that follows a bowing curve or through
 * a short delay line whose read point is swept by a sine. Settings arrive through setParameters,
 * which stores them in atomics and only raises a flag when the lines must be cleared. The next
 * process call picks that flag up and does the clearing itself, before it touches any sample. Line
 * contents and phases carry over from block to block, and process leaves the audio unchanged until
 * prepare has run.
 */
#include "sampler/ModulationUnit.h"

#include "sampler/EffectMath.h"

#include <cmath>

namespace
{
// Must exceed the longest delay parametersForType can ask for: chorus at full depth reaches 15 +
// 10 = 25 ms.
constexpr double maxLineSeconds = 0.05;
}

// Delays are in milliseconds. At full depth the flanger sweeps 0.5 to 5.5 ms, vibrato 2 to 14 and
// chorus 5 to 25, so the centre always exceeds the sweep. An unknown type is treated as chorus.
ModulationUnit::SweepParameters ModulationUnit::parametersForType (int type, float depth)
{
    switch (type)
    {
        case flanger:       return { 3.0f, 2.5f * depth, 0.7f };
        case vibrato:       return { 8.0f, 6.0f * depth, 0.0f };
        case tremoloBowing: return { 0.0f, 0.0f, 0.0f };
        case chorus:
        default:            return { 15.0f, 10.0f * depth, 0.0f };
    }
}

// Rises from 0 to 1 over the first 65% of the cycle and falls back over the rest. Both halves give
// 1 at 0.65 and the ends give 0, so the gain doesn't jump when the phase wraps.
float ModulationUnit::bowingShape (float phase)
{
    constexpr float pi = juce::MathConstants<float>::pi;

    if (phase < 0.65f)
        return 0.5f - 0.5f * std::cos (pi * phase / 0.65f);

    return 0.5f + 0.5f * std::cos (pi * (phase - 0.65f) / 0.35f);
}

void ModulationUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepared.store (true);

    // Only the first channel of each line is used: one line per side.
    const juce::dsp::ProcessSpec lineSpec { spec.sampleRate, spec.maximumBlockSize, 1 };

    for (auto& c : channels)
    {
        c.line.setMaximumDelayInSamples ((int) std::lround (maxLineSeconds * spec.sampleRate));
        c.line.prepare (lineSpec);
    }

    resetRequested.store (false);
    reset();
}

void ModulationUnit::reset()
{
    for (auto& c : channels)
        c.line.reset();

    channels[0].lfoPhase = 0.0f;
    // A quarter cycle ahead: one side's sine is at its peak while the other's is at zero.
    channels[1].lfoPhase = 0.25f;
}

void ModulationUnit::setParameters (bool shouldBeEnabled, int newType, float rateHz, float newDepth, float newMix)
{
    // Before prepare there is nothing to clear, and prepare resets everything itself.
    const bool isReady = prepared.load();
    bool needsReset = false;

    // The exchange returns the old value, so repeating the same setting doesn't cut off the sound
    // in the lines.
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled && isReady)
        needsReset = true;

    if (type.exchange (newType) != newType && isReady)
        needsReset = true;

    rate.store (EffectMath::clampSetting (rateHz, 0.01f, 20.0f), std::memory_order_relaxed);
    depth.store (EffectMath::clampSetting (newDepth, 0.0f, 1.0f), std::memory_order_relaxed);
    mix.store (EffectMath::clampSetting (newMix, 0.0f, 1.0f), std::memory_order_relaxed);

    // Raised after the stores; the release pairs with the acquire in applyPendingChanges, so
    // whoever takes the flag also sees the new settings.
    if (needsReset)
        resetRequested.store (true, std::memory_order_release);
}

void ModulationUnit::applyPendingChanges()
{
    // The plain load keeps blocks with nothing pending from paying for an exchange.
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false, std::memory_order_acquire))
        reset();
}

void ModulationUnit::process (float* const* buffer, int numChannels, int numSamples)
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto typeNow = getType();
    const auto increment = (float) (getRate() / sampleRate);
    const auto mixNow = getMix();
    const auto depthNow = getDepth();

    for (int c = 0; c < numChannels; ++c)
    {
        auto& state = channels[(size_t) juce::jmin (c, 1)];

        if (typeNow == tremoloBowing)
            processTremolo (buffer[c], numSamples, state, increment, mixNow, depthNow);
        else
            processSwept (buffer[c], numSamples, state, increment, mixNow, parametersForType (typeNow, depthNow));
    }
}

void ModulationUnit::processTremolo (float* samples, int numSamples, Channel& state, float increment,
                                     float mixNow, float depthNow)
{
    auto phase = state.lfoPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto m = bowingShape (phase);
        // With mix 1 and depth 0.5 the gain runs from 0.5 (m = 0) to 1 (m = 1).
        samples[i] = (1.0f - mixNow) * x + mixNow * (1.0f - (1.0f - m) * depthNow) * x;
        phase = EffectMath::advancePhase (phase, increment);
    }

    state.lfoPhase = phase;
}

void ModulationUnit::processSwept (float* samples, int numSamples, Channel& state, float increment,
                                   float mixNow, SweepParameters sweep)
{
    const auto msToSamples = (float) (0.001 * sampleRate);
    auto phase = state.lfoPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto lfo = std::sin (EffectMath::twoPi * phase);
        // At 48 kHz a full-depth flanger moves between 24 and 264 samples.
        const auto d = juce::jmax ((sweep.baseMs + lfo * sweep.sweepMs) * msToSamples, 1.0f);

        // Read before write: d samples of delay give the input of d samples earlier.
        const auto wet = state.line.popSample (0, d);

        // Without feedback the recirculating term is exactly 0, so its tanh can be skipped.
        const auto recirculated = sweep.feedback != 0.0f ? 2.0f * EffectMath::tanh (0.5f * sweep.feedback * wet) : 0.0f;
        state.line.pushSample (0, x + recirculated);

        samples[i] = (1.0f - mixNow) * x + mixNow * wet;
        phase = EffectMath::advancePhase (phase, increment);
    }

    state.lfoPhase = phase;
}
