#pragma once

#include "engine/GenerativeTemplate.h"

#include <optional>
#include <vector>

// The meters the meter list offers, in list order (list id = index + 1), and the rule that refuses
// a meter with fewer beats than a key/scale change already uses.
struct MeterChoice
{
    int id;
    const char* text;
    int numerator, denominator;
};

const std::vector<MeterChoice>& meterChoices();

// Whole quarter-note beats in a measure of the list's meter `id` (at least 1); 0 outside 1..7.
int wholeBeatsPerMeasure (int id);

// The list id of this meter, or 3 (4/4) when the list has no such meter.
int meterIdFor (int numerator, int denominator);

// The first change, in stored order, whose beat lies beyond the measure of meter `id`; none when
// the meter stands (an id outside the list is never checked).
std::optional<KeyScaleChange> findMeterConflict (int id, const std::vector<KeyScaleChange>& changes);

// The warning's message for a refused meter.
juce::String meterRefusedMessage (int refusedId);
