/*
 * Builds the one table through which a part's settings can be read and written as plain doubles
 * under a string key. The small helper templates each turn a key and a member pointer into a
 * StateField holding a getter and a setter, and stateFields() lists the results once for the whole
 * program. A value going out is widened to double; a value coming in passes through the setter,
 * which is where bad numbers are dropped, rounded, truncated or bounded. The entries keep no part
 * of their own, so one table serves any number of parts.
 */
#include "engine/GenerativeTemplate.h"

#include "common/JsonValues.h"

namespace
{
using Field = GenerativeTemplate::StateField;

// Member is deduced as a pointer to member, and the lambdas capture that pointer by value. Nothing
// refers to a particular part until a getter or setter is called with one, so the entries can
// outlive every part.
template <typename Member>
Field doubleField (const char* key, Member member)
{
    // The fallback is the part's present value, so NaN or infinity turns the setter into an
    // assignment of what was already there.
    return { key,
             [member] (const GenerativePart& p) { return p.*member; },
             [member] (GenerativePart& p, double v) { p.*member = JsonValues::finiteOr (v, p.*member); } };
}

// Floats are rounded to nearest. A field given bounds (the micro delay, which would otherwise
// park notes far ahead) is kept inside them. A number that is not finite, or beyond the float
// range where no bounds hold it, leaves the part's value as it is.
template <typename Member>
Field floatField (const char* key, Member member)
{
    // Widening a float to double is exact, so a value read here and set again unchanged comes back
    // as the same float.
    return { key,
             [member] (const GenerativePart& p) { return (double) (p.*member); },
             [member] (GenerativePart& p, double v) { p.*member = JsonValues::finiteOr (v, p.*member); } };
}

// The fallback is clamped as well as the incoming number, so the field ends inside lo..hi whatever
// arrives. With bounds 0 and 100, a part holding 250 that is given NaN ends at 100, not at 250.
template <typename Member>
Field floatField (const char* key, Member member, float lo, float hi)
{
    return { key,
             [member] (const GenerativePart& p) { return (double) (p.*member); },
             [member, lo, hi] (GenerativePart& p, double v) { p.*member = JsonValues::finiteOr (v, JsonValues::clampNumber (p.*member, lo, hi), lo, hi); } };
}

// Ints are truncated toward zero. Fields whose value bounds a loop in the engine (a pitch range,
// the notes of a phrase) are also kept inside their edit range, since a state read from a file
// can hold any number.
template <typename Member>
Field intField (const char* key, Member member, int lo = std::numeric_limits<int>::min(),
                int hi = std::numeric_limits<int>::max())
{
    // Truncation comes before the limit. For phraseLength, bounded 1 to 16, 16.9 becomes 16, 40
    // becomes 16 and 0 becomes 1. Without explicit bounds the limits are those of int itself, so
    // the clamp changes nothing.
    return { key,
             [member] (const GenerativePart& p) { return (double) (p.*member); },
             [member, lo, hi] (GenerativePart& p, double v) { p.*member = juce::jlimit (lo, hi, JsonValues::truncateToInt (v)); } };
}

// Bools travel as 1.0 and 0.0. On the way in only zero, of either sign, is false: 0.5 and -1 both
// set the field, with no rounding first.
template <typename Member>
Field boolField (const char* key, Member member)
{
    return { key,
             [member] (const GenerativePart& p) { return p.*member ? 1.0 : 0.0; },
             [member] (GenerativePart& p, double v) { p.*member = (v != 0.0); } };
}

using P = GenerativePart;
} // namespace

// The reference stays valid until the program ends, so callers may keep it or point into the
// vector.
const std::vector<GenerativeTemplate::StateField>& GenerativeTemplate::stateFields()
{
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive together; afterwards it is only read. Keys are written out separately
    // from the members and need not match them: "lookAheadSync" drives lookAheadSyncEnabled and
    // "pauseTarget" drives pauseTargetPart. Renaming a member therefore leaves its key alone,
    // while changing a key changes the name the value is found under.
    static const std::vector<StateField> fields {
        doubleField ("restProbability", &P::restProbability),
        intField ("phraseLength", &P::phraseLength, 1, 16),
        intField ("phraseLengthRange", &P::phraseLengthRange, 0, 16),
        floatField ("runProbability", &P::runProbability),
        intField ("runNoteLength", &P::runNoteLength),
        boolField ("randomizeRunNoteLength", &P::randomizeRunNoteLength),
        intField ("runRoundRobinCount", &P::runRoundRobinCount),
        floatField ("articulation", &P::articulation),
        floatField ("microDelayMs", &P::microDelayMs, 0.0f, 100.0f),
        floatField ("attack", &P::attack),
        floatField ("decay", &P::decay),
        floatField ("sustain", &P::sustain),
        floatField ("release", &P::release),
        floatField ("pan", &P::pan),
        intField ("velocityMin", &P::velocityMin),
        intField ("velocityMax", &P::velocityMax),
        floatField ("filterCutoff", &P::filterCutoff),
        floatField ("filterResonance", &P::filterResonance),
        floatField ("glideAmount", &P::glideAmount),
        floatField ("tempoMultiplier", &P::tempoMultiplier),
        intField ("pitchRangeLow", &P::pitchRangeLow, 0, 127),
        intField ("pitchRangeHigh", &P::pitchRangeHigh, 0, 127),
        boolField ("chordArpeggiate", &P::chordArpeggiate),
        floatField ("chordArpeggiateProbability", &P::chordArpeggiateProbability),
        intField ("chordType", &P::chordType),
        intField ("arpStyle", &P::arpStyle),
        intField ("voicing", &P::voicing),
        floatField ("chordRate", &P::chordRate),
        floatField ("lookAheadProbability", &P::lookAheadProbability),
        floatField ("midiPlayPercent", &P::midiPlayPercent),
        floatField ("midiArticulation", &P::midiArticulation),
        intField ("midiVelocityMin", &P::midiVelocityMin),
        intField ("midiVelocityMax", &P::midiVelocityMax),
        intField ("midiOctaveShift", &P::midiOctaveShift),
        boolField ("midiSnapToScale", &P::midiSnapToScale),
        boolField ("chordMode", &P::chordMode),
        intField ("arrangeEnterMeasure", &P::arrangeEnterMeasure),
        intField ("arrangeLengthMeasures", &P::arrangeLengthMeasures),
        intField ("arrangeRestMeasures", &P::arrangeRestMeasures),
        boolField ("lookAheadEnabled", &P::lookAheadEnabled),
        intField ("lookAheadWatchPart", &P::lookAheadWatchPart),
        boolField ("lookAheadSync", &P::lookAheadSyncEnabled),
        intField ("lookAheadMode", &P::lookAheadMode),
        floatField ("lookAheadMeasures", &P::lookAheadMeasures),
        intField ("pauseTarget", &P::pauseTargetPart),
        boolField ("reverbEnabled", &P::reverbEnabled),
        intField ("reverbType", &P::reverbType),
        floatField ("reverbRoomSize", &P::reverbRoomSize),
        floatField ("reverbDamping", &P::reverbDamping),
        floatField ("reverbMix", &P::reverbMix),
        boolField ("reverbDiffuseSharp", &P::reverbDiffuseSharp),
        boolField ("reverbBeforeDelay", &P::reverbBeforeDelay),
        boolField ("delayEnabled", &P::delayEnabled),
        intField ("delayType", &P::delayType),
        floatField ("delayTimeMs", &P::delayTimeMs),
        floatField ("delayFeedback", &P::delayFeedback),
        floatField ("delayMix", &P::delayMix),
        boolField ("delaySyncEnabled", &P::delaySyncEnabled),
        intField ("delaySyncDivision", &P::delaySyncDivision),
        boolField ("chorusEnabled", &P::chorusEnabled),
        intField ("chorusType", &P::chorusType),
        floatField ("chorusRate", &P::chorusRate),
        floatField ("chorusDepth", &P::chorusDepth),
        floatField ("chorusMix", &P::chorusMix),
        boolField ("chorusSyncEnabled", &P::chorusSyncEnabled),
        intField ("chorusSyncDivision", &P::chorusSyncDivision),
    };
    return fields;
}
