#pragma once

#include "common/HotLoops.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Small numeric helpers shared by the effect stages of a channel strip.
namespace EffectMath
{
constexpr float twoPi = 6.283185307179586f;

// Clamps a setting into lo..hi. A NaN lands on lo, so a bad value read from a file can never
// reach the audio path through a clamp.
inline float clampSetting (float v, float lo, float hi)
{
    if (! (v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// True for an infinity or a NaN: all eight exponent bits of the float are set.
inline bool isNonFinite (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u;
}

// True when any of the samples is an infinity or a NaN. Buffers are scanned on every block: one
// plain loop of integer operations, which becomes vector steps of four or eight floats,
// whichever the processor has.
[[gnu::noinline]] VESK_HOT_LOOP inline bool holdsNonFinite (const float* __restrict data, int numSamples) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < numSamples; ++i)
        any |= isNonFinite (data[i]) ? 1u : 0u;
    return any != 0;
}

// Advances a 0..1 phase by inc and wraps it back below 1.
inline float advancePhase (float phase, float inc)
{
    phase += inc;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return phase;
}

// How many of the next steps of advancePhase from phase certainly stay below 1, at most rest:
// those are plain sums. Each sum below 1 rounds by at most 2^-25, which the 1e-7 added to the step
// covers.
inline int plainPhaseSteps (float phase, float increment, int rest)
{
    const auto room = increment > 0.0f ? (1.0f - phase) / (increment + 1.0e-7f) - 1.0f : 0.0f;
    return room >= 1.0f ? (int) (room < (float) rest ? room : (float) rest) : 0;
}

// Writes the phases of count steps from phase into out and returns the phase after them, each
// step the plain sum phase + increment, exactly as summing one by one would give them, for steps
// that stay below 1. While the sums stay among the floats of one power of two, whose spacing is
// even, every sum adds the same multiple of that spacing, so the k-th is phase + k s without
// rounding and all of them are worked out at once. Only the first steps of such a stretch are
// summed one by one, to find s; they also tell whether the sums round alike, which half-way
// cases of the rounding at first may not.
inline float plainPhaseSums (float phase, float increment, float* out, int count)
{
    constexpr int stretch = 16;
    int i = 0;

    while (i < count)
    {
        if (count - i >= stretch && phase >= 1.17549435e-38f)
        {
            const auto a1 = phase + increment;
            const auto a2 = a1 + increment;
            const auto s = a1 - phase;
            int exponent = 0;
            std::frexp (phase, &exponent);
            const auto upper = std::ldexp (1.0f, exponent);

            if (s > 0.0f && a2 - a1 == s && a2 < upper)
            {
                // Sums below upper only: k s is exact, as is phase + k s, a float of the stretch.
                const auto room = (upper - phase) / s;
                auto steps = room < (float) (count - i) ? (int) room : count - i;
                while (steps > 1 && ! (phase + (float) (steps - 1) * s < upper))
                    --steps;

                const auto from = phase;
                auto* o = out + i;
                for (int k = 0; k < steps; ++k)
                    o[k] = from + (float) k * s;

                i += steps;
                phase = o[steps - 1] + increment;
                continue;
            }
        }

        out[i++] = phase;
        phase += increment;
    }

    return phase;
}

// Writes the phases of n steps of advancePhase from phase into out and returns the phase after
// them, exactly as stepping advancePhase would. The wrap at 1 comes seldom, but a test for it on
// every step would lengthen the chain of sums threefold; so the steps that certainly stay below 1
// are plain sums, and only the one after them is tested.
inline float fillPhaseRun (float phase, float increment, float* out, int n)
{
    for (int i = 0; i < n;)
    {
        const auto plain = plainPhaseSteps (phase, increment, n - i);
        phase = plainPhaseSums (phase, increment, out + i, plain);
        i += plain;

        if (i < n)
        {
            out[i++] = phase;
            phase = advancePhase (phase, increment);
        }
    }

    return phase;
}

// The same for two phases with one step, each exactly as fillPhaseRun fills it.
inline void fillPhaseRuns (float& phaseA, float& phaseB, float increment, float* outA, float* outB, int n)
{
    phaseA = fillPhaseRun (phaseA, increment, outA, n);
    phaseB = fillPhaseRun (phaseB, increment, outB, n);
}

// e to the power v for v in -30..0, within a few parts in 10 million: the power of two is built
// in the exponent bits and the rest of the way, at most half a step either side, comes from a
// short series. Without calls or branches, so loops that use it vectorise.
inline float expOfNonPositive (float v)
{
    constexpr float log2e = 1.44269504f;
    constexpr float ln2 = 0.693147181f;

    // Adding and taking away 1.5 x 2^23 rounds to the nearest whole number without a call.
    constexpr float roundingShift = 12582912.0f;

    v = v < -30.0f ? -30.0f : v;
    const auto k = (v * log2e + roundingShift) - roundingShift;
    const auto r = v - k * ln2;

    // The Taylor series of e^r to the 7th power; |r| <= ln2 / 2 keeps its error below 2e-9.
    auto p = 1.0f / 5040.0f;
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;

    const auto bits = (std::uint32_t) ((std::int32_t) k + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

// Below this magnitude tanh is a rational function of its argument alone.
constexpr float tanhNearZeroLimit = 0.625f;

// The rational approximation of tanh near 0, for |a| < tanhNearZeroLimit: numerator and
// denominator of a in a2 = a x a.
inline float tanhNearNumerator (float a, float a2) { return a * (135135.0f + a2 * (17325.0f + a2 * (378.0f + a2))); }
inline float tanhNearDenominator (float a2) { return 135135.0f + a2 * (62370.0f + a2 * (3150.0f + 28.0f * a2)); }

// The hyperbolic tangent, the saturation curve of the effects, within 3e-7 of the exact value
// over the whole float range and a handful of times cheaper than the library's. Near 0 a
// rational approximation keeps the relative error small where (1 - e) / (1 + e) would cancel.
inline float tanh (float x)
{
    const auto a = std::abs (x);
    const auto a2 = a * a;
    const auto e = expOfNonPositive (-2.0f * a);

    // One division after the choice, so the choice needs no branch.
    const bool near0 = a < tanhNearZeroLimit;
    const auto numerator = near0 ? tanhNearNumerator (a, a2) : 1.0f - e;
    const auto denominator = near0 ? tanhNearDenominator (a2) : 1.0f + e;
    return std::copysign (numerator / denominator, x);
}

// tanh (x) for |x| < tanhNearZeroLimit, the same value tanh gives there, without the
// exponential that only larger values need; a NaN stays a NaN.
inline float tanhNearZero (float x)
{
    const auto a = std::abs (x);
    const auto a2 = a * a;
    return std::copysign (tanhNearNumerator (a, a2) / tanhNearDenominator (a2), x);
}

// Runs loop (curve) once, curve being tanh, or tanhNearZero when largestArgument, the largest
// magnitude the loop will pass it, lies below tanhNearZeroLimit: the same floats either way, and
// a run of quiet samples spares the exponential.
template <typename Loop>
VESK_ALWAYS_INLINE void withTanhFor (float largestArgument, Loop&& loop)
{
    if (largestArgument < tanhNearZeroLimit)
        loop ([] (float v) { return tanhNearZero (v); });
    else
        loop ([] (float v) { return tanh (v); });
}

// The largest magnitude among the samples and peak (a NaN among them is passed over). The
// magnitudes' bit patterns compare as integers in the order of the magnitudes, and a maximum of
// integers becomes vector steps where one of floats, with its rules for NaNs, stays a chain; a
// NaN's pattern lies above infinity's. The saturating loops ask it first whether a run stays
// within tanhNearZero's range.
[[gnu::noinline]] VESK_HOT_LOOP inline float largestMagnitude (const float* __restrict x, float peak, int n) noexcept
{
    std::int32_t largest = 0;
    for (int i = 0; i < n; ++i)
    {
        std::int32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        bits &= 0x7fffffff;
        bits = bits > 0x7f800000 ? 0 : bits;
        largest = largest < bits ? bits : largest;
    }

    float magnitude;
    std::memcpy (&magnitude, &largest, sizeof (magnitude));
    return peak < magnitude ? magnitude : peak;
}
} // namespace EffectMath
