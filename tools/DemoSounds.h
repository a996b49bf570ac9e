#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/*  The sounds of the demo instruments, made from sine waves and seeded noise so that every build
    writes the same bytes and nothing is taken from elsewhere. Every sound is mono at 44.1 kHz with
    its peak well below full scale: the parts are mixed without a limiter.
*/
namespace DemoSounds
{
    constexpr double sampleRate = 44100.0;

    /** One mono sound; a looped one sustains between loopStart and loopEnd (end exclusive). */
    struct Sound
    {
        std::vector<float> frames;
        bool loops = false;
        juce::int64 loopStart = 0;
        juce::int64 loopEnd = 0;
    };

    /** A soft electric-piano bell at the note: a few harmonic partials, each dying away, the
        upper ones sooner. The bright take has more and stronger upper partials and a tine click.
    */
    Sound bell (int rootNote, bool bright);

    /** A warm pad: three slightly detuned saws, rounded off, looped for as long as a key is held. */
    Sound pad (int rootNote);

    /** A round bass: a fundamental with a short-lived second and third harmonic. */
    Sound bass (int rootNote);

    /** Kick: a sine swept down from about 155 Hz with a short click. */
    Sound kick();

    /** Snare: two tones for the shell and band-passed noise for the wires. */
    Sound snare();

    /** Closed hi-hat: a short burst of high-passed noise. */
    Sound closedHat();
}
