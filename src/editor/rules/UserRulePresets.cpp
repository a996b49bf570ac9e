/*
 * Turns the user's saved weight presets into JSON text and back, and builds such presets from a
 * part's current rules. Reading goes from load through a size-capped byte read and a text decode
 * to parse, which passes over elements it cannot use. Saving goes from store through write and
 * toJson to a temporary-file save. No list is kept here: the caller owns it and hands it to store,
 * which changes it after a successful write. Kind plus name, ignoring case, identifies an entry in
 * parse, containsName and store alike.
 */
#include "editor/rules/UserRulePresets.h"

#include "common/JsonValues.h"
#include "common/OutsideText.h"
#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include "common/SettingsFolder.h"
#include "library/VeskLibrary.h"

namespace UserRulePresets
{
namespace
{
const char* const fileName = "my_rule_presets.json";
// Deeper than any file this program writes (three levels) by far.
constexpr int maxNesting = 32;

// The index is not checked, so callers must pass 0 to 3.
const char* tableKey (int table)
{
    static const char* const keys[] { "scale", "nextNote", "harmony", "rhythm" };
    return keys[table];
}

template <size_t N>
bool readTable (const juce::var& object, int table, std::array<int, N>& into)
{
    const auto* values = object.getProperty (tableKey (table), {}).getArray();
    // The length must match exactly: for N = 12, a list of 11 or 13 values is refused and `into`
    // keeps what it held.
    if (values == nullptr || values->size() != (int) N)
        return false;
    // An out-of-range weight is clamped rather than refused: 130 becomes 100 and -5 becomes 0.
    for (size_t i = 0; i < N; ++i)
        into[i] = juce::jlimit (0, 100, JsonValues::toInt (values->getReference ((int) i)));
    return true;
}

template <size_t N>
juce::var tableVar (const std::array<int, N>& weights)
{
    juce::Array<juce::var> values;
    for (auto w : weights)
        values.add (w);
    return values;
}

template <size_t N>
std::vector<int> asList (const std::array<int, N>& weights)
{
    return { weights.begin(), weights.end() };
}

// A scale preset and a harmony preset may both be called "Dark", but "Dark" and "dark" of one kind
// are the same preset.
bool sameKindAndName (const Entry& e, int kind, const juce::String& name)
{
    return e.kind == kind && e.name.equalsIgnoreCase (name);
}
} // namespace

// Stricter than sameKindAndName: letter case counts here, and so do tables that the entry's kind
// does not use.
bool Entry::operator== (const Entry& o) const
{
    return kind == o.kind && name == o.name && description == o.description && scale == o.scale && hasScale == o.hasScale
        && nextNote == o.nextNote && harmony == o.harmony && rhythm == o.rhythm;
}

juce::String kindText (int kind)
{
    static const char* const texts[] { "scale", "nextNote", "harmony", "rhythm", "voice" };
    // The bound 5 must stay equal to the number of texts; parse relies on the same five when it
    // turns text back into a number.
    return juce::isPositiveAndBelow (kind, 5) ? juce::String (texts[kind]) : juce::String();
}

std::vector<int> tableOf (const Entry& e, int table)
{
    switch (table)
    {
        case 0: return asList (e.scale);
        case 1: return asList (e.nextNote);
        case 2: return asList (e.harmony);
        case 3: return asList (e.rhythm);
        // Also reached for the voice kind (4), which has no single table of its own.
        default: return {};
    }
}

std::vector<int> tableOf (const PartRules& r, int table)
{
    switch (table)
    {
        case 0: return asList (r.scale);
        case 1: return asList (r.nextNote);
        case 2: return asList (r.harmony);
        case 3: return asList (r.rhythm);
        default: return {};
    }
}

// Only works out the path; the folder may not exist until write creates it.
juce::File file()
{
    if (VeskLibrary::hasValidRoot())
        return VeskLibrary::getRoot().getChildFile ("Rule Presets").getChildFile (fileName);
   #if JUCE_LINUX || JUCE_BSD
    return SettingsFolder::linuxFolder().getChildFile (fileName);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VESK Audio")
        .getChildFile (fileName);
   #endif
}

std::vector<Entry> load()
{
    return load (file());
}

std::vector<Entry> load (const juce::File& presetFile)
{
    juce::MemoryBlock bytes;
    // A failed read and undecodable text both give the empty list, so the caller cannot tell them
    // from a file without presets.
    if (! RegularFile::readAll (presetFile, RegularFile::textCap, bytes))
        return {};
    const auto text = OutsideText::decode (bytes);
    return text.has_value() ? parse (*text) : std::vector<Entry>();
}

std::vector<Entry> parse (const juce::String& text)
{
    std::vector<Entry> entries;
    // Checked before parsing because the JSON parser calls itself for each nested level, and very
    // deep text could exhaust the stack.
    if (! JsonValues::nestingWithinLimit (text, maxNesting))
        return entries;

    juce::var root;
    if (juce::JSON::parse (text, root).failed())
        return entries;
    // A root that is not an object, or a "presets" that is not a list, gives null here. The
    // "version" value is not consulted.
    const auto* presets = root.getProperty ("presets", {}).getArray();
    if (presets == nullptr)
        return entries;

    for (const auto& element : *presets)
    {
        // Counts accepted entries, so skipped elements do not use up places: with 20 unusable
        // elements in front, 100 good ones behind them still load.
        if ((int) entries.size() >= maxEntries)
            break;

        Entry e;
        const auto kind = JsonValues::toText (element.getProperty ("kind", {}));
        e.kind = -1;
        // Finds the number by comparing with each kind's text, case included; -1 remains when none
        // matches, and the element is skipped.
        for (int k = 0; k < 5; ++k)
            if (kind == kindText (k))
                e.kind = k;
        if (e.kind < 0)
            continue;

        // Cleaned before the tests below, so a name of blanks counts as empty and the duplicate
        // check sees the form that is stored.
        e.name = cleanName (JsonValues::toText (element.getProperty ("name", {})));
        e.description = JsonValues::toText (element.getProperty ("description", {}));
        if (e.name.isEmpty())
            continue;

        bool valid = true;
        switch (e.kind)
        {
            // hasScale follows the same result, so it is true exactly when the weights were read.
            case RulePresetKind::scale:    valid = e.hasScale = readTable (element, 0, e.scale); break;
            case RulePresetKind::nextNote: valid = readTable (element, 1, e.nextNote); break;
            case RulePresetKind::harmony:  valid = readTable (element, 2, e.harmony); break;
            case RulePresetKind::rhythm:   valid = readTable (element, 3, e.rhythm); break;
            default:
                // A voice needs these three tables, but its scale is optional: without a usable
                // one the entry is kept with hasScale false.
                valid = readTable (element, 1, e.nextNote) && readTable (element, 2, e.harmony)
                     && readTable (element, 3, e.rhythm);
                e.hasScale = readTable (element, 0, e.scale);
                if (! e.hasScale)
                    e.scale = {};
                break;
        }
        if (! valid)
            continue;

        // The first of two equal entries in the file wins, whereas store lets the newer one
        // replace the older.
        const auto duplicate = std::any_of (entries.begin(), entries.end(),
                                            [&] (const Entry& x) { return sameKindAndName (x, e.kind, e.name); });
        if (! duplicate)
            entries.push_back (std::move (e));
    }
    return entries;
}

juce::String toJson (const std::vector<Entry>& entries)
{
    juce::Array<juce::var> presets;
    for (const auto& e : entries)
    {
        // The object is reference-counted; the var made from it at the end of the loop takes
        // ownership.
        auto* o = new juce::DynamicObject();
        o->setProperty ("kind", kindText (e.kind));
        o->setProperty ("name", e.name);
        o->setProperty ("description", e.description);
        // A voice without a scale omits the key instead of writing zeros, so that parse gives it
        // back with hasScale false.
        if (e.kind == RulePresetKind::scale || (e.kind == RulePresetKind::voice && e.hasScale))
            o->setProperty ("scale", tableVar (e.scale));
        if (e.kind == RulePresetKind::nextNote || e.kind == RulePresetKind::voice)
            o->setProperty ("nextNote", tableVar (e.nextNote));
        if (e.kind == RulePresetKind::harmony || e.kind == RulePresetKind::voice)
            o->setProperty ("harmony", tableVar (e.harmony));
        if (e.kind == RulePresetKind::rhythm || e.kind == RulePresetKind::voice)
            o->setProperty ("rhythm", tableVar (e.rhythm));
        presets.add (juce::var (o));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("version", 1);
    root->setProperty ("presets", presets);
    // The framework's layout already breaks lines with CR LF; the replace keeps it so whatever
    // its line ends.
    return juce::JSON::toString (juce::var (root), false).replace ("\r\n", "\n").replace ("\n", "\r\n") + "\r\n";
}

bool write (const std::vector<Entry>& entries, const juce::File& presetFile)
{
    // Succeeds too when the folder already exists.
    if (! presetFile.getParentDirectory().createDirectory())
        return false;

    return SaveTemporary::writeText (presetFile, toJson (entries));
}

juce::String cleanName (const juce::String& text)
{
    // The second trim matters when the cut falls just after a blank: 39 letters, a blank and more
    // text are cut to 40 characters, then trimmed to 39. Line breaks and tabs are removed, not
    // replaced by blanks. Cleaning a clean name changes nothing.
    return text.removeCharacters ("\r\n\t").trim().substring (0, maxNameLength).trim();
}

// Copies just the table that the kind names; the others stay zero. Use makeVoiceEntry for a voice,
// since that kind would get no weights here. The name should not be empty once cleaned, because
// parse skips nameless entries.
Entry makeEntry (int kind, const juce::String& name, const juce::String& description, const PartRules& rules)
{
    Entry e;
    e.kind = kind;
    e.name = cleanName (name);
    e.description = description;
    switch (kind)
    {
        case RulePresetKind::scale:
            e.scale = rules.scale;
            // parse sets this for scale entries as well, so an entry can compare equal after being
            // saved and loaded.
            e.hasScale = true;
            break;
        case RulePresetKind::nextNote: e.nextNote = rules.nextNote; break;
        case RulePresetKind::harmony:  e.harmony = rules.harmony; break;
        case RulePresetKind::rhythm:   e.rhythm = rules.rhythm; break;
        default: break;
    }
    return e;
}

Entry makeVoiceEntry (const juce::String& name, const juce::String& description, const PartRules& rules)
{
    Entry e;
    e.kind = RulePresetKind::voice;
    e.name = cleanName (name);
    e.description = description;
    // With the default scale the weights stay zero and toJson leaves them out.
    e.hasScale = ! rules.scaleIsDefault;
    if (e.hasScale)
        e.scale = rules.scale;
    e.nextNote = rules.nextNote;
    e.harmony = rules.harmony;
    e.rhythm = rules.rhythm;
    return e;
}

bool containsName (const std::vector<Entry>& entries, int kind, const juce::String& name)
{
    // Only the name asked for is cleaned; the entries are expected to hold clean names already, as
    // parse and the make functions give them.
    const auto cleaned = cleanName (name);
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e) { return sameKindAndName (e, kind, cleaned); });
}

StoreResult store (std::vector<Entry>& entries, const Entry& entry, const juce::File& presetFile)
{
    // All changes go into a copy, so a full list or a failed write leaves the caller's list alone.
    auto copy = entries;
    const auto same = std::find_if (copy.begin(), copy.end(),
                                    [&] (const Entry& e) { return sameKindAndName (e, entry.kind, entry.name); });
    // Looking for a match comes before the limit test, so a list of 100 can still have an entry
    // replaced.
    if (same != copy.end())
        *same = entry;
    else if ((int) copy.size() >= maxEntries)
        return StoreResult::full;
    else
        copy.push_back (entry);

    // The file is written first; the caller's list then follows it, so the two do not drift apart.
    if (! write (copy, presetFile))
        return StoreResult::writeFailed;
    entries = std::move (copy);
    return StoreResult::stored;
}
} // namespace UserRulePresets
