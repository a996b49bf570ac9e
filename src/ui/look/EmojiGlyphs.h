#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Pictures for the few emoji the editor uses as button captions. The fonts the framework finds on
    Linux have no emoji, so the look-and-feel draws these paths in their place. Each path fills
    the unit square (0..1 in both directions).
*/
namespace EmojiGlyphs
{
/** The glyph for a caption, and its colour; an empty path when the caption isn't one of them. */
juce::Path pathFor (const juce::String& caption, juce::Colour& colour);

/** Fills the glyph for the caption centred in area, as large as fits; false when there is none. */
bool draw (juce::Graphics& g, const juce::String& caption, juce::Rectangle<float> area);
} // namespace EmojiGlyphs
