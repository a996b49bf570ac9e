/*
 * Runs a feedback delay over a block of samples in one of three characters: digital, analog or
 * tape. setParameters() stores the settings in atomics and raises flags for changes that need the
 * line cleared or the glide rebuilt; process() acts on those flags first, on the audio thread.
 * Each sample is then read from the line at a gliding delay time, shaped by type, fed back with
 * the input and mixed with the dry signal. prepare() must come before any of this has an audible
 * effect, since process() leaves the samples alone until then.
 */
#include "sampler/DelayStage.h"

#include "sampler/EffectMath.h"

#include <cmath>

namespace
{
constexpr double lineSeconds = 6.0;
constexpr float wowHz = 0.7f, wowMs = 0.35f;
constexpr float flutterHz = 5.5f, flutterMs = 0.12f;
// Takes tape feedback above unity at high settings, so repeats can sustain themselves; the tanh in
// process() bounds what returns to the line to 1.15 / 1.6, about 0.72.
constexpr float tapeFeedbackGain = 1.15f;
} // namespace

// How long the delay time takes to slide to a new setting: at 48 kHz, 720 samples by default, 5760
// for analog and 24000 for tape.
float delayGlideSecondsForType (int type)
{
    switch (type)
    {
        case DelayStage::analog: return 0.12f;
        case DelayStage::tape:   return 0.5f;
        default:                 return 0.015f;
    }
}

juce::Range<float> delayTimeRangeForType (int type)
{
    switch (type)
    {
        case DelayStage::analog: return { 20.0f, 800.0f };
        case DelayStage::tape:   return { 50.0f, 1200.0f };
        default:                 return { 12.0f, 2000.0f };
    }
}

float DelayStage::playableTimeMs (float ms)
{
    // Must come before the loop: halving an infinity gives an infinity, so the loop would never
    // end.
    if (EffectMath::isNonFinite (ms))
        return 0.0f;

    // Halving, unlike clamping, keeps the echo at the set time divided by a power of two.
    while (ms > maxPlayableMs)
        ms *= 0.5f;

    return ms;
}

DelayStage::DelayStage()
{
    // Starts the second channel's flutter a quarter cycle from the first, so the two waver
    // differently; restartState() sets the same offset.
    flutterPhase[1] = 0.25f;
}

int DelayStage::rampSamplesForType (int t) const
{
    // The small allowance keeps a whole number of samples whole: 0.015f x 48000 is 719.99998.
    return (int) std::floor ((double) delayGlideSecondsForType (t) * sampleRate + 1.0e-3);
}

void DelayStage::restartState (float playableMs)
{
    tone = { 0.0f, 0.0f };
    wowPhase = { 0.0f, 0.0f };
    flutterPhase = { 0.0f, 0.25f };

    for (auto& s : timeSmoother)
        s.setCurrentAndTargetValue (playableMs);
}

void DelayStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepared.store (true);

    line.setMaximumDelayInSamples ((int) std::lround (lineSeconds * spec.sampleRate));
    line.prepare (spec);
    lineChannels = (int) spec.numChannels;

    // The ramp length is set first; restartState() below then puts both current and target on the
    // playable time, so playback starts without a glide.
    for (auto& s : timeSmoother)
        s.reset (rampSamplesForType (getType()));

    // Requests still waiting are dropped, because the line and the smoothers have just been set up
    // from the current settings.
    clearRequested.store (false);
    glideChangeRequested.store (false);
    restartState (playableTimeMs (getTimeMs()));
}

void DelayStage::setParameters (bool shouldBeEnabled, int newType, float newTimeMs, float newFeedback, float newMix)
{
    // Before prepare() no flag is raised; the stored values are enough, as prepare() reads them
    // itself.
    const bool isReady = prepared.load();
    const bool enableChanged = enabled.exchange (shouldBeEnabled) != shouldBeEnabled;
    const bool typeChanged = type.exchange (newType) != newType;

    timeMs.exchange (newTimeMs);
    feedback.exchange (EffectMath::clampSetting (newFeedback, 0.0f, 1.0f));
    mix.exchange (newMix);

    // Raised after the values are stored, so the audio thread sees the new time when it acts.
    if (isReady && enableChanged)
        clearRequested.store (true, std::memory_order_release);
    if (isReady && typeChanged)
        glideChangeRequested.store (true, std::memory_order_release);
}

void DelayStage::applyPendingChanges()
{
    // The cheap relaxed load spares most blocks the exchange. The acquire pairs with the release
    // in setParameters(), so the settings stored before the flag are visible here.
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
    {
        // Switching on or off empties the line, so echoes from before a pause don't sound when the
        // delay returns.
        line.reset();
        restartState (playableTimeMs (getTimeMs()));
    }

    if (glideChangeRequested.load (std::memory_order_relaxed)
        && glideChangeRequested.exchange (false, std::memory_order_acquire))
    {
        // Jumps to the current target and takes the new type's glide length.
        for (auto& s : timeSmoother)
            s.reset (rampSamplesForType (getType()));
    }
}

void DelayStage::process (float* const* channels, int numChannels, int numSamples)
{
    // Comes before the enabled check, so a clear requested by switching off is carried out even
    // though the block is then passed through dry.
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto typeNow = getType();
    const auto blockTimeMs = playableTimeMs (getTimeMs());
    const auto feedbackNow = getFeedback();
    const auto mixNow = getMix();
    const auto tapeFeedback = feedbackNow * tapeFeedbackGain;
    const auto msToSamples = 0.001 * sampleRate;
    const auto wowIncrement = (float) (wowHz / sampleRate);
    const auto flutterIncrement = (float) (flutterHz / sampleRate);
    const bool isTape = typeNow == tape;
    const bool isDigital = typeNow == digital;
    const auto recirculationGain = isTape ? tapeFeedback : feedbackNow;

    for (int c = 0; c < juce::jmin (numChannels, lineChannels); ++c)
    {
        const auto s = (size_t) juce::jmin (c, 1);
        auto& smoother = timeSmoother[s];
        smoother.setTargetValue (blockTimeMs);

        auto* samples = channels[c];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            auto t = smoother.getNextValue();

            if (isTape)
            {
                // The offsets are in milliseconds and add up to 0.47 ms at most, about 23 samples
                // at 48 kHz.
                t += wowMs * std::sin (EffectMath::twoPi * wowPhase[s])
                     + flutterMs * std::sin (EffectMath::twoPi * flutterPhase[s]);
                wowPhase[s] = EffectMath::advancePhase (wowPhase[s], wowIncrement);
                flutterPhase[s] = EffectMath::advancePhase (flutterPhase[s], flutterIncrement);
            }

            // In double, so that whole-millisecond times land on whole samples (300 ms is 13230
            // samples at 44.1 kHz, not 13229.999). At least one sample: the line is read before
            // this sample is written, so a shorter delay would reach back to the oldest sample
            // the line holds, six seconds ago.
            const auto d = juce::jmax ((float) (EffectMath::clampSetting (t, 0.0f, maxDelayMs) * msToSamples), 1.0f);
            const auto wet = line.popSample (c, d);

            float recirculated;
            if (isDigital)
            {
                recirculated = feedbackNow * wet;
            }
            else
            {
                // A one-pole low pass darkens each repeat a little more than the last. Dividing by
                // 1.6 after the tanh leaves quiet signals near unity gain while loud ones saturate
                // towards 0.625.
                tone[s] = 0.65f * wet + 0.35f * tone[s];
                recirculated = recirculationGain * (EffectMath::tanh (1.6f * tone[s]) / 1.6f);
            }

            line.pushSample (c, x + recirculated);
            samples[i] = (1.0f - mixNow) * x + mixNow * wet;
        }
    }
}
