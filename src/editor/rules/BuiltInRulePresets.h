#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Whether a preset was made for any key, for major keys or for minor keys. Only decorates its
// menu label: applying a preset never looks at it.
enum class RulePresetKeyKind : int
{
    any = 0,
    major = 1,
    minor = 2
};

/*  The ready-made weights the presets menu offers: preset lists for each rule table and whole
    voices that set several tables at once. Constant data, built once on first use and shared for
    the program's life; a preset's position in its list is its menu item number.
*/
namespace BuiltInRulePresets
{
struct Preset
{
    juce::String name, description;
    RulePresetKeyKind keyKind = RulePresetKeyKind::any;
    std::vector<int> weights; // 12 (Rhythm: 9)
};

struct Voice
{
    juce::String name, description;
    RulePresetKeyKind keyKind = RulePresetKeyKind::any;
    // One per table, in the panel's table order (Scale, Next Note, Harmony, Rhythm); an empty
    // table is one the voice does not carry.
    std::vector<int> tables[4];

    bool carries (int table) const { return ! tables[table].empty(); }
};

const std::vector<Preset>& scalePresets();
const std::vector<Preset>& nextNotePresets();
const std::vector<Preset>& harmonyPresets();
const std::vector<Preset>& rhythmPresets();
const std::vector<Voice>& voicePresets();

// The preset list of a rule table (0 Scale .. 3 Rhythm); an empty list for any other number.
const std::vector<Preset>& presetsOfTable (int table);

// "name (major keys) - description"; the parenthesis only for major or minor keys.
juce::String menuLabel (const juce::String& name, const juce::String& description, RulePresetKeyKind keyKind);
} // namespace BuiltInRulePresets
