/*
 * Takes an Auto-Map from the choice of a folder to its outcome on screen. chooseInstrumentFolder
 * opens the chooser and starts the import, whose completion calls finishAutoMapImport; that shows
 * a failure alert, the results window or the confirmation banner. The report text and the pitch
 * shift are kept apart and joined only for display, so the banner can be rebuilt after a shift or
 * a failed save. Callbacks that may arrive late hold a weak token and test it before touching the
 * flow.
 */
#include "editor/instruments/AutoMapImportFlow.h"

#include "editor/LoadReports.h"
#include "editor/instruments/AutoMapPitchSourceOptionsComponent.h"
#include "editor/instruments/ImportResultsDialogContent.h"
#include "editor/tools/ModelessToolWindow.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/widgets/SmallDisplays.h"
#include "ui/widgets/VeskKeyboardComponent.h"

#include <algorithm>

namespace AutoMapImportTexts
{
bool needsReview (const AutoMapping::Results& results)
{
    return std::any_of (results.begin(), results.end(), [] (const AutoMapping::FileResult& r)
    {
        // A file with status 0 never asks for a review. With another status, one the user placed
        // on note 60 passes, while one placed on -1, or not placed by the user, does not.
        return r.status != 0 && (! r.placedByUser || r.placedNote < 0);
    });
}

juce::String composeReport (const juce::String& folderName, bool drumKit, int velocityLayers, int listedFiles)
{
    juce::String text;
    text << "Imported \"" << folderName << "\" - test the keyboard, then Confirm to save it "
         << "to your VESK Library, or Discard to skip saving.";
    // A single layer is not worth a mention, and a drum kit gets no such sentence whatever the
    // count.
    if (! drumKit && velocityLayers > 1)
        text << " " << velocityLayers << " velocity layers found (from the dynamics in the file names).";
    if (listedFiles > 0)
    {
        // The same count means different things: for a drum kit, files placed without a key in
        // their name; for a melodic import, files whose pitch was corrected.
        if (drumKit)
            text << " " << listedFiles << " file(s) had no key in their name and were placed by what they are called.";
        else
            text << " Pitch-corrected " << listedFiles << " file(s) whose filename disagreed with their actual pitch.";
    }
    return text;
}

juce::String withShift (const juce::String& report, int shift)
{
    if (shift == 0)
        return report;
    // A positive shift needs its plus sign added, while a negative number brings its own: 2 reads
    // "+2" and -2 reads "-2".
    return report + " Shifted " + (shift > 0 ? "+" : "") + juce::String (shift) + " semitone(s) from Auto-Map's own result.";
}

juce::String skippedFilesMessage (const juce::StringArray& files)
{
    // The one wording of the load reports.
    const auto report = LoadReports::skippedAutoMapFiles (files);
    // Without a report the message is empty.
    return report.has_value() ? report->message : juce::String();
}
} // namespace AutoMapImportTexts

namespace
{
const juce::Colour autoMappingColour { 0xffff0000 };
constexpr juce::uint32 windowColour = 0xff1c1e24;
} // namespace

AutoMapImportFlow::AutoMapImportFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h, Parts partsToUse)
    : processor (p), seam (s), host (h), parts (partsToUse)
{
}

AutoMapImportFlow::~AutoMapImportFlow()
{
    // First, so that the alerts dismissed below and an import still running answer nothing.
    alive.reset();
}

juce::File& AutoMapImportFlow::lastAutoMapFolder()
{
    static juce::File folder;
    return folder;
}

void AutoMapImportFlow::chooseInstrumentFolder()
{
    if (! host.requireVeskLibrary())
        return;

    vesk::ChooserRequest request;
    request.title = "Select a folder of samples to auto-map";
    // The last folder is used only if it still exists, then the user's music folder; with neither,
    // the request keeps its default start.
    if (lastAutoMapFolder().isDirectory())
        request.startFile = lastAutoMapFolder();
    else if (const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory); music.isDirectory())
        request.startFile = music;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
#if JUCE_LINUX
    // The desktop's own folder dialogs drop the options panel; the framework's dialog shows it.
    request.useNativeDialog = false;
#endif

    auto options = std::make_unique<AutoMapPitchSourceOptionsComponent>();
    request.previewComponent = options.get();
    // The request only points at the panel; the editor's holder owns it, which keeps it alive to
    // be read when the chooser closes.
    parts.optionsHolder = std::move (options);

    seam.launchChooser (host.chooserHolder(), request,
                        [token = std::weak_ptr<bool> (alive), this] (const juce::Array<juce::File>& results)
    {
        // Must come before any use of a member, since the flow may be gone by the time the chooser
        // answers.
        if (token.lock() == nullptr)
            return;

        // The options as they are now, when the chooser closes.
        auto pitchSource = AutoMapping::fileName;
        auto mode = AutoMapping::melodic;
        // If the holder is empty or holds something else, the cast gives null and the two defaults
        // above stand.
        if (auto* panel = dynamic_cast<AutoMapPitchSourceOptionsComponent*> (parts.optionsHolder.get()))
        {
            pitchSource = panel->getPitchSource();
            mode = panel->getMappingMode();
        }

        const auto folder = results.isEmpty() ? juce::File() : results.getFirst();
        // A cancelled chooser gives no results; returning here leaves the last folder and the
        // status text as they were.
        if (folder == juce::File() || ! folder.isDirectory())
            return;

        // The parent is kept so that the next chooser opens among the neighbours: after
        // Samples/Piano it starts in Samples.
        lastAutoMapFolder() = folder.getParentDirectory();
        // This text stands while the import runs; finishAutoMapImport has the host replace it on
        // each of its paths.
        host.setInstrumentStatusText ("Auto-Mapping " + folder.getFileName() + "...", autoMappingColour);

        const auto drumKit = mode == AutoMapping::drumKit;
        processor.loadInstrumentFromFolderAsync (folder, pitchSource, mode,
                                                 [token = std::weak_ptr<bool> (alive), this, folder, drumKit]
                                                 (bool ok, const juce::StringArray& skipped, const juce::StringArray& listed,
                                                  const juce::String& error)
        {
            if (token.lock() != nullptr)
                finishAutoMapImport (folder, drumKit, ok, skipped, listed, error);
        });
    });
}

void AutoMapImportFlow::finishAutoMapImport (const juce::File& folder, bool drumKit, bool ok,
                                             const juce::StringArray& skippedFiles, const juce::StringArray& listedFiles,
                                             const juce::String& error)
{
    // A failed import returns before anything is closed, so a results window or banner from an
    // earlier import stays as it is.
    if (! ok)
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't auto-map folder", error, host.alertParent());
        host.updateInstrumentStatusLabel();
        return;
    }

    // The window belongs to the import before this one, so it goes before the new outcome is
    // shown.
    closeImportResultsWindow();

    // Drum kits skip the review whatever their file results say, and go straight to the banner.
    if (! drumKit && AutoMapImportTexts::needsReview (processor.getSampler().getFileResults()))
    {
        parts.banner.setVisible (false);
        pitchShift = 0;
        showImportResultsWindow (folder);
        host.updateInstrumentStatusLabel();
        return;
    }

    reportSkippedAutoMapFiles (skippedFiles);

    const auto layers = drumKit ? 0 : processor.getSelectedPartSampleRange().velocityLayers;
    report = AutoMapImportTexts::composeReport (folder.getFileName(), drumKit, layers, listedFiles.size());
    // Reset before the banner text is written, as that text adds the current shift; otherwise the
    // last import's shift would show on this one.
    pitchShift = 0;
    updateImportBannerText (report);

    // The handlers are set anew for each import because the confirm one holds a copy of this
    // import's folder.
    parts.banner.onConfirm = [this, folder] { host.showAutoMapSaveOrOverwriteMenu (folder, nullptr); };
    parts.banner.onPitchUp = [this] { adjustAutoMappedPitch (1); };
    parts.banner.onPitchDown = [this] { adjustAutoMappedPitch (-1); };

    showBanner();
    host.updateInstrumentStatusLabel();
}

void AutoMapImportFlow::showBanner()
{
    parts.banner.setVisible (true);
    // False brings the banner forward without giving it the keyboard focus.
    parts.banner.toFront (false);
}

void AutoMapImportFlow::updateImportBannerText (const juce::String& text)
{
    // The shift is added to the text here and never stored in the report, so repeated presses
    // replace the note instead of piling up.
    parts.banner.message.setText (AutoMapImportTexts::withShift (text, pitchShift), juce::dontSendNotification);
}

void AutoMapImportFlow::adjustAutoMappedPitch (int semitones)
{
    juce::String error;
    // Only shifts the processor accepted are counted: two steps up and one down give +1, and a
    // refused step leaves the count and the banner's text as they were.
    if (processor.transposeAutoMappedInstrument (semitones, error))
        pitchShift += semitones;
    else
        showAdjustPitchError (error);
    updateImportBannerText (report);
}

void AutoMapImportFlow::showAdjustPitchError (const juce::String& error)
{
    alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't Adjust Pitch", error, host.alertParent());
}

void AutoMapImportFlow::showImportResultsWindow (const juce::File& folder)
{
    // Closing first keeps at most one results window, as there is a single pointer to it.
    closeImportResultsWindow();

    auto content = std::make_unique<ImportResultsDialogContent> (processor);
    content->onSave = [this, folder] (juce::Component& anchor) { host.showAutoMapSaveOrOverwriteMenu (folder, &anchor); };
    content->onCancelImport = [this]
    {
        closeImportResultsWindow();
        processor.cancelAutoMapImport();
        host.updateInstrumentStatusLabel();
    };
    content->onError = [this] (const juce::String& error) { showAdjustPitchError (error); };
    content->onFinished = [this] { closeImportResultsWindow(); };
    content->onHighlightNote = [this] (int note) { parts.keyboard.setHighlightedNote (note); };
    content->onKeyboardModeChanged = [this] { host.syncKeyboardToSelectedPart(); };

    host.syncKeyboardToSelectedPart();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Auto-Map Import Results";
    options.dialogBackgroundColour = juce::Colour (windowColour);
    // The options take over ownership, so the pointer is released; the callbacks must be set
    // before this.
    options.content.setOwned (content.release());
    options.componentToCentreAround = host.alertParent();
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = true;
    auto* window = ModelessToolWindow::launch (options, DialogSizeLimits { 720, 320, 1400, 1000 });
    parts.resultsWindow = window;

    if (window != nullptr)
        host.keepImportWindowInFront();
}

void AutoMapImportFlow::closeImportResultsWindow()
{
    // With no window open the cast gives null and only the close is skipped; the keyboard, preview
    // and test voice below are reset either way, which finishAutoMapImport relies on for each
    // import that succeeded.
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (parts.resultsWindow.getComponent()))
        window->closeButtonPressed();
    parts.resultsWindow = nullptr;

    parts.keyboard.setHighlightedNote (-1);
    processor.stopPreview();
    processor.getTestVoice().setMode (0);
    host.syncKeyboardToSelectedPart();
}

void AutoMapImportFlow::reportSkippedAutoMapFiles (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    alerts.tell (juce::MessageBoxIconType::InfoIcon, "Some files were skipped", AutoMapImportTexts::skippedFilesMessage (files),
                 host.alertParent());
}

void AutoMapImportFlow::restoreAfterFailedSave (const juce::File& folder, bool fromResultsWindow)
{
    // Without an import still held by the processor there is nothing to offer for saving again.
    if (processor.getSampler().getAutoMapped() == nullptr)
        return;

    if (fromResultsWindow)
    {
        if (! processor.getSampler().getFileResults().empty())
            showImportResultsWindow (folder);
        return;
    }

    // The report and shift are still those of the import, and the banner's handlers are still set,
    // so only its text and visibility need restoring.
    updateImportBannerText (report);
    showBanner();
}
