/*
 * Leads from the menu command to a written package in three stages: a check with a save dialog, a
 * background job, and a result alert. The answers of the dialog and the job arrive later through
 * callbacks. The dialog's callback uses the flow itself, so it first checks that the flow still
 * exists. The job's callback holds just the seam and a path, so it can report after the flow is
 * gone.
 */
#include "editor/tools/PlayerExportFlow.h"

#include "editor/EditorHelpers.h"
#include "editor/tools/PlayerExportJob.h"
#include "library/VeskLibrary.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
const juce::String packageExtension = "veskpack";

vesk::AlertRequest::Button okButton()
{
    // Return and Escape both trigger the button, so either key closes an alert that offers no
    // other choice.
    return { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) };
}

// The result of a job, told through the seam; it needs nothing but the seam and the file.
void tellResult (vesk::DialogSeam& dialogs, const juce::File& target, bool ok, bool cancelled, const juce::String& error)
{
    vesk::AlertRequest request;
    // Cancellation is tested beside failure, so a cancelled job is not announced as exported even
    // when the writer had already succeeded.
    if (cancelled || ! ok)
    {
        request.title = "Couldn't export";
        request.message = error.isNotEmpty() ? error : juce::String ("The export was cancelled.");
        request.icon = juce::MessageBoxIconType::WarningIcon;
        request.buttons = { okButton() };
        dialogs.showAlert (vesk::makeAlertWindow (request), request, {});
        return;
    }

    request.title = "Exported to VESK Player";
    request.message = PlayerExportFlow::readyMessage (target);
    request.icon = juce::MessageBoxIconType::InfoIcon;
    request.buttons = { vesk::returnButton ("Show in " + fileBrowserName(), 1), vesk::escapeButton ("OK", 0) };
    auto* seam = &dialogs;
    // The answer comes after the caller's references may have ended, so the callback copies the
    // file and keeps the seam's address. Result 1 is the "Show in" button; 0, from OK or Escape,
    // does nothing.
    dialogs.showAlert (vesk::makeAlertWindow (request), request, [seam, target] (int result)
    {
        if (result == 1)
            seam->revealFile (target);
    });
}
} // namespace

PlayerExportFlow::PlayerExportFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& seam, FolderSource desktop)
    : processor (p), dialogs (seam), desktopFolder (std::move (desktop))
{
    if (! desktopFolder)
        desktopFolder = [] { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); };
}

PlayerExportFlow::~PlayerExportFlow()
{
    *alive = false;
    // Only the refusal goes with the flow. A job's result alert is not held here and stays up.
    dialogs.dismissAlert (refusal);
}

juce::File PlayerExportFlow::suggestedFile (const juce::File& folder, const juce::String& templateName)
{
    // Templates come from anywhere: a separator in the name makes no folder of it.
    const auto name = templateName.replaceCharacter ('/', '-').replaceCharacter ('\\', '-');
    // "Verse/Chorus" has become "Verse-Chorus" by now and stays in the folder. On macOS and Linux
    // getChildFile reads a name that starts with "~" as an absolute path, which the parent check
    // below catches.
    const auto file = folder.getChildFile (name + "." + packageExtension);
    if (name.trim().isEmpty() || file.getParentDirectory() != folder)
        return folder.getChildFile ("My Template." + packageExtension);
    return file;
}

juce::File PlayerExportFlow::withPackageExtension (const juce::File& chosen)
{
    // The test ignores case, so "Song.VESKPACK" is kept, while "Song" and "Song.zip" both become
    // "Song.veskpack".
    return chosen.hasFileExtension (packageExtension) ? chosen : chosen.withFileExtension ("." + packageExtension);
}

juce::String PlayerExportFlow::readyMessage (const juce::File& package)
{
    // The size is read from the disk, so this is meant for a package that is already completely
    // written.
    const auto path = package.getFullPathName();
    return "\"" + path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false) + "\" is ready ("
           + juce::File::descriptionOfSizeInBytes (package.getSize())
           + ").\n\nSend it to your iPhone with AirDrop, Messages, email or Files, then open it in VESK Player.";
}

void PlayerExportFlow::exportToVeskPlayer()
{
    const auto& engine = processor.getEngine();
    // With no template loaded there is no Game Audio mark to find, and the export goes on to the
    // dialog.
    if (engine.tmpl.has_value() && engine.tmpl->gameAudio)
    {
        vesk::AlertRequest request;
        request.title = "Game Audio template";
        request.message = "This is a Game Audio template, made for a game. Game Audio templates never go to VESK Player. "
                          "(If it is an ordinary template, save it again and answer No to the Game Audio question.)";
        request.icon = juce::MessageBoxIconType::InfoIcon;
        request.buttons = { okButton() };
        refusal = dialogs.showAlert (vesk::makeAlertWindow (request), request, {});
        return;
    }
    exportToVeskPlayerWith();
}

void PlayerExportFlow::exportToVeskPlayerWith()
{
    auto name = processor.getTemplateName();
    if (name.isEmpty())
        name = "My Template";

    // Without a desktop folder (many Linux homes have none) the suggestion goes into the home
    // folder: the dialog would otherwise open wherever the program was started, with no name.
    auto folder = desktopFolder();
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    vesk::ChooserRequest request;
    request.title = "Export to VESK Player as...";
    // If even the home folder is missing, the empty file leaves the starting place to the chooser.
    request.startFile = folder.isDirectory() ? suggestedFile (folder, name) : juce::File();
    request.patterns = "*." + packageExtension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    // The callback captures a raw this, so it must test the weak pointer before it touches any
    // member. A dismissed dialog gives no results and ends there too.
    std::weak_ptr<bool> flowAlive = alive;
    dialogs.launchChooser (fileChooser, request, [this, flowAlive] (const juce::Array<juce::File>& results)
    {
        if (flowAlive.expired() || results.isEmpty() || results[0].getFullPathName().isEmpty())
            return;
        startJob (withPackageExtension (results[0]));
    });
}

void PlayerExportFlow::startJob (const juce::File& target)
{
    GenerativeTemplate snapshot;
    juce::String error;
    processor.exportForPlayer (target, snapshot, error);

    // Nothing here deletes the job: it does so itself in threadComplete. The snapshot is moved in,
    // so the writer works on its own copy while the template can be edited further.
    auto* job = new PlayerExportJob (std::move (snapshot), VeskLibrary::bundledInstrumentNames(), target);
    auto* seam = &dialogs;
    const auto path = target.getFullPathName();
    // Must be set before the launch, and must not capture this, since the flow may be destroyed
    // while the package is written.
    job->onFinished = [seam, path] (PlayerExportJob& finished, bool cancelled)
    {
        tellResult (*seam, juce::File (path), finished.isOk(), cancelled, finished.getError());
    };
    job->launchThread (juce::Thread::Priority::normal);
}
