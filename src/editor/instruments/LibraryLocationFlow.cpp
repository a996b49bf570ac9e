/*
 * Makes sure a library folder exists before anything reads or writes it, and leads the user to one
 * if not. A failed check shows a prompt, its answer opens the folder chooser, and the picked
 * folder goes to VeskLibrary::setRoot, whose outcome is reported in an alert. None of these steps
 * blocks: each continues in a callback holding a weak reference to the flow, which does nothing
 * once the flow is gone. The prompt flag keeps a second prompt from opening meanwhile.
 */
#include "LibraryLocationFlow.h"

#include "library/VeskLibrary.h"

#include <algorithm>

namespace vesk
{
namespace
{
    // Return and Escape both close the alert with result 0, which no caller looks at.
    AlertRequest::Button okButton()
    {
        return { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) };
    }
} // namespace

// The seam, the chooser holder and the host are kept as references. The seam and the holder must
// outlive the flow, because the destructor still uses them.
LibraryLocationFlow::LibraryLocationFlow (DialogSeam& s, std::unique_ptr<juce::FileChooser>& chooserHolder, Host& h)
    : seam (s), fileChooser (chooserHolder), host (h)
{
}

LibraryLocationFlow::~LibraryLocationFlow()
{
    // First the weak references go, so that the answers the dismissals below give reach nothing;
    // then nothing of the flow stays on screen: a host may close the window with the prompt open.
    masterReference.clear();
    seam.dismissAlert (prompt);
    for (auto& shown : reports)
        seam.dismissAlert (shown);
    // The holder is shared with other flows, so it is emptied just when it still holds this flow's
    // chooser. ownChooser is compared and never dereferenced, as its chooser may have been
    // replaced and deleted.
    if (ownChooser != nullptr && fileChooser.get() == ownChooser)
        fileChooser.reset();
}

bool LibraryLocationFlow::requireVeskLibrary()
{
    if (VeskLibrary::hasValidRoot())
        return true;
    if (libraryPromptShowing)
        return false;

    libraryPromptShowing = true;

    AlertRequest request;
    request.title = "Choose your VESK Library";
    request.message = "VESK keeps its templates and instruments together in one folder, the VESK Library.\n\n"
                      "Choose where it should live (your Documents folder is a good place). VESK cannot load or save "
                      "a template or an instrument until you do.";
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.buttons = { returnButton ("Choose Location...", 1), escapeButton ("Not Now", 0) };

    juce::WeakReference<LibraryLocationFlow> self (this);
    prompt = show (request, [self] (int result)
    {
        if (self == nullptr)
            return;
        // Cleared before the chooser opens and for either answer, so after "Not Now" or a
        // cancelled chooser the next check can prompt again.
        self->libraryPromptShowing = false;
        self->prompt = nullptr;
        if (result == 1)
            self->chooseVeskLibraryLocation();
    });
    return false;
}

void LibraryLocationFlow::chooseVeskLibraryLocation()
{
    ChooserRequest request;
    request.title = "Choose a location for your VESK Library";
    // The picked folder becomes the library's parent, so with a valid library browsing starts at
    // the present parent, not inside the library.
    request.startFile = VeskLibrary::hasValidRoot() ? VeskLibrary::getRoot().getParentDirectory()
                                                    : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

    // The holder is the window's, so the chooser goes with it; the answer is guarded all the same,
    // as the flow may go first.
    juce::WeakReference<LibraryLocationFlow> self (this);
    seam.launchChooser (fileChooser, request, [self] (const juce::Array<juce::File>& results)
    {
        if (self != nullptr)
            self->libraryFolderChosen (results);
    });
    // Read after the launch, which is what puts the new chooser into the holder.
    ownChooser = fileChooser.get();
}

void LibraryLocationFlow::scheduleLibraryCheck()
{
    if (VeskLibrary::hasValidRoot())
    {
        host.showLibraryRoot (VeskLibrary::getRoot().getFullPathName());
        return;
    }

    juce::WeakReference<LibraryLocationFlow> self (this);
    seam.callAfter (checkDelayMilliseconds, [self]
    {
        if (self != nullptr)
            self->requireVeskLibrary();
    });
}

void LibraryLocationFlow::libraryFolderChosen (const juce::Array<juce::File>& results)
{
    // A cancel, or something that is no folder: nothing is made or stored.
    if (results.isEmpty() || ! results.getFirst().isDirectory())
        return;

    juce::String error;
    // On failure the logo's tooltip is left as it was and the error text filled in by setRoot
    // becomes the alert's message.
    if (! VeskLibrary::setRoot (results.getFirst(), error))
    {
        report ("Couldn't set up the VESK Library", error, juce::MessageBoxIconType::WarningIcon);
        return;
    }

    // Read back from the library because the root is a folder within the picked one, not the
    // picked folder itself.
    const auto root = VeskLibrary::getRoot().getFullPathName();
    host.showLibraryRoot (root);
    report ("VESK Library ready",
            "Created at:\n\n" + root + "\n\nLoad Instrument/Auto-Map Folder and Load Template now start browsing here.",
            juce::MessageBoxIconType::InfoIcon);
}

void LibraryLocationFlow::report (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.icon = icon;
    request.buttons = { okButton() };
    // A SafePointer turns null when its window is deleted, so this drops the closed reports and
    // keeps the list from growing; the rest are kept for the destructor to dismiss.
    reports.erase (std::remove_if (reports.begin(), reports.end(), [] (const auto& shown) { return shown == nullptr; }),
                   reports.end());
    reports.push_back (show (request, {}));
}

juce::Component::SafePointer<juce::AlertWindow> LibraryLocationFlow::show (const AlertRequest& shape, DialogSeam::ResultDone done)
{
    // Copied because the parent has to be filled in before the window is made, and the caller's
    // request is const.
    auto request = shape;
    request.associatedComponent = host.alertParent();
    return seam.showAlert (makeAlertWindow (request), request, std::move (done));
}

} // namespace vesk
