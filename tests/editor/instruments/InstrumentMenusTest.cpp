// The instrument menu with 0, 1 and 10 recent instruments, the library picker and its category
// submenus, read item by item.

#include "editor/instruments/InstrumentMenus.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/MenuText.h"

#include <gtest/gtest.h>

using InstrumentTest::menuText;
using juce::String;

namespace
{
// Makes a library listing without writing files, one entry per name in the order given. That order
// decides the expected ids: "Theremin", third in the first picker case, becomes 1002.
std::vector<InstrumentContainer::AvailableInstrument> named (const juce::StringArray& names)
{
    std::vector<InstrumentContainer::AvailableInstrument> list;
    for (const auto& n : names)
        list.push_back ({ juce::File ("/lib/" + n + ".vin"), n });
    return list;
}
} // namespace

TEST (InstrumentMenus, InstrumentMenuWithZeroOneAndTenRecents)
{
    // Everything above the Recent submenu is the same for each case, so only the submenu's text
    // varies in the table.
    const String head = "1 Load Instrument...; 2 Unload Instrument; -; 3 Auto-Map a Folder of Samples...; -; "
                        "4 Delete Instrument...; -; ";

    juce::StringArray ten;
    String tenItems;
    // Ten recents take the ids 1000 to 1009, and "/lib/Strings 0.sfz" shows as "Strings 0",
    // without folder or extension.
    for (int i = 0; i < 10; ++i)
    {
        ten.add ("/lib/Strings " + String (i) + ".sfz");
        tenItems << (1000 + i) << " Strings " << i << "; ";
    }

    struct Case
    {
        const char* what;
        juce::StringArray recents;
        String expected;
    };

    // With no recents the submenu is present but off. An instrument.json is shown by its folder's
    // name, "Grand Piano", as its own file name would tell the user nothing.
    const Case cases[] {
        { "none", {}, head + "Recent(off)[]; " },
        { "one", { "/Libs/Grand Piano/instrument.json" }, head + "Recent[1000 Grand Piano; -; 5 Clear Recents; ]; " },
        { "ten", ten, head + "Recent[" + tenItems + "-; 5 Clear Recents; ]; " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto built = buildInstrumentMenu (c.recents);
        EXPECT_EQ (menuText (built.menu), c.expected);
        // An item's id less 1000 is its place in these paths, so they must come back in the order
        // given.
        EXPECT_EQ (built.recentPaths, c.recents);
    }
}

// Only the categories with instruments, in category order, then a separator and "Browse for
// File..."; in a category natural order ignoring case; ids are the base plus the list index.
TEST (InstrumentMenus, PickerGroupsByCategory)
{
    struct Case
    {
        const char* what;
        juce::StringArray names;
        String expected;
    };

    // Sorting moves the items but not their ids. "Piano 10" is first in the list and keeps 1000,
    // yet shows after "piano 2" (1001) because the digits compare as numbers.
    const Case cases[] {
        { "percussion and other", { "Zither", "Snare Kit", "Theremin" },
          "Percussion[1001 Snare Kit; ]; Other[1002 Theremin; 1000 Zither; ]; -; 1 Browse for File...; " },
        { "natural order ignoring case", { "Piano 10", "piano 2", "Piano 1", "Rhodes" },
          "Piano & Keys[1002 Piano 1; 1001 piano 2; 1000 Piano 10; 1003 Rhodes; ]; -; 1 Browse for File...; " },
        { "category order", { "Synth Lead", "Violin", "Church Organ", "Flute" },
          "Organs[1002 Church Organ; ]; Strings[1001 Violin; ]; Woodwinds[1003 Flute; ]; Synths & Pads[1000 Synth Lead; ]; -; "
          "1 Browse for File...; " },
        { "an empty library", {}, "1 Browse for File...; " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto picker = buildInstrumentPicker (named (c.names));
        EXPECT_EQ (menuText (picker.menu), c.expected);
        EXPECT_EQ (picker.instruments.size(), (size_t) c.names.size());
    }

    // The same grouping added to a plain menu with base 1: the ids start at 1, and there is no
    // separator or "Browse for File..." item.
    juce::PopupMenu deleteMenu;
    addLibraryInstrumentsToMenu (deleteMenu, named ({ "Cello", "Viola", "Violin" }), 1);
    EXPECT_EQ (menuText (deleteMenu), "Strings[1 Cello; 2 Viola; 3 Violin; ]; ");
}

// The library's instruments are listed only while it has a valid root; names and files with
// line breaks, a megabyte and bad UTF-8 all list and make items.
TEST (InstrumentMenus, LibraryListing)
{
    // Made without a root, so there is nothing to list yet.
    InstrumentTest::ScratchLibrary library (false);
    EXPECT_TRUE (listLibraryInstruments().empty());

    library.setRoot();
    library.addInstrument ("Bright Piano");
    // The second argument keeps the file name plain while the awkward text goes into the
    // instrument's stored name.
    library.addInstrument ("Two\nLines", "two");
    library.addInstrument (String::repeatedString ("x", 1 << 20), "big");
    // 0xe9 opens a multi-byte sequence that a space cuts short, and 0xff never occurs in UTF-8.
    library.addInstrument (String::fromUTF8 ("Caf\xe9 \xff"), "bad");
    // An instrument in a subfolder is not listed, which is why four are expected and not five.
    library.instruments.getChildFile ("Sub").createDirectory();
    InstrumentTest::writeInstrument (library.instruments.getChildFile ("Sub/Hidden.vin"), "Hidden", library.wav);

    const auto listed = listLibraryInstruments();
    ASSERT_EQ (listed.size(), 4u);
    const auto picker = buildInstrumentPicker (listed);
    int items = 0;
    // The iterator must go into submenus, where the instruments are. Ids from 1000 up leave out
    // "Browse for File...", which is 1.
    for (juce::PopupMenu::MenuItemIterator it (picker.menu, true); it.next();)
        if (it.getItem().itemID >= 1000)
            ++items;
    EXPECT_EQ (items, 4);

    // The settings still name the root here, but a root whose folder is gone lists nothing.
    library.root.deleteRecursively();
    EXPECT_TRUE (listLibraryInstruments().empty());
}
