#pragma once

#include "SamplerVoice.h"

/*  Renders voices several at a time. A voice's filter is a chain of dependent steps from one
    sample to the next, so a voice rendered alone keeps the processor waiting on it; voices whose
    whole block takes the steady path (no fade, glide or gain smoothing, a one-shot clear of its
    end fade), whose sounds have the same sample format and whose buffers the same number of sides
    render side by side instead, one voice per lane of the vector registers, and their chains
    overlap. Each may play into a buffer of its own. The others render alone. Either way each voice
    gives the samples its own renderNextBlock would, to within the rounding of the sums.
*/
class SamplerVoiceGroup
{
public:
    /** Voices rendered side by side: two registers of four lanes, or one of eight. */
    static constexpr int lanes = 8;

    /** Fewer voices than this of one kind render faster alone than in lanes of their own. */
    static constexpr int fewestInLanes = 3;

    /** A voice and the buffer it plays into. */
    struct Entry
    {
        SamplerVoice* voice;
        juce::AudioBuffer<float>* output;
    };

    /** Renders every voice of the list into its buffer from startSample on, as a call of each
        one's renderNextBlock would. Allocates nothing. Returns how many of them took lanes.
    */
    static int render (const Entry* entries, int count, int startSample, int numSamples) noexcept;

private:
    /** 0 to 3 from the sound's bit depth and channel count when the voice can take a lane for the
        whole block, otherwise -1.
    */
    static int laneFormat (const SamplerVoice&, int numSamples) noexcept;

    static void renderLanes (int kind, const Entry* entries, int count, int startSample, int numSamples) noexcept;

    template <bool is24Bit, bool isStereoSource, bool stereoOutput>
    static void renderLanes (const Entry* entries, int count, int startSample, int numSamples) noexcept;
};
