#pragma once

#include <cstddef>
#include <deque>

// The tempo of a series of taps: the mean interval of the last seven taps, a series ending after
// 2.5 s without a tap.
class TapTempo
{
public:
    static constexpr double seriesGapSeconds = 2.5;
    static constexpr std::size_t maxTaps = 7;

    // −1 when the tap came faster than maxBpm allows (it is not kept); 0 until two taps make a
    // tempo; else the rounded tempo within minBpm..maxBpm.
    double tap (double nowSeconds, double minBpm, double maxBpm);

    std::size_t size() const noexcept { return taps.size(); }

private:
    std::deque<double> taps;
};
