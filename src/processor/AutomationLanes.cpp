/*
 * Keeps the automation lanes of the engine's parts: reads copies of them, stores edited ones and
 * turns a finished take into curves. Edits, clears and takes all reach the engine through
 * storeLane, which also settles the lane's chance and updates the display for the selected part. A
 * take passes through lanesForTake, which places its points in lane measures, normalises their
 * levels and thins them, and then through storeTakeLanes. The free functions work on plain point
 * lists and touch no engine state.
 */
#include "processor/AutomationLanes.h"

#include "processor/AutomationRecordingListener.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using Point = AutomationLane::Point;

// A take shorter than this is a click on the record button, not a recording.
constexpr double shortestTake = 0.0001;

// A mode without points counts as inactive, as do points under a mode that is off; storeLane bases
// its chance rules on this.
bool isActive (const AutomationLane& lane)
{
    return lane.mode != AutomationLane::off && ! lane.points.empty();
}

// Guards the array accesses that use the target as an index, since an enum value cast from an
// integer may lie outside 0 to 3.
bool isTarget (AutomationTarget target)
{
    return (int) target >= 0 && (int) target < 4;
}

// Marks the points between s and e (both kept) that lie further than d from the line through
// them, largest deviation first, and the same within each piece it splits off. A stack instead
// of recursion: a long take may split into as many pieces as it has points, one inside the
// other, which would overflow the message thread's stack. Only pieces with a point inside are
// kept pending, so a curve that always splits beside an end keeps the stack at one or two.
void simplifyCurveSegments (const std::vector<Point>& points, std::vector<bool>& keep, double d, size_t& deepest)
{
    // Needs at least one point, as size() - 1 would wrap around on an empty list, and a keep
    // vector of the same size.
    std::vector<std::pair<size_t, size_t>> segments { { 0, points.size() - 1 } };
    while (! segments.empty())
    {
        deepest = std::max (deepest, segments.size());
        const auto [s, e] = segments.back();
        segments.pop_back();

        const auto& first = points[s];
        const auto& last = points[e];
        size_t furthest = s;
        double largest = 0.0;
        for (auto i = s + 1; i < e; ++i)
        {
            // Two ends at the same x have no slope, so u stays 0 and the deviation is measured
            // from the first end's level. Between (0, 0) and (2, 0), a point (1, 0.5) has u = 0.5
            // and deviates by 0.5.
            const auto u = last.x > first.x ? ((double) points[i].x - first.x) / ((double) last.x - first.x) : 0.0;
            const auto deviation = std::abs ((double) points[i].y - ((double) first.y + ((double) last.y - first.y) * u));
            // furthest still equal to s means that no inner point has been looked at yet, so the
            // first one is taken even with a deviation of 0.
            if (furthest == s || deviation > largest)
            {
                furthest = i;
                largest = deviation;
            }
        }

        if (furthest == s || largest <= d)
            continue;
        keep[furthest] = true;
        if (e - furthest > 1)
            segments.push_back ({ furthest, e });
        if (furthest - s > 1)
            segments.push_back ({ s, furthest });
    }
}
} // namespace

//==================================================================================================
std::vector<Point> trimCurveToStart (std::vector<Point> points)
{
    std::stable_sort (points.begin(), points.end(), [] (const Point& a, const Point& b) { return a.x < b.x; });
    const auto firstKept = std::find_if (points.begin(), points.end(), [] (const Point& p) { return p.x >= 1.0f; });
    if (firstKept == points.begin())
        return points;

    // Copied, because the erase below invalidates references into the vector. Not being at the
    // beginning guarantees that a dropped point exists here.
    const auto lastDropped = *std::prev (firstKept);
    auto y = lastDropped.y;
    // The divisor is above 0, since the kept x is at least 1 and the dropped one below it. With
    // (0.5, 0.2) and (1.5, 0.6), the level at 1 is 0.2 + 0.5 / 1.0 * 0.4 = 0.4.
    if (firstKept != points.end())
        y = (float) (lastDropped.y + (1.0 - lastDropped.x) / ((double) firstKept->x - lastDropped.x) * ((double) firstKept->y - lastDropped.y));

    points.erase (points.begin(), firstKept);
    points.insert (points.begin(), Point { 1.0f, y });
    return points;
}

std::vector<Point> simplifyRecordedCurve (const std::vector<Point>& points, size_t* deepestPending)
{
    size_t deepest = 0;
    if (deepestPending != nullptr)
        *deepestPending = 0;
    if (points.size() < 3)
        return points;

    std::vector<Point> kept;
    std::vector<bool> keep (points.size());
    // Ends after at most 15 passes: the fifteenth tolerance is about 1.17, and passing 1 returns
    // the result whatever its size.
    for (double d = 0.004;; d *= 1.5)
    {
        // Each pass starts again from the full curve, so its errors are measured against the
        // recorded points and not against an already thinned curve.
        std::fill (keep.begin(), keep.end(), false);
        keep.front() = keep.back() = true;
        simplifyCurveSegments (points, keep, d, deepest);

        kept.clear();
        for (size_t i = 0; i < points.size(); ++i)
            if (keep[i])
                kept.push_back (points[i]);
        if (kept.size() <= 64 || d > 1.0)
        {
            if (deepestPending != nullptr)
                *deepestPending = deepest;
            return kept;
        }
    }
}

//==================================================================================================
const std::array<juce::String, 4>& AutomationLanes::chanceParameterIds()
{
    // storeLane indexes this with the target's integer value, so another order would show a lane's
    // chance in the wrong parameter.
    static const std::array<juce::String, 4> ids { ParamIds::filterCutoffAutomationChance, ParamIds::filterResonanceAutomationChance,
                                                   ParamIds::volumeAutomationChance, ParamIds::panAutomationChance };
    return ids;
}

// The engine is held by reference and has to outlive this object.
AutomationLanes::AutomationLanes (GenerativeEngine& e, Hooks h) : engine (e), hooks (std::move (h)) {}

bool AutomationLanes::isPart (int part) const
{
    return engine.tmpl.has_value() && part >= 0 && part < (int) engine.tmpl->parts.size();
}

AutomationLane AutomationLanes::getLane (int part, AutomationTarget target) const
{
    if (! isPart (part) || ! isTarget (target))
        return {};
    return engine.tmpl->parts[(size_t) part].automation[(size_t) target];
}

void AutomationLanes::storeLane (int part, AutomationTarget target, AutomationLane lane)
{
    if (! isTarget (target))
        return;

    lane.sortAndClamp();
    const auto active = isActive (lane);
    // Applies only when the lane turns from inactive to active, so a chance of 0 set on a lane
    // that already plays is kept. The old lane has to be read before the engine's copy is replaced
    // below.
    if (active && lane.chance <= 0.0f && ! isActive (getLane (part, target)))
        lane.chance = 1.0f;
    // An inactive lane shows 0 while its own chance is stored unchanged. Taken here because the
    // lane is moved away in the next step.
    const auto shownChance = active ? lane.chance : 0.0f;

    engine.setAutomationLane (part, (int) target, std::move (lane));
    if (isPart (part) && part == hooks.selectedPartIndex())
        hooks.showChance (chanceParameterIds()[(size_t) target], shownChance);
}

void AutomationLanes::clearLane (AutomationTarget target)
{
    const auto part = hooks.selectedPartIndex();
    auto lane = getLane (part, target);
    lane.mode = AutomationLane::off;
    lane.points.clear();
    storeLane (part, target, std::move (lane));
}

void AutomationLanes::storeTake (const AutomationTake& take)
{
    storeTakeLanes (take.part, lanesForTake (take));
}

// The lanes are whole copies made by lanesForTake, so a change to the same lanes between building
// and storing would be overwritten.
void AutomationLanes::storeTakeLanes (int part, std::vector<TakeLane> lanes)
{
    for (auto& l : lanes)
        storeLane (part, l.target, std::move (l.lane));
}

std::vector<AutomationLanes::TakeLane> AutomationLanes::lanesForTake (const AutomationTake& take) const
{
    std::vector<TakeLane> lanes;
    // The minimum length also keeps the loop's stretch below from dividing by zero.
    if (take.lengthMeasures <= shortestTake || ! isPart (take.part))
        return lanes;

    for (int t = 0; t < 4; ++t)
    {
        const auto& recorded = take.points[(size_t) t];
        if (recorded.empty())
            continue;

        const auto target = (AutomationTarget) t;
        auto lane = getLane (take.part, target);
        // Levels are normalised before thinning, so one tolerance suits all targets whatever their
        // units.
        const auto level = [t] (float value) { return AutomationLane::toNormalised (t, value); };
        const auto startLevel = level (take.startValues[(size_t) t]);

        std::vector<Point> points;
        points.reserve (recorded.size() + 2);
        if (lane.mode == AutomationLane::timeline)
        {
            // The lane counts measures from the part's entry.
            const auto enter = engine.tmpl->parts[(size_t) take.part].arrangeEnterMeasure;
            // The part's entry lies at x = 1 in the lane. For a part entering at measure 5 the
            // offset is 4, so a take started at position 6 begins at x = 3, and one started at 2
            // begins at x = -1 and is trimmed.
            const auto offset = enter >= 2 ? (double) (enter - 1) : 0.0;
            points.push_back ({ (float) (take.startPosition - offset + 1.0), startLevel });
            for (const auto& p : recorded)
                points.push_back ({ (float) (take.startPosition + p.measures - offset + 1.0), level (p.value) });
            if (offset > 0.0)
                points = trimCurveToStart (std::move (points));
        }
        else
        {
            // A take of 2.1 measures becomes a loop of 2, and its points are squeezed by 2 / 2.1,
            // so a move at 1.05 lands at 1. Very short takes are stretched to a quarter measure.
            const auto loopLength = std::max (std::round (take.lengthMeasures * 4.0) * 0.25, 0.25);
            const auto stretch = loopLength / take.lengthMeasures;
            points.push_back ({ 0.0f, startLevel });
            for (const auto& p : recorded)
                points.push_back ({ (float) (stretch * p.measures), level (p.value) });
            // Holds the last recorded level up to the loop's end; thinning keeps this point
            // because it is the last.
            points.push_back ({ (float) loopLength, level (recorded.back().value) });
            lane.mode = AutomationLane::loop;
            lane.length = (float) loopLength;
        }

        // The take replaces the lane's previous curve entirely, while its chance stays as it was
        // copied.
        lane.points = simplifyRecordedCurve (points);
        lanes.push_back ({ target, std::move (lane) });
    }
    return lanes;
}
