#pragma once

#include <juce_core/juce_core.h>

namespace vesk::rules
{
// The keys the drum chooser offers, and that have short names of their own.
constexpr int firstNamedDrumKey = 35;
constexpr int lastNamedDrumKey = 84;

// The short names of keys 35..84, in the order of the General MIDI percussion map.
extern const char* const drumKeyNames[lastNamedDrumKey - firstNamedDrumKey + 1];

// A drum's name when the kit gives none: the short name of a key in 35..84, else "Drum " and the key.
juce::String defaultDrumName (int key);
} // namespace vesk::rules
