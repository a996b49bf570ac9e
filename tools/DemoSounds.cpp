#include "DemoSounds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace DemoSounds
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Partials above this are left out: they would alias once a zone is played a few semitones up.
    constexpr double highestPartialHz = 16000.0;

    double noteHz (double note)
    {
        return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
    }

    int framesFor (double seconds)
    {
        return (int) std::lround (seconds * sampleRate);
    }

    double timeOf (int frame)
    {
        return (double) frame / sampleRate;
    }

    // Raised-cosine ramps at both ends, so that no sound starts or stops with a click.
    void fadeEdges (std::vector<float>& x, double inSeconds, double outSeconds)
    {
        const auto size = (int) x.size();
        const auto in = std::min (framesFor (inSeconds), size);
        const auto out = std::min (framesFor (outSeconds), size);

        for (int i = 0; i < in; ++i)
            x[(size_t) i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 0.5) / in));

        for (int i = 0; i < out; ++i)
            x[(size_t) (size - 1 - i)] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 0.5) / out));
    }

    void normalise (std::vector<float>& x, float peak)
    {
        float largest = 0.0f;

        for (auto v : x)
            largest = std::max (largest, std::abs (v));

        if (largest > 0.0f)
            for (auto& v : x)
                v *= peak / largest;
    }

    // White noise from a fixed seed: the same bytes on every build.
    std::vector<float> noise (int frames, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> x ((size_t) frames);

        for (auto& v : x)
            v = random.nextFloat() * 2.0f - 1.0f;

        return x;
    }

    void filter (std::vector<float>& x, const juce::IIRCoefficients& coefficients)
    {
        juce::IIRFilter f;
        f.setCoefficients (coefficients);
        f.processSamples (x.data(), (int) x.size());
    }

    struct Partial
    {
        double ratio;
        double level;
        double decaySeconds;
    };
} // namespace

//==================================================================================================
Sound bell (int rootNote, bool bright)
{
    static const std::vector<Partial> soft { { 1.0, 1.0, 1.4 }, { 2.0, 0.22, 0.6 }, { 3.0, 0.06, 0.3 }, { 4.0, 0.025, 0.15 } };
    static const std::vector<Partial> hard { { 1.0, 1.0, 1.4 }, { 2.0, 0.42, 0.7 }, { 3.0, 0.16, 0.35 },
                                             { 4.0, 0.09, 0.2 }, { 5.0, 0.04, 0.12 }, { 14.0, 0.05, 0.012 } };

    const auto f0 = noteHz (rootNote);

    // Low notes ring longer than high ones, as struck tines and bars do.
    const auto seconds = juce::jlimit (0.9, 1.4, 1.4 - (rootNote - 60) * 0.02);
    const auto ring = std::pow (261.63 / f0, 0.35);

    Sound s;
    s.frames.assign ((size_t) framesFor (seconds), 0.0f);

    for (const auto& p : bright ? hard : soft)
    {
        const auto f = p.ratio * f0;

        if (f > highestPartialHz)
            continue;

        const auto decay = p.decaySeconds * ring;

        for (size_t i = 0; i < s.frames.size(); ++i)
        {
            const auto t = timeOf ((int) i);
            s.frames[i] += (float) (p.level * std::exp (-t / decay) * std::sin (twoPi * f * t));
        }
    }

    fadeEdges (s.frames, 0.002, 0.06);
    normalise (s.frames, bright ? 0.6f : 0.45f);
    return s;
}

Sound pad (int rootNote)
{
    constexpr double loopSeconds = 1.5;
    constexpr double swellSeconds = 0.25;
    constexpr double loopStartSeconds = 0.3;

    // The loop is a whole number of periods of every saw and every harmonic of it, so the jump
    // back from its end lands on the very waveform it left and the sustain never clicks. The root
    // is tuned to the loop length: the error is far below a cent.
    const auto target = noteHz (rootNote);
    const auto cycles = (juce::int64) std::lround (target * loopSeconds);
    const auto loopFrames = (juce::int64) std::lround ((double) cycles * sampleRate / target);

    struct Saw
    {
        double cents;
        juce::int64 offsetFrames; // a fixed phase, so the saws don't all start on their edge
        double level;
    };

    static const Saw saws[] { { -8.0, 0, 1.0 }, { 0.0, 1777, 0.9 }, { 7.0, 3541, 1.0 } };

    std::vector<float> table ((size_t) loopFrames);

    for (juce::int64 k = 0; k < loopFrames; ++k)
        table[(size_t) k] = (float) std::sin (twoPi * (double) k / (double) loopFrames);

    Sound s;
    s.loops = true;
    s.loopStart = framesFor (loopStartSeconds);
    s.loopEnd = s.loopStart + loopFrames;

    // One frame past the loop end for the interpolating reader; it equals the loop's first frame.
    s.frames.assign ((size_t) (s.loopEnd + 1), 0.0f);

    // A gentle fourth-order roll-off a few harmonics up keeps the saws warm rather than buzzy.
    const auto cutoff = juce::jlimit (700.0, 3000.0, target * 5.0);

    for (const auto& saw : saws)
    {
        auto detune = (juce::int64) std::lround ((double) cycles * (std::pow (2.0, saw.cents / 1200.0) - 1.0));

        if (saw.cents != 0.0 && detune == 0)
            detune = saw.cents > 0.0 ? 1 : -1;

        const auto sawCycles = cycles + detune;
        const auto sawHz = (double) sawCycles * sampleRate / (double) loopFrames;

        for (juce::int64 h = 1; h <= 64 && (double) h * sawHz < highestPartialHz; ++h)
        {
            const auto ratio = (double) h * sawHz / cutoff;
            const auto level = saw.level / (double) h / std::sqrt (1.0 + ratio * ratio * ratio * ratio);

            if (level < 1.0e-4)
                break;

            const auto step = (sawCycles * h) % loopFrames;

            for (size_t i = 0; i < s.frames.size(); ++i)
            {
                const auto k = (step * ((juce::int64) i + saw.offsetFrames)) % loopFrames;
                s.frames[i] += (float) level * table[(size_t) k];
            }
        }
    }

    fadeEdges (s.frames, swellSeconds, 0.0);
    normalise (s.frames, 0.35f);
    return s;
}

Sound bass (int rootNote)
{
    const auto f0 = noteHz (rootNote);

    Sound s;
    s.frames.assign ((size_t) framesFor (1.5), 0.0f);

    for (size_t i = 0; i < s.frames.size(); ++i)
    {
        const auto t = timeOf ((int) i);
        const auto body = std::sin (twoPi * f0 * t) * (0.75 + 0.25 * std::exp (-t / 0.12));
        const auto second = 0.35 * std::exp (-t / 0.25) * std::sin (twoPi * 2.0 * f0 * t);
        const auto third = 0.15 * std::exp (-t / 0.12) * std::sin (twoPi * 3.0 * f0 * t);
        const auto fourth = 0.06 * std::exp (-t / 0.08) * std::sin (twoPi * 4.0 * f0 * t);
        s.frames[i] = (float) ((body + second + third + fourth) * std::exp (-t / 2.0));
    }

    fadeEdges (s.frames, 0.003, 0.06);
    normalise (s.frames, 0.6f);
    return s;
}

Sound kick()
{
    Sound s;
    s.frames.assign ((size_t) framesFor (0.5), 0.0f);

    auto click = noise ((int) s.frames.size(), 36);
    filter (click, juce::IIRCoefficients::makeLowPass (sampleRate, 4000.0));

    double phase = 0.0;

    for (size_t i = 0; i < s.frames.size(); ++i)
    {
        const auto t = timeOf ((int) i);
        const auto hz = 45.0 + 110.0 * std::exp (-t / 0.035);
        const auto body = std::sin (phase) * std::exp (-t / 0.28);
        s.frames[i] = (float) (body + 0.25 * click[i] * std::exp (-t / 0.004));
        phase += twoPi * hz / sampleRate;
    }

    fadeEdges (s.frames, 0.0005, 0.03);
    normalise (s.frames, 0.8f);
    return s;
}

Sound snare()
{
    Sound s;
    s.frames.assign ((size_t) framesFor (0.3), 0.0f);

    auto wires = noise ((int) s.frames.size(), 38);
    filter (wires, juce::IIRCoefficients::makeHighPass (sampleRate, 1200.0));
    filter (wires, juce::IIRCoefficients::makeLowPass (sampleRate, 9000.0));

    for (size_t i = 0; i < s.frames.size(); ++i)
    {
        const auto t = timeOf ((int) i);
        const auto shell = (0.6 * std::sin (twoPi * 185.0 * t) + 0.3 * std::sin (twoPi * 330.0 * t)) * std::exp (-t / 0.05);
        s.frames[i] = (float) (shell + 0.8 * wires[i] * std::exp (-t / 0.09));
    }

    fadeEdges (s.frames, 0.0005, 0.02);
    normalise (s.frames, 0.7f);
    return s;
}

Sound closedHat()
{
    Sound s;
    s.frames = noise (framesFor (0.1), 42);

    // Two passes for a steeper slope: only the hiss above 7 kHz is left.
    filter (s.frames, juce::IIRCoefficients::makeHighPass (sampleRate, 7000.0));
    filter (s.frames, juce::IIRCoefficients::makeHighPass (sampleRate, 7000.0));

    for (size_t i = 0; i < s.frames.size(); ++i)
        s.frames[i] *= (float) std::exp (-timeOf ((int) i) / 0.018);

    fadeEdges (s.frames, 0.0005, 0.01);
    normalise (s.frames, 0.45f);
    return s;
}
}
