/*
 * Ties the meter list's ids to their fractions and measures each meter in whole quarter-note
 * beats, the unit in which findMeterConflict compares it with the key/scale changes. Lookups by id
 * go through choiceFor, which gives null outside the list.
 */
#include "MeterCheck.h"

#include <algorithm>
#include <cmath>

const std::vector<MeterChoice>& meterChoices()
{
    static const std::vector<MeterChoice> choices {
        { 1, "2/4", 2, 4 }, { 2, "3/4", 3, 4 }, { 3, "4/4", 4, 4 }, { 4, "5/8", 5, 8 },
        { 5, "6/8", 6, 8 }, { 6, "7/8", 7, 8 }, { 7, "9/8", 9, 8 },
    };
    return choices;
}

namespace
{
const MeterChoice* choiceFor (int id)
{
    const auto& choices = meterChoices();
    // Takes id - 1 as the index, so the ids in meterChoices must stay consecutive from 1.
    return id >= 1 && id <= (int) choices.size() ? &choices[(size_t) id - 1] : nullptr;
}
} // namespace

int wholeBeatsPerMeasure (int id)
{
    const auto* choice = choiceFor (id);
    if (choice == nullptr)
        return 0;
    // A part beat is dropped: 7/8 gives 4 / 8 * 7 = 3.5, so 3.
    return std::max (1, (int) std::floor (4.0 / choice->denominator * choice->numerator));
}

int meterIdFor (int numerator, int denominator)
{
    for (const auto& choice : meterChoices())
        if (choice.numerator == numerator && choice.denominator == denominator)
            return choice.id;
    return 3;
}

std::optional<KeyScaleChange> findMeterConflict (int id, const std::vector<KeyScaleChange>& changes)
{
    const auto beats = wholeBeatsPerMeasure (id);
    if (beats == 0)
        return std::nullopt;
    // The small margin absorbs rounding: in 3/4 a change on beat 3 passes and one on beat 4 is
    // returned.
    for (const auto& change : changes)
        if (change.beat > beats + 0.000001)
            return change;
    return std::nullopt;
}

juce::String meterRefusedMessage (int refusedId)
{
    const auto* choice = choiceFor (refusedId);
    return juce::String (choice != nullptr ? choice->text : "")
         + " doesn't have as many beats as a Key/Scale Arrangement change already uses. Move or remove that change "
           "on the Arrange tab first, or pick a different meter.";
}
