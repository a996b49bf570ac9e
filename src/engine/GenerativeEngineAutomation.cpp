/*
 * Evaluates the parts' automation lanes and answers queries about the outcome. updateAutomation
 * turns the block's time into a position in measures, reads each lane there and leaves the result
 * in that lane's slot in playStates. laneValue and automationLaneStatus look at these slots, so
 * they report what the latest update decided. setAutomationLane replaces the lane in the template
 * and resets its slot, so the next update starts afresh with it.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

#include <cmath>
#include <limits>

using juce::int64;

namespace
{
bool drivesSomething (const AutomationLane& lane)
{
    return (lane.mode == AutomationLane::loop || lane.mode == AutomationLane::timeline) && ! lane.points.empty();
}
} // namespace

void GenerativeEngine::updateAutomation (int64 t)
{
    if (! tmpl.has_value() || tmpl->parts.empty())
        return;

    // The measure's length is kept unrounded: 4 beats at 120 BPM and 44100 Hz give 88200.0
    // samples. The lower limit of 1 keeps the division below defined when the sample rate is 0.
    const auto measureLength = EngineMath::atLeast (beatsPerMeasure() * 60.0 / templateTempo() * sampleRate, 1.0);
    const auto x = (double) juce::jmax ((int64) 0, t) / measureLength;
    const auto parts = juce::jmin (tmpl->parts.size(), playStates.size());

    for (size_t i = 0; i < parts; ++i)
    {
        const auto& part = tmpl->parts[i];
        auto& slots = playStates[i].lanes;

        for (int k = 0; k < (int) slots.size(); ++k)
        {
            const auto& lane = part.automation[(size_t) k];
            auto& slot = slots[(size_t) k];

            if (! drivesSomething (lane) || slot.overridden.load (std::memory_order_relaxed))
            {
                slot.active = false;
                continue;
            }

            if (lane.mode == AutomationLane::loop)
            {
                // A lane that glides back to its start takes two lengths per cycle. Each cycle is
                // decided once, when its first block is evaluated.
                const auto cycleLength = (lane.snapBack ? 1.0 : 2.0) * EngineMath::atLeast ((double) lane.length, 0.01);
                const auto cycles = std::floor (x / cycleLength);
                // With length 4 and no snap back a cycle takes 8 measures, so x = 17.5 lies in
                // cycle 2. The clamp keeps the conversion to int defined at very late times.
                const auto cycle = (int) EngineMath::clampNumber (cycles, 0.0, (double) std::numeric_limits<int>::max());
                if (cycle != slot.lastCycle)
                {
                    slot.lastCycle = cycle;
                    // A chance of 1 or more takes no number from random. A lower one takes one
                    // number per cycle, which moves every later draw of the same seed.
                    slot.cyclePlays = lane.chance >= 1.0f || (double) lane.chance > random.nextDouble();
                }
                if (! slot.cyclePlays)
                {
                    slot.active = false;
                    continue;
                }
            }

            // A timeline lane runs from the part's entry measure.
            const auto offset = lane.mode == AutomationLane::timeline ? (double) (juce::jmax (part.arrangeEnterMeasure, 1) - 1) : 0.0;
            // For a timeline lane entering at measure 5 the offset is 4, so x = 6 reads the lane
            // at 2; before the entry the position is negative.
            const auto level = EngineMath::clampNumber (lane.valueAt (x - offset), 0.0f, 1.0f);
            slot.value = AutomationLane::fromNormalised (k, level);
            slot.active = true;
        }
    }
}

void GenerativeEngine::setAutomationLane (int part, int target, AutomationLane lane)
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size() || target < 0 || target > 3)
        return;

    lane.sortAndClamp();
    auto& stored = tmpl->parts[(size_t) part].automation[(size_t) target];
    stored.mode = lane.mode;
    stored.length = lane.length;
    stored.chance = lane.chance;
    stored.snapBack = lane.snapBack;
    stored.points = std::move (lane.points);

    // Storing a lane again also ends a manual override of it.
    if (part < (int) playStates.size())
        playStates[(size_t) part].lanes[(size_t) target].reset();
}

bool GenerativeEngine::laneValue (int part, int target, float& value) const noexcept
{
    if (part < 0 || part >= (int) playStates.size() || target < 0 || target > 3)
        return false;

    const auto& slot = playStates[(size_t) part].lanes[(size_t) target];
    if (! slot.active)
        return false;
    value = slot.value;
    return true;
}

int GenerativeEngine::automationLaneStatus (int part, int target) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size() || part >= (int) playStates.size()
        || target < 0 || target > 3)
        return 0;

    if (! drivesSomething (tmpl->parts[(size_t) part].automation[(size_t) target]))
        return 0;

    // The override is tested first because active may still be set from the block before the user
    // took over. Status 1 includes a loop lane whose current cycle lost its chance.
    const auto& slot = playStates[(size_t) part].lanes[(size_t) target];
    if (slot.overridden.load())
        return 3;
    return slot.active ? 2 : 1;
}
