#pragma once

#include "engine/AutomationLane.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// How a part makes its notes. Stored as a plain int in the part and in states.
struct PartKind
{
    enum : int
    {
        Generative = 0,
        Midi = 1,
        Drum = 2
    };
};

using ScaleWeights = std::array<int, 12>;
using RhythmWeights = std::array<int, 9>;

// One drum of a Drum part: a 32-step grid or a Euclidean pattern on one key.
struct DrumLane
{
    static constexpr int maxSteps = 32;

    int key = 36;
    std::array<std::uint8_t, maxSteps> velocities {};
    std::array<std::uint8_t, maxSteps> probabilities = filled (100);
    std::array<std::uint8_t, maxSteps> ratchets = filled (1);
    bool euclidean = false;
    int euclideanSteps = 16;
    int euclideanPulses = 4;
    int euclideanRotation = 0;
    std::uint8_t euclideanVelocity = 100;
    bool muted = false;
    bool solo = false;
    float volume = 1.0f;
    int velocityLevel = 127;

    bool operator== (const DrumLane& other) const;
    bool operator!= (const DrumLane& other) const { return ! (*this == other); }

private:
    static std::array<std::uint8_t, maxSteps> filled (std::uint8_t value)
    {
        std::array<std::uint8_t, maxSteps> a {};
        a.fill (value);
        return a;
    }
};

// The four weighted rule tables of a part, as one record for reading, resetting and comparing.
struct PartRules
{
    ScaleWeights scale {};
    ScaleWeights nextNote {};
    ScaleWeights harmony {};
    RhythmWeights rhythm {};
    bool scaleIsDefault = true;

    bool operator== (const PartRules& other) const;
    bool operator!= (const PartRules& other) const { return ! (*this == other); }
};

// One voice of a template. A plain value: copied for snapshots, duplicated and reordered freely.
struct GenerativePart
{
    static constexpr int maxDrumLanes = 64;

    juce::String name;
    int midiChannel = 1;
    juce::File instrument;
    int pitchRangeLow = 48;
    int pitchRangeHigh = 84;
    bool rangeFollowsInstrument = true;
    bool muted = false;
    double restProbability = 0.0;
    int phraseLength = 3;
    int phraseLengthRange = 4;
    float runProbability = 0.0f;
    int runNoteLength = 2;
    bool randomizeRunNoteLength = false;
    int runRoundRobinCount = 2;
    int arrangeEnterMeasure = 1;
    int arrangeLengthMeasures = 0;
    int arrangeRestMeasures = 0;
    std::vector<DrumLane> drumLanes;
    int drumSteps = 16;
    int drumResolution = 2;
    float drumSwing = 0.0f;
    int drumSwingUnit = 1;
    ScaleWeights scaleRule {};
    bool scaleRuleIsDefault = true;
    ScaleWeights nextNoteRule {};
    ScaleWeights harmonyRule {};
    RhythmWeights rhythmRule {};
    float articulation = 0.0f;
    float microDelayMs = 0.0f;
    float attack = 0.01f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.3f;
    float gainDb = 0.0f;
    float pan = 0.0f;
    int velocityMin = 60;
    int velocityMax = 99;
    float filterCutoff = 3600.0f;
    float filterResonance = 0.7071f;
    AutomationLaneSet automation {};
    float glideAmount = 0.0f;
    float tempoMultiplier = 1.0f;
    bool chordMode = false;
    bool chordArpeggiate = false;
    float chordArpeggiateProbability = 1.0f;
    int chordType = 0;
    int arpStyle = 0;
    int voicing = 0;
    float chordRate = 1.0f;
    bool lookAheadEnabled = false;
    int lookAheadWatchPart = 0;
    bool lookAheadSyncEnabled = false;
    int lookAheadMode = 0;
    float lookAheadMeasures = 1.0f;
    float lookAheadProbability = 0.0f;
    int pauseTargetPart = -1;
    int kind = PartKind::Generative;
    juce::File importedMidi;
    float midiPlayPercent = 1.0f;
    float midiArticulation = 1.0f;
    int midiNoteLengthQuantize = 0;
    bool midiSnapTriplets = false;
    bool midiMelodyOnly = false;
    bool midiSnapToScale = false;
    int midiOctaveShift = 0;
    int midiVelocityMin = 1;
    int midiVelocityMax = 127;

    // The effect block; the template repeats it with a "master" prefix.
    bool reverbEnabled = false;
    int reverbType = 0;
    float reverbRoomSize = 0.5f;
    float reverbDamping = 0.5f;
    float reverbMix = 0.3f;
    bool reverbDiffuseSharp = false;
    bool reverbBeforeDelay = false;
    bool delayEnabled = false;
    int delayType = 0;
    float delayTimeMs = 300.0f;
    float delayFeedback = 0.35f;
    float delayMix = 0.3f;
    bool delaySyncEnabled = false;
    int delaySyncDivision = 8;
    bool chorusEnabled = false;
    int chorusType = 0;
    float chorusRate = 1.0f;
    float chorusDepth = 0.25f;
    float chorusMix = 0.3f;
    bool chorusSyncEnabled = false;
    int chorusSyncDivision = 8;

    bool operator== (const GenerativePart& other) const;
    bool operator!= (const GenerativePart& other) const { return ! (*this == other); }

    PartRules getRules() const;
    void setRules (const PartRules& rules);

    // Puts the 21 effect members back to the values of a new part.
    void resetEffects();
};

// Stock weights that new parts start from.
const ScaleWeights& stockNextNoteWeights();
const ScaleWeights& stockHarmonyWeights();
const RhythmWeights& stockRhythmWeights();

// The scale weights of a mode (0..31); any other mode gives the Major row.
ScaleWeights defaultScaleRule (int mode);

// The rules a part is reset to under a template in the given mode.
PartRules makeStockPartRules (int templateMode);

// Fixed name tables of the part's choice members (index = stored value). Names are written as
// they stand here and read back ignoring case.
namespace PartNames
{
const juce::StringArray& kinds();
const juce::StringArray& runNoteLengths();
const juce::StringArray& chordTypes();
const juce::StringArray& arpStyles();
const juce::StringArray& voicings();
const juce::StringArray& lookAheadModes();
const juce::StringArray& midiQuantizeGrids();
const juce::StringArray& drumResolutions();
const juce::StringArray& reverbTypes();
const juce::StringArray& delayTypes();
const juce::StringArray& chorusTypes();
const juce::StringArray& syncDivisions();

// First name equal to the text ignoring case, or -1.
int indexOf (const juce::StringArray& table, const juce::String& name);

// As indexOf over chorusTypes(), also accepting the older modulation names.
int chorusTypeIndex (const juce::String& name);

// The table entry after clamping the index into the table.
juce::String nameAt (const juce::StringArray& table, int index);
} // namespace PartNames

// Lengths in beats (quarter notes) behind the name tables.
double runNoteLengthBeats (int index);
double drumResolutionBeats (int index);
double syncDivisionBeats (int index);
double rhythmLengthBeats (int index);
