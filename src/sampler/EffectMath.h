#pragma once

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

// Advances a 0..1 phase by inc and wraps it back below 1.
inline float advancePhase (float phase, float inc)
{
    phase += inc;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return phase;
}
} // namespace EffectMath
