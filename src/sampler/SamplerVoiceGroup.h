#pragma once

#include "SamplerVoice.h"

/*  Renders the voices that play into one buffer several at a time. A voice's filter is a chain of
    dependent steps from one sample to the next, so a voice rendered alone keeps the processor
    waiting on it; voices whose whole block takes the steady path (no fade, glide or gain smoothing,
    a one-shot clear of its end fade) and whose sounds have the same sample format render side by
    side instead, one voice per lane of the vector registers, and their chains overlap. The others
    render alone. Either way each voice gives the samples its own renderNextBlock would, to within
    the rounding of the sums.
*/
class SamplerVoiceGroup
{
public:
    /** Voices rendered side by side: two registers of four lanes, or one of eight. */
    static constexpr int lanes = 8;

    /** Renders every voice of the list into the buffer from startSample on, as a call of each
        one's renderNextBlock would. Allocates nothing. Returns how many of them took lanes.
    */
    static int render (SamplerVoice* const* voices, int count, juce::AudioBuffer<float>& output, int startSample,
                        int numSamples) noexcept;

private:
    /** 0 to 3 from the sound's bit depth and channel count when the voice can take a lane for the
        whole block, otherwise -1.
    */
    static int laneFormat (const SamplerVoice&, int numSamples) noexcept;

    static void renderLanes (int format, SamplerVoice* const* voices, int count, float* outL, float* outR,
                             int numSamples) noexcept;

    template <bool is24Bit, bool isStereoSource, bool stereoOutput>
    static void renderLanes (SamplerVoice* const* voices, int count, float* outL, float* outR, int numSamples) noexcept;
};
