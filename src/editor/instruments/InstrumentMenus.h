#pragma once

#include "sampler/InstrumentContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The instrument menus, built from plain values. Each builder returns the menu with what its items
// stand for, so that a result is carried out on what the menu showed, not on lists that changed
// while it was open.
namespace InstrumentMenuIds
{
enum : int
{
    loadInstrument = 1,
    unloadInstrument = 2,
    autoMapFolder = 3,
    deleteInstrument = 4,
    clearRecents = 5,
    firstRecent = 1000,         // + the recent's index, newest first

    browseForFile = 1,          // in the library picker
    firstLibraryInstrument = 1000
};
}

// The Instrument menu and the recent paths its items 1000 + i stand for.
struct InstrumentMenu
{
    juce::PopupMenu menu;
    juce::StringArray recentPaths;
};

InstrumentMenu buildInstrumentMenu (const juce::StringArray& recentInstruments);

// One submenu per category that has instruments, in category order; the item of instruments[i]
// has the id idBase + i. In a submenu the names follow a natural order ignoring case.
void addLibraryInstrumentsToMenu (juce::PopupMenu& menu,
                                  const std::vector<InstrumentContainer::AvailableInstrument>& instruments, int idBase);

// The library picker and the instruments its items 1000 + i stand for.
struct InstrumentPicker
{
    juce::PopupMenu menu;
    std::vector<InstrumentContainer::AvailableInstrument> instruments;
};

InstrumentPicker buildInstrumentPicker (std::vector<InstrumentContainer::AvailableInstrument> instruments);

// The library's instruments: the list of its Instruments folder while the library has a valid
// root, else none.
std::vector<InstrumentContainer::AvailableInstrument> listLibraryInstruments();
