#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The gear's settings menu, built from plain values read when it is clicked. The builder returns
// the menu with the skin names its items 1000 + i stand for and the tick "Follow DAW Tempo"
// showed, so that a choice is carried out on what the menu showed, not on what changed while it
// was open.
namespace SettingsMenuIds
{
enum : int
{
    audioMidiSettings = 1,
    ccMappings = 2,
    resetCcDefaults = 3,
    libraryLocation = 4,
    openSkinsFolder = 5,
    undo = 6,
    redo = 7,
    exportSkinTemplate = 8,
    dawTransport = 9,
    controlHelp = 10,
    oscMapping = 11,
    firstFade = 13,            // to firstFade + 4, in the order of templateFadeChoices
    followDawTempo = 18,
    defaultSkin = 999,
    firstSkin = 1000           // + the skin name's index
};
}

// The template change fades offered, in seconds, and their item texts.
constexpr std::array<float, 5> templateFadeChoices { 0.0f, 0.5f, 1.0f, 2.0f, 4.0f };

// What the menu shows, read afresh for every click.
struct SettingsMenuState
{
    bool standalone = false;            // the desktop program, not a plug-in
    juce::String undoName, redoName;    // empty: nothing to undo or redo
    bool syncToHostTransport = false;
    bool hostTempoKnown = false, useTemplateTempo = false;
    bool showControlHelp = true;
    float templateFadeSeconds = 1.0f;
    juce::StringArray skinNames;
    juce::String selectedSkin;          // empty: the built-in look
    bool hasLibraryRoot = false;
};

struct SettingsMenu
{
    juce::PopupMenu menu;
    juce::StringArray skinNames;
    bool followDawTempoTicked = false;
};

SettingsMenu buildSettingsMenu (const SettingsMenuState& state);
