#include "engine/AutomationLane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
struct TargetRange
{
    float start, end, skew;
};

TargetRange targetRange (int target)
{
    switch (target)
    {
        case (int) AutomationTarget::Cutoff:    return { 20.0f, 20000.0f, 0.3f };
        case (int) AutomationTarget::Resonance: return { 0.1f, 10.0f, 0.4f };
        case (int) AutomationTarget::Volume:    return { -100.0f, 12.0f, 1.0f };
        case (int) AutomationTarget::Pan:       return { -1.0f, 1.0f, 1.0f };
        default:                                return { 0.0f, 1.0f, 1.0f };
    }
}

// Clamps v into lo..hi, with NaN going to lo, so a NaN can never survive a clamp. Infinities land
// on the nearer bound like any other out-of-range value.
template <typename T>
T clampOrLow (T v, T lo, T hi)
{
    if (! (v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Narrows a finite double without leaving the float range (an out-of-range conversion would be
// undefined, and an infinity would then poison later arithmetic).
float toFloat (double v)
{
    constexpr auto limit = (double) std::numeric_limits<float>::max();
    return (float) clampOrLow (v, -limit, limit);
}

// A JSON value as a number. Numbers, booleans and numeric text follow the framework's value
// conversions; arrays, objects and missing values give nothing. A non-finite result also gives
// nothing: a NaN or infinity in a file is treated as if the key held no number, so the reader's
// default (or the lane's current value) applies.
std::optional<double> numberFrom (const juce::var& v)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble() || v.isBool() || v.isString()))
        return {};

    const auto d = static_cast<double> (v);
    if (! std::isfinite (d))
        return {};
    return d;
}

std::optional<bool> boolFrom (const juce::var& v)
{
    if (v.isDouble())
    {
        if (const auto d = numberFrom (v))
            return *d != 0.0;
        return {};
    }

    if (v.isInt() || v.isInt64() || v.isBool() || v.isString())
        return static_cast<bool> (v);
    return {};
}

const char* const laneKeys[] = { "cutoff", "resonance", "volume", "pan" };

// Point coordinates while a lane is read: kept in double so that moving older timeline lanes by
// the part's entry measure does not lose precision before the final narrowing.
struct ReadPoint
{
    double x, y;
};

// Older files stored timeline lanes in absolute song measures. Moves them to measures counted
// from the part's entry (1 = the part's first measure). Points that end up before the part
// enters are dropped; when that leaves the curve starting after measure 1, a point at 1 carries
// the level the old curve had there, so the part still starts where the song had it.
void moveToEntryRelative (std::vector<ReadPoint>& points, double enterMeasure)
{
    const auto enter = std::trunc (clampOrLow (enterMeasure, 1.0, (double) std::numeric_limits<int>::max()));
    const auto shift = enter < 2.0 ? 0.0 : enter - 1.0;

    if (shift <= 0.0)
        return;

    // Work on the curve in x order, so "the last dropped point" and "the first remaining point"
    // are the curve's neighbours around measure 1 whatever order the file listed them in.
    std::stable_sort (points.begin(), points.end(), [] (const ReadPoint& a, const ReadPoint& b) { return a.x < b.x; });

    for (auto& p : points)
        p.x -= shift;

    const auto firstKept = std::find_if (points.begin(), points.end(), [] (const ReadPoint& p) { return p.x >= 1.0; });

    if (firstKept == points.begin())
        return;

    const auto lastDropped = *std::prev (firstKept);
    const bool keptAtOne = firstKept != points.end() && firstKept->x <= 1.0;
    points.erase (points.begin(), firstKept);

    if (keptAtOne)
        return;

    auto y = lastDropped.y;
    if (! points.empty() && points.front().x != lastDropped.x)
    {
        const auto& next = points.front();
        y = lastDropped.y + (1.0 - lastDropped.x) / (next.x - lastDropped.x) * (next.y - lastDropped.y);
    }

    points.insert (points.begin(), ReadPoint { 1.0, y });
}

AutomationLane laneFromJson (const juce::DynamicObject& object, double enterMeasure)
{
    AutomationLane lane;

    const auto modeValue = object.getProperty ("mode");
    const auto modeName = modeValue.isString() ? modeValue.toString() : juce::String ("off");
    if (modeName == "loop")
        lane.mode = AutomationLane::loop;
    else if (modeName == "timeline")
        lane.mode = AutomationLane::timeline;
    else
        lane.mode = AutomationLane::off;

    lane.length = toFloat (std::max (numberFrom (object.getProperty ("length")).value_or (1.0), 0.01));
    lane.chance = (float) clampOrLow (numberFrom (object.getProperty ("chance")).value_or (1.0), 0.0, 1.0);

    const auto endValue = object.getProperty ("end");
    lane.snapBack = endValue.isString() && endValue.toString() == "snap";

    const bool follow = boolFrom (object.getProperty ("follow")).value_or (false);

    std::vector<ReadPoint> read;
    if (const auto* entries = object.getProperty ("points").getArray())
    {
        read.reserve ((size_t) entries->size());

        for (const auto& entry : *entries)
        {
            const auto* pair = entry.getArray();
            if (pair == nullptr || pair->size() != 2)
                continue;

            // A coordinate that is not a usable number counts as 0, as the framework's conversion
            // of a non-number would give; the lane's clamp then places it on its bounds.
            const auto x = numberFrom (pair->getReference (0)).value_or (0.0);
            const auto y = numberFrom (pair->getReference (1)).value_or (0.0);
            read.push_back ({ (double) toFloat (x), (double) toFloat (y) });
        }
    }

    if (lane.mode == AutomationLane::timeline && ! follow)
        moveToEntryRelative (read, enterMeasure);

    lane.points.reserve (read.size());
    for (const auto& p : read)
        lane.points.push_back ({ toFloat (p.x), toFloat (p.y) });

    lane.sortAndClamp();
    return lane;
}

juce::var laneToJson (const AutomationLane& lane)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    object->setProperty ("mode", automationModeName (lane.mode));
    object->setProperty ("length", (double) lane.length);
    object->setProperty ("chance", (double) lane.chance);

    if (lane.snapBack)
        object->setProperty ("end", "snap");

    if (lane.mode == AutomationLane::timeline)
        object->setProperty ("follow", true);

    juce::Array<juce::var> points;
    points.ensureStorageAllocated ((int) lane.points.size());
    for (const auto& p : lane.points)
        points.add (juce::var (juce::Array<juce::var> { (double) p.x, (double) p.y }));

    object->setProperty ("points", std::move (points));
    return result;
}
} // namespace

//==============================================================================
bool AutomationLane::Point::operator== (const Point& other) const
{
    return x == other.x && y == other.y;
}

bool AutomationLane::operator== (const AutomationLane& other) const
{
    return mode == other.mode && length == other.length && chance == other.chance
        && snapBack == other.snapBack && points == other.points;
}

juce::NormalisableRange<float> AutomationLane::valueRange (int target)
{
    const auto r = targetRange (target);
    return { r.start, r.end, 0.0f, r.skew };
}

float AutomationLane::fromNormalised (int target, float normalised)
{
    const auto r = targetRange (target);
    const auto x = clampOrLow (normalised, 0.0f, 1.0f);
    const auto shaped = r.skew == 1.0f ? x : std::pow (x, 1.0f / r.skew);
    return r.start + (r.end - r.start) * shaped;
}

float AutomationLane::toNormalised (int target, float value)
{
    const auto r = targetRange (target);
    const auto p = clampOrLow ((value - r.start) / (r.end - r.start), 0.0f, 1.0f);
    const auto shaped = r.skew == 1.0f ? p : std::pow (p, r.skew);
    return clampOrLow (shaped, 0.0f, 1.0f);
}

void AutomationLane::sortAndClamp()
{
    float lower = 0.0f;
    float upper = 100000.0f;

    if (mode == timeline)
        lower = 1.0f;
    else if (mode == loop)
        upper = length;

    // A loop shorter than nothing (or a NaN length) pins every point to the start.
    if (! (upper >= lower))
        upper = lower;

    for (auto& p : points)
    {
        p.x = clampOrLow (p.x, lower, upper);
        p.y = clampOrLow (p.y, 0.0f, 1.0f);
    }

    std::stable_sort (points.begin(), points.end(), [] (const Point& a, const Point& b) { return a.x < b.x; });
}

float AutomationLane::valueAt (double positionMeasures) const
{
    if (points.empty())
        return 0.5f;

    if (mode == timeline)
        return interpolate (positionMeasures + 1.0);

    // A position that is not finite has no place in a cycle and plays as the start; a NaN
    // length falls to the shortest loop.
    const double x = positionMeasures > 0.0 && std::isfinite (positionMeasures) ? positionMeasures : 0.0;
    const double loopLength = (double) length >= 0.01 ? (double) length : 0.01;

    if (snapBack)
        return interpolate (std::fmod (x, loopLength));

    // Gliding back makes a cycle twice as long: the curve, then a straight line from its end
    // level back to its start level.
    const double c = std::fmod (x, 2.0 * loopLength);
    if (c <= loopLength)
        return interpolate (c);

    const double endLevel = interpolate (loopLength);
    const double startLevel = interpolate (0.0);
    return (float) (endLevel + (startLevel - endLevel) * (c - loopLength) / loopLength);
}

float AutomationLane::interpolate (double x) const
{
    if (points.empty())
        return 0.5f;

    const auto& first = points.front();
    const auto& last = points.back();

    // Negated so that a NaN position takes the first level instead of falling through.
    if (! (x > (double) first.x))
        return first.y;
    if (x >= (double) last.x)
        return last.y;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];

        if ((double) a.x <= x && x < (double) b.x)
        {
            const double span = (double) b.x - (double) a.x;
            if (span <= 0.0)
                return b.y;
            return (float) ((double) a.y + (x - (double) a.x) / span * ((double) b.y - (double) a.y));
        }
    }

    return last.y;
}

juce::String automationModeName (int mode)
{
    switch (mode)
    {
        case AutomationLane::loop:     return "loop";
        case AutomationLane::timeline: return "timeline";
        default:                       return "off";
    }
}

//==============================================================================
namespace AutomationJson
{
juce::var lanesToJson (const AutomationLaneSet& lanes)
{
    juce::DynamicObject::Ptr result;

    for (size_t target = 0; target < lanes.size(); ++target)
    {
        const auto& lane = lanes[target];
        // Any mode other than loop and timeline plays as off and is written as "off".
        const bool playing = lane.mode == AutomationLane::loop || lane.mode == AutomationLane::timeline;

        if (! playing && lane.points.empty())
            continue;

        if (result == nullptr)
            result = new juce::DynamicObject();

        result->setProperty (laneKeys[target], laneToJson (lane));
    }

    if (result == nullptr)
        return {};
    return juce::var (result.get());
}

void legacyFilterAutomationFromJson (const juce::var& partObject, AutomationLaneSet& lanes)
{
    const auto* object = partObject.getDynamicObject();
    if (object == nullptr)
        return;

    const auto loopLength = std::max (numberFrom (object->getProperty ("filterAutomationLengthMeasures")).value_or (1.0), 0.01);

    struct LegacyKeys
    {
        AutomationTarget target;
        const char* chance;
        const char* curve;
    };

    const LegacyKeys keys[] = {
        { AutomationTarget::Cutoff, "filterCutoffAutomationChance", "filterCutoffAutomationCurve" },
        { AutomationTarget::Resonance, "filterResonanceAutomationChance", "filterResonanceAutomationCurve" },
    };

    for (const auto& k : keys)
    {
        const auto target = (int) k.target;
        auto& lane = lanes[(size_t) target];

        if (const auto chance = numberFrom (object->getProperty (k.chance)))
            lane.chance = (float) clampOrLow (*chance, 0.0, 1.0);

        const auto* curve = object->getProperty (k.curve).getArray();
        if (curve == nullptr || curve->isEmpty())
            continue;

        // The old curve held real control values (Hz, Q) spread evenly over one loop.
        const auto n = (size_t) curve->size();
        lane.mode = AutomationLane::loop;
        lane.length = toFloat (loopLength);
        lane.points.clear();
        lane.points.reserve (n);

        for (size_t i = 0; i < n; ++i)
        {
            const auto x = n == 1 ? 0.0 : (double) i * loopLength / (double) (n - 1);
            const auto value = toFloat (numberFrom (curve->getReference ((int) i)).value_or (0.0));
            lane.points.push_back ({ toFloat (x), AutomationLane::toNormalised (target, value) });
        }

        // Rounding the last position to float can land it a hair past the loop length.
        lane.sortAndClamp();
    }
}

void lanesFromJson (const juce::var& partObject, AutomationLaneSet& lanes)
{
    const auto* part = partObject.getDynamicObject();
    if (part == nullptr)
        return;

    const auto* automation = part->getProperty ("automation").getDynamicObject();
    if (automation == nullptr)
        return;

    const auto enterMeasure = numberFrom (part->getProperty ("arrangeEnterMeasure")).value_or (1.0);

    for (size_t target = 0; target < lanes.size(); ++target)
        if (const auto* entry = automation->getProperty (laneKeys[target]).getDynamicObject())
            lanes[target] = laneFromJson (*entry, enterMeasure);
}
} // namespace AutomationJson
