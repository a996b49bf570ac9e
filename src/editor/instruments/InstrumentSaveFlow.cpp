/*
 * Takes an auto-mapped instrument from the save menu through naming, and for an overwrite through
 * a picker and a warning, to the processor's save. Both routes end in resultCallback, which closes
 * the progress window and on failure shows an alert whose closing lets the host restore the
 * import. The folder and starting place are remembered when a menu item is chosen, for use in that
 * failure path. Pending answers hold a weak token, and closeAll replaces the token to cut them off
 * together.
 */
#include "editor/instruments/InstrumentSaveFlow.h"

#include "editor/instruments/InstrumentMenus.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace InstrumentSaveTexts
{
juce::String progressMessage (const juce::String& name)
{
    return "Encrypting and saving \"" + name + "\" to your VESK Library...";
}

juce::String overwriteTitle (const juce::String& oldName) { return "Overwrite \"" + oldName + "\""; }

juce::String overwriteQuestion (const juce::String& oldName)
{
    return "This permanently replaces \"" + oldName + "\" with the newly Auto-Mapped instrument. This cannot be undone.";
}
} // namespace InstrumentSaveTexts

namespace
{
// Starts at 1, leaving 0 for a dismissed menu.
enum MenuItem { saveAsNewItem = 1, overwriteItem = 2 };
}

InstrumentSaveFlow::InstrumentSaveFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h)
    : processor (p), seam (s), host (h)
{
}

InstrumentSaveFlow::~InstrumentSaveFlow()
{
    closeAll();
}

// Assigning a new token releases the old one, so callbacks handed out earlier find theirs expired.
// The flow stays usable, because later callbacks take the new token; a plain reset would silence
// those too.
void InstrumentSaveFlow::closeAll()
{
    // First, so that what is dismissed below answers nothing.
    alive = std::make_shared<bool> (true);
    // The safe pointer is null if the window has already been deleted, so a stale window is never
    // passed to the seam.
    if (progressWindow != nullptr)
        seam.dismissAlert (progressWindow);
    progressWindow = nullptr;
    alerts.dismissAll();
}

std::function<void (int)> InstrumentSaveFlow::whileAlive (std::function<void (int)> action)
{
    return [token = std::weak_ptr<bool> (alive), action = std::move (action)] (int result)
    {
        if (token.lock() != nullptr)
            action (result);
    };
}

// The same guard for the name dialog, whose answer has three values instead of one result number.
NameInstrumentContinuation InstrumentSaveFlow::whileAlive (NameInstrumentContinuation continuation)
{
    return [token = std::weak_ptr<bool> (alive), continuation = std::move (continuation)]
           (const juce::String& name, const juce::String& about, bool convert)
    {
        if (token.lock() != nullptr)
            continuation (name, about, convert);
    };
}

void InstrumentSaveFlow::showAutoMapSaveOrOverwriteMenu (const juce::File& importFolder, juce::Component* anchor)
{
    // This one reading decides whether overwriting is enabled and also fills the overwrite picker,
    // so the two can't disagree.
    auto instruments = listLibraryInstruments();

    juce::PopupMenu menu;
    menu.addItem (saveAsNewItem, "Save as New Instrument...");
    menu.addItem (overwriteItem, "Overwrite Existing Instrument...", ! instruments.empty());

    auto* window = host.openImportResultsWindow();
    // An explicit anchor wins, then the open results window, and the banner serves when there is
    // neither.
    auto* target = anchor != nullptr ? anchor : window != nullptr ? window : &host.importBannerComponent();
    // An anchor counts as the results window even when the host reports none open; only the banner
    // case gives false.
    const auto startedFromWindow = anchor != nullptr || window != nullptr;

    seam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (target),
                   whileAlive ([this, importFolder, startedFromWindow, listed = std::move (instruments)] (int result)
    {
        // Stored only once a real item is chosen, so dismissing the menu doesn't disturb what an
        // earlier save, perhaps still running, needs if it fails.
        if (result == saveAsNewItem || result == overwriteItem)
        {
            folder = importFolder;
            fromResultsWindow = startedFromWindow;
        }
        // The import folder's own name is proposed, so a folder called "Grand Piano" suggests that
        // as the instrument's name.
        if (result == saveAsNewItem)
            host.askInstrumentNameThen ("Name This Instrument", importFolder.getFileName(),
                                        whileAlive ([this] (const juce::String& name, const juce::String& about, bool convert)
                                        {
                                            saveAsNew (name, about, convert);
                                        }));
        else if (result == overwriteItem)
            showOverwriteInstrumentPicker (listed);
    }));
}

// Ids are list positions plus 1, so result 2 picks instruments[1] and a dismissed menu falls
// outside the range.
void InstrumentSaveFlow::showOverwriteInstrumentPicker (const Instruments& instruments)
{
    juce::PopupMenu menu;
    addLibraryInstrumentsToMenu (menu, instruments, 1);

    seam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (host.menuAnchor()),
                   whileAlive ([this, instruments] (int result)
    {
        if (! juce::isPositiveAndBelow (result - 1, (int) instruments.size()))
            return;
        // A copy, because the entry travels on through the name dialog and the warning, after this
        // callback and its captured list may be gone.
        const auto entry = instruments[(size_t) (result - 1)];
        host.askInstrumentNameThen (InstrumentSaveTexts::overwriteTitle (entry.name), entry.name,
                                    whileAlive ([this, entry] (const juce::String& name, const juce::String& about, bool convert)
                                    {
                                        confirmOverwrite (entry, name, about, convert);
                                    }));
    }));
}

// The notes and the conversion choice are separate processor settings, not arguments of the save,
// so they have to be set before it is started.
void InstrumentSaveFlow::saveAsNew (const juce::String& name, const juce::String& about, bool convert)
{
    processor.setAutoMappedAbout (about);
    processor.setConvertSamplesOnNextSave (convert);
    // Shown before the save begins, so that the result callback finds a window to close even if
    // the answer comes at once.
    showSavingInstrumentProgress (InstrumentSaveTexts::progressMessage (name));
    processor.saveConfirmedInstrumentToLibrary (name, resultCallback());
    host.updateInstrumentStatusLabel();
}

void InstrumentSaveFlow::confirmOverwrite (const InstrumentContainer::AvailableInstrument& entry, const juce::String& name,
                                           const juce::String& about, bool convert)
{
    processor.setAutoMappedAbout (about);
    processor.setConvertSamplesOnNextSave (convert);

    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Overwrite Instrument?";
    // The question names the instrument being replaced, while the progress text below uses the
    // newly entered name; renaming "Old" to "New" shows both in turn.
    request.message = InstrumentSaveTexts::overwriteQuestion (entry.name);
    request.buttons = { vesk::returnButton ("Overwrite", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = host.alertParent();

    alerts.show (request, whileAlive ([this, entry, name] (int result)
    {
        if (result != 1)
            return;
        showSavingInstrumentProgress (InstrumentSaveTexts::progressMessage (name));
        // The picked entry's file says what to replace and name says what the result is called, so
        // the two may differ.
        processor.overwriteConfirmedInstrumentInLibrary (entry.file, name, resultCallback());
        host.updateInstrumentStatusLabel();
    }));
}

// Builds the answer for both kinds of save. It checks the token itself because its signature fits
// neither whileAlive overload, and a save that ends after closeAll therefore opens no alert.
std::function<void (bool, juce::String)> InstrumentSaveFlow::resultCallback()
{
    return [token = std::weak_ptr<bool> (alive), this] (bool ok, const juce::String& message)
    {
        if (token.lock() == nullptr)
            return;
        // Closed before success is tested, so the progress window goes on either outcome and
        // doesn't stand behind the failure alert.
        closeSavingInstrumentProgress();
        if (ok)
            return;

        vesk::AlertRequest request;
        request.icon = juce::MessageBoxIconType::WarningIcon;
        request.title = "Couldn't save to VESK Library";
        request.message = message;
        request.buttons = { vesk::returnButton ("OK", 1) };
        request.associatedComponent = host.alertParent();
        // Folder and starting place are copied as the alert opens, so a later menu choice can't
        // change what is restored. The alert's result is ignored: any answer leads to the restore.
        alerts.show (request, whileAlive ([this, importFolder = folder, window = fromResultsWindow] (int)
        {
            host.restoreImportAfterFailedSave (importFolder, window);
        }));
    };
}

// The results window is closed first and comes back only through the failure path. The request has
// no buttons, so the window offers no choice and stays until the save answers or closeAll runs.
void InstrumentSaveFlow::showSavingInstrumentProgress (const juce::String& message)
{
    host.closeImportResultsWindow();

    vesk::AlertRequest request;
    request.title = "Saving Instrument";
    request.message = message;
    request.associatedComponent = host.alertParent();
    // The callback is empty because closing this window decides nothing; the pointer is kept so
    // that it can be dismissed later.
    progressWindow = seam.showAlert (vesk::makeAlertWindow (request), request, {});
}

void InstrumentSaveFlow::closeSavingInstrumentProgress()
{
    // Does nothing when no window is open, so a repeated call is harmless.
    if (progressWindow != nullptr)
        seam.dismissAlert (progressWindow);
    progressWindow = nullptr;
}
