#pragma once

#include "common/JsonValues.h"

#include <juce_core/juce_core.h>

/*  One sample mapping of an instrument: where its audio is, which keys and velocities it answers,
    how it loops and how loud and where it sits. A plain value; readers store what files say without
    clamping (but for gain, and non-finite gain and pan: see storedGainDb), so code that indexes audio by these numbers
    must check them itself.
*/
struct Zone
{
    /** An ordinary audio file or a sample container; empty for a zone stored in an instrument file. */
    juce::File sampleFile;

    /** The instrument file that holds the zone's audio block, with the block's byte range in it.
        The length is that of the enciphered, padded block; 0 means there is no block.
    */
    juce::File containerFile;
    juce::int64 containerOffset = 0;
    juce::int64 containerLength = 0;

    int rootNote = 60;
    int loNote = 0;
    int hiNote = 127;
    int loVelocity = 0;
    int hiVelocity = 127;

    /** Frames of the audio as decoded at its own rate; the end is exclusive. A loop is used only
        when it is enabled and its start lies before its end.
    */
    bool loopEnabled = false;
    juce::int64 loopStart = 0;
    juce::int64 loopEnd = 0;

    /** 0: not part of a round robin; 1 and up: the take number within the zone's group. */
    int roundRobin = 0;

    juce::String name;

    /** Gain in decibels (-100 and below is silence) and pan from -1 (left) to +1 (right). */
    double gainDb = 0.0;
    double pan = 0.0;

    /** The gain and pan a file gives a zone, as every reader stores them: a number that is not
        finite takes the default, and the gain is kept to -100..+12 dB. Unbounded, a file could
        drive a voice far past full scale (a zone at +100 dB plays its sample 100,000 times louder,
        beyond what the output's limiter catches in time) or make it play non-finite samples. */
    static constexpr double maxGainDb = 12.0;
    static double storedGainDb (double dB) noexcept { return JsonValues::finiteOr (dB, 0.0, -100.0, maxGainDb); }
    static double storedPan (double p) noexcept     { return JsonValues::finiteOr (p, 0.0); }

    /** True when the audio comes from a byte range of an instrument file rather than sampleFile. */
    bool hasContainerRange() const noexcept    { return containerLength >= 1 && containerFile != juce::File(); }

    bool answersNote (int note) const noexcept          { return loNote <= note && note <= hiNote; }
    bool answersVelocity (int velocity) const noexcept  { return loVelocity <= velocity && velocity <= hiVelocity; }
};
