/*
 * Fits a list of drum lanes to the notes of a kit and compares two such lists by position, so the
 * same lanes in another order count as different.
 */
#include "processor/DrumLanes.h"

#include <algorithm>
#include <cmath>

std::vector<DrumLane> buildDrumLanes (const std::vector<DrumLane>& existing, const std::vector<int>& kitNotes)
{
    std::vector<DrumLane> lanes;
    lanes.reserve (kitNotes.size());
    for (const auto note : kitNotes)
    {
        // Existing lanes 36 and 38 with kit notes 42 and 36 give the old 36 and a default 42.
        const auto found = std::find_if (existing.begin(), existing.end(), [note] (const DrumLane& l) { return l.key == note; });
        if (found != existing.end())
        {
            lanes.push_back (*found);
        }
        else
        {
            DrumLane lane;
            lane.key = note;
            lanes.push_back (lane);
        }
    }
    std::stable_sort (lanes.begin(), lanes.end(), [] (const DrumLane& x, const DrumLane& y) { return x.key < y.key; });
    return lanes;
}

bool drumLanesEqual (const std::vector<DrumLane>& a, const std::vector<DrumLane>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        auto x = a[i];
        auto y = b[i];
        if (std::abs (x.volume - y.volume) > 0.0001f)
            return false;
        // Levelled on the copies, so the comparison below is exact for the other members without
        // tripping over a tiny volume difference.
        x.volume = y.volume;
        if (x != y)
            return false;
    }
    return true;
}
