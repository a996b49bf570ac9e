#pragma once

#include "engine/GenerativePart.h"

#include <vector>

// The drum lanes a Drum part gets for a new kit: one lane per kit note, sorted by note; a lane the
// part already had for a note keeps its pattern, lanes for notes the kit lacks are dropped.
std::vector<DrumLane> buildDrumLanes (const std::vector<DrumLane>& existing, const std::vector<int>& kitNotes);

// Two lane lists hold the same patterns: every member equal, volumes within 0.0001.
bool drumLanesEqual (const std::vector<DrumLane>& a, const std::vector<DrumLane>& b);
