#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

// Conversions of JSON values read from user files. They follow the framework's own conversions
// (text to number, bool to number) but stay defined for values no file should hold: NaN becomes
// 0 and numbers outside the int range saturate instead of overflowing.
namespace JsonValues
{
inline int truncateToInt (double v)
{
    if (std::isnan (v))
        return 0;
    if (v >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) v;
}

inline bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

inline double toDouble (const juce::var& v)
{
    if (v.isInt())
        return (double) (int) v;
    if (v.isInt64())
        return (double) (juce::int64) v;
    return (double) v;
}

inline int toInt (const juce::var& v)
{
    if (v.isInt())
        return (int) v;
    if (v.isInt64() || v.isDouble())
        return truncateToInt (toDouble (v));
    return (int) v;
}

// A double narrowed to float, rounded to nearest; beyond the float range it saturates to infinity.
inline float narrow (double d)
{
    constexpr auto maxFloat = (double) std::numeric_limits<float>::max();
    if (d > maxFloat)
        return std::numeric_limits<float>::infinity();
    if (d < -maxFloat)
        return -std::numeric_limits<float>::infinity();
    return (float) d;
}

inline float toFloat (const juce::var& v)
{
    return narrow (toDouble (v));
}

// Clamps into [lo, hi]; NaN takes the lower bound so that no limit can be slipped past.
template <typename T>
T clampNumber (T v, T lo, T hi)
{
    if (v != v)
        return lo;
    return v < lo ? lo : (hi < v ? hi : v);
}

inline bool has (const juce::var& object, const char* key)
{
    if (auto* o = object.getDynamicObject())
        return o->hasProperty (key);
    return false;
}
} // namespace JsonValues
