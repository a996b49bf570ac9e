#pragma once

#include "editor/EditorHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The header's Templates menu: every whole-template action, Browse by Mood and Recent.
namespace TemplateMenu
{
enum ItemId
{
    newTemplate = 1,
    loadTemplate = 2,
    saveTemplate = 3,
    clearRecents = 4,
    resetTemplate = 5,
    exportToPlayer = 6,
    loudness = 7,
    states = 8,
    checkTemplate = 9,
    saveTemplateAs = 10,
    firstRecent = 1000,
    lastRecent = 4999,
    firstMood = 5000
};

struct Inputs
{
    int partCount = 0;
    juce::StringArray recentTemplates;   // most recent first
    juce::File templatesFolder;          // empty without a valid library
};

// The menu as built, with the files its entries open captured at that moment: a Recent or mood
// entry opens what it showed, whatever the recent list has become by the time it is chosen.
struct Built
{
    juce::PopupMenu menu;
    std::vector<juce::String> moodMenuFiles;   // id firstMood + k opens entry k
    juce::StringArray recentFiles;             // id firstRecent + j opens entry j
};

Built build (const Inputs& inputs);

// The templates under the folder, each with its moods, sorted by name ignoring case. A file is
// read again only when its modification time changed since the last reading in this process.
std::vector<MoodBrowserEntry> moodBrowserEntries (const juce::File& templatesFolder);
} // namespace TemplateMenu
