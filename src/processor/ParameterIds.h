/*
 * Gives each host parameter's identifier string a C++ constant, so that a misspelt name fails to
 * compile instead of silently missing a parameter. createParameterLayout creates the parameters
 * from these constants, NamedStates reads and writes some of them through its hooks, and
 * layoutOrder lists them by index. A constant may be renamed freely, but its string may not.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The identifiers under which every host parameter is created, saved, attached, automated and
// mapped. They never change and never pass to another parameter: saved projects, CC mappings and
// host automation refer to parameters by these strings.
namespace ParamIds
{
// An inline constant is one object shared by all the sources that include this header. The strings
// are built during start-up, so the constructor of another global object must not rely on them.
inline const juce::String attack { "attack" };
inline const juce::String decay { "decay" };
inline const juce::String sustain { "sustain" };
inline const juce::String release { "release" };
inline const juce::String masterGain { "masterGain" };
// Constant and string differ from here on: many strings carry the prefix "generative", others such
// as "glideTimeMs" do not. Use the constant and never assemble a string from its name.
inline const juce::String pitchRangeLow { "generativePitchRangeLow" };
inline const juce::String pitchRangeHigh { "generativePitchRangeHigh" };
inline const juce::String rest { "generativeRest" };
inline const juce::String phraseLength { "generativePhraseLength" };
inline const juce::String phraseLengthRange { "generativePhraseLengthRange" };
inline const juce::String runProbability { "generativeRunProbability" };
inline const juce::String runRoundRobinCount { "generativeRunRoundRobinCount" };
inline const juce::String arrangeEnter { "generativeArrangeEnter" };
inline const juce::String arrangeLength { "generativeArrangeLength" };
inline const juce::String arrangeRest { "generativeArrangeRest" };
inline const juce::String articulation { "generativeArticulation" };
inline const juce::String microDelay { "generativeMicroDelay" };
// For the selected part this is the volume itself: NamedStates reads and ramps it here, and uses
// gainDb only for the other parts.
inline const juce::String partGain { "generativePartGain" };
inline const juce::String partPan { "generativePartPan" };
inline const juce::String velocityMin { "generativeVelocityMin" };
inline const juce::String velocityMax { "generativeVelocityMax" };
inline const juce::String filterCutoff { "generativeFilterCutoff" };
inline const juce::String filterResonance { "generativeFilterResonance" };
inline const juce::String filterCutoffAutomationChance { "generativeFilterCutoffAutomationChance" };
inline const juce::String filterResonanceAutomationChance { "generativeFilterResonanceAutomationChance" };
inline const juce::String volumeAutomationChance { "generativeVolumeAutomationChance" };
inline const juce::String panAutomationChance { "generativePanAutomationChance" };
inline const juce::String runNoteLength { "generativeRunNoteLength" };
inline const juce::String randomizeRunNoteLength { "generativeRandomizeRunNoteLength" };
inline const juce::String midiPlayPercent { "generativeMidiPlayPercent" };
// A factor from 0.1 to 4 with 1 as its default, unlike articulation above, which runs from 0 to 1.
inline const juce::String midiArticulation { "generativeMidiArticulation" };
inline const juce::String midiNoteLengthQuantize { "generativeMidiNoteLengthQuantize" };
inline const juce::String midiSnapTriplets { "generativeMidiSnapTriplets" };
inline const juce::String midiSnapToScale { "generativeMidiSnapToScale" };
inline const juce::String midiMelodyOnly { "generativeMidiMelodyOnly" };
inline const juce::String midiOctaveShift { "generativeMidiOctaveShift" };
inline const juce::String midiVelocityMin { "generativeMidiVelocityMin" };
inline const juce::String midiVelocityMax { "generativeMidiVelocityMax" };
// The parameter counts from 1 to 15, whereas part indexes in NamedStates start at 0, so the two
// must not be mixed.
inline const juce::String selectedPart { "generativeSelectedPart" };
// A choice whose value is the index in its item list. A direct recall writes the state's key and
// mode here as such indexes.
inline const juce::String keyRoot { "generativeKeyRoot" };
inline const juce::String keyMode { "generativeKeyMode" };
inline const juce::String tempo { "generativeTempo" };
inline const juce::String meter { "generativeMeter" };
inline const juce::String clockDiv { "generativeClockDiv" };
inline const juce::String chordMode { "generativeChordMode" };
inline const juce::String chordArpProbability { "generativeChordArpProbability" };
inline const juce::String chordType { "generativeChordType" };
inline const juce::String arpStyle { "generativeArpStyle" };
inline const juce::String voicing { "generativeVoicing" };
inline const juce::String chordRate { "generativeChordRate" };
// Item 0 is "Part 1" here but "None" in pauseTargetPart, so "Part 3" is index 2 in this parameter
// and index 3 in the next.
inline const juce::String lookAheadWatchPart { "generativeLookAheadWatchPart" };
inline const juce::String pauseTargetPart { "generativePauseTargetPart" };
inline const juce::String lookAheadSync { "generativeLookAheadSync" };
inline const juce::String lookAheadMode { "generativeLookAheadMode" };
inline const juce::String lookAheadMeasures { "generativeLookAheadMeasures" };
inline const juce::String lookAheadProbability { "generativeLookAheadProbability" };
inline const juce::String glideTimeMs { "glideTimeMs" };
inline const juce::String metronomeEnabled { "metronomeEnabled" };
inline const juce::String syncToHostTransport { "syncToHostTransport" };
inline const juce::String metronomeGain { "metronomeGain" };
inline const juce::String chorusEnabled { "generativeChorusEnabled" };
inline const juce::String chorusType { "generativeChorusType" };
inline const juce::String chorusRate { "generativeChorusRate" };
inline const juce::String chorusDepth { "generativeChorusDepth" };
inline const juce::String chorusMix { "generativeChorusMix" };
inline const juce::String chorusSyncEnabled { "generativeChorusSyncEnabled" };
// Takes its items from the same list as delaySyncDivision, so an index means the same division in
// both.
inline const juce::String chorusSyncDivision { "generativeChorusSyncDivision" };
inline const juce::String delayEnabled { "generativeDelayEnabled" };
inline const juce::String delayType { "generativeDelayType" };
inline const juce::String delayTime { "generativeDelayTime" };
inline const juce::String delayFeedback { "generativeDelayFeedback" };
inline const juce::String delayMix { "generativeDelayMix" };
inline const juce::String delaySyncEnabled { "generativeDelaySyncEnabled" };
inline const juce::String delaySyncDivision { "generativeDelaySyncDivision" };
inline const juce::String reverbEnabled { "generativeReverbEnabled" };
inline const juce::String reverbType { "generativeReverbType" };
inline const juce::String reverbRoomSize { "generativeReverbRoomSize" };
inline const juce::String reverbDamping { "generativeReverbDamping" };
inline const juce::String reverbMix { "generativeReverbMix" };
inline const juce::String reverbDiffuseSharp { "generativeReverbDiffuseSharp" };
inline const juce::String reverbBeforeDelay { "generativeReverbBeforeDelay" };
// The last position in the layout. A new identifier needs its constant here, an add call in
// createParameterLayout and an entry at the same position in layoutOrder.
inline const juce::String reverbFreeze { "generativeReverbFreeze" };

// All 82 identifiers in the order the processor lays its parameters out, so that a parameter's
// index in the processor's list is its position here. Built on first use, after start-up.
const std::vector<juce::String>& layoutOrder();
} // namespace ParamIds
