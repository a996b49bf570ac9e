#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
