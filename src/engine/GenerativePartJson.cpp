/*
 * Converts one part, including its drum lanes, between a GenerativePart and a JSON object. Reading
 * goes through ObjectReader, which looks up one key at a time and writes into a part that already
 * holds values, so the result of an absent key depends on the part passed in. Bounded settings are
 * limited on the way in, and choices travel as names, not numbers. Writing builds a single object
 * under the same key names. A new setting therefore needs a line in both partFromJson and
 * partToJson, with identical spelling, or its value is lost on reload.
 */
#include "engine/GenerativeTemplate.h"

#include "engine/EffectBlockJson.h"
#include "common/JsonValues.h"

using namespace JsonValues;

namespace
{
// Reads the keys of one JSON object into members; a missing key leaves the member as it was.
struct ObjectReader
{
    // Held by reference, so the var given to the reader must outlive it; both users below pass
    // their own parameter.
    const juce::var& object;

    // Gives null both for a missing key and for a var that is not an object, so callers need a
    // single test. The pointer refers into the object's own properties; use it before the object
    // changes.
    const juce::var* find (const char* key) const
    {
        if (auto* o = object.getDynamicObject())
            return o->getProperties().getVarPointer (key);
        return nullptr;
    }

    void flag (const char* key, bool& member) const
    {
        if (auto* v = find (key))
            member = (bool) *v;
    }

    void number (const char* key, double& member) const
    {
        // The current value is handed over as the fallback for a number that is not finite.
        if (auto* v = find (key))
            member = finiteOr (toDouble (*v), member);
    }

    void number (const char* key, float& member) const
    {
        if (auto* v = find (key))
            member = finiteOr (toDouble (*v), member);
    }

    void number (const char* key, int& member) const
    {
        if (auto* v = find (key))
            member = toInt (*v);
    }

    // Keeps the member inside lo..hi and, unlike the other readers, does so even when the key is
    // absent, because the present value then goes through the clamp. With limits 1..16 a stored 40
    // becomes 16; with no key, 8 stays 8 but 20 drops to 16.
    template <typename T>
    void clamped (const char* key, T& member, T lo, T hi) const
    {
        // Integers leave v null here and take the plain read further down. A floating-point member
        // whose key is absent falls through the same way and still gets the final clamp.
        const auto* v = std::is_floating_point_v<T> ? find (key) : nullptr;
        if (v != nullptr)
        {
            member = finiteOr (toDouble (*v), clampNumber (member, lo, hi), lo, hi);
            return;
        }
        // Working on a copy lets T pick the matching number overload, and the copy equals the
        // member when there is nothing to read.
        T value = member;
        number (key, value);
        member = clampNumber (value, lo, hi);
    }

    // At least lo; anything below it (a missing value included) gives the fallback.
    void atLeast (const char* key, int& member, int lo, int fallback) const
    {
        if (auto* v = find (key))
        {
            // With lo 1 and fallback 0, a stored -3 gives 0 and a stored 4 stays 4. An absent key
            // skips this block, so the member is unchanged.
            const auto n = toInt (*v);
            member = n < lo ? fallback : n;
        }
    }

    void choice (const char* key, int& member, const juce::StringArray& names) const
    {
        // An unknown name gives a negative index and is ignored, so the member keeps its earlier
        // choice and never becomes -1.
        if (auto* v = find (key))
            if (const auto index = PartNames::indexOf (names, v->toString()); index >= 0)
                member = index;
    }

    void path (const char* key, juce::File& member, const juce::File& baseFolder) const
    {
        if (auto* v = find (key))
        {
            // Empty text counts as no path and leaves the member alone. getChildFile resolves
            // relative text against the base folder and takes an absolute path as it stands.
            const auto text = v->toString();
            if (text.isNotEmpty())
                member = baseFolder.getChildFile (text);
        }
    }

    // Replaces the whole table if the key holds an array, and returns true only then. Places
    // beyond a short array become 0: with N = 4, [3, 1] gives 3, 1, 0, 0. Surplus elements are
    // ignored.
    template <size_t N>
    bool weights (const char* key, std::array<int, N>& table) const
    {
        auto* v = find (key);
        if (v == nullptr || ! v->isArray())
            return false;

        const auto* elements = v->getArray();
        for (size_t i = 0; i < N; ++i)
            table[i] = (int) i < elements->size() ? toInt (elements->getReference ((int) i)) : 0;
        return true;
    }

    // Unlike weights, a short array leaves the remaining steps as they were: [100, 0] sets the
    // first two steps and touches no others.
    template <size_t N>
    void steps (const char* key, std::array<std::uint8_t, N>& table, int lo, int hi) const
    {
        auto* v = find (key);
        if (v == nullptr || ! v->isArray())
            return;

        const auto* elements = v->getArray();
        const auto count = juce::jmin ((int) N, elements->size());
        // The limit has to come before the cast to a byte. A stored 300 with limits 0..127 gives
        // 127; cast first, it would wrap round to 44.
        for (int i = 0; i < count; ++i)
            table[(size_t) i] = (std::uint8_t) juce::jlimit (lo, hi, toInt (elements->getReference (i)));
    }
};

// Starts from a fresh DrumLane, so apart from the note key, a missing setting takes the struct's
// default and not a value from a lane that was there before.
DrumLane drumLaneFromJson (const juce::var& object)
{
    const ObjectReader in { object };
    DrumLane lane;

    // The key is read even when missing: older lanes without one play note 0.
    lane.key = juce::jlimit (0, 127, in.find ("key") != nullptr ? toInt (*in.find ("key")) : 0);
    in.flag ("euclidean", lane.euclidean);
    in.clamped ("euclideanSteps", lane.euclideanSteps, 1, 32);
    in.clamped ("euclideanPulses", lane.euclideanPulses, 0, 32);
    in.clamped ("euclideanRotation", lane.euclideanRotation, 0, 31);
    // The member is a byte, which no number overload can bind to, so the value passes through an
    // int. The 1..127 limit makes the cast back lossless.
    int euclideanVelocity = lane.euclideanVelocity;
    in.clamped ("euclideanVelocity", euclideanVelocity, 1, 127);
    lane.euclideanVelocity = (std::uint8_t) euclideanVelocity;
    in.flag ("muted", lane.muted);
    in.flag ("solo", lane.solo);
    in.clamped ("volume", lane.volume, 0.0f, 4.0f);
    in.clamped ("velocityLevel", lane.velocityLevel, 1, 127);
    in.steps ("velocities", lane.velocities, 0, 127);
    in.steps ("probabilities", lane.probabilities, 0, 100);
    // The lower limit is 1 here, so a stored 0 becomes 1, whereas velocities and probabilities may
    // be 0.
    in.steps ("ratchets", lane.ratchets, 1, 4);
    return lane;
}

// Writes the entries in table order, zeros included, because weights() maps them back by position
// alone.
template <size_t N>
juce::var weightsToJson (const std::array<int, N>& table)
{
    juce::Array<juce::var> a;
    for (auto w : table)
        a.add (w);
    return a;
}

template <size_t N>
juce::var stepsToJson (const std::array<std::uint8_t, N>& table)
{
    juce::Array<juce::var> a;
    // A var has no byte type, so each step is widened to int.
    for (auto s : table)
        a.add ((int) s);
    return a;
}

juce::var drumLaneToJson (const DrumLane& lane)
{
    // The object is reference-counted; the var made on return takes ownership of it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("key", lane.key);
    o->setProperty ("euclidean", lane.euclidean);
    o->setProperty ("euclideanSteps", lane.euclideanSteps);
    o->setProperty ("euclideanPulses", lane.euclideanPulses);
    o->setProperty ("euclideanRotation", lane.euclideanRotation);
    o->setProperty ("euclideanVelocity", (int) lane.euclideanVelocity);
    o->setProperty ("muted", lane.muted);
    o->setProperty ("solo", lane.solo);
    o->setProperty ("volume", (double) lane.volume);
    o->setProperty ("velocityLevel", lane.velocityLevel);
    o->setProperty ("velocities", stepsToJson (lane.velocities));
    o->setProperty ("probabilities", stepsToJson (lane.probabilities));
    o->setProperty ("ratchets", stepsToJson (lane.ratchets));
    return juce::var (o);
}

} // namespace

//==================================================================================================
void GenerativeTemplate::partFromJson (const juce::var& partObject, GenerativePart& part, const juce::File& baseFolder)
{
    // Reads over whatever the part already holds. The order of reads matters for the automation,
    // the chord switches and the scale rule below.
    const ObjectReader in { partObject };
    // Leaves the part untouched if the input is not an object. Without this return, clamped would
    // still limit members and the chord rules would still clear the arpeggio settings.
    if (partObject.getDynamicObject() == nullptr)
        return;

    if (auto* v = in.find ("name"))
        part.name = v->toString();
    in.clamped ("midiChannel", part.midiChannel, 1, 15);
    // A pitch range bounds the engine's note search and a phrase its note count; values outside
    // their edit ranges would only make the engine spin, so they are kept inside them.
    in.clamped ("pitchRangeLow", part.pitchRangeLow, 0, 127);
    in.clamped ("pitchRangeHigh", part.pitchRangeHigh, 0, 127);
    in.flag ("rangeFollowsInstrument", part.rangeFollowsInstrument);
    in.flag ("muted", part.muted);
    in.number ("restProbability", part.restProbability);
    in.clamped ("phraseLength", part.phraseLength, 1, 16);
    in.clamped ("phraseLengthRange", part.phraseLengthRange, 0, 16);
    in.number ("runProbability", part.runProbability);
    in.number ("articulation", part.articulation);
    // A note's start is delayed by up to this much; a huge delay would park every note far
    // ahead and grow the engine's queue without end.
    in.clamped ("microDelayMs", part.microDelayMs, 0.0f, 100.0f);
    in.number ("filterCutoff", part.filterCutoff);
    in.number ("filterResonance", part.filterResonance);
    // Both calls change part.automation, and the second works on what the first left, so keep them
    // in this order.
    legacyFilterAutomationFromJson (partObject, part);
    automationLanesFromJson (partObject, part);
    in.number ("glideAmount", part.glideAmount);
    in.number ("attack", part.attack);
    in.number ("decay", part.decay);
    in.number ("sustain", part.sustain);
    in.number ("release", part.release);
    in.number ("gainDb", part.gainDb);
    in.number ("pan", part.pan);
    in.number ("velocityMin", part.velocityMin);
    in.number ("velocityMax", part.velocityMax);
    in.number ("tempoMultiplier", part.tempoMultiplier);
    in.flag ("chordMode", part.chordMode);
    in.flag ("chordArpeggiate", part.chordArpeggiate);
    in.number ("chordArpeggiateProbability", part.chordArpeggiateProbability);
    // These two checks run after all three values are read and apply to values already in the part
    // as well. With chordMode false, chordArpeggiate true and a probability of 0.5, the part ends
    // up with false and 0; the first check has to precede the second for that.
    if (! part.chordMode)
        part.chordArpeggiate = false;
    if (! part.chordArpeggiate)
        part.chordArpeggiateProbability = 0.0f;
    in.number ("chordRate", part.chordRate);
    in.choice ("chordType", part.chordType, PartNames::chordTypes());
    in.choice ("arpStyle", part.arpStyle, PartNames::arpStyles());
    in.choice ("voicing", part.voicing, PartNames::voicings());
    in.choice ("runNoteLength", part.runNoteLength, PartNames::runNoteLengths());
    in.flag ("randomizeRunNoteLength", part.randomizeRunNoteLength);
    in.number ("runRoundRobinCount", part.runRoundRobinCount);
    // An enter measure below 1 becomes 1, while a length or rest below 1 becomes 0.
    in.atLeast ("arrangeEnterMeasure", part.arrangeEnterMeasure, 1, 1);
    in.atLeast ("arrangeLengthMeasures", part.arrangeLengthMeasures, 1, 0);
    in.atLeast ("arrangeRestMeasures", part.arrangeRestMeasures, 1, 0);
    in.flag ("lookAheadEnabled", part.lookAheadEnabled);
    in.number ("lookAheadWatchPart", part.lookAheadWatchPart);
    in.flag ("lookAheadSyncEnabled", part.lookAheadSyncEnabled);
    in.number ("lookAheadMeasures", part.lookAheadMeasures);
    in.number ("lookAheadProbability", part.lookAheadProbability);
    in.number ("pauseTargetPart", part.pauseTargetPart);
    in.choice ("lookAheadMode", part.lookAheadMode, PartNames::lookAheadModes());
    in.clamped ("drumSteps", part.drumSteps, 1, 32);
    in.clamped ("drumSwing", part.drumSwing, 0.0f, 1.0f);
    in.clamped ("drumSwingUnit", part.drumSwingUnit, 1, 2);
    in.choice ("drumResolution", part.drumResolution, PartNames::drumResolutions());

    // An array replaces the lane list as a whole, so an empty one removes all lanes. A missing key
    // or a value of another type keeps the present lanes.
    if (auto* lanes = in.find ("drumLanes"); lanes != nullptr && lanes->isArray())
    {
        part.drumLanes.clear();
        for (const auto& element : *lanes->getArray())
        {
            // The limit counts lanes already kept, so elements that are not objects are skipped
            // without using up a place.
            if ((int) part.drumLanes.size() >= GenerativePart::maxDrumLanes)
                break;
            if (element.getDynamicObject() != nullptr)
                part.drumLanes.push_back (drumLaneFromJson (element));
        }
    }

    // The drum settings above are read whatever the kind is; only the writer makes them depend on
    // it.
    in.choice ("kind", part.kind, PartNames::kinds());
    in.number ("midiPlayPercent", part.midiPlayPercent);
    in.clamped ("midiArticulation", part.midiArticulation, 0.1f, 4.0f);
    in.choice ("midiNoteLengthQuantize", part.midiNoteLengthQuantize, PartNames::midiQuantizeGrids());
    in.flag ("midiMelodyOnly", part.midiMelodyOnly);
    in.flag ("midiSnapTriplets", part.midiSnapTriplets);
    in.flag ("midiSnapToScale", part.midiSnapToScale);
    in.number ("midiOctaveShift", part.midiOctaveShift);
    in.number ("midiVelocityMin", part.midiVelocityMin);
    in.number ("midiVelocityMax", part.midiVelocityMax);
    in.path ("importedMidi", part.importedMidi, baseFolder);
    in.path ("instrument", part.instrument, baseFolder);

    // An array here marks the rule as custom, but an explicit flag read afterwards has the last
    // word. A table without the flag gives false; a table with the flag set to true gives true.
    // Swapping the two reads would lose the explicit flag.
    if (in.weights ("scaleRule", part.scaleRule))
        part.scaleRuleIsDefault = false;
    in.flag ("scaleRuleIsDefault", part.scaleRuleIsDefault);
    in.weights ("nextNoteRule", part.nextNoteRule);
    in.weights ("harmonyRule", part.harmonyRule);
    in.weights ("rhythmRule", part.rhythmRule);

    // Effect settings go through visitPart in both directions: a Reader takes them from the object
    // here, and a Writer puts them in when saving.
    EffectBlockJson::visitPart (part, EffectBlockJson::Reader { partObject, false });
}

juce::var GenerativeTemplate::partToJson (const GenerativePart& p)
{
    auto* o = new juce::DynamicObject();
    // From here on result owns the object; o is a plain pointer for the helpers and stays valid as
    // long as result lives.
    juce::var result (o);
    auto set = [o] (const char* property, const juce::var& value) { o->setProperty (property, value); };
    // Widens to double, the floating-point type a var stores. The float 0.1 therefore comes out as
    // roughly 0.1000000015.
    auto real = [] (float f) { return juce::var ((double) f); };

    set ("name", p.name);
    set ("midiChannel", p.midiChannel);
    // An unset file gets no key, which the reader takes as no change. Set files are written as
    // full paths.
    if (p.instrument != juce::File())
        set ("instrument", p.instrument.getFullPathName());
    // Choices are looked up by name on loading, so renaming a table entry makes text saved under
    // the old name go unrecognised.
    set ("kind", PartNames::nameAt (PartNames::kinds(), p.kind));
    if (p.importedMidi != juce::File())
        set ("importedMidi", p.importedMidi.getFullPathName());
    set ("midiPlayPercent", real (p.midiPlayPercent));
    set ("midiArticulation", real (p.midiArticulation));
    set ("midiNoteLengthQuantize", PartNames::nameAt (PartNames::midiQuantizeGrids(), p.midiNoteLengthQuantize));
    set ("midiMelodyOnly", p.midiMelodyOnly);
    set ("midiSnapTriplets", p.midiSnapTriplets);
    set ("midiSnapToScale", p.midiSnapToScale);
    set ("midiOctaveShift", p.midiOctaveShift);
    set ("midiVelocityMin", p.midiVelocityMin);
    set ("midiVelocityMax", p.midiVelocityMax);
    set ("pitchRangeLow", p.pitchRangeLow);
    set ("pitchRangeHigh", p.pitchRangeHigh);
    // This flag is stored only when false, and muted only when true. As the reader skips absent
    // keys, a faithful reload needs a target part that starts with true here and false for muted.
    if (! p.rangeFollowsInstrument)
        set ("rangeFollowsInstrument", false);
    if (p.muted)
        set ("muted", true);
    set ("restProbability", p.restProbability);
    set ("phraseLength", p.phraseLength);
    set ("phraseLengthRange", p.phraseLengthRange);
    set ("runProbability", real (p.runProbability));
    set ("runNoteLength", PartNames::nameAt (PartNames::runNoteLengths(), p.runNoteLength));
    set ("randomizeRunNoteLength", p.randomizeRunNoteLength);
    set ("runRoundRobinCount", p.runRoundRobinCount);
    set ("arrangeEnterMeasure", p.arrangeEnterMeasure);
    set ("arrangeLengthMeasures", p.arrangeLengthMeasures);
    set ("arrangeRestMeasures", p.arrangeRestMeasures);

    // Other kinds are saved without their drum settings, so on reading those stay as the target
    // part had them.
    if (p.kind == PartKind::Drum)
    {
        set ("drumSteps", p.drumSteps);
        set ("drumResolution", PartNames::nameAt (PartNames::drumResolutions(), p.drumResolution));
        set ("drumSwing", real (p.drumSwing));
        set ("drumSwingUnit", p.drumSwingUnit);
        juce::Array<juce::var> lanes;
        for (const auto& lane : p.drumLanes)
            lanes.add (drumLaneToJson (lane));
        set ("drumLanes", lanes);
    }

    set ("lookAheadEnabled", p.lookAheadEnabled);
    set ("lookAheadWatchPart", p.lookAheadWatchPart);
    set ("lookAheadSyncEnabled", p.lookAheadSyncEnabled);
    set ("lookAheadMode", PartNames::nameAt (PartNames::lookAheadModes(), p.lookAheadMode));
    set ("lookAheadMeasures", real (p.lookAheadMeasures));
    set ("lookAheadProbability", real (p.lookAheadProbability));
    set ("pauseTargetPart", p.pauseTargetPart);
    set ("articulation", real (p.articulation));
    set ("microDelayMs", real (p.microDelayMs));
    set ("filterCutoff", real (p.filterCutoff));
    set ("filterResonance", real (p.filterResonance));
    // A void result means there is nothing to store, and the key is left out.
    if (auto automation = automationLaneToJson (p); ! automation.isVoid())
        set ("automation", automation);
    set ("glideAmount", real (p.glideAmount));
    set ("attack", real (p.attack));
    set ("decay", real (p.decay));
    set ("sustain", real (p.sustain));
    set ("release", real (p.release));
    set ("gainDb", real (p.gainDb));
    set ("pan", real (p.pan));
    set ("velocityMin", p.velocityMin);
    set ("velocityMax", p.velocityMax);
    set ("tempoMultiplier", real (p.tempoMultiplier));
    set ("chordMode", p.chordMode);
    set ("chordArpeggiate", p.chordArpeggiate);
    set ("chordArpeggiateProbability", real (p.chordArpeggiateProbability));
    set ("chordType", PartNames::nameAt (PartNames::chordTypes(), p.chordType));
    set ("arpStyle", PartNames::nameAt (PartNames::arpStyles(), p.arpStyle));
    set ("voicing", PartNames::nameAt (PartNames::voicings(), p.voicing));
    set ("chordRate", real (p.chordRate));

    EffectBlockJson::visitPart (p, EffectBlockJson::Writer { *o, false });

    set ("scaleRule", weightsToJson (p.scaleRule));
    // Must accompany the table: the reader takes a bare scaleRule array as custom, so a default
    // rule would otherwise come back marked as changed.
    set ("scaleRuleIsDefault", p.scaleRuleIsDefault);
    set ("nextNoteRule", weightsToJson (p.nextNoteRule));
    set ("harmonyRule", weightsToJson (p.harmonyRule));
    set ("rhythmRule", weightsToJson (p.rhythmRule));
    return result;
}

juce::var GenerativeTemplate::automationLaneToJson (const GenerativePart& part)
{
    return AutomationJson::lanesToJson (part.automation);
}

void GenerativeTemplate::legacyFilterAutomationFromJson (const juce::var& partObject, GenerativePart& part)
{
    AutomationJson::legacyFilterAutomationFromJson (partObject, part.automation);
}

// When called from partFromJson, this receives the automation after the legacy read has already
// worked on it.
void GenerativeTemplate::automationLanesFromJson (const juce::var& partObject, GenerativePart& part)
{
    AutomationJson::lanesFromJson (partObject, part.automation);
}
