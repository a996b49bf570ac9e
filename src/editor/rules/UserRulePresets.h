#pragma once

#include "engine/GenerativePart.h"

#include <juce_core/juce_core.h>

#include <vector>

// What a saved rule preset holds: one table (the panel's table numbers) or a whole voice.
struct RulePresetKind
{
    enum : int
    {
        scale = 0,
        nextNote = 1,
        harmony = 2,
        rhythm = 3,
        voice = 4
    };
};

/*  The user's own rule presets: one JSON file, "my_rule_presets.json", shared by every part,
    template and instance, at most 100 entries. The file is outside input (it may be hand-edited,
    damaged or not a file at all), so reading never trusts it: whatever cannot be read is left out
    silently. Writing replaces the whole file through a temporary file beside it. Message thread.
*/
namespace UserRulePresets
{
constexpr int maxEntries = 100;
constexpr int maxNameLength = 40;

struct Entry
{
    int kind = RulePresetKind::scale;
    juce::String name;
    juce::String description;
    ScaleWeights scale {};
    bool hasScale = false;
    ScaleWeights nextNote {};
    ScaleWeights harmony {};
    RhythmWeights rhythm {};

    bool operator== (const Entry& other) const;
    bool operator!= (const Entry& other) const { return ! (*this == other); }
};

// "scale", "nextNote", "harmony", "rhythm", "voice"; empty for any other number.
juce::String kindText (int kind);

// The weights of a table (0..3) of an entry, or of rules, as a list (12 or 9 values).
std::vector<int> tableOf (const Entry& entry, int table);
std::vector<int> tableOf (const PartRules& rules, int table);

// "my_rule_presets.json" in "Rule Presets" of the library when it has a valid root, else in the
// settings folder of the product; worked out anew at every call.
juce::File file();

// The entries of the file (the empty list for a missing, special, oversized or damaged file).
std::vector<Entry> load();
std::vector<Entry> load (const juce::File& presetFile);
// The same for the file's text.
std::vector<Entry> parse (const juce::String& text);

// The file's text for a list: "version" 1, then "presets" in list order; CR LF line ends.
juce::String toJson (const std::vector<Entry>& entries);
// Writes the list, creating the folder; true when the file was replaced.
bool write (const std::vector<Entry>& entries, const juce::File& presetFile);

// Without CR, LF and TAB, trimmed, at most 40 characters, trimmed again.
juce::String cleanName (const juce::String& text);

Entry makeEntry (int kind, const juce::String& name, const juce::String& description, const PartRules& rules);
Entry makeVoiceEntry (const juce::String& name, const juce::String& description, const PartRules& rules);

// True when an entry of the kind has the cleaned name, ignoring case.
bool containsName (const std::vector<Entry>& entries, int kind, const juce::String& name);

enum class StoreResult
{
    stored,
    full,       // 100 entries and the name is new: nothing written
    writeFailed // the list and the file as they were
};

// Replaces the entry of the same kind and name (ignoring case) in place, else appends it, and
// writes the file; `entries` becomes the new list only when the file was written.
StoreResult store (std::vector<Entry>& entries, const Entry& entry, const juce::File& presetFile);
} // namespace UserRulePresets
