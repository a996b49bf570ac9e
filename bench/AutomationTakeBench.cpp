// The automation take's curve thinning on long takes: simplifyRecordedCurve on noise, a ramp and
// a curve whose farthest point always sits beside the end of each piece (the shape that splits
// one point at a time), with the most pieces it held pending ("pending", which must not grow
// with the take); and, for a take of four 100,000-point curves, the time spent building the lanes
// (with audio running) against the time spent storing them (with audio held off).

#include <benchmark/benchmark.h>

#include "engine/GenerativeEngine.h"
#include "processor/AutomationLanes.h"
#include "processor/AutomationRecordingListener.h"

#include <cmath>

namespace
{
using Points = std::vector<AutomationLane::Point>;

Points noise (int n)
{
    Points points;
    juce::Random random (3);
    for (int i = 0; i < n; ++i)
        points.push_back ({ (float) i / (float) n * 8.0f, random.nextFloat() });
    return points;
}

Points ramp (int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.push_back ({ (float) i / (float) n * 8.0f, (float) i / (float) n });
    return points;
}

// Zero at even points, rising levels at odd ones: within every piece the point beside its end
// deviates most, so each split takes one point off the end.
Points besideTheEnd (int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.push_back ({ (float) i, i % 2 == 1 ? 0.5f + 0.5f * (float) i / (float) n : 0.0f });
    if (n % 2 == 0)
        points.back().y = 0.0f;
    return points;
}

template <Points (*make) (int)>
void thinning (benchmark::State& state)
{
    const auto points = make ((int) state.range (0));
    size_t pending = 0, kept = 0;
    for (auto _ : state)
    {
        const auto thinned = simplifyRecordedCurve (points, &pending);
        kept = thinned.size();
        benchmark::DoNotOptimize (thinned.data());
    }
    state.counters["pending"] = (double) pending;
    state.counters["kept"] = (double) kept;
}

BENCHMARK (thinning<noise>)->Name ("SimplifyRecordedCurve/noise")->RangeMultiplier (10)->Range (10000, 1000000)->Unit (benchmark::kMillisecond);
BENCHMARK (thinning<ramp>)->Name ("SimplifyRecordedCurve/ramp")->RangeMultiplier (10)->Range (10000, 1000000)->Unit (benchmark::kMillisecond);
// Each split scans the whole rest of the piece, so this shape costs the square of its length.
BENCHMARK (thinning<besideTheEnd>)->Name ("SimplifyRecordedCurve/besideTheEnd")->Arg (1000)->Arg (3000)->Arg (10000)->Unit (benchmark::kMillisecond);

// The two halves of a take's finish: building four 100,000-point lanes, then storing them.
void takeFinish (benchmark::State& state)
{
    GenerativeEngine engine;
    engine.clearTemplate();
    engine.addPart();
    AutomationLanes::Hooks hooks;
    hooks.selectedPartIndex = [] { return 0; };
    hooks.showChance = [] (const juce::String&, float) {};
    AutomationLanes lanes (engine, std::move (hooks));

    AutomationTake take;
    take.lengthMeasures = 16.0;
    juce::Random random (5);
    for (auto& curve : take.points)
        for (int i = 0; i < 100000; ++i)
            curve.push_back ({ 16.0 * i / 100000.0, 20.0f + 2000.0f * (float) (0.5 + 0.5 * std::sin (i * 0.0003)) + random.nextFloat() });

    double buildMs = 0.0, storeMs = 0.0;
    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        auto built = lanes.lanesForTake (take);
        const auto t1 = juce::Time::getMillisecondCounterHiRes();
        lanes.storeTakeLanes (0, std::move (built));
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        buildMs = t1 - t0;
        storeMs = t2 - t1;
    }
    state.counters["build_ms"] = buildMs;
    state.counters["store_ms"] = storeMs;
}
BENCHMARK (takeFinish)->Name ("AutomationTakeFinish/4x100000")->Unit (benchmark::kMillisecond);
} // namespace
