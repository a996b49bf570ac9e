#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"
#include "editor/instruments/SettingsMenu.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SkinManager;
class VeskSamplerAudioProcessor;

/*  The gear's settings menu and what its items lead to that is not a window of its own: undo and
    redo, the two DAW-sync switches, control help, the template change fade, the CC reset with its
    question, the skin choice with its report, the Skins folder, the skin template's name question
    and the Audio/MIDI Settings dialog.

    The editor owns one and forwards the gear's click to showSettingsMenu. Every menu and alert goes
    through the dialog seam; each answer reaches the flow only while it lives, and the alerts and the
    dialog still open when it goes are closed with it. Message thread only.
*/
class SettingsMenuFlow
{
public:
    // What the flow needs of the editor.
    struct Hooks
    {
        std::function<juce::Component*()> menuTarget;           // the gear: the menu opens at it
        std::function<juce::Component*()> alertParent;          // the alerts centre on it
        std::function<bool()> isStandalone;                     // the desktop program, not a plug-in
        // The desktop program's device manager, found from the editor's window; null in a plug-in.
        std::function<juce::AudioDeviceManager*()> standaloneDeviceManager;
        std::function<void (bool)> setControlHelpShown;
        std::function<void()> showCcMappingsWindow, showOscMappingDialog, chooseVeskLibraryLocation;
        std::function<juce::Image()> createSkinLayoutImage;
    };

    SettingsMenuFlow (VeskSamplerAudioProcessor& processor, SkinManager& skins, vesk::DialogSeam& seam, Hooks hooks);
    ~SettingsMenuFlow();

    // What the menu shows now.
    SettingsMenuState readMenuState() const;

    void showSettingsMenu();

    // Carries out an item of a menu that listed these skin names and showed "Follow DAW Tempo"
    // ticked or not (0 and unknown ids do nothing).
    void handleSettingsMenuResult (int result, const juce::StringArray& shownSkinNames, bool followTempoTickShown);

    void resetCcMappingsWithConfirmation();

    // Selects a skin ("" the built-in look) and tells what went wrong, if anything.
    void reportSkinLoad (const juce::String& name);

    void askSkinTemplateName();
    void showAudioMidiSettingsWindow();

    // Tests reach the dialog opened last through this.
    juce::Component* getAudioMidiSettingsWindow() const
    {
        return audioMidiWindows.empty() ? nullptr : audioMidiWindows.back().getComponent();
    }

private:
    void setSyncToHostTransport();
    void revealSkinsFolder();
    std::function<void (int)> whileAlive (std::function<void (int)> action);

    VeskSamplerAudioProcessor& processor;
    SkinManager& skinManager;
    vesk::DialogSeam& seam;
    Hooks hooks;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    juce::Component::SafePointer<juce::AlertWindow> nameQuestion;
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> audioMidiWindows;
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (SettingsMenuFlow)
};
