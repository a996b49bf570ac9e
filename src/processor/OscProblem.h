#pragma once

#include <juce_core/juce_core.h>

// The problem text the OSC status shows, after one message the command dispatcher handled:
// its error when it gave one; nothing once a message set a control; else the text before.
namespace OscProblem
{
inline juce::String after (const juce::String& last, int applied, const juce::String& error)
{
    if (error.isNotEmpty())
        return error;
    return applied > 0 ? juce::String() : last;
}
} // namespace OscProblem
