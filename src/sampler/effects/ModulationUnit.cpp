#include "sampler/effects/ModulationUnit.h"

#include <algorithm>

#include "common/HotLoops.h"

#include "sampler/effects/EffectMath.h"
#include "sampler/effects/PhaseSine.h"
#include "sampler/effects/SampleLoops.h"

#include <cmath>

namespace
{
constexpr double maxLineSeconds = 0.05;
}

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

namespace
{
// Both halves are half a cosine, cos (pi u) = sin (2 pi (u / 2 + 1/4)); without branches, so the
// tremolo's loop vectorises.
inline float bowShape (float phase)
{
    const bool rising = phase < 0.65f;
    const auto u = rising ? phase / 0.65f : (phase - 0.65f) / 0.35f;
    const auto c = phaseSine (0.5f * u + 0.25f);
    return rising ? 0.5f - 0.5f * c : 0.5f + 0.5f * c;
}
} // namespace

float ModulationUnit::bowingShape (float phase)
{
    return bowShape (phase);
}

void ModulationUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepared.store (true);

    // One line per side; one sample more than the longest delay, which its interpolation reaches.
    maxDelaySamples = (int) std::lround (maxLineSeconds * spec.sampleRate);
    for (auto& c : channels)
        c.line.setSize (maxDelaySamples + 1);

    resetRequested.store (false);
    reset();
}

void ModulationUnit::reset()
{
    for (auto& c : channels)
        c.line.clear();

    channels[0].lfoPhase = 0.0f;
    channels[1].lfoPhase = 0.25f;
}

void ModulationUnit::setParameters (bool shouldBeEnabled, int newType, float rateHz, float newDepth, float newMix)
{
    const bool isReady = prepared.load();
    bool needsReset = false;

    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled && isReady)
        needsReset = true;

    if (type.exchange (newType) != newType && isReady)
        needsReset = true;

    rate.store (EffectMath::clampSetting (rateHz, 0.01f, 20.0f), std::memory_order_relaxed);
    depth.store (EffectMath::clampSetting (newDepth, 0.0f, 1.0f), std::memory_order_relaxed);
    mix.store (EffectMath::clampSetting (newMix, 0.0f, 1.0f), std::memory_order_relaxed);

    if (needsReset)
        resetRequested.store (true, std::memory_order_release);
}

void ModulationUnit::applyPendingChanges()
{
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false, std::memory_order_acquire))
        reset();
}

VESK_HOT_LOOP void ModulationUnit::process (float* const* buffer, int numChannels, int numSamples)
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto typeNow = getType();
    const auto increment = (float) (getRate() / sampleRate);
    const auto mixNow = getMix();
    const auto depthNow = getDepth();
    channelsProcessed = numChannels;

    // The two sides go together, so that their LFOs step side by side; channels from the third on
    // one by one, on the right side's state.
    for (int c = 0; c < numChannels;)
    {
        const auto count = c == 0 && numChannels >= 2 ? 2 : 1;
        std::array<Channel*, 2> states { &channels[(size_t) juce::jmin (c, 1)], &channels[1] };

        if (typeNow == tremoloBowing)
            processTremolo (buffer + c, states.data(), count, numSamples, increment, mixNow, depthNow);
        else
            processSwept (buffer + c, states.data(), count, numSamples, increment, mixNow, parametersForType (typeNow, depthNow));

        c += count;
    }
}

namespace
{
[[gnu::noinline]] VESK_HOT_LOOP void applyTremolo (float* __restrict x, const float* __restrict phase, float mixNow, float depthNow, int n)
{
    forEachInEights (n, [&] (int i)
    {
        const auto m = bowShape (phase[i]);
        x[i] = (1.0f - mixNow) * x[i] + mixNow * (1.0f - (1.0f - m) * depthNow) * x[i];
    });
}

// The delay, in whole samples and a fraction, at each LFO phase of a run.
[[gnu::noinline]] VESK_HOT_LOOP void sweptDelays (const float* __restrict phase, ModulationUnit::SweepParameters sweep, float msToSamples,
                                    float maxDelay, int* __restrict whole, float* __restrict frac, int n)
{
    forEachInEights (n, [&] (int i)
    {
        const auto lfo = phaseSine (phase[i]);
        const auto d = juce::jmin (juce::jmax ((sweep.baseMs + lfo * sweep.sweepMs) * msToSamples, 1.0f), maxDelay);
        const auto w = (int) d;
        whole[i] = w;
        frac[i] = d - (float) w;
    });
}

[[gnu::noinline]] VESK_HOT_LOOP void addRecirculated (const float* __restrict x, const float* __restrict wet, float halfFeedback,
                                        float* __restrict out, int n)
{
    forEachInEights (n, [&] (int i) { out[i] = x[i] + 2.0f * EffectMath::tanh (halfFeedback * wet[i]); });
}
} // namespace

// The phases of the next n LFO steps of count sides into phaseRun.
void ModulationUnit::fillPhases (Channel* const* states, int count, float increment, int n)
{
    if (count == 2)
        EffectMath::fillPhaseRuns (states[0]->lfoPhase, states[1]->lfoPhase, increment, phaseRun[0].data(), phaseRun[1].data(), n);
    else
        states[0]->lfoPhase = EffectMath::fillPhaseRun (states[0]->lfoPhase, increment, phaseRun[0].data(), n);
}

VESK_HOT_LOOP void ModulationUnit::processTremolo (float* const* samples, Channel* const* states, int count, int numSamples,
                                                   float increment, float mixNow, float depthNow)
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const auto n = juce::jmin (numSamples - start, maxRun);
        fillPhases (states, count, increment, n);

        for (int side = 0; side < count; ++side)
            applyTremolo (samples[side] + start, phaseRun[(size_t) side].data(), mixNow, depthNow, n);
    }
}

// The block goes in runs no longer than the shortest delay the sweep can reach, so every read of
// a run lies before the run's first write: the reads come first, then the writes and the mix,
// each a loop of its own.
VESK_HOT_LOOP void ModulationUnit::processSwept (float* const* samples, Channel* const* states, int count, int numSamples,
                                                 float increment, float mixNow, SweepParameters sweep)
{
    const auto msToSamples = (float) (0.001 * sampleRate);

    // The LFO stays within -1..1 up to rounding, which the one sample taken off covers.
    const auto lowest = (sweep.baseMs - sweep.sweepMs) * msToSamples;
    const auto longestRun = juce::jlimit (1, maxRun, (int) lowest - 1);

    for (int start = 0; start < numSamples; start += longestRun)
    {
        const auto n = juce::jmin (numSamples - start, longestRun);
        fillPhases (states, count, increment, n);

        for (int side = 0; side < count; ++side)
        {
            auto* x = samples[side] + start;
            auto& line = states[side]->line;

            sweptDelays (phaseRun[(size_t) side].data(), sweep, msToSamples, (float) maxDelaySamples, wholeRun.data(),
                         fracRun.data(), n);

            // Read before write: d samples of delay give the input of d samples earlier.
            line.readRun (wholeRun.data(), fracRun.data(), wetRun.data(), n);

            // Without feedback the recirculating term is exactly 0, so its tanh can be skipped.
            if (sweep.feedback != 0.0f)
            {
                addRecirculated (x, wetRun.data(), 0.5f * sweep.feedback, writeRun.data(), n);
                line.writeRun (writeRun.data(), n);
            }
            else
            {
                line.writeRun (x, n);
            }

            mixInto (x, wetRun.data(), 1.0f - mixNow, mixNow, n);
        }
    }
}

bool ModulationUnit::isSilent() const noexcept
{
    if (! isEnabled() || ! isPrepared())
        return true;

    return channels[0].line.isQuiet() && channels[1].line.isQuiet();
}

void ModulationUnit::skipSilentBlock (int numSamples) noexcept
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto increment = (float) (getRate() / sampleRate);
    const bool swept = getType() != tremoloBowing;

    // The same phase steps process takes, so the LFOs come out exactly as they would have.
    for (int c = 0; c < channelsProcessed; ++c)
    {
        auto& state = channels[(size_t) juce::jmin (c, 1)];
        for (int start = 0; start < numSamples; start += maxRun)
            state.lfoPhase = EffectMath::fillPhaseRun (state.lfoPhase, increment, phaseRun[0].data(), juce::jmin (maxRun, numSamples - start));

        if (swept)
            state.line.skipQuiet (numSamples);
    }
}
