#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The tooltips that explain the editor's knobs, keyed by the parameter ID each knob carries as its
// component ID. Whether they appear at all is the user's "Show Control Help" setting, which sets the
// tooltip window's delay.

// The help text for a parameter ID (exact, case-sensitive), or "" when it has none.
juce::String getControlHelpText (const juce::String& parameterId);

// Walks every child of `root`, recursively: a component that can carry a tooltip, has none yet,
// and whose component ID has a help text gets that text.
void applyHelpToComponentTree (juce::Component& root);

constexpr int controlHelpShownDelayMs = 500;
constexpr int controlHelpHiddenDelayMs = 2147483647;   // never comes

// The tooltip delay for help shown or not.
constexpr int controlHelpDelayMs (bool shown) { return shown ? controlHelpShownDelayMs : controlHelpHiddenDelayMs; }

// Shows help tooltips after the usual delay, or (help off) never.
void setControlHelpShown (juce::TooltipWindow& tooltips, bool shown);

// The controls without a parameter of their own that carry a fixed help text.
enum class HelpControl
{
    templatesMenu, instrumentMenu, settingsMenu, keyRoot, scale, metronome, record, recordFormat, playStop,
    previousPart, nextPart, midiArticulation, mute, solo, clockDivision, addPart, removePart, masterFx,
    gainDown, gainUp, generativeTab, midiTab, drumsTab, drumPatternSection, drumMixSection, arrangeTab,
    performanceSection, runsSection, partList, chordsSection, lookAheadSection, rulesSection,
    midiPerformanceSection, midiMelodySection, chordMode, chordType, arpStyle, chordRate, voicing,
    runNoteLength, randomizeRunLength, watchPart, lookAheadMode, lookAheadSync, lookAheadMeasures,
    generativePause, midiNoteLength, snapTriplets, snapToScale, melodyOnly, midiPause, midiFile, drumPause,
    reverbOn, delayOn, modulationOn, reverbType, delayType, modulationType, delaySync, modulationSync,
    reverbDiffuse, reverbFreeze, reverbBeforeDelay
};

struct FixedControlHelp
{
    HelpControl control;
    const char* text;   // UTF-8
    bool always;        // replaces a tooltip the control already has
};

// The fixed texts, in the order they are applied.
const std::vector<FixedControlHelp>& fixedControlHelp();

// Gives each control the caller finds its fixed text: "always" entries in any case, the others
// only while the control has no tooltip. A control the caller doesn't find (null) is skipped.
void applyFixedControlHelp (const std::function<juce::SettableTooltipClient* (HelpControl)>& controlFor);
