/*
 * Carries the gear menu from click to effect. The current settings are read into a plain state,
 * the menu built from it goes to the dialog seam, and the chosen id is dispatched to the
 * processor, the library, the skin manager, an editor hook or a further dialog. Answers come back
 * through callbacks, which first check a token that the destructor drops. Hooks may be unset, so
 * they are tested before they are called.
 */
#include "editor/instruments/SettingsMenuFlow.h"

#include "control/ExternalControlMappings.h"
#include "editor/instruments/AudioMidiSettingsContent.h"
#include "editor/tools/ModalDialogWindow.h"
#include "library/VeskLibrary.h"
#include "processor/HostTransport.h"
#include "processor/ParameterIds.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/skins/SkinManager.h"
#include "ui/skins/SkinTemplate.h"

#include <algorithm>

namespace
{
constexpr int maxListedSkinWarnings = 8;

// Lists the first eight warnings and only counts the others: 11 warnings give eight bullets and
// "...and 3 more.", while exactly eight give no closing line.
juce::String skinWarningsMessage (const juce::StringArray& warnings)
{
    juce::String message ("Some of this skin couldn't be used:\n\n");
    for (int i = 0; i < juce::jmin (maxListedSkinWarnings, warnings.size()); ++i)
        message << juce::String::fromUTF8 ("\xe2\x80\xa2 ") << warnings[i] << "\n";
    if (warnings.size() > maxListedSkinWarnings)
        message << "...and " << (warnings.size() - maxListedSkinWarnings) << " more.";
    return message;
}
} // namespace

// The processor, skin manager and seam are held by reference and must outlive the flow; the
// destructor still uses the seam.
SettingsMenuFlow::SettingsMenuFlow (VeskSamplerAudioProcessor& p, SkinManager& s, vesk::DialogSeam& d, Hooks h)
    : processor (p), skinManager (s), seam (d), hooks (std::move (h))
{
}

SettingsMenuFlow::~SettingsMenuFlow()
{
    // First, so that the question and alerts dismissed below answer nothing.
    alive.reset();
    // The pointer clears itself when the alert is deleted, so a question already closed is not
    // dismissed again.
    if (nameQuestion != nullptr)
        seam.dismissAlert (nameQuestion);
    // A dialog holds an attachment to the processor's parameter and the program's device
    // manager: it goes with the window that opened it, not at the program's shutdown.
    for (auto& window : audioMidiWindows)
        delete window.getComponent();
}

// Wraps an answer so that it is dropped once the flow is gone. The callback holds the token
// weakly; a shared copy would keep it alive after the destructor's reset and let the action run on
// a dead flow. Only the start of the action is guarded, which is enough while flow and callbacks
// share one thread.
std::function<void (int)> SettingsMenuFlow::whileAlive (std::function<void (int)> action)
{
    return [token = std::weak_ptr<bool> (alive), action = std::move (action)] (int result)
    {
        if (token.lock() != nullptr)
            action (result);
    };
}

SettingsMenuState SettingsMenuFlow::readMenuState() const
{
    SettingsMenuState state;
    state.standalone = hooks.isStandalone && hooks.isStandalone();

    const auto& undo = processor.getUndoHistory().getManager();
    // A name is filled in only when there is a step to act on; left empty, it makes the menu grey
    // out the item.
    if (undo.canUndo())
        state.undoName = undo.getUndoDescription();
    if (undo.canRedo())
        state.redoName = undo.getRedoDescription();

    // Parameters are stored as floats, so a switch counts as on from 0.5 upwards. A missing
    // parameter leaves the default, off.
    if (auto* sync = processor.parameters.getRawParameterValue (ParamIds::syncToHostTransport))
        state.syncToHostTransport = sync->load() >= 0.5f;
    const auto& transport = processor.getHostTransport();
    state.hostTempoKnown = transport.isHostTempoValid();
    state.useTemplateTempo = transport.getUseTemplateTempo();
    state.showControlHelp = VeskLibrary::getShowControlHelp();
    state.templateFadeSeconds = processor.getTemplateFadeSeconds();
    state.skinNames = skinManager.availableSkinNames();
    state.selectedSkin = skinManager.getSelectedName();
    state.hasLibraryRoot = VeskLibrary::hasValidRoot();
    return state;
}

void SettingsMenuFlow::showSettingsMenu()
{
    auto built = buildSettingsMenu (readMenuState());
    auto options = juce::PopupMenu::Options().withTargetComponent (hooks.menuTarget ? hooks.menuTarget() : nullptr);
    // The callback keeps its own copies of the names and the tick, because the local menu data
    // ends with this function.
    seam.showMenu (built.menu, options,
                   whileAlive ([this, names = built.skinNames, ticked = built.followDawTempoTicked] (int result)
    {
        handleSettingsMenuResult (result, names, ticked);
    }));
}

// Fixed ids are handled in the switch, each returning at once. Only fades, skins and unknown ids
// get as far as the range tests at the end.
void SettingsMenuFlow::handleSettingsMenuResult (int result, const juce::StringArray& shownSkinNames,
                                                 bool followTempoTickShown)
{
    using namespace SettingsMenuIds;
    auto run = [] (const std::function<void()>& f) { if (f) f(); };

    switch (result)
    {
        case undo: processor.getUndoHistory().undo(); return;
        case redo: processor.getUndoHistory().redo(); return;
        case defaultSkin: reportSkinLoad ({}); return;
        case audioMidiSettings: showAudioMidiSettingsWindow(); return;
        case ccMappings: run (hooks.showCcMappingsWindow); return;
        case resetCcDefaults: resetCcMappingsWithConfirmation(); return;
        case libraryLocation: run (hooks.chooseVeskLibraryLocation); return;
        case openSkinsFolder: revealSkinsFolder(); return;
        case exportSkinTemplate: askSkinTemplateName(); return;
        case dawTransport: setSyncToHostTransport(); return;
        case oscMapping: run (hooks.showOscMappingDialog); return;
        case controlHelp:
        {
            // Inverts the stored setting and saves it before the editor is told, so both end up
            // with the same value.
            const bool shown = ! VeskLibrary::getShowControlHelp();
            VeskLibrary::setShowControlHelp (shown);
            if (hooks.setControlHelpShown)
                hooks.setControlHelpShown (shown);
            return;
        }
        case followDawTempo:
        {
            // The reference first, so the audio thread never compares against a stale one once
            // the flag changes. The flag takes what the user saw and chose: the audio thread may
            // have ended a hold by itself since, and inverting it then would hold, not follow.
            auto& transport = processor.getHostTransport();
            transport.setTempoAtChoice (transport.getLastHostTempo());
            // A shown tick means the tempo was being followed, so choosing the item turns template
            // tempo on. Without a tick the flag goes false and following starts.
            transport.setUseTemplateTempo (followTempoTickShown);
            return;
        }
        default: break;
    }

    // Id 16 is index 3, a fade of 2 seconds. Id 1002 is the third skin name, looked up in the list
    // that was shown, so a skin folder added or removed meanwhile cannot shift the choice. The
    // bounds test drops negative indexes, including the one from a dismissed menu's 0.
    if (result >= firstFade && result < firstFade + (int) templateFadeChoices.size())
        processor.setTemplateFadeSeconds (juce::jlimit (0.0f, 10.0f, templateFadeChoices[(size_t) (result - firstFade)]));
    else if (juce::isPositiveAndBelow (result - firstSkin, shownSkinNames.size()))
        reportSkinLoad (shownSkinNames[result - firstSkin]);
}

// Flips the value as it stands now, not as the menu showed it. The change goes through the
// host-notifying setter, which takes a normalised value, here 0 or 1.
void SettingsMenuFlow::setSyncToHostTransport()
{
    auto* parameter = processor.parameters.getParameter (ParamIds::syncToHostTransport);
    if (parameter == nullptr)
        return;
    const bool on = processor.parameters.getRawParameterValue (ParamIds::syncToHostTransport)->load() >= 0.5f;
    parameter->setValueNotifyingHost (on ? 0.0f : 1.0f);
}

void SettingsMenuFlow::revealSkinsFolder()
{
    // Asked again: the root may have gone since the menu was shown, and without one the folder
    // would be made at the top of the file system.
    if (! VeskLibrary::hasValidRoot())
        return;
    const auto skins = VeskLibrary::getRoot().getChildFile ("Skins");
    if (! skins.isDirectory())
        skins.createDirectory();
    // Checked again because creating the folder can fail; in that case nothing is revealed.
    if (skins.isDirectory())
        seam.revealFile (skins);
}

void SettingsMenuFlow::resetCcMappingsWithConfirmation()
{
    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Reset to CC Defaults?";
    request.message = "This discards any MIDI CC mappings you've Learned and restores VESK's built-in defaults "
                      "(Gain on CC7, Attack on CC73, etc). This cannot be undone.";
    request.buttons = { vesk::returnButton ("Reset", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = hooks.alertParent ? hooks.alertParent() : nullptr;
    // Nothing is reset until the answer arrives, and only 1, the Reset button, does it. Escape
    // answers 0 and leaves the mappings alone.
    alerts.show (request, whileAlive ([this] (int result)
    {
        if (result == 1)
            processor.getExternalControlMappings().resetToDefaults();
    }));
}

void SettingsMenuFlow::reportSkinLoad (const juce::String& name)
{
    auto* parent = hooks.alertParent ? hooks.alertParent() : nullptr;
    juce::String error;
    juce::StringArray warnings;
    // A failed load shows only its error; warnings are looked at only after a successful one. A
    // load without warnings says nothing.
    if (! skinManager.selectSkin (name, error, &warnings))
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't load skin", error, parent);
    else if (! warnings.isEmpty())
        alerts.tell (juce::MessageBoxIconType::InfoIcon, "Skin loaded with warnings", skinWarningsMessage (warnings), parent);
}

void SettingsMenuFlow::askSkinTemplateName()
{
    // Without a library root there is no Skins folder to export to, so the question is not even
    // asked.
    if (! VeskLibrary::hasValidRoot())
        return;

    vesk::AlertRequest request;
    request.title = "Export Skin Template";
    request.message = "Name your new skin. VESK will create a folder of placeholder art you can replace, a skin.json, "
                      "a README and a labelled picture of the layout in your Skins folder.";
    request.associatedComponent = hooks.alertParent ? hooks.alertParent() : nullptr;
    request.buttons = { vesk::returnButton ("Export", 1), vesk::escapeButton ("Cancel", 0) };
    // The window is made here and not by the seam, so that the name field can be added before it
    // is shown.
    auto window = vesk::makeAlertWindow (request);
    window->addTextEditor ("name", "My Skin", "Skin name", false);

    // Taken before ownership moves to the seam, so the callback can still reach the text field. If
    // the window has been deleted by then, the pointer is null and the name is passed on as empty.
    juce::Component::SafePointer<juce::AlertWindow> shown (window.get());
    // At most one name question is tracked: an earlier one is dismissed before the new one takes
    // its place.
    if (nameQuestion != nullptr)
        seam.dismissAlert (nameQuestion);
    nameQuestion = seam.showAlert (std::move (window), request, whileAlive ([this, shown] (int result)
    {
        const auto* field = shown != nullptr ? shown->getTextEditor ("name") : nullptr;
        SkinTemplateExportServices services;
        // The library is passed as functions, not as values read now, so the root is looked up
        // when the export asks for it.
        services.requireLibrary = [] { return VeskLibrary::hasValidRoot(); };
        services.skinsFolder = [] { return VeskLibrary::getRoot().getChildFile ("Skins"); };
        services.layoutPicture = hooks.createSkinLayoutImage;
        services.reveal = [this] (const juce::File& folder) { seam.revealFile (folder); };
        services.report = [this] (bool success, const juce::String& title, const juce::String& message)
        {
            alerts.tell (success ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon, title,
                         message, hooks.alertParent ? hooks.alertParent() : nullptr);
        };
        // A safe pointer, so that the owner reads as null if the editor component is deleted while
        // it is still held.
        juce::Component::SafePointer<juce::Component> owner (hooks.alertParent ? hooks.alertParent() : nullptr);
        onSkinTemplateNameChosen (result, owner, field != nullptr ? field->getText() : juce::String(), services);
    }));
}

void SettingsMenuFlow::showAudioMidiSettingsWindow()
{
    // With no device manager, as in a plug-in, no dialog opens.
    auto* devices = hooks.standaloneDeviceManager ? hooks.standaloneDeviceManager() : nullptr;
    if (devices == nullptr)
        return;

    auto content = std::make_unique<AudioMidiSettingsContent> (processor, *devices);
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio/MIDI Settings";
    // The colour has to be read before the next line gives the content away and leaves this
    // pointer null.
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (content.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    // Dialogs the user has closed have turned into null pointers. Dropping them keeps the list
    // from growing with each opening, and the newest dialog stays last for
    // getAudioMidiSettingsWindow.
    audioMidiWindows.erase (std::remove (audioMidiWindows.begin(), audioMidiWindows.end(), nullptr), audioMidiWindows.end());
    audioMidiWindows.emplace_back (ModalDialogWindow::launch (options));
}
