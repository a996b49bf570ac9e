#pragma once

#include <juce_core/juce_core.h>

// The moods a template file declares, read without building the template: the string form of
// each entry of its "moods" array, kept when it names one of the six moods (in any case), once,
// in the canonical order. Anything else (no object, no array, a file that can't be read) has none.
namespace TemplateMoods
{
juce::StringArray fromText (const juce::String& templateText);

// Reads only a regular file within the text cap, locked or plain.
juce::StringArray fromFile (const juce::File& templateFile);
}
