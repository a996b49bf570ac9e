#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class VeskSamplerAudioProcessor;

// The part row's texts, as pure functions of the parts as the row sees them: the readout, the
// part lists of the look-ahead and pause boxes, the part list menu and the window title.
namespace PartRow
{
struct PartInfo
{
    int kind = 0; // 0 Generative, 1 MIDI, 2 Drum
    juce::String name;
    bool muted = false, soloed = false;
};

// The template's parts in order, with the engine's mute and solo flags.
std::vector<PartInfo> snapshot (const VeskSamplerAudioProcessor& processor);

// "03": at least two digits.
juce::String twoDigits (int number);

// The name beside a part number, or empty for an automatic one.
juce::String shownName (const PartInfo& part);

// Box item j: "Part 03 (MIDI 01): Bass"; only "Part 03" for a part that does not exist.
juce::String boxItemText (const std::vector<PartInfo>& parts, int index);

// "MIDI Part 2 / 5 - Bass  (muted: 1,3)"; "No parts" without any.
juce::String readoutText (const std::vector<PartInfo>& parts, int selected);

// Part list menu item: "3   MIDI - Bass  (muted)".
juce::String partListItemText (const PartInfo& part, int index);

struct TitleState
{
    bool loaded = false;
    juce::String name, pendingName, currentStateName;
    bool modified = false, hasStates = false;
};

// "**Dawn** - State: Verse", "Untitled", "Dawn   -   Loading...", "No template loaded".
juce::String windowTitle (const TitleState& state);

// The title's alpha while a template is loading: between 30 % and 100 % over two seconds.
juce::uint8 loadingPulseAlpha (double milliseconds);
} // namespace PartRow
