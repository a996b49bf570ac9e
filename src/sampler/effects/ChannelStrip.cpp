/*
 * Runs a channel's audio in place through modulation, then delay and reverb in either order, and
 * checks the samples after each stage for values that aren't finite. prepare must come before
 * processing, and apply hands new settings to the stages. The first stage found to give a
 * non-finite sample is kept in nonFiniteStage, which process reports through its result.
 */
#include "sampler/effects/ChannelStrip.h"

#include "common/HotLoops.h"

#include "sampler/effects/EffectMath.h"

void ChannelStrip::prepare (const juce::dsp::ProcessSpec& spec)
{
    delay.prepare (spec);
    modulation.prepare (spec);
    reverb.prepare (spec);
}

void ChannelStrip::apply (const ChannelStripSettings& s)
{
    modulation.setParameters (s.chorusEnabled, s.chorusType, s.chorusRate, s.chorusDepth, s.chorusMix);
    delay.setParameters (s.delayEnabled, s.delayType, s.delayTimeMs, s.delayFeedback, s.delayMix);
    reverb.setParameters (s.reverbEnabled, s.reverbType, s.reverbRoomSize, s.reverbDamping, s.reverbMix,
                          s.reverbDiffuseSharp, s.reverbFreeze);
    // Swapped as one atomic value, so process can read it while settings change.
    reverbBeforeDelay.exchange (s.reverbBeforeDelay);
}

void ChannelStrip::processDelay (float* const* channels, int numChannels, int numSamples)
{
    delay.process (channels, numChannels, numSamples);
}

VESK_HOT_LOOP int ChannelStrip::process (float* const* channels, int numChannels, int numSamples)
{
    // Decaying tails reach the denormal range; flushing them keeps the cost of a fading reverb
    // or echo flat.
    const juce::ScopedNoDenormals noDenormals;

    // Every stage's process runs each block, also when the stage is off: it first carries out
    // the resets its setter asked for, then returns at once unless the stage is on.
    const auto* const* view = channels;

    modulation.process (channels, numChannels, numSamples);

    // Later checks overwrite this result without losing it, because a recorded stage is returned
    // by each check that follows.
    auto result = checkFinite (view, numChannels, numSamples, afterModulation);

    // Read once per block, so a change of order takes effect between blocks and no stage runs
    // twice or is missed within one.
    if (reverbBeforeDelay.load())
    {
        reverb.process (channels, numChannels, numSamples);
        result = checkFinite (view, numChannels, numSamples, afterReverb);
        processDelay (channels, numChannels, numSamples);
        result = checkFinite (view, numChannels, numSamples, afterDelay);
    }
    else
    {
        processDelay (channels, numChannels, numSamples);
        result = checkFinite (view, numChannels, numSamples, afterDelay);
        reverb.process (channels, numChannels, numSamples);
        result = checkFinite (view, numChannels, numSamples, afterReverb);
    }

    return result;
}

bool ChannelStrip::skipIfSilent (int numSamples)
{
    // One sounding stage keeps the whole strip running, since its tail still has to pass through
    // the stages after it.
    if (! modulation.isSilent() || ! delay.isSilent() || ! reverb.isSilent())
        return false;

    modulation.skipSilentBlock (numSamples);
    delay.skipSilentBlock (numSamples);
    reverb.skipSilentBlock (numSamples);
    return true;
}

int ChannelStrip::checkFinite (const float* const* channels, int numChannels, int numSamples, int stage)
{
    // Once a stage is recorded the samples are no longer scanned, so the record names where the
    // trouble began and not the stages it spread to.
    if (const auto recorded = nonFiniteStage.load(); recorded != none)
        return recorded;

    for (int c = 0; c < numChannels; ++c)
    {
        if (! EffectMath::holdsNonFinite (channels[c], numSamples))
            continue;

        int expected = none;
        // Succeeds only while nothing is recorded. If another call got there first, expected now
        // holds its stage, and the channel stored below is left alone so that it still belongs to
        // that stage.
        if (! nonFiniteStage.compare_exchange_strong (expected, stage))
            return expected;

        nonFiniteChannel.store (c);
        return none;
    }

    return none;
}

const char* ChannelStrip::nonFiniteStageName (int stage)
{
    // A number that is none of the three stages gives an empty string, not a null pointer.
    switch (stage)
    {
        case afterModulation: return "After Modulation";
        case afterDelay:      return "After Delay";
        case afterReverb:     return "After Reverb";
        default:              return "";
    }
}
