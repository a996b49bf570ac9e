/*
 * Builds the instrument menus and gives each item an id that leads back to an entry in a list. The
 * lists are returned with the menus or supplied by the caller, and the ids are positions in them
 * plus a base, so a list must not be reordered between building and answering. Instruments are
 * grouped by a category derived from their names, then sorted for display only.
 */
#include "editor/instruments/InstrumentMenus.h"

#include "editor/EditorHelpers.h"
#include "editor/instruments/InstrumentTexts.h"
#include "library/VeskLibrary.h"

#include <algorithm>
#include <array>

InstrumentMenu buildInstrumentMenu (const juce::StringArray& recentInstruments)
{
    using namespace InstrumentMenuIds;
    InstrumentMenu built;
    built.recentPaths = recentInstruments;

    auto& menu = built.menu;
    menu.addItem (loadInstrument, "Load Instrument...");
    menu.addItem (unloadInstrument, "Unload Instrument");
    menu.addSeparator();
    menu.addItem (autoMapFolder, "Auto-Map a Folder of Samples...");
    menu.addSeparator();
    menu.addItem (deleteInstrument, "Delete Instrument...");
    menu.addSeparator();

    juce::PopupMenu recent;
    for (int i = 0; i < built.recentPaths.size(); ++i)
        recent.addItem (firstRecent + i, recentInstrumentLabel (built.recentPaths[i]));

    // An empty list has nothing to clear, so the separator and the clear item are left out and the
    // submenu itself is disabled below.
    if (recent.getNumItems() > 0)
    {
        recent.addSeparator();
        recent.addItem (clearRecents, "Clear Recents");
    }

    const auto any = ! built.recentPaths.isEmpty();
    menu.addSubMenu ("Recent", recent, any);
    return built;
}

void addLibraryInstrumentsToMenu (juce::PopupMenu& menu,
                                  const std::vector<InstrumentContainer::AvailableInstrument>& instruments, int idBase)
{
    // Relies on otherInstruments being the highest category number; a category added after it
    // would be clamped into that last bucket.
    constexpr int categories = otherInstruments + 1;
    std::array<std::vector<int>, categories> buckets;
    // Buckets hold positions, not copies, so the original index survives the sorting. Clamping
    // keeps the array access in bounds whatever category number comes back.
    for (int i = 0; i < (int) instruments.size(); ++i)
        buckets[(size_t) juce::jlimit (0, categories - 1, instrumentCategoryFromName (instruments[(size_t) i].name))].push_back (i);

    for (int category = 0; category < categories; ++category)
    {
        auto& bucket = buckets[(size_t) category];
        if (bucket.empty())
            continue;

        // Natural order puts "Kit 2" before "Kit 10". Names that compare equal keep the order they
        // had in the list.
        std::stable_sort (bucket.begin(), bucket.end(), [&instruments] (int a, int b)
        {
            return instruments[(size_t) a].name.compareNatural (instruments[(size_t) b].name, false) < 0;
        });

        juce::PopupMenu submenu;
        // The id comes from the list position, not the row: for "Bass B", "Bass A" in one category
        // with base 1000, the rows read A then B with ids 1001 and 1000.
        for (const auto index : bucket)
            submenu.addItem (idBase + index, instruments[(size_t) index].name);
        menu.addSubMenu (instrumentCategoryHeading (category), submenu);
    }
}

InstrumentPicker buildInstrumentPicker (std::vector<InstrumentContainer::AvailableInstrument> instruments)
{
    InstrumentPicker built;
    // Moved in first, so the ids are built against the very vector that is returned.
    built.instruments = std::move (instruments);
    addLibraryInstrumentsToMenu (built.menu, built.instruments, InstrumentMenuIds::firstLibraryInstrument);
    if (! built.instruments.empty())
        built.menu.addSeparator();
    built.menu.addItem (InstrumentMenuIds::browseForFile, "Browse for File...");
    return built;
}

std::vector<InstrumentContainer::AvailableInstrument> listLibraryInstruments()
{
    // Tested before asking for the folder, so an unset library gives an empty list instead of a
    // scan.
    if (! VeskLibrary::hasValidRoot())
        return {};
    return InstrumentContainer::listAvailable (VeskLibrary::instrumentsFolder());
}
