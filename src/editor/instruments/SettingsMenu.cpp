/*
 * Builds the gear's menu from a plain snapshot alone and changes nothing itself. Fixed entries
 * carry their own ids, while the fade and skin submenus number theirs as a base id plus an index.
 * Whoever handles the choice gets the index back by subtracting the base.
 */
#include "editor/instruments/SettingsMenu.h"

#include <cmath>

namespace
{
void addUndoItem (juce::PopupMenu& menu, int id, const juce::String& verb, const juce::String& stepName)
{
    // With no step to act on, the item stays as the bare verb, greyed out.
    const bool has = stepName.isNotEmpty();
    menu.addItem (id, has ? verb + " " + stepName : verb, has);
}

juce::PopupMenu fadeMenu (float seconds)
{
    static const char* const texts[] { "Off", "0.5 seconds", "1 second", "2 seconds", "4 seconds" };
    juce::PopupMenu fades;
    // Texts and seconds are paired by index, so both lists must keep the same length and order.
    // Ids run from 13 to 17; a sixth choice would take 18, which is followDawTempo. A fade that
    // matches no choice, such as 3 seconds, ticks nothing.
    for (size_t i = 0; i < templateFadeChoices.size(); ++i)
        fades.addItem (SettingsMenuIds::firstFade + (int) i, texts[i], true,
                       std::abs (seconds - templateFadeChoices[i]) < 0.01f);
    return fades;
}

juce::PopupMenu skinMenu (const SettingsMenuState& state)
{
    juce::PopupMenu skins;
    skins.addItem (SettingsMenuIds::defaultSkin, "Default", true, state.selectedSkin.isEmpty());
    for (int i = 0; i < state.skinNames.size(); ++i)
        skins.addItem (SettingsMenuIds::firstSkin + i, state.skinNames[i], true, state.skinNames[i] == state.selectedSkin);
    skins.addSeparator();
    skins.addItem (SettingsMenuIds::openSkinsFolder, "Open Skins Folder", state.hasLibraryRoot);
    skins.addItem (SettingsMenuIds::exportSkinTemplate, "Export Skin Template...", state.hasLibraryRoot);
    return skins;
}
} // namespace

SettingsMenu buildSettingsMenu (const SettingsMenuState& state)
{
    using namespace SettingsMenuIds;
    SettingsMenu built;
    built.skinNames = state.skinNames;
    // An unknown host tempo leaves the item both greyed and unticked, even if template tempo is
    // off.
    built.followDawTempoTicked = state.hostTempoKnown && ! state.useTemplateTempo;

    auto& menu = built.menu;
    addUndoItem (menu, undo, "Undo", state.undoName);
    addUndoItem (menu, redo, "Redo", state.redoName);
    menu.addSeparator();

    if (state.standalone)
    {
        menu.addItem (audioMidiSettings, "Audio/MIDI Settings...");
        menu.addSeparator();
    }
    else
    {
        menu.addItem (dawTransport, "Start/Stop With DAW Transport", true, state.syncToHostTransport);
        menu.addItem (followDawTempo, "Follow DAW Tempo", state.hostTempoKnown, built.followDawTempoTicked);
        menu.addSeparator();
    }

    menu.addItem (controlHelp, "Show Control Help", true, state.showControlHelp);
    menu.addSeparator();
    menu.addItem (ccMappings, "MIDI CC Mappings...");
    menu.addItem (resetCcDefaults, "Reset to CC Defaults");
    menu.addSeparator();
    menu.addItem (oscMapping, "OSC Mapping...");
    menu.addSeparator();
    menu.addItem (libraryLocation, "Set VESK Library Location...");
    menu.addSeparator();
    menu.addSubMenu ("Template Change Fade", fadeMenu (state.templateFadeSeconds));
    menu.addSubMenu ("Skin", skinMenu (state));
    return built;
}
