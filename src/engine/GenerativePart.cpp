/*
 * Holds the value operations of a part and the fixed tables behind its choices. Parts store
 * choices as plain indexes, which select both a display name and, for some choices, a length in
 * beats, so paired tables must keep the same order. Reading by index clamps bad values, while
 * looking up a name reports failure with -1. Stock weights feed makeStockPartRules, whose record
 * can be put into a part with setRules.
 */
#include "engine/GenerativePart.h"

// Compares all 32 steps of each grid, including steps beyond the pattern's used length. A new
// member must be added here, or lanes that differ only in it would count as equal.
bool DrumLane::operator== (const DrumLane& o) const
{
    return key == o.key && velocities == o.velocities && probabilities == o.probabilities && ratchets == o.ratchets
        && euclidean == o.euclidean && euclideanSteps == o.euclideanSteps && euclideanPulses == o.euclideanPulses
        && euclideanRotation == o.euclideanRotation && euclideanVelocity == o.euclideanVelocity && muted == o.muted
        && solo == o.solo && volume == o.volume && velocityLevel == o.velocityLevel;
}

// The default flag counts too: two records with identical weights differ if only one is marked as
// default.
bool PartRules::operator== (const PartRules& o) const
{
    return scale == o.scale && nextNote == o.nextNote && harmony == o.harmony && rhythm == o.rhythm
        && scaleIsDefault == o.scaleIsDefault;
}

// Covers every data member, so a new one must be added here as well. Drum lanes compare in order,
// so swapping two different lanes makes the parts unequal. Files compare by path, not by content.
// Floating-point members compare exactly, without tolerance, and a NaN in one of them makes a part
// unequal even to itself.
bool GenerativePart::operator== (const GenerativePart& o) const
{
    return name == o.name && midiChannel == o.midiChannel && instrument == o.instrument && pitchRangeLow == o.pitchRangeLow
        && pitchRangeHigh == o.pitchRangeHigh && rangeFollowsInstrument == o.rangeFollowsInstrument && muted == o.muted && restProbability == o.restProbability
        && phraseLength == o.phraseLength && phraseLengthRange == o.phraseLengthRange && runProbability == o.runProbability && runNoteLength == o.runNoteLength
        && randomizeRunNoteLength == o.randomizeRunNoteLength && runRoundRobinCount == o.runRoundRobinCount && arrangeEnterMeasure == o.arrangeEnterMeasure && arrangeLengthMeasures == o.arrangeLengthMeasures
        && arrangeRestMeasures == o.arrangeRestMeasures && drumLanes == o.drumLanes && drumSteps == o.drumSteps && drumResolution == o.drumResolution
        && drumSwing == o.drumSwing && drumSwingUnit == o.drumSwingUnit && scaleRule == o.scaleRule && scaleRuleIsDefault == o.scaleRuleIsDefault
        && nextNoteRule == o.nextNoteRule && harmonyRule == o.harmonyRule && rhythmRule == o.rhythmRule && articulation == o.articulation
        && microDelayMs == o.microDelayMs && attack == o.attack && decay == o.decay && sustain == o.sustain
        && release == o.release && gainDb == o.gainDb && pan == o.pan && velocityMin == o.velocityMin
        && velocityMax == o.velocityMax && filterCutoff == o.filterCutoff && filterResonance == o.filterResonance && automation == o.automation
        && glideAmount == o.glideAmount && tempoMultiplier == o.tempoMultiplier && chordMode == o.chordMode && chordArpeggiate == o.chordArpeggiate
        && chordArpeggiateProbability == o.chordArpeggiateProbability && chordType == o.chordType && arpStyle == o.arpStyle && voicing == o.voicing
        && chordRate == o.chordRate && lookAheadEnabled == o.lookAheadEnabled && lookAheadWatchPart == o.lookAheadWatchPart && lookAheadSyncEnabled == o.lookAheadSyncEnabled
        && lookAheadMode == o.lookAheadMode && lookAheadMeasures == o.lookAheadMeasures && lookAheadProbability == o.lookAheadProbability && pauseTargetPart == o.pauseTargetPart
        && kind == o.kind && importedMidi == o.importedMidi && midiPlayPercent == o.midiPlayPercent && midiArticulation == o.midiArticulation
        && midiNoteLengthQuantize == o.midiNoteLengthQuantize && midiSnapTriplets == o.midiSnapTriplets && midiMelodyOnly == o.midiMelodyOnly && midiSnapToScale == o.midiSnapToScale
        && midiOctaveShift == o.midiOctaveShift && midiVelocityMin == o.midiVelocityMin && midiVelocityMax == o.midiVelocityMax && reverbEnabled == o.reverbEnabled
        && reverbType == o.reverbType && reverbRoomSize == o.reverbRoomSize && reverbDamping == o.reverbDamping && reverbMix == o.reverbMix
        && reverbDiffuseSharp == o.reverbDiffuseSharp && reverbBeforeDelay == o.reverbBeforeDelay && delayEnabled == o.delayEnabled && delayType == o.delayType
        && delayTimeMs == o.delayTimeMs && delayFeedback == o.delayFeedback && delayMix == o.delayMix && delaySyncEnabled == o.delaySyncEnabled
        && delaySyncDivision == o.delaySyncDivision && chorusEnabled == o.chorusEnabled && chorusType == o.chorusType && chorusRate == o.chorusRate
        && chorusDepth == o.chorusDepth && chorusMix == o.chorusMix && chorusSyncEnabled == o.chorusSyncEnabled && chorusSyncDivision == o.chorusSyncDivision;
}

// Returns a copy; edits to it reach the part only through setRules.
PartRules GenerativePart::getRules() const
{
    PartRules r;
    r.scale = scaleRule;
    r.nextNote = nextNoteRule;
    r.harmony = harmonyRule;
    r.rhythm = rhythmRule;
    r.scaleIsDefault = scaleRuleIsDefault;
    return r;
}

// Replaces all four tables and the flag together. The flag is taken as given and not worked out
// from the weights, so a caller that edits the scale must set scaleIsDefault to match.
void GenerativePart::setRules (const PartRules& r)
{
    scaleRule = r.scale;
    nextNoteRule = r.nextNote;
    harmonyRule = r.harmony;
    rhythmRule = r.rhythm;
    scaleRuleIsDefault = r.scaleIsDefault;
}

// Takes the values from a freshly built part, so the member initialisers remain the single source
// of defaults. The list of members is written out by hand, however, so a new effect member needs a
// line here. All other members, automation included, keep their values.
void GenerativePart::resetEffects()
{
    const GenerativePart fresh;
    reverbEnabled = fresh.reverbEnabled;
    reverbType = fresh.reverbType;
    reverbRoomSize = fresh.reverbRoomSize;
    reverbDamping = fresh.reverbDamping;
    reverbMix = fresh.reverbMix;
    reverbDiffuseSharp = fresh.reverbDiffuseSharp;
    reverbBeforeDelay = fresh.reverbBeforeDelay;
    delayEnabled = fresh.delayEnabled;
    delayType = fresh.delayType;
    delayTimeMs = fresh.delayTimeMs;
    delayFeedback = fresh.delayFeedback;
    delayMix = fresh.delayMix;
    delaySyncEnabled = fresh.delaySyncEnabled;
    delaySyncDivision = fresh.delaySyncDivision;
    chorusEnabled = fresh.chorusEnabled;
    chorusType = fresh.chorusType;
    chorusRate = fresh.chorusRate;
    chorusDepth = fresh.chorusDepth;
    chorusMix = fresh.chorusMix;
    chorusSyncEnabled = fresh.chorusSyncEnabled;
    chorusSyncDivision = fresh.chorusSyncDivision;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ScaleWeights& stockNextNoteWeights()
{
    static const ScaleWeights w { 50, 80, 90, 75, 65, 55, 20, 55, 35, 35, 25, 25 };
    return w;
}

// Entries 1, 6 and 11 are 0; the largest weights, 85, are at entries 3 and 4.
const ScaleWeights& stockHarmonyWeights()
{
    static const ScaleWeights w { 30, 0, 20, 85, 85, 60, 0, 75, 70, 70, 35, 0 };
    return w;
}

// Has nine entries, the same number as rhythmLengthBeats has lengths.
const RhythmWeights& stockRhythmWeights()
{
    static const RhythmWeights w { 10, 15, 30, 25, 70, 20, 60, 15, 25 };
    return w;
}

// Columns are semitones above the root: the Major row is non-zero at 0, 2, 4, 5, 7, 9 and 11.
// Every row gives the root 100. The result is a copy, so a part can change its weights without
// touching the table.
ScaleWeights defaultScaleRule (int mode)
{
    // The row number is the mode number, so inserting or reordering rows changes the scale of
    // every mode after that point. With the size fixed at 32, a missing row would still compile
    // and leave all zeros at the end.
    static const std::array<ScaleWeights, 32> rows { {
        { 100, 0, 55, 0, 65, 55, 0, 85, 0, 55, 0, 45 },   // Major
        { 100, 0, 50, 65, 0, 55, 0, 85, 50, 0, 45, 0 },   // Minor
        { 100, 0, 50, 65, 0, 55, 0, 85, 0, 55, 45, 0 },   // Dorian
        { 100, 60, 0, 65, 0, 55, 0, 85, 50, 0, 45, 0 },   // Phrygian
        { 100, 0, 55, 0, 65, 0, 55, 85, 0, 55, 0, 45 },   // Lydian
        { 100, 0, 55, 0, 65, 55, 0, 85, 0, 55, 60, 0 },   // Mixolydian
        { 100, 55, 0, 65, 0, 55, 70, 0, 50, 0, 45, 0 },   // Locrian
        { 100, 0, 50, 65, 0, 55, 0, 85, 50, 0, 0, 65 },   // Harmonic Minor
        { 100, 0, 50, 65, 0, 55, 0, 85, 0, 55, 0, 60 },   // Melodic Minor
        { 100, 65, 0, 65, 0, 55, 0, 85, 0, 55, 45, 0 },   // Dorian b2
        { 100, 0, 55, 0, 65, 0, 65, 85, 0, 55, 50, 0 },   // Lydian Dominant
        { 100, 55, 0, 55, 65, 0, 65, 0, 55, 0, 70, 0 },   // Altered Scale
        { 100, 65, 0, 0, 65, 55, 0, 85, 50, 0, 50, 0 },   // Phrygian Dominant
        { 100, 65, 0, 0, 65, 55, 0, 85, 55, 0, 0, 65 },   // Double Harmonic
        { 100, 0, 55, 0, 65, 0, 70, 0, 70, 55, 0, 45 },   // Lydian Augmented
        { 100, 0, 55, 0, 65, 55, 0, 85, 65, 0, 55, 0 },   // Mixolydian b6
        { 100, 0, 60, 65, 0, 55, 70, 0, 50, 0, 45, 0 },   // Half-Diminished
        { 100, 55, 0, 65, 0, 55, 65, 0, 0, 65, 45, 0 },   // Locrian Natural 6
        { 100, 0, 55, 0, 65, 55, 0, 0, 70, 55, 0, 45 },   // Ionian Augmented
        { 100, 0, 50, 65, 0, 0, 65, 85, 0, 55, 45, 0 },   // Ukrainian Dorian
        { 100, 0, 0, 65, 55, 0, 60, 85, 0, 55, 0, 45 },   // Lydian Sharp 2
        { 100, 55, 0, 60, 55, 0, 65, 0, 55, 65, 0, 0 },   // Ultra Locrian
        { 100, 0, 55, 0, 65, 55, 0, 85, 65, 0, 0, 45 },   // Harmonic Major
        { 100, 0, 50, 65, 0, 0, 65, 85, 55, 0, 0, 65 },   // Hungarian Minor
        { 100, 0, 60, 0, 60, 0, 60, 0, 60, 0, 60, 0 },    // Whole Tone
        { 100, 0, 55, 60, 0, 55, 55, 0, 55, 55, 0, 50 },  // Whole-Half Diminished
        { 100, 55, 0, 55, 55, 0, 55, 85, 0, 55, 55, 0 },  // Half-Whole Diminished
        { 100, 0, 60, 0, 70, 0, 0, 85, 0, 60, 0, 0 },     // Major Pentatonic
        { 100, 0, 0, 70, 0, 60, 0, 85, 0, 0, 60, 0 },     // Minor Pentatonic
        { 100, 0, 0, 65, 0, 55, 60, 85, 0, 0, 55, 0 },    // Blues Scale
        { 100, 0, 55, 65, 0, 0, 0, 85, 60, 0, 0, 0 },     // Hirajoshi
        { 100, 60, 0, 0, 0, 60, 0, 85, 0, 0, 55, 0 },     // In Sen
    } };
    // A mode out of range falls back to row 0 instead of the nearest row: mode 40 gives Major, not
    // the last scale.
    return rows[(size_t) (mode >= 0 && mode < 32 ? mode : 0)];
}

// Only the scale depends on the mode; the other three tables are the same for all modes. The flag
// is set because the scale here is exactly the mode's own row.
PartRules makeStockPartRules (int templateMode)
{
    PartRules r;
    r.scale = defaultScaleRule (templateMode);
    r.nextNote = stockNextNoteWeights();
    r.harmony = stockHarmonyWeights();
    r.rhythm = stockRhythmWeights();
    r.scaleIsDefault = true;
    return r;
}

namespace PartNames
{
// The order must follow PartKind: 0 Generative, 1 Midi, 2 Drum. The text for Midi is "MidiImport",
// so the enum name itself would not be found by indexOf.
const juce::StringArray& kinds()
{
    static const juce::StringArray t { "Generative", "MidiImport", "Drum" };
    return t;
}

// Runs parallel to runNoteLengthBeats: a new part's index 2 is "16th", a quarter of a beat.
const juce::StringArray& runNoteLengths()
{
    static const juce::StringArray t { "Quarter", "8th", "16th" };
    return t;
}

// The position is the stored value, so new chord types belong at the end; inserting one would
// change the chord of parts that hold a later index.
const juce::StringArray& chordTypes()
{
    static const juce::StringArray t { "Triad", "Root+5th", "7th", "Root+Octave Up", "Root+Octave Down",
                                       "Sus2", "Sus4", "6th", "Add9", "9th", "Power", "Stacked 4ths",
                                       "Stacked 5ths", "11th", "13th" };
    return t;
}

const juce::StringArray& arpStyles()
{
    static const juce::StringArray t { "Strum", "Spread" };
    return t;
}

const juce::StringArray& voicings()
{
    static const juce::StringArray t { "Close", "Drop 2", "Drop 3", "Open" };
    return t;
}

const juce::StringArray& lookAheadModes()
{
    static const juce::StringArray t { "Harmonize", "Unison" };
    return t;
}

// Index 0 means no grid, so the first real grid, "Quarter", is at 1, unlike in runNoteLengths.
const juce::StringArray& midiQuantizeGrids()
{
    static const juce::StringArray t { "Off", "Quarter", "8th", "16th", "32nd" };
    return t;
}

// Runs parallel to drumResolutionBeats. The triplets follow the straight values, so the index does
// not order the steps by length.
const juce::StringArray& drumResolutions()
{
    static const juce::StringArray t { "1/4", "1/8", "1/16", "1/32", "1/8 Triplet", "1/16 Triplet" };
    return t;
}

const juce::StringArray& reverbTypes()
{
    static const juce::StringArray t { "Room", "Hall", "Cathedral" };
    return t;
}

const juce::StringArray& delayTypes()
{
    static const juce::StringArray t { "Analog", "Digital", "Tape" };
    return t;
}

const juce::StringArray& chorusTypes()
{
    static const juce::StringArray t { "Chorus", "Flanger", "Vibrato", "Tremolo (Bowing)" };
    return t;
}

// Runs parallel to syncDivisionBeats, shortest first. T marks a triplet and a dot one and a half
// times the length, so "1/16." at 0.375 beats sits between "1/8T" and "1/8".
const juce::StringArray& syncDivisions()
{
    static const juce::StringArray t { "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8", "1/4T",
                                       "1/8.", "1/4", "1/2T", "1/4.", "1/2", "1/1" };
    return t;
}

// The whole name must match; spaces are not trimmed. Check for -1 before passing the result to
// nameAt, which would clamp it to the first entry.
int indexOf (const juce::StringArray& table, const juce::String& name)
{
    for (int i = 0; i < table.size(); ++i)
        if (table[i].equalsIgnoreCase (name))
            return i;
    return -1;
}

int chorusTypeIndex (const juce::String& name)
{
    // Current names are tried first, so the older spellings matter only when the table has no
    // match.
    const auto index = indexOf (chorusTypes(), name);
    if (index >= 0)
        return index;

    // Names older templates used for the first two modulation types.
    if (name.equalsIgnoreCase ("Chorus (CE-1)") || name.equalsIgnoreCase ("Chorus (Silver Cone Split)"))
        return 0;
    if (name.equalsIgnoreCase ("Flanger (Electric Mistress)") || name.equalsIgnoreCase ("Flanger (Power Paramour)"))
        return 1;
    return -1;
}

juce::String nameAt (const juce::StringArray& table, int index)
{
    // Needed before the clamp, whose upper limit would be -1 for an empty table.
    if (table.isEmpty())
        return {};
    // With the three kinds, index 9 gives "Drum" and index -1 gives "Generative".
    return table[juce::jlimit (0, table.size() - 1, index)];
}
} // namespace PartNames

namespace
{
// The size comes from the table's type, so the clamp follows when entries are added. The index is
// clamped while still an int: a negative one becomes 0 instead of a huge unsigned number.
template <size_t N>
double beatsAt (const std::array<double, N>& table, int index)
{
    return table[(size_t) juce::jlimit (0, (int) N - 1, index)];
}
} // namespace

double runNoteLengthBeats (int index)
{
    static constexpr std::array<double, 3> t { 1.0, 0.5, 0.25 };
    return beatsAt (t, index);
}

// A new part has index 2, a quarter of a beat, so its 16 steps span 4 beats. Index 4, an eighth
// triplet, is a third of a beat.
double drumResolutionBeats (int index)
{
    static constexpr std::array<double, 6> t { 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0 };
    return beatsAt (t, index);
}

// Thirteen entries from 0.125 to 4 beats. The default index 8 is one beat, named "1/4".
double syncDivisionBeats (int index)
{
    static constexpr std::array<double, 13> t { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0,
                                                0.75, 1.0, 4.0 / 3.0, 1.5, 2.0, 4.0 };
    return beatsAt (t, index);
}

// Runs from long to short, opposite to syncDivisionBeats: index 0 is 4 beats and index 8 a quarter
// of a beat. Index 7 is a third of a beat, between the straight lengths 0.5 and 0.25.
double rhythmLengthBeats (int index)
{
    static constexpr std::array<double, 9> t { 4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25 };
    return beatsAt (t, index);
}
