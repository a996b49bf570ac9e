// The settings menu built from plain values: every item's id, text, enabled and ticked state, in
// order, for the desktop program and the plug-ins, and what the builder captures with the menu.

#include "editor/instruments/MenuText.h"
#include "editor/instruments/SettingsMenu.h"

#include <gtest/gtest.h>

using InstrumentTest::menuText;
using InstrumentTest::subMenu;

namespace
{
// The part of the menu that is the same in the desktop program and the plug-ins. Help is ticked
// here because that is the state's default; the case with help off replaces just that piece.
const juce::String tail = "10 Show Control Help(ticked); -; 2 MIDI CC Mappings...; 3 Reset to CC Defaults; -; "
                          "11 OSC Mapping...; -; 4 Set VESK Library Location...; -; ";

// Writes each item as id, text and marks, for example "6 Undo(off); ", and a separator as "-; ". A
// submenu gives only its title in brackets, so these cases don't depend on the fades or the skins.
juce::String mainItems (const juce::PopupMenu& menu)
{
    // The main menu without its two submenus, which have cases of their own.
    juce::String text;
    // The iterator stands before the first item, so next() must come before getItem(). It doesn't
    // go down into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            text << "[" << item.text << (item.isEnabled ? "" : "(off)") << "] ";
        else if (item.isSeparator)
            text << "-; ";
        else
            text << item.itemID << " " << item.text << (item.isEnabled ? "" : "(off)") << (item.isTicked ? "(ticked)" : "")
                 << "; ";
    }
    return text;
}
} // namespace

TEST (SettingsMenu, MainItemsFollowWhereItRunsAndWhatItHolds)
{
    // `set` changes only the fields a case is about. Everything else keeps its default, so the
    // first cases check the defaults as well.
    struct Case
    {
        const char* label;
        std::function<void (SettingsMenuState&)> set;
        juce::String expected;
    };
    const juce::String submenus = "[Template Change Fade] [Skin] ";
    // Item 18 depends on two flags. Without a known host tempo it is off and unticked, even if
    // useTemplateTempo is set. With one it is enabled, and ticked only while the template's tempo
    // isn't being held.
    const Case cases[] {
        { "standalone, empty history", [] (SettingsMenuState& s) { s.standalone = true; },
          "6 Undo(off); 7 Redo(off); -; 1 Audio/MIDI Settings...; -; " + tail + submenus },
        { "plug-in without host tempo", [] (SettingsMenuState&) {},
          "6 Undo(off); 7 Redo(off); -; 9 Start/Stop With DAW Transport; 18 Follow DAW Tempo(off); -; " + tail + submenus },
        { "plug-in following the host", [] (SettingsMenuState& s) { s.hostTempoKnown = true; s.syncToHostTransport = true; },
          "6 Undo(off); 7 Redo(off); -; 9 Start/Stop With DAW Transport(ticked); 18 Follow DAW Tempo(ticked); -; " + tail
              + submenus },
        { "plug-in holding the template tempo", [] (SettingsMenuState& s) { s.hostTempoKnown = true; s.useTemplateTempo = true; },
          "6 Undo(off); 7 Redo(off); -; 9 Start/Stop With DAW Transport; 18 Follow DAW Tempo; -; " + tail + submenus },
        { "a flag left set without a host tempo", [] (SettingsMenuState& s) { s.useTemplateTempo = true; },
          "6 Undo(off); 7 Redo(off); -; 9 Start/Stop With DAW Transport; 18 Follow DAW Tempo(off); -; " + tail + submenus },
        { "one named edit and a redo", [] (SettingsMenuState& s) { s.standalone = true; s.undoName = "Attack"; s.redoName = "Gain"; },
          "6 Undo Attack; 7 Redo Gain; -; 1 Audio/MIDI Settings...; -; " + tail + submenus },
        { "help off", [] (SettingsMenuState& s) { s.standalone = true; s.showControlHelp = false; },
          "6 Undo(off); 7 Redo(off); -; 1 Audio/MIDI Settings...; -; "
              + tail.replace ("Show Control Help(ticked)", "Show Control Help") + submenus },
    };

    for (const auto& c : cases)
    {
        SettingsMenuState state;
        c.set (state);
        const auto built = buildSettingsMenu (state);
        EXPECT_EQ (mainItems (built.menu), c.expected) << c.label;
        // The wanted flag is taken from the expected text, so the captured value must agree with
        // the tick the user saw. A later answer is judged by that value and not by the state of
        // the moment.
        EXPECT_EQ (built.followDawTempoTicked, c.expected.contains ("Follow DAW Tempo(ticked)")) << c.label;
    }
}

TEST (SettingsMenu, OneFadeIsTickedOnlyWhenTheFadeIsOneOfTheFive)
{
    struct Case { float seconds; const char* ticked; };
    // The match allows a small difference: 4.005 is 0.005 away from 4 and still ticks it, while
    // 0.02 is already too far from 0 to tick "Off". 3 lies between two choices and 10 above the
    // largest, so neither ticks anything.
    const Case cases[] { { 0.0f, "Off" }, { 0.5f, "0.5 seconds" }, { 1.0f, "1 second" }, { 2.0f, "2 seconds" },
                         { 4.0f, "4 seconds" }, { 4.005f, "4 seconds" }, { 3.0f, "" }, { 0.02f, "" }, { 10.0f, "" } };
    for (const auto& c : cases)
    {
        SettingsMenuState state;
        state.templateFadeSeconds = c.seconds;
        const auto built = buildSettingsMenu (state);
        const auto* fades = subMenu (built.menu, "Template Change Fade");
        ASSERT_NE (fades, nullptr);
        const juce::String all = "13 Off; 14 0.5 seconds; 15 1 second; 16 2 seconds; 17 4 seconds; ";
        const juce::String ticked (c.ticked);
        // For 0.5 the text "14 0.5 seconds;" becomes "14 0.5 seconds(ticked);". The whole list is
        // compared, so a second tick would fail as well. The case without a tick must skip the
        // replacement: it would search for a bare ";" and tick all five.
        EXPECT_EQ (menuText (*fades),
                   ticked.isEmpty() ? all : all.replace (ticked + ";", ticked + "(ticked);")) << c.seconds;
    }
}

TEST (SettingsMenu, SkinsAreListedInOrderAndTickedByExactName)
{
    struct Case
    {
        const char* label;
        juce::StringArray names;
        juce::String selected;
        bool root;
        juce::String expected;
    };
    // Ids are 1000 plus the place in the given list, which is not sorted: "Zed" stays first with
    // 1000. Names are compared with case, so "Alpha" ticks 1002 and not 1001, and a selected
    // "ALPHA" ticks nothing, not even Default. Odd names are listed unchanged; refusing them is
    // left to the loading of the skin.
    const Case cases[] {
        { "built-in look, no skins, no root", {}, {}, false,
          "999 Default(ticked); -; 5 Open Skins Folder(off); 8 Export Skin Template...(off); " },
        { "a skin in use", { "Zed", "alpha", "Alpha" }, "Alpha", true,
          "999 Default; 1000 Zed; 1001 alpha; 1002 Alpha(ticked); -; 5 Open Skins Folder; 8 Export Skin Template...; " },
        { "a name that differs in case only", { "alpha" }, "ALPHA", true,
          "999 Default; 1000 alpha; -; 5 Open Skins Folder; 8 Export Skin Template...; " },
        { "odd folder names", { "..", "a:b", juce::String::repeatedString ("x", 300) }, {}, false,
          "999 Default(ticked); 1000 ..; 1001 a:b; 1002 " + juce::String::repeatedString ("x", 300)
              + "; -; 5 Open Skins Folder(off); 8 Export Skin Template...(off); " },
    };
    for (const auto& c : cases)
    {
        SettingsMenuState state;
        state.skinNames = c.names;
        state.selectedSkin = c.selected;
        // Only items 5 and 8 depend on the root. Skins are listed and can be picked without one.
        state.hasLibraryRoot = c.root;
        const auto built = buildSettingsMenu (state);
        const auto* skins = subMenu (built.menu, "Skin");
        ASSERT_NE (skins, nullptr) << c.label;
        EXPECT_EQ (menuText (*skins), c.expected) << c.label;
        // The captured names must keep the menu's order, since an answer of 1000 + i is looked up
        // as name i.
        EXPECT_EQ (built.skinNames, c.names) << c.label;
    }
}
