/*
 * Moves a GenerativeTemplate between memory and JSON text. Loading goes from the file to its text,
 * through a nesting check and the parser, into fromJson; saving builds the tree with toJson and
 * hands the printed text to TemplateContainer. Unusable optional values mostly give way to
 * defaults, while an unreadable theme, missing musical settings or a malformed part entry stops
 * the load with an error. The order inside fromJson matters: theme values come before the explicit
 * keys that override them, the tempo before the states, and the mode before the prototype part
 * that the listed parts are copied from.
 */
#include "engine/GenerativeTemplate.h"

#include "engine/EffectBlockJson.h"
#include "common/JsonValues.h"
#include "common/RegularFile.h"
#include "engine/MidiImport.h"
#include "engine/TemplateContainer.h"

using namespace JsonValues;

namespace
{
// Gives nullptr both for a missing key and for a value that is not an object, so callers need no
// separate type check. The pointer leads into the object's own property storage and holds only
// while that object lives unchanged.
const juce::var* find (const juce::var& object, const char* key)
{
    if (auto* o = object.getDynamicObject())
        return o->getProperties().getVarPointer (key);
    return nullptr;
}

// The value is truncated before it is compared: 2.9 gives 2, while 0.9 becomes 0 and takes the
// fallback, as -3 does. Numbers beyond the int range saturate in toInt.
int intAtLeastOne (const juce::var* v, int fallback)
{
    if (v == nullptr)
        return fallback;
    const auto n = toInt (*v);
    return n < 1 ? fallback : n;
}

// Here 0 stands for "not set": a missing key, 0 and -4 all give 0, and 3 gives 3.
int positiveIntOrZero (const juce::var* v)
{
    return intAtLeastOne (v, 0);
}

double numberAbove (const juce::var* v, double threshold, double fallback)
{
    if (v == nullptr)
        return fallback;
    const auto d = toDouble (*v);
    return d > threshold && std::isfinite (d) ? d : fallback;
}

// The numbers are indices into TemplateNames::scheduleEnds(), which the writers use to turn them
// back into names, so the two must agree. Case is ignored, and unknown text counts as 0.
int scheduleEndFrom (const juce::var& v)
{
    const auto text = v.toString();
    if (text.equalsIgnoreCase ("loop"))
        return 1;
    if (text.equalsIgnoreCase ("end"))
        return 2;
    return 0;
}

// A change is taken only with a valid root and mode; otherwise there is none.
std::optional<KeyScaleChange> changeFromJson (const juce::var& object)
{
    if (object.getDynamicObject() == nullptr)
        return std::nullopt;

    KeyScaleChange c;
    KeyScaleChange::init (c);

    // The name lookups answer an unknown name with a negative index, and a missing key is given -1
    // here, so one test below covers both.
    const auto* root = find (object, "root");
    const auto* mode = find (object, "mode");
    const auto rootIndex = root != nullptr ? TemplateNames::pitchClassFromName (root->toString()) : -1;
    const auto modeIndex = mode != nullptr ? TemplateNames::modeFromName (mode->toString()) : -1;
    if (rootIndex < 0 || modeIndex < 0)
        return std::nullopt;

    c.root = rootIndex;
    c.mode = modeIndex;
    c.measure = intAtLeastOne (find (object, "measure"), 1);
    c.beat = numberAbove (find (object, "beat"), 1.0, 1.0);
    // A negative lookup result becomes 0, which changeToJson treats as no section. Without the
    // key, the section keeps what init gave it.
    if (const auto* section = find (object, "section"))
        c.section = juce::jmax (0, TemplateNames::sectionFromName (section->toString()));
    c.sectionNumber = positiveIntOrZero (find (object, "sectionNumber"));
    return c;
}

// Invalid elements are skipped rather than failing the load, so the list can be shorter than the
// array: three entries with one unknown root give two changes. Sorting means the file may list
// them in any order. Anything but an array gives an empty list.
std::vector<KeyScaleChange> changesFromJson (const juce::var& array)
{
    std::vector<KeyScaleChange> changes;
    if (auto* a = array.getArray())
        for (const auto& element : *a)
            if (auto c = changeFromJson (element))
                changes.push_back (*c);
    sortKeyScaleChanges (changes);
    return changes;
}

// Reads the arrangement of a state. The keys tested with "if" keep the struct's own defaults when
// absent; the numeric ones below take the fallback passed to the helper instead.
KeyScaleList keyScaleListFromJson (const juce::var& object)
{
    KeyScaleList list;
    if (const auto* changes = find (object, "changes"))
        list.changes = changesFromJson (*changes);
    if (const auto* end = find (object, "end"))
        list.end = scheduleEndFrom (*end);
    if (const auto* enabled = find (object, "enabled"))
        list.enabled = (bool) *enabled;
    if (const auto* innerLoop = find (object, "innerLoop"))
        list.innerLoop = (bool) *innerLoop;
    list.loopBackMeasure = intAtLeastOne (find (object, "loopBackMeasure"), 1);
    list.loopBackBeat = numberAbove (find (object, "loopBackBeat"), 1.0, 1.0);
    list.loopRepeat = positiveIntOrZero (find (object, "loopRepeat"));
    list.bodyEndMeasure = positiveIntOrZero (find (object, "bodyEndMeasure"));
    // End beats use 0 as their exclusive lower limit, so 0.5 is accepted here, whereas the
    // loop-back beat above has to exceed 1.0 to be taken.
    list.bodyEndBeat = numberAbove (find (object, "bodyEndBeat"), 0.0, 0.0);
    list.firstPassEndMeasure = positiveIntOrZero (find (object, "firstPassEndMeasure"));
    list.firstPassEndBeat = numberAbove (find (object, "firstPassEndBeat"), 0.0, 0.0);
    list.outerDuration = numberAbove (find (object, "outerDuration"), 0.0, 0.0);
    return list;
}

// A malformed element still yields a default entry instead of nothing. statesFromJson relies on
// this to keep one entry per array element, so a bad second entry does not shift the third into
// its place.
TemplateState::PartEntry partEntryFromJson (const juce::var& object)
{
    TemplateState::PartEntry entry;
    if (object.getDynamicObject() == nullptr)
        return entry;

    if (const auto* muted = find (object, "muted"))
        entry.muted = (bool) *muted;
    if (const auto* volume = find (object, "volumeDb"))
        entry.volumeDb = finiteOr (toDouble (*volume), entry.volumeDb, -100.0f, 12.0f);

    // Walks the known state fields, not the file's keys, so unknown names are ignored. A field
    // that is absent or not finite gets no map entry at all, which keeps "not stated" distinct
    // from a stored 0.
    if (const auto* values = find (object, "values"); values != nullptr && values->getDynamicObject() != nullptr)
        for (const auto& field : GenerativeTemplate::stateFields())
            if (const auto* v = find (*values, field.key); v != nullptr && std::isfinite (toDouble (*v)))
                entry.values[field.key] = toDouble (*v);
    return entry;
}

// Appends the valid states to t and drops the others without an error. The template's tempo has to
// be settled before the call, as states without one inherit it.
void statesFromJson (const juce::var& array, GenerativeTemplate& t)
{
    const auto* elements = array.getArray();
    if (elements == nullptr)
        return;

    for (const auto& element : *elements)
    {
        // The limit counts accepted states, not array elements, so rejected entries use up no
        // places.
        if (element.getDynamicObject() == nullptr || (int) t.states.size() >= GenerativeTemplate::maxStates)
            continue;

        TemplateState s;
        if (const auto* name = find (element, "name"))
            s.name = name->toString().trim();
        const auto* key = find (element, "key");
        const auto* mode = find (element, "mode");
        const auto keyIndex = key != nullptr ? TemplateNames::pitchClassFromName (key->toString()) : -1;
        const auto modeIndex = mode != nullptr ? TemplateNames::modeFromName (mode->toString()) : -1;
        // The name was trimmed before this test, so a name of blanks counts as empty. When a name
        // is already taken, the earlier state stays and the later one is dropped.
        if (s.name.isEmpty() || keyIndex < 0 || modeIndex < 0 || t.findState (s.name) != nullptr)
            continue;

        s.key = keyIndex;
        s.mode = modeIndex;
        const auto* tempo = find (element, "tempoBpm");
        // There are two levels of fallback: a missing tempo takes the template's, while a tempo
        // that is present but not finite takes the state's own default. With a template at 90 BPM,
        // a state without the key gets 90.
        s.tempoBpm = finiteOr (tempo != nullptr ? toDouble (*tempo) : t.tempoBpm.get(), s.tempoBpm, 20.0f, 400.0f);
        // Clamping keeps the measure in 0 to 256: -5 becomes 0 and 300 becomes 256. stateToJson
        // leaves a 0 out.
        if (const auto* restart = find (element, "restartAtMeasure"))
            s.restartAtMeasure = clampNumber (toInt (*restart), 0, 256);
        if (const auto* arrangement = find (element, "arrangement"); arrangement != nullptr && arrangement->getDynamicObject() != nullptr)
            s.arrangement = keyScaleListFromJson (*arrangement);
        if (const auto* parts = find (element, "parts"); parts != nullptr && parts->isArray())
            for (const auto& p : *parts->getArray())
                s.parts.push_back (partEntryFromJson (p));

        t.states.push_back (std::move (s));
    }
}

//==================================================================================================
juce::var changeToJson (const KeyScaleChange& c)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("measure", c.measure);
    o->setProperty ("beat", c.beat);
    o->setProperty ("root", TemplateNames::pitchClassName (c.root));
    o->setProperty ("mode", PartNames::nameAt (TemplateNames::modes(), c.mode));
    if (c.section != 0)
    {
        o->setProperty ("section", PartNames::nameAt (TemplateNames::sections(), c.section));
        if (c.sectionNumber > 0)
            o->setProperty ("sectionNumber", c.sectionNumber);
    }
    // The var holds a counted reference to the object, so the plain new above needs no delete. The
    // other writers here work the same way.
    return juce::var (o);
}

juce::var changesToJson (const std::vector<KeyScaleChange>& changes)
{
    juce::Array<juce::var> a;
    for (const auto& c : changes)
        a.add (changeToJson (c));
    return a;
}

// Writes every field, zeros included, unlike the template's own schedule in toJson, which leaves
// out unset parts.
juce::var keyScaleListToJson (const KeyScaleList& list)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("changes", changesToJson (list.changes));
    o->setProperty ("end", PartNames::nameAt (TemplateNames::scheduleEnds(), list.end));
    o->setProperty ("enabled", list.enabled);
    o->setProperty ("innerLoop", list.innerLoop);
    o->setProperty ("loopBackMeasure", list.loopBackMeasure);
    o->setProperty ("loopBackBeat", list.loopBackBeat);
    o->setProperty ("loopRepeat", list.loopRepeat);
    o->setProperty ("bodyEndMeasure", list.bodyEndMeasure);
    o->setProperty ("bodyEndBeat", list.bodyEndBeat);
    o->setProperty ("firstPassEndMeasure", list.firstPassEndMeasure);
    o->setProperty ("firstPassEndBeat", list.firstPassEndBeat);
    o->setProperty ("outerDuration", list.outerDuration);
    return juce::var (o);
}

juce::var stateToJson (const TemplateState& s)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", s.name);
    o->setProperty ("key", TemplateNames::pitchClassName (s.key));
    o->setProperty ("mode", PartNames::nameAt (TemplateNames::modes(), s.mode));
    o->setProperty ("tempoBpm", (double) s.tempoBpm);
    if (s.restartAtMeasure > 0)
        o->setProperty ("restartAtMeasure", s.restartAtMeasure);
    // An absent arrangement leaves the state's default one in place on loading.
    if (! s.arrangement.isEmpty())
        o->setProperty ("arrangement", keyScaleListToJson (s.arrangement));

    // A written entry carries no part name or index, so its position is its only identity. Default
    // entries therefore have to be written too.
    juce::Array<juce::var> parts;
    for (const auto& entry : s.parts)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("muted", entry.muted);
        e->setProperty ("volumeDb", (double) entry.volumeDb);
        if (! entry.values.empty())
        {
            auto* values = new juce::DynamicObject();
            for (const auto& [key, value] : entry.values)
                values->setProperty (key, value);
            e->setProperty ("values", juce::var (values));
        }
        parts.add (juce::var (e));
    }
    o->setProperty ("parts", parts);
    return juce::var (o);
}

} // namespace

//==================================================================================================
std::optional<GenerativeTemplate> GenerativeTemplate::fromJson (const juce::var& json, const juce::File& baseFolder,
                                                                const juce::String& fallbackName, juce::String& error)
{
    // Arrays, plain values and null are refused here, so everything below can rely on a JSON
    // object.
    if (json.getDynamicObject() == nullptr)
    {
        error = "Failed to parse template JSON: ";
        return std::nullopt;
    }

    GenerativeTemplate t;
    // A missing name and an empty one are treated alike: both take the fallback.
    const auto nameText = find (json, "name") != nullptr ? find (json, "name")->toString() : juce::String();
    t.name = nameText.isNotEmpty() ? nameText : fallbackName;

    // One of these is enough to set it: a readable theme, a recognised key or mode name, a tempo
    // key, or a complete meter.
    bool musicalSettingsFound = false;

    // Read first so that explicit keys further down override it: a theme at 90 BPM beside a
    // tempoBpm of 120 gives 120. The path is resolved against baseFolder, and a theme that can't
    // be read fails the whole load.
    if (const auto* theme = find (json, "themeMidi"))
    {
        juce::String themeError;
        const auto info = MidiImport::readThemeMidi (baseFolder.getChildFile (theme->toString()), themeError);
        if (themeError.isNotEmpty())
        {
            error = themeError;
            return std::nullopt;
        }
        t.key = info.keyRoot;
        t.mode = info.keyMinor ? 1 : 0;
        t.tempoBpm = info.tempoBpm;
        // The numerator comes from a raw byte of the MIDI file and can be 0, so it is raised to 1
        // here.
        t.meterNumerator = juce::jmax (1, info.meterNumerator);
        t.meterDenominator = juce::jmax (1, info.meterDenominator);
        musicalSettingsFound = true;
    }

    // An unknown key name leaves the theme's key in place and does not count as a musical setting.
    // The mode below follows the same rule.
    if (const auto* key = find (json, "key"))
        if (const auto pc = TemplateNames::pitchClassFromName (key->toString()); pc >= 0)
        {
            t.key = pc;
            musicalSettingsFound = true;
        }
    if (const auto* mode = find (json, "mode"))
        if (const auto m = TemplateNames::modeFromName (mode->toString()); m >= 0)
        {
            t.mode = m;
            musicalSettingsFound = true;
        }
    if (const auto* tempo = find (json, "tempoBpm"))
    {
        t.tempoBpm = finiteOr (toDouble (*tempo), t.tempoBpm.get());
        musicalSettingsFound = true;
    }
    // The meter is taken only as a pair. A numerator of 6 alone is ignored, as it would otherwise
    // combine with a denominator from the theme or the defaults.
    const auto* numerator = find (json, "meterNumerator");
    const auto* denominator = find (json, "meterDenominator");
    if (numerator != nullptr && denominator != nullptr)
    {
        // A zero-length measure would stop the engine's clock from ever reaching the next bar.
        t.meterNumerator = juce::jmax (1, toInt (*numerator));
        t.meterDenominator = juce::jmax (1, toInt (*denominator));
        musicalSettingsFound = true;
    }

    if (const auto* v = find (json, "drumsInformHarmony"))
        t.drumsInformHarmony = (bool) *v;
    if (const auto* v = find (json, "gameAudio"))
        t.gameAudio = (bool) *v;
    if (const auto* v = find (json, "loudnessTrimDb"))
        t.loudnessTrimDb = finiteOr (toDouble (*v), t.loudnessTrimDb.get(), -24.0f, 24.0f);
    if (const auto* v = find (json, "moods"); v != nullptr && v->isArray())
    {
        juce::StringArray moods;
        for (const auto& m : *v->getArray())
            moods.add (m.toString());
        t.moods = canonicalMoodOrder (moods);
    }
    // Has to follow the tempo handling above, because statesFromJson reads t.tempoBpm for states
    // that have none.
    if (const auto* v = find (json, "states"))
        statesFromJson (*v, t);
    if (const auto* v = find (json, "keyScaleChanges"))
        t.keyScaleChanges = changesFromJson (*v);
    // The pointer is kept because the inner-loop fallback below must know whether the file stated
    // an end at all.
    const auto* scheduleEnd = find (json, "keyScaleScheduleEnd");
    if (scheduleEnd != nullptr)
        t.keyScaleScheduleEnd = scheduleEndFrom (*scheduleEnd);
    // The isNumber test shuts out text and booleans, which numberAbove would convert: the number 8
    // gives 8.0, but the text "8" gives 0.0.
    if (const auto* v = find (json, "keyScaleOuterDurationMeasures"))
        t.keyScaleOuterDurationMeasures = isNumber (*v) ? numberAbove (v, 0.0, 0.0) : 0.0;
    // An explicit inner-loop key marks the newer form, where "loop" keeps its meaning as the
    // schedule's end. Without it, "loop" becomes an enabled inner loop with end 0.
    if (const auto* v = find (json, "keyScaleInnerLoopEnabled"))
        t.keyScaleInnerLoopEnabled = (bool) *v;
    else if (scheduleEnd != nullptr && t.keyScaleScheduleEnd == 1)
    {
        // Older files said "loop" for what is now the inner loop.
        t.keyScaleInnerLoopEnabled = true;
        t.keyScaleScheduleEnd = 0;
    }
    // The default counts the changes that passed validation, so it must come after they are read:
    // one change leaves the schedule off, two turn it on.
    if (const auto* v = find (json, "keyScaleScheduleEnabled"))
        t.keyScaleScheduleEnabled = (bool) *v;
    else
        t.keyScaleScheduleEnabled = t.keyScaleChanges.size() >= 2;
    if (const auto* v = find (json, "keyScaleLoopBackToMeasure"))
        t.keyScaleLoopBackToMeasure = intAtLeastOne (v, 1);
    if (const auto* v = find (json, "keyScaleLoopBackToBeat"))
        t.keyScaleLoopBackToBeat = numberAbove (v, 1.0, 1.0);
    if (const auto* v = find (json, "keyScaleLoopRepeatCount"))
        t.keyScaleLoopRepeatCount = positiveIntOrZero (v);
    if (const auto* v = find (json, "keyScaleLoopBodyEndMeasure"))
        t.keyScaleLoopBodyEndMeasure = positiveIntOrZero (v);
    if (const auto* v = find (json, "keyScaleLoopBodyEndBeat"))
        t.keyScaleLoopBodyEndBeat = numberAbove (v, 0.0, 0.0);
    if (const auto* v = find (json, "keyScaleLoopFirstPassEndMeasure"))
        t.keyScaleLoopFirstPassEndMeasure = positiveIntOrZero (v);
    if (const auto* v = find (json, "keyScaleLoopFirstPassEndBeat"))
        t.keyScaleLoopFirstPassEndBeat = numberAbove (v, 0.0, 0.0);

    if (! musicalSettingsFound)
    {
        error = "Template has neither a \"themeMidi\" reference nor explicit key/tempo/meter - at least one is required.";
        return std::nullopt;
    }

    // toJson calls the same visitMaster with a Writer, so the master chain's reading and writing
    // meet in one place.
    EffectBlockJson::visitMaster (t, EffectBlockJson::Reader { json, true });

    // Every part starts from the template's own top-level keys, which is how single-part files of
    // an older form carried their settings. Top-level effect keys are the master chain's.
    GenerativePart prototype;
    prototype.name = t.name;
    // The stock rules depend on the mode, so the mode must be final by now. They are set before
    // partFromJson so that it works on top of them.
    prototype.setRules (makeStockPartRules (t.mode));
    prototype.filterCutoff = 2000.0f;
    partFromJson (json, prototype, baseFolder);
    // Has to come after partFromJson and before the prototype is copied; otherwise each part would
    // start with the master chain's effects as its own.
    prototype.resetEffects();

    // Without a "parts" array the prototype itself becomes the only part. An empty array is
    // different: it adds no part.
    const auto* parts = find (json, "parts");
    if (parts == nullptr || ! parts->isArray())
    {
        t.parts.push_back (prototype);
        return t;
    }

    const auto& elements = *parts->getArray();
    // Elements beyond maxParts are ignored without being checked, so a malformed one there does
    // not fail the load.
    for (int i = 0; i < elements.size() && i < maxParts; ++i)
    {
        const auto& element = elements.getReference (i);
        // A malformed part stops the load, unlike a malformed state. The message counts from 0, so
        // entry 0 is the one that would be named "Part 1".
        if (element.getDynamicObject() == nullptr)
        {
            error = "Entry " + juce::String (i) + " of \"parts\" is not a JSON object.";
            return std::nullopt;
        }

        // Name and channel are set before partFromJson so that it sees them as starting values.
        // The first element starts as "Part 1" on channel 1, whatever name the prototype carried.
        auto part = prototype;
        part.name = "Part " + juce::String (i + 1);
        part.midiChannel = i + 1;
        partFromJson (element, part, baseFolder);
        t.parts.push_back (std::move (part));
    }
    return t;
}

std::optional<GenerativeTemplate> GenerativeTemplate::loadFromFile (const juce::File& file, juce::String& error)
{
    error.clear();

    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        error = "Template file not found: " + file.getFullPathName();
        return std::nullopt;
    }

    const auto text = TemplateContainer::readFile (file);
    // The file is classified only after reading has failed, and only to choose the wording of the
    // error.
    if (! text.has_value())
    {
        // A file that is there but can't be read isn't called damaged: the message says what is wrong.
        const auto kind = RegularFile::classify (file, RegularFile::textCap);
        if (kind != RegularFile::Kind::missing && kind != RegularFile::Kind::regular)
            error = "This template file " + RegularFile::problem (file, RegularFile::textCap) + ": " + file.getFileName();
        else
            error = "This template file is damaged or isn't a VESK template: " + file.getFileName();
        return std::nullopt;
    }

    // Relative theme paths are resolved from the template's own folder, and the file name without
    // its extension stands in for a missing name.
    auto result = fromJsonText (*text, file.getParentDirectory(), file.getFileNameWithoutExtension(), error);
    if (! result)
        return std::nullopt;
    error.clear();
    return result;
}

std::optional<GenerativeTemplate> GenerativeTemplate::fromJsonText (const juce::String& text, const juce::File& baseFolder,
                                                                    const juce::String& fallbackName, juce::String& error)
{
    // Checked before parsing because the JSON parser recurses once per level, and very deep text
    // could exhaust the stack.
    if (! JsonValues::nestingWithinLimit (text, 256))
    {
        error = "Failed to parse template JSON: the text is nested too deeply";
        return std::nullopt;
    }

    juce::var json;
    const auto parsed = juce::JSON::parse (text, json);
    // Parsing can succeed on text whose top level is not an object, such as an array, so both
    // conditions are tested. The parser has a message only in the first case.
    if (parsed.failed() || json.getDynamicObject() == nullptr)
    {
        error = "Failed to parse template JSON: " + (parsed.failed() ? parsed.getErrorMessage() : juce::String());
        return std::nullopt;
    }
    return fromJson (json, baseFolder, fallbackName, error);
}

//==================================================================================================
juce::var GenerativeTemplate::toJson (const GenerativeTemplate& t)
{
    // The var takes ownership at once, and the raw pointer stays valid for the helper below as
    // long as result lives.
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    auto set = [o] (const char* property, const juce::var& value) { o->setProperty (property, value); };
    auto real = [] (float f) { return juce::var ((double) f); };

    // The resolved key, mode, tempo and meter are always written, and no themeMidi key is. A saved
    // template thus meets the musical-settings check without its theme file.
    set ("name", t.name);
    set ("key", TemplateNames::pitchClassName (t.key));
    set ("mode", PartNames::nameAt (TemplateNames::modes(), t.mode));
    set ("tempoBpm", t.tempoBpm.get());
    set ("meterNumerator", t.meterNumerator.get());
    set ("meterDenominator", t.meterDenominator.get());
    // Settings at their default are left out from here on, which relies on a new template starting
    // with the same values when the keys are absent.
    if (t.drumsInformHarmony)
        set ("drumsInformHarmony", true);
    if (t.gameAudio)
        set ("gameAudio", true);
    if (t.loudnessTrimDb != 0.0f)
        set ("loudnessTrimDb", real (t.loudnessTrimDb));
    if (! t.moods.isEmpty())
    {
        juce::Array<juce::var> moods;
        for (const auto& m : t.moods)
            moods.add (m);
        set ("moods", moods);
    }
    if (! t.states.empty())
    {
        juce::Array<juce::var> states;
        for (const auto& s : t.states)
            states.add (stateToJson (s));
        set ("states", states);
    }
    // The whole schedule hangs on its changes: with none, its end, loop and duration settings are
    // not written either.
    if (! t.keyScaleChanges.empty())
    {
        set ("keyScaleChanges", changesToJson (t.keyScaleChanges));
        set ("keyScaleScheduleEnd", PartNames::nameAt (TemplateNames::scheduleEnds(), t.keyScaleScheduleEnd));
        if (t.keyScaleOuterDurationMeasures > 0.0)
            set ("keyScaleOuterDurationMeasures", t.keyScaleOuterDurationMeasures);
        set ("keyScaleScheduleEnabled", t.keyScaleScheduleEnabled);
        // Written even when false. If it were missing, an end of "loop" would be read back as the
        // older form and turned into an inner loop.
        set ("keyScaleInnerLoopEnabled", t.keyScaleInnerLoopEnabled);
        if (t.keyScaleInnerLoopEnabled)
        {
            set ("keyScaleLoopBackToMeasure", t.keyScaleLoopBackToMeasure);
            set ("keyScaleLoopBackToBeat", t.keyScaleLoopBackToBeat);
            if (t.keyScaleLoopRepeatCount > 0)
                set ("keyScaleLoopRepeatCount", t.keyScaleLoopRepeatCount);
            // Measure 0 means no end is set, so its beat is left out with it. The first-pass end
            // below works the same way.
            if (t.keyScaleLoopBodyEndMeasure > 0)
            {
                set ("keyScaleLoopBodyEndMeasure", t.keyScaleLoopBodyEndMeasure);
                set ("keyScaleLoopBodyEndBeat", t.keyScaleLoopBodyEndBeat);
            }
            if (t.keyScaleLoopFirstPassEndMeasure > 0)
            {
                set ("keyScaleLoopFirstPassEndMeasure", t.keyScaleLoopFirstPassEndMeasure);
                set ("keyScaleLoopFirstPassEndBeat", t.keyScaleLoopFirstPassEndBeat);
            }
        }
    }

    EffectBlockJson::visitMaster (t, EffectBlockJson::Writer { *o, true });

    // The array is written even when empty, since a missing one would make fromJson create a part
    // from the top-level keys.
    juce::Array<juce::var> parts;
    for (const auto& p : t.parts)
        parts.add (partToJson (p));
    set ("parts", parts);
    return result;
}

juce::String GenerativeTemplate::toJsonString (const GenerativeTemplate& t)
{
    // Prints over several lines with up to 15 decimal places, so that fractional beats such as 1/3
    // lose little on the way through text.
    return juce::JSON::toString (toJson (t), false, 15);
}

// Both the result and any error text come from writeFile; clearing the error first keeps an old
// message from outliving a successful save.
bool GenerativeTemplate::saveToFile (const juce::File& file, juce::String& error) const
{
    error.clear();
    return TemplateContainer::writeFile (file, toJsonString (*this), error);
}
