#pragma once

#include "engine/AutomationLane.h"

#include <juce_core/juce_core.h>

// The texts the call-out editors show and read back: lane levels and bar numbers of the
// automation lane editor, and the typed numbers of both editors. No GUI here, so that anything
// that only needs the texts (a fuzz target, a report) can use them without a window.

// A level for the menus: "3600 Hz", "0.7", "-6.0 dB" or "-inf dB", "centre" or "35% left".
juce::String formatAutomationValue (AutomationTarget target, float normalisedLevel);

// A level for the level fields and the graph's axis: "3.60k" or "800", "0.71", "-6.0" or "-inf",
// "-0.35".
juce::String formatLaneLevel (AutomationTarget target, float normalisedLevel);

// A bar number with at most 3 decimals and no trailing zeros: 8.5, 12, 1.125.
juce::String formatBarNumber (float bar);

// A number with at most `decimals` decimals and no trailing zeros: (4.0, 2) is "4", (2.5, 2) "2.5".
juce::String formatWithoutTrailingZeros (double value, int decimals);

// A typed level field back as a normalised level 0..1: "5k" is 5000 Hz for the cutoff, any text
// starting with "-inf" is the bottom of the volume; the rest is the leading number, 0 when none.
float readLaneLevel (AutomationTarget target, const juce::String& text);

// A typed loop length in bars, 0.25..64.
float readLoopLength (const juce::String& text);

// A typed "Plays (% of cycles)" as a chance 0..1.
float readLoopChance (const juce::String& text);

// A typed measure of a key/scale change: the leading whole number, 1 below 2 (text, 0, negative).
int readChangeMeasure (const juce::String& text);

// A typed duration of the last change in measures; 0 (automatic) unless above 0.
double readOuterDuration (const juce::String& text);
