/*
 * Runs the instrument menu and turns its answers into loads, unloads and calls on the host. The
 * menu leads to a library picker, the picker to a file chooser, and library, chosen and absolute
 * recent files meet in loadInstrumentFileWithFeedback, which hands the file to the processor
 * asynchronously. Callbacks keep a copy of what their menu displayed, so an id is looked up in
 * that copy. They also carry a weak token that expires when the flow is destroyed.
 */
#include "editor/instruments/InstrumentMenuFlow.h"

#include "editor/EditorHelpers.h"
#include "editor/instruments/InstrumentMenus.h"
#include "editor/instruments/InstrumentTexts.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

// The alerts member is initialised from seam, so seam has to stay declared ahead of it in the
// class.
InstrumentMenuFlow::InstrumentMenuFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h)
    : processor (p), seam (s), host (h)
{
}

InstrumentMenuFlow::~InstrumentMenuFlow()
{
    // First, so that the alerts dismissed below answer nothing.
    alive.reset();
}

// Wraps a menu answer so that it is dropped once the flow is gone. The action usually captures a
// raw this, which is why the token is tested before the action is called; callbacks with other
// signatures repeat the same test by hand.
std::function<void (int)> InstrumentMenuFlow::whileAlive (std::function<void (int)> action)
{
    return [token = std::weak_ptr<bool> (alive), action = std::move (action)] (int result)
    {
        if (token.lock() != nullptr)
            action (result);
    };
}

juce::PopupMenu::Options InstrumentMenuFlow::menuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent (host.menuAnchor());
}

void InstrumentMenuFlow::showInstrumentMenu()
{
    auto built = buildInstrumentMenu (processor.getTemplateSession().getRecentInstruments());
    // Captures the paths that the labels were built from; reading the session again on the answer
    // could pair an id with another path.
    seam.showMenu (built.menu, menuOptions(), whileAlive ([this, shown = built.recentPaths] (int result)
    {
        handleInstrumentMenuResult (result, shown);
    }));
}

// Fixed ids are handled in the switch, and what is left is tried as a recent item: with three
// paths shown, 1002 loads the third, while 1003 is out of range and does nothing.
void InstrumentMenuFlow::handleInstrumentMenuResult (int result, const juce::StringArray& shownRecents)
{
    using namespace InstrumentMenuIds;
    switch (result)
    {
        case 0: return;
        case loadInstrument: showInstrumentPicker(); return;
        case unloadInstrument:
            // The label is refreshed after the unload, so that it is drawn from the processor's
            // new state.
            processor.unloadSelectedInstrument();
            host.updateInstrumentStatusLabel();
            return;
        case autoMapFolder: host.chooseInstrumentFolder(); return;
        case deleteInstrument: host.deleteInstrument(); return;
        case clearRecents: processor.getTemplateSession().setRecentInstruments ({}); return;
        default: break;
    }

    // The path the item's label showed, whatever the list holds by now.
    if (juce::isPositiveAndBelow (result - firstRecent, shownRecents.size()))
        loadRecentWithFeedback (shownRecents[result - firstRecent]);
}

void InstrumentMenuFlow::showInstrumentPicker()
{
    // Comes before the listing, because the library list is empty until there is a valid root.
    if (! host.requireVeskLibrary())
        return;

    auto picker = buildInstrumentPicker (listLibraryInstruments());
    seam.showMenu (picker.menu, menuOptions(), whileAlive ([this, listed = std::move (picker.instruments)] (int result)
    {
        // Picker ids overlap those of the main menu: 1 means browsing here but loading there, so a
        // picker result must not be passed to handleInstrumentMenuResult.
        if (result == InstrumentMenuIds::browseForFile)
            chooseInstrumentFile();
        else if (juce::isPositiveAndBelow (result - InstrumentMenuIds::firstLibraryInstrument, (int) listed.size()))
            loadInstrumentFileWithFeedback (listed[(size_t) (result - InstrumentMenuIds::firstLibraryInstrument)].file);
    }));
}

void InstrumentMenuFlow::chooseInstrumentFile()
{
    const auto texts = chooserTexts (ChooserKind::instrumentMapping);
    vesk::ChooserRequest request;
    request.title = texts.title;
    request.patterns = texts.patterns;
    // Without a multiple-selection flag the chooser yields one file at most, so the callback looks
    // at the first result only.
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    seam.launchChooser (host.chooserHolder(), request,
                        [token = std::weak_ptr<bool> (alive), this] (const juce::Array<juce::File>& results)
    {
        // A cancelled chooser can leave no result or an empty file, and a folder can't be loaded
        // as a mapping; in each case the status label is left as it was.
        if (token.lock() == nullptr || results.isEmpty() || results.getFirst() == juce::File() || results.getFirst().isDirectory())
            return;
        loadInstrumentFileWithFeedback (results.getFirst());
    });
}

// The loading text goes up before the request, since the answer may arrive much later. The refresh
// at the end of the callback replaces that text on success and failure alike, so without it the
// label would go on saying that the file is loading.
void InstrumentMenuFlow::loadInstrumentFileWithFeedback (const juce::File& file)
{
    host.setInstrumentStatusText (instrumentLoadingText (file.getFullPathName()), instrumentAlertColour);

    processor.loadInstrumentAsync (file, [token = std::weak_ptr<bool> (alive), this] (bool ok, const juce::StringArray&,
                                                                                     const juce::StringArray&,
                                                                                     const juce::String& error)
    {
        if (token.lock() == nullptr)
            return;
        // The two string lists in the answer are ignored here; only the error text reaches the
        // user.
        if (! ok)
            alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't load instrument", error, host.menuAnchor());
        host.updateInstrumentStatusLabel();
    });
}

// An absolute path takes the normal route, including when its file is missing, and the processor
// reports the outcome. A relative one goes through the same visible steps as a failed load:
// loading text, alert, status refresh.
void InstrumentMenuFlow::loadRecentWithFeedback (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
    {
        loadInstrumentFileWithFeedback (juce::File (path));
        return;
    }

    // A relative path from a host's state names no file the program could find; the framework's
    // file class doesn't take one.
    host.setInstrumentStatusText (instrumentLoadingText (path), instrumentAlertColour);
    alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't load instrument", "Instrument file not found: " + path,
                 host.menuAnchor());
    host.updateInstrumentStatusLabel();
}
