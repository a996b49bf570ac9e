#pragma once

#include "engine/GenerativeEngine.h"

#include <array>
#include <functional>
#include <vector>

struct AutomationTake;

// The processor's operations on the parts' automation lanes: reading and storing a lane, clearing
// the selected part's, and turning a finished automation take into lanes. Message thread; a
// caller that runs beside the audio thread holds processing suspended around every store.
class AutomationLanes
{
public:
    struct Hooks
    {
        std::function<int()> selectedPartIndex;
        // Shows a lane's chance in the selected part's chance parameter: a write of the
        // processor's own, neither recorded nor copied back into the part.
        std::function<void (const juce::String& parameterId, float chance)> showChance;
    };

    // The chance parameters in AutomationTarget order.
    static const std::array<juce::String, 4>& chanceParameterIds();

    AutomationLanes (GenerativeEngine& engine, Hooks hooks);

    // A copy of the lane; for a part that does not exist, an empty lane that is off.
    AutomationLane getLane (int part, AutomationTarget target) const;

    // Sorted and clamped into the part. A newly drawn lane with no chance gets chance 1, so that
    // it plays every time.
    void storeLane (int part, AutomationTarget target, AutomationLane lane);

    // The selected part's lane goes off without points; its length and chance stay.
    void clearLane (AutomationTarget target);

    // Each target the take moved becomes a lane of the part the take was made on: a timeline lane
    // stays one and takes the points at their song positions, any other becomes a loop of the
    // take's length rounded to a quarter measure. Nothing changes for a take shorter than
    // 0.0001 measures or whose part is gone.
    void storeTake (const AutomationTake& take);

    // The two halves of storeTake. Building the lanes (placing and thinning up to four long
    // curves) only reads the part, so it runs before the caller suspends processing; storing
    // them is short.
    struct TakeLane
    {
        AutomationTarget target;
        AutomationLane lane;
    };
    std::vector<TakeLane> lanesForTake (const AutomationTake& take) const;
    void storeTakeLanes (int part, std::vector<TakeLane> lanes);

private:
    bool isPart (int part) const;

    GenerativeEngine& engine;
    Hooks hooks;
};

// The points sorted by x, those before measure 1 dropped; when any was dropped, a point at 1
// whose level is interpolated between the last dropped and the first kept (or the last dropped
// level when none is kept).
std::vector<AutomationLane::Point> trimCurveToStart (std::vector<AutomationLane::Point> points);

// Thins a recorded curve: points that lie within a tolerance of the line between their kept
// neighbours go (by their vertical distance), the tolerance growing by half from 0.004 until at
// most 64 points are left or it passes 1. The first and last points always stay. It recurses
// not at all; deepestPending, when given, gets the most pieces it held pending at once.
std::vector<AutomationLane::Point> simplifyRecordedCurve (const std::vector<AutomationLane::Point>& points,
                                                          size_t* deepestPending = nullptr);
