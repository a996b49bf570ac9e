#pragma once

#include "sampler/effects/ChannelStripSettings.h"
#include "sampler/effects/DelayStage.h"
#include "sampler/effects/ModulationUnit.h"
#include "sampler/effects/ReverbUnit.h"

#include <atomic>

// The effect chain of one signal path (a part's channel or the master bus): modulation, then
// delay and reverb in the order the reverb-before-delay switch chooses. After each stage the
// block is checked for infinite or NaN samples, and the first stage that produced one is kept
// for the diagnostics.
//
// apply may be called from the audio thread and from the message thread while audio runs;
// whatever it changes in a stage's memory is carried out by process at the start of the next
// block. prepare runs only while no block is being processed.
class ChannelStrip
{
public:
    enum Stage : int
    {
        none = -1,
        afterModulation = 0,
        afterDelay = 1,
        afterReverb = 2
    };

    ChannelStrip() = default;

    // Sizes every buffer of the three stages and empties them.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Audio thread: runs the chain in place. Returns the result of the last check.
    int process (float* const* channels, int numChannels, int numSamples);

    // Audio thread, for a block whose input is all zeros: when nothing can come out of any stage
    // any more, moves the stages on as processing the block would (requests, glides, LFOs) and
    // returns true; the block stays zeros. Otherwise changes nothing and returns false, and the
    // block is to be processed.
    bool skipIfSilent (int numSamples);

    // Hands every stage its settings, and the order of delay and reverb.
    void apply (const ChannelStripSettings& settings);

    // true: the reverb runs before the delay, so the echoes are reverberated.
    bool isReverbBeforeDelay() const noexcept { return reverbBeforeDelay.load(); }

    // The delay stage alone; does nothing while it is off.
    void processDelay (float* const* channels, int numChannels, int numSamples);

    // Records the stage when the block holds an infinite or NaN sample and nothing was recorded
    // before. Returns the stage recorded earlier, or -1 when this call recorded it or the block
    // is clean.
    int checkFinite (const float* const* channels, int numChannels, int numSamples, int stage);

    // The first stage (and its buffer channel) whose output was not finite; -1 when none.
    int getNonFiniteStage() const noexcept   { return nonFiniteStage.load(); }
    int getNonFiniteChannel() const noexcept { return nonFiniteChannel.load(); }

    // "After Modulation", "After Delay", "After Reverb"; empty for anything else.
    static const char* nonFiniteStageName (int stage);

    const ModulationUnit& getModulation() const noexcept { return modulation; }
    const DelayStage& getDelay() const noexcept          { return delay; }
    const ReverbUnit& getReverb() const noexcept         { return reverb; }

private:
    std::atomic<int> nonFiniteStage { none };
    std::atomic<int> nonFiniteChannel { -1 };
    ModulationUnit modulation;
    ReverbUnit reverb;
    DelayStage delay;
    std::atomic<bool> reverbBeforeDelay { false };

    JUCE_DECLARE_NON_COPYABLE (ChannelStrip)
};
