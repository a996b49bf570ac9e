#include "ui/widgets/TapTempo.h"

#include <algorithm>
#include <cmath>

double TapTempo::tap (double nowSeconds, double minBpm, double maxBpm)
{
    if (! taps.empty() && nowSeconds - taps.back() > seriesGapSeconds)
        taps.clear();
    // A tap before the previous one (a clock going back) or with no tempo allowed (maxBpm 0) is
    // too soon as well.
    if (! taps.empty() && nowSeconds - taps.back() < 60.0 / maxBpm)
        return -1.0;

    taps.push_back (nowSeconds);
    while (taps.size() > maxTaps)
        taps.pop_front();
    if (taps.size() < 2)
        return 0.0;

    const auto mean = (taps.back() - taps.front()) / (double) (taps.size() - 1);
    if (! (mean > 0.0))
        return 0.0;
    const auto bpm = std::round (60.0 / mean);
    return std::max (minBpm, std::min (maxBpm, bpm));
}
