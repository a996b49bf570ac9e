#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Number conversions of the generative engine. Template values reach the engine unchecked from
// files, named states and the host, so every conversion of a computed length or time to samples
// is defined for any input: NaN counts as the lower bound and magnitudes are capped at 2^52
// samples (centuries of audio), far from the int64 limit even after adding many of them.
namespace EngineMath
{
constexpr double maxSamples = 4503599627370496.0; // 2^52

// max (x, lo) that takes lo for NaN.
inline double atLeast (double x, double lo) noexcept
{
    return x >= lo ? x : lo;
}

// Clamp into lo..hi that takes lo for NaN.
template <typename T>
T clampNumber (T x, T lo, T hi) noexcept
{
    if (! (x >= lo))
        return lo;
    return x > hi ? hi : x;
}

inline double capped (double x) noexcept
{
    if (x != x)
        return 0.0;
    return clampNumber (x, -maxSamples, maxSamples);
}

// Truncation toward zero.
inline juce::int64 truncate (double x) noexcept
{
    return (juce::int64) capped (x);
}

// Nearest integer, halves away from zero.
inline juce::int64 roundHalfAway (double x) noexcept
{
    return (juce::int64) std::round (capped (x));
}

// Nearest integer, halves to even.
inline juce::int64 roundHalfEven (double x) noexcept
{
    return (juce::int64) std::nearbyint (capped (x));
}

// The pitch class of an interval: 0..11 also for negative differences.
inline int mod12 (int x) noexcept
{
    const int r = x % 12;
    return r < 0 ? r + 12 : r;
}

// The next whole multiple of step at or after t (step >= 1).
inline juce::int64 alignUp (juce::int64 t, juce::int64 step) noexcept
{
    auto r = t % step;
    if (r < 0)
        r += step;
    return r == 0 ? t : t + (step - r);
}
} // namespace EngineMath
