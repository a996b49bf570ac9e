#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class VeskLookAndFeel;

// The labelled picture of the editor that a new skin template carries as layout.png: the window in
// the built-in look, every control a skin can draw outlined in its kind's colour with the kind's
// name above it, and a caption strip below.

struct SkinnableKind
{
    juce::String label;
    juce::Colour colour;
};

// The kind a skin can draw this control as; none for value rings, linear sliders and the rest.
std::optional<SkinnableKind> skinnableKindOf (juce::Component& control);

// Outlines the visible skinnable controls inside parent (hidden ones with all they hold are
// skipped), at their places in editor, in the graphics' current font.
void outlineSkinnableControls (juce::Graphics& g, juce::Component& editor, juce::Component& parent);

constexpr int skinLayoutCaptionHeight = 34;

// The editor as it shows now, drawn without the look's skin (which is put back before this
// returns), 34 pixels taller for the caption.
juce::Image createSkinLayoutImage (juce::Component& editor, VeskLookAndFeel& look);
