#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

/*  Conversions of JSON values read from user files (templates, instrument manifests). They
    follow the framework's own variant conversions (numbers as they are, true and false as 1 and
    0, text through its leading number, anything else 0 or empty text) but stay defined for values
    no file should hold: NaN becomes 0 and numbers outside the target type saturate instead of
    overflowing.
*/
namespace JsonValues
{
template <typename Int>
Int truncate (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    if (v >= (double) std::numeric_limits<Int>::max())
        return std::numeric_limits<Int>::max();
    if (v <= (double) std::numeric_limits<Int>::min())
        return std::numeric_limits<Int>::min();
    return (Int) v;
}

// The leading whole number of a text, after white space and an optional minus sign, as the
// framework reads it, but saturating.
template <typename Int>
Int leadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    double magnitude = 0.0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = std::min (magnitude * 10.0 + (double) (c - '0'), 1.0e300);

    return truncate<Int> (negative ? -magnitude : magnitude);
}

inline bool isPresent (const juce::var& object, const juce::Identifier& key)
{
    if (auto* o = object.getDynamicObject())
        return o->hasProperty (key);
    return false;
}

inline double toDouble (const juce::var& v)
{
    if (v.isInt())
        return (double) (int) v;
    if (v.isInt64())
        return (double) (juce::int64) v;
    if (v.isDouble())
        return (double) v;
    if (v.isBool())
        return (bool) v ? 1.0 : 0.0;
    if (v.isString())
        return v.toString().getDoubleValue();
    return 0.0;
}

template <typename Int>
Int toInteger (const juce::var& v)
{
    if (v.isInt())
        return truncate<Int> ((double) (int) v);
    if (v.isInt64())
    {
        const auto i = (juce::int64) v;
        if (i > (juce::int64) std::numeric_limits<Int>::max())
            return std::numeric_limits<Int>::max();
        if (i < (juce::int64) std::numeric_limits<Int>::min())
            return std::numeric_limits<Int>::min();
        return (Int) i;
    }
    if (v.isString())
        return leadingInteger<Int> (v.toString());
    return truncate<Int> (toDouble (v));
}

inline int toInt (const juce::var& v)                  { return toInteger<int> (v); }
inline int truncateToInt (double v) noexcept           { return truncate<int> (v); }
inline juce::int64 toInt64 (const juce::var& v)        { return toInteger<juce::int64> (v); }

inline bool toBool (const juce::var& v)
{
    if (v.isString())
    {
        const auto text = v.toString();
        return leadingInteger<juce::int64> (text) != 0 || text.trim().equalsIgnoreCase ("true");
    }
    return toDouble (v) != 0.0;
}

inline juce::String toText (const juce::var& v)
{
    if (v.isString() || v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return v.toString();
    return {};
}

// The framework's parser recurses once per nesting level, so a hostile manifest of deeply nested
// brackets would exhaust the stack; such text is refused before it is parsed. The parser takes
// both double- and single-quoted strings, so brackets inside either kind are not counted.
inline bool nestingWithinLimit (const juce::String& text, int limit)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if ((++p).isEmpty())
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }

    return true;
}

inline bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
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

// A number read from a stored file or chunk: one that is not finite (NaN, an infinity) takes the
// fallback, any other is clamped into [lo, hi]. Every reader of stored numbers keeps to this, so
// that nothing it reads can be non-finite afterwards.
template <typename T>
T finiteOr (double v, T fallback, T lo, T hi) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return (T) std::clamp (v, (double) lo, (double) hi);
}

// The same without a range. Beyond the float range a number is no finite float either.
inline double finiteOr (double v, double fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

inline float finiteOr (double v, float fallback) noexcept
{
    const auto f = narrow (v);
    return std::isfinite (f) ? f : fallback;
}

// Clamps into [lo, hi]; NaN takes the lower bound so that no limit can be slipped past.
template <typename T>
T clampNumber (T v, T lo, T hi)
{
    if (v != v)
        return lo;
    return v < lo ? lo : (hi < v ? hi : v);
}
} // namespace JsonValues
