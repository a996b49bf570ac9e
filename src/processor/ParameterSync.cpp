/*
 * Turns a glide amount or a sync division into seconds, milliseconds or Hz at a tempo, with tempo
 * and meter denominator held at 1 or more so that no division is by zero.
 */
#include "processor/ParameterSync.h"

#include "engine/GenerativePart.h"

#include <algorithm>

namespace ParameterSync
{
double glideMeasures (double amount)
{
    // Written as a negated test so that NaN gives 0 as well.
    if (! (amount > 0.0))
        return 0.0;
    if (amount >= 100.0)
        return 2.0;

    struct Knot { double x, y, slope; };
    static constexpr Knot knots[] = { { 0.0, 0.0, 0.004 }, { 10.0, 0.04, 0.006 }, { 50.0, 1.0, 0.0218919 }, { 100.0, 2.0, 0.02 } };

    // Amount 30 falls in the middle segment: h = 40, t = 0.5, and the sum below gives about 0.44
    // measures.
    const auto segment = amount <= 10.0 ? 0 : (amount <= 50.0 ? 1 : 2);
    const auto& a = knots[segment];
    const auto& b = knots[segment + 1];
    const auto h = b.x - a.x;
    const auto t = (amount - a.x) / h;
    const auto t2 = t * t;
    const auto t3 = t2 * t;
    return (2.0 * t3 - 3.0 * t2 + 1.0) * a.y + (t3 - 2.0 * t2 + t) * h * a.slope
         + (3.0 * t2 - 2.0 * t3) * b.y + (t3 - t2) * h * b.slope;
}

double glideSeconds (double amount, double tempoBpm, int meterNumerator, int meterDenominator)
{
    const auto measureSeconds = meterNumerator * 60.0 / std::max (tempoBpm, 1.0) * 4.0 / std::max (meterDenominator, 1);
    return glideMeasures (amount) * measureSeconds;
}

double syncedDelayMs (int division, double tempoBpm)
{
    return syncDivisionBeats (division) * 60000.0 / std::max (tempoBpm, 1.0);
}

double syncedRateHz (int division, double tempoBpm)
{
    // The floor of 0.001 s caps the rate at 1000 Hz.
    return 1.0 / std::max (syncDivisionBeats (division) * 60.0 / std::max (tempoBpm, 1.0), 0.001);
}
} // namespace ParameterSync
