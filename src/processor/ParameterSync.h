#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// The conversions between part settings and host parameters that have no one-to-one form.
namespace ParameterSync
{
// The item values behind three choice parameters.
inline constexpr std::array<double, 5> clockDivisionValues { 0.25, 0.5, 1.0, 2.0, 4.0 };  // tempo multiplier
inline constexpr std::array<double, 5> chordRateValues { 0.25, 0.5, 1.0, 2.0, 4.0 };      // measures
inline constexpr std::array<double, 4> lookAheadMeasureValues { 1.0, 2.0, 4.0, 8.0 };     // measures

// The index of the item nearest to value; on a tie the smaller item wins.
template <std::size_t N>
int nearestItem (const std::array<double, N>& items, double value)
{
    int best = 0;
    for (int i = 1; i < (int) N; ++i)
    {
        if (std::abs (value - items[(size_t) i]) < std::abs (value - items[(size_t) best]))
            best = i;
    }
    return best;
}

// The item value of a choice index, the index clamped into the list.
template <std::size_t N>
double itemValue (const std::array<double, N>& items, int index)
{
    return items[(size_t) (index < 0 ? 0 : (index >= (int) N ? (int) N - 1 : index))];
}

// Glide length in measures for a glide amount 0..100: a smooth curve (piecewise cubic Hermite)
// through 0, 0.04 measures at 10, 1 measure at 50 and 2 measures at 100.
double glideMeasures (double amount);

// Glide time in seconds: glideMeasures x the length of one measure at the tempo and meter.
double glideSeconds (double amount, double tempoBpm, int meterNumerator, int meterDenominator);

// A synced delay time in ms, and a synced modulation rate in Hz, for one of the 13 sync
// divisions at a tempo (at least 1 BPM is used).
double syncedDelayMs (int division, double tempoBpm);
double syncedRateHz (int division, double tempoBpm);
} // namespace ParameterSync
