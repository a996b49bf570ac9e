/*
 * Holds the parameter identifiers as one ordered list, so that a position in the list can stand
 * for a parameter's index.
 */
#include "processor/ParameterIds.h"

namespace ParamIds
{
// The order must match the sequence of add calls in createParameterLayout; a parameter added,
// removed or moved there needs the same change here.
const std::vector<juce::String>& layoutOrder()
{
    // A function-local static is built once, at the first call, even when several threads call at
    // the same time. The entries are String copies of the constants, and callers get a reference
    // that stays valid until the program ends.
    static const std::vector<juce::String> order {
        attack, decay, sustain, release, masterGain,
        pitchRangeLow, pitchRangeHigh, rest, phraseLength, phraseLengthRange,
        runProbability, runRoundRobinCount, arrangeEnter, arrangeLength, arrangeRest,
        articulation, microDelay, partGain, partPan, velocityMin,
        velocityMax, filterCutoff, filterResonance, filterCutoffAutomationChance, filterResonanceAutomationChance,
        volumeAutomationChance, panAutomationChance, runNoteLength, randomizeRunNoteLength, midiPlayPercent,
        midiArticulation, midiNoteLengthQuantize, midiSnapTriplets, midiSnapToScale, midiMelodyOnly,
        midiOctaveShift, midiVelocityMin, midiVelocityMax, selectedPart, keyRoot,
        keyMode, tempo, meter, clockDiv, chordMode,
        chordArpProbability, chordType, arpStyle, voicing, chordRate,
        lookAheadWatchPart, pauseTargetPart, lookAheadSync, lookAheadMode, lookAheadMeasures,
        lookAheadProbability, glideTimeMs, metronomeEnabled, syncToHostTransport, metronomeGain,
        chorusEnabled, chorusType, chorusRate, chorusDepth, chorusMix,
        chorusSyncEnabled, chorusSyncDivision, delayEnabled, delayType, delayTime,
        delayFeedback, delayMix, delaySyncEnabled, delaySyncDivision, reverbEnabled,
        reverbType, reverbRoomSize, reverbDamping, reverbMix, reverbDiffuseSharp,
        reverbBeforeDelay, reverbFreeze
    };
    return order;
}
} // namespace ParamIds
