#pragma once

#include "Zone.h"

#include <vector>

/*  An instrument in memory: a name, a description and its zones in file order. Every source of
    instruments (the instrument file, the importers, the Auto-Mapper) produces one; copying it
    copies every zone.
*/
class Instrument
{
public:
    juce::String name { "Untitled" };
    juce::String about;

    /** The instrument's own version number; 0 means none. */
    int version = 0;

    /** The playing range; -1/-1 means none, in which case the zones' keys decide. */
    int rangeLow = -1;
    int rangeHigh = -1;

    std::vector<Zone> zones;

    /** True when the range is one a reader would store: 0 <= rangeLow <= rangeHigh <= 127. */
    bool hasRange() const noexcept    { return 0 <= rangeLow && rangeLow <= rangeHigh && rangeHigh <= 127; }
};
