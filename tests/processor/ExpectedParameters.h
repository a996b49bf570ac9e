/*
 * Gives tests one fixed table to hold the processor's parameters against. A row carries the
 * identifier, the displayed name, the kind, the range with its default, and the unit text. The
 * rows run from the envelope and master gain through the generative settings to glide and
 * metronome, and end with chorus, delay and reverb. Row order is part of the expectation, so a row
 * added in the middle moves every later one to a new index. The table is built on the first call
 * and shared by all callers.
 */
#pragma once

#include <vector>

// Rows fill this aggregate by position. Swapping two neighbours of the same type, such as minimum
// and maximum, or id and name, still compiles and silently changes what is expected, so a new
// field is best added with every row checked.
struct Expected
{
    // Points to a string literal, so rows can be copied freely and nothing has to be released.
    // Compare the text, not the pointers: == on two const char* values compares addresses.
    const char* id;
    // Can't be derived from the identifier: most generative rows shorten the prefix to "Gen.",
    // while generativeChorusEnabled is shown as plain "Chorus On".
    const char* name;
    // Tells how to read the three numbers that follow. For 'C' they are choice indices counted
    // from 0, so a maximum of 11 means twelve choices and a default of 2 the third one. For 'B'
    // the range is 0 to 1, with 0 for off.
    char kind; // F float, I int, B bool, C choice
    // In the parameter's own units, not the 0 to 1 scale that getValue returns: masterGain runs
    // from -100 to 12 with a default of 0. Fractions such as 0.1 or 0.7071 differ slightly between
    // float and double, so a value held as float needs a cast or a tolerance when compared with
    // these; the whole numbers here are exact in both.
    double minimum, maximum, defaultValue;
    // Unit text such as "s", "dB" or "Hz", kept apart from the name; many rows leave it empty.
    const char* label;
};

// The host-facing description of every parameter, in the order hosts list them.
inline const std::vector<Expected>& expectedParameters()
{
    // A local static in an inline function is one object for the whole program, however many
    // source files include this header, and its first construction is thread-safe.
    static const std::vector<Expected> table {
        { "attack", "Attack", 'F', 0.001, 5, 0.01, "s" },
        { "decay", "Decay", 'F', 0.001, 5, 0.1, "s" },
        { "sustain", "Sustain", 'F', 0, 1, 1, "" },
        { "release", "Release", 'F', 0.001, 5, 0.3, "s" },
        { "masterGain", "Master Gain", 'F', -100, 12, 0, "dB" },
        { "generativePitchRangeLow", "Gen. Pitch Low", 'I', 0, 127, 48, "" },
        { "generativePitchRangeHigh", "Gen. Pitch High", 'I', 0, 127, 84, "" },
        { "generativeRest", "Gen. Rest", 'F', 0, 1, 0.5, "" },
        { "generativePhraseLength", "Gen. Phrase Length", 'I', 1, 16, 3, "" },
        { "generativePhraseLengthRange", "Gen. Phrase Length Range", 'I', 0, 16, 4, "" },
        { "generativeRunProbability", "Gen. Run Chance", 'F', 0, 1, 0, "" },
        { "generativeRunRoundRobinCount", "Gen. Run Round Robin", 'I', 1, 6, 2, "" },
        { "generativeArrangeEnter", "Gen. Arrange Enter", 'I', 1, 256, 1, "" },
        { "generativeArrangeLength", "Gen. Arrange Length", 'I', 0, 256, 0, "" },
        { "generativeArrangeRest", "Gen. Arrange Rest", 'I', 0, 256, 0, "" },
        { "generativeArticulation", "Gen. Articulation", 'F', 0, 1, 0.7, "" },
        { "generativeMicroDelay", "Gen. Micro Delay", 'F', 0, 100, 0, "ms" },
        { "generativePartGain", "Gen. Part Gain", 'F', -100, 12, 0, "dB" },
        { "generativePartPan", "Gen. Part Pan", 'F', -1, 1, 0, "" },
        { "generativeVelocityMin", "Gen. Velocity Min", 'I', 1, 127, 60, "" },
        { "generativeVelocityMax", "Gen. Velocity Max", 'I', 1, 127, 99, "" },
        { "generativeFilterCutoff", "Gen. Filter Cutoff", 'F', 20, 20000, 3600, "Hz" },
        { "generativeFilterResonance", "Gen. Filter Resonance", 'F', 0.1, 10, 0.7071, "" },
        { "generativeFilterCutoffAutomationChance", "Gen. Filter Cutoff Automation %", 'F', 0, 1, 0, "" },
        { "generativeFilterResonanceAutomationChance", "Gen. Filter Resonance Automation %", 'F', 0, 1, 0, "" },
        { "generativeVolumeAutomationChance", "Gen. Volume Automation %", 'F', 0, 1, 0, "" },
        { "generativePanAutomationChance", "Gen. Pan Automation %", 'F', 0, 1, 0, "" },
        { "generativeRunNoteLength", "Gen. Run Note Length", 'C', 0, 2, 1, "" },
        { "generativeRandomizeRunNoteLength", "Gen. Randomize Run Note Length", 'B', 0, 1, 0, "" },
        { "generativeMidiPlayPercent", "Gen. Midi Play %", 'F', 0, 1, 1, "" },
        { "generativeMidiArticulation", "Gen. Midi Articulation", 'F', 0.1, 4, 1, "" },
        { "generativeMidiNoteLengthQuantize", "Gen. Midi Snap To", 'C', 0, 4, 0, "" },
        { "generativeMidiSnapTriplets", "Gen. Midi Snap Triplets", 'B', 0, 1, 0, "" },
        { "generativeMidiSnapToScale", "Gen. Midi Snap To Scale", 'B', 0, 1, 0, "" },
        { "generativeMidiMelodyOnly", "Gen. Midi Melody Only", 'B', 0, 1, 0, "" },
        { "generativeMidiOctaveShift", "Gen. Midi Octave Shift", 'I', -4, 4, 0, "" },
        { "generativeMidiVelocityMin", "Gen. Midi Velocity Min", 'I', 1, 127, 1, "" },
        { "generativeMidiVelocityMax", "Gen. Midi Velocity Max", 'I', 1, 127, 127, "" },
        { "generativeSelectedPart", "Gen. Selected Part", 'I', 1, 15, 1, "" },
        { "generativeKeyRoot", "Gen. Key Root", 'C', 0, 11, 0, "" },
        { "generativeKeyMode", "Gen. Key Mode", 'C', 0, 31, 0, "" },
        { "generativeTempo", "Gen. Tempo", 'F', 20, 300, 120, "BPM" },
        { "generativeMeter", "Gen. Meter", 'C', 0, 6, 2, "" },
        { "generativeClockDiv", "Gen. Clock Div", 'C', 0, 4, 2, "" },
        { "generativeChordMode", "Gen. Chord Mode", 'B', 0, 1, 0, "" },
        { "generativeChordArpProbability", "Gen. Chord Arp %", 'F', 0, 1, 1, "" },
        { "generativeChordType", "Gen. Chord Type", 'C', 0, 14, 0, "" },
        { "generativeArpStyle", "Gen. Arp Style", 'C', 0, 1, 0, "" },
        { "generativeVoicing", "Gen. Voicing", 'C', 0, 3, 0, "" },
        { "generativeChordRate", "Gen. Chord Rate", 'C', 0, 4, 2, "" },
        { "generativeLookAheadWatchPart", "Gen. Look Ahead Watch", 'C', 0, 14, 0, "" },
        { "generativePauseTargetPart", "Gen. Pause Target Part", 'C', 0, 15, 0, "" },
        { "generativeLookAheadSync", "Gen. Look Ahead Sync", 'B', 0, 1, 0, "" },
        { "generativeLookAheadMode", "Gen. Look Ahead Mode", 'C', 0, 1, 0, "" },
        { "generativeLookAheadMeasures", "Gen. Look Ahead Measures", 'C', 0, 3, 0, "" },
        { "generativeLookAheadProbability", "Gen. Look Ahead %", 'F', 0, 1, 0, "" },
        { "glideTimeMs", "Glide", 'F', 0, 100, 0, "" },
        { "metronomeEnabled", "Metronome", 'B', 0, 1, 0, "" },
        { "syncToHostTransport", "Start/Stop With DAW", 'B', 0, 1, 0, "" },
        { "metronomeGain", "Metronome Volume", 'F', -100, 12, 0, "dB" },
        { "generativeChorusEnabled", "Chorus On", 'B', 0, 1, 0, "" },
        { "generativeChorusType", "Chorus Type", 'C', 0, 3, 0, "" },
        { "generativeChorusRate", "Chorus Rate", 'F', 0.05, 20, 1, "Hz" },
        { "generativeChorusDepth", "Chorus Depth", 'F', 0, 1, 0.25, "" },
        { "generativeChorusMix", "Chorus Mix", 'F', 0, 1, 0.5, "" },
        { "generativeChorusSyncEnabled", "Chorus Sync", 'B', 0, 1, 0, "" },
        { "generativeChorusSyncDivision", "Chorus Sync Division", 'C', 0, 12, 8, "" },
        { "generativeDelayEnabled", "Delay On", 'B', 0, 1, 0, "" },
        { "generativeDelayType", "Delay Type", 'C', 0, 2, 1, "" },
        { "generativeDelayTime", "Delay Time", 'F', 12, 2000, 300, "ms" },
        { "generativeDelayFeedback", "Delay Feedback", 'F', 0, 1, 0.35, "" },
        { "generativeDelayMix", "Delay Mix", 'F', 0, 1, 0.3, "" },
        { "generativeDelaySyncEnabled", "Delay Sync", 'B', 0, 1, 0, "" },
        { "generativeDelaySyncDivision", "Delay Sync Division", 'C', 0, 12, 8, "" },
        { "generativeReverbEnabled", "Reverb On", 'B', 0, 1, 0, "" },
        { "generativeReverbType", "Reverb Type", 'C', 0, 2, 0, "" },
        { "generativeReverbRoomSize", "Reverb Room Size", 'F', 0.01, 1, 0.5, "" },
        { "generativeReverbDamping", "Reverb Damping", 'F', 0, 1, 0.5, "" },
        { "generativeReverbMix", "Reverb Mix", 'F', 0, 1, 0.33, "" },
        { "generativeReverbDiffuseSharp", "Reverb Diffuse Sharp", 'B', 0, 1, 0, "" },
        { "generativeReverbBeforeDelay", "Reverb Before Delay", 'B', 0, 1, 0, "" },
        { "generativeReverbFreeze", "Reverb Freeze", 'B', 0, 1, 0, "" },
    };
    // The vector is const and never grows, so this reference, and pointers to its rows, stay valid
    // until static objects are destroyed at exit.
    return table;
}

