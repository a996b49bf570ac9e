/*
 * Runs a recording from the button press to the saved file. One button toggles the processor's
 * recorder: starting writes to a new temporary file, stopping opens a save dialog, and the answer
 * moves that file to the chosen place or deletes it on a cancel. The editor's pending file names
 * the take still to be settled and is cleared once it is saved or discarded. The dialog answers
 * later, so its callback first checks the alive token.
 */
#include "editor/instruments/RecordingFlow.h"

#include "common/SafeFileMove.h"
#include "library/VeskLibrary.h"
#include "processor/AudioRecorder.h"
#include "processor/VeskSamplerAudioProcessor.h"

RecordingFlow::RecordingFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h,
                              std::unique_ptr<juce::FileChooser>& chooserHolder, juce::File& pendingFile)
    : processor (p), seam (s), host (h), chooser (chooserHolder), pendingRecordingFile (pendingFile)
{
}

RecordingFlow::~RecordingFlow()
{
    // First, so that neither the alerts dismissed below nor a save dialog closed after this
    // answers anything: an unanswered take stays on disk.
    alive.reset();
}

const std::array<juce::String, 4>& RecordingFlow::recordingFileExtensions()
{
    static const std::array<juce::String, 4> extensions { "wav", "aiff", "flac", "ogg" };
    return extensions;
}

// Id 3 gives index 2, "flac"; id 0, a box with nothing selected, is clamped to 0, "wav".
int RecordingFlow::formatIndexForId (int formatBoxId)
{
    return juce::jlimit (0, 3, formatBoxId - 1);
}

juce::File RecordingFlow::newTemporaryTakeFile (int formatIndex)
{
    // Clamped before the cast, because a negative index would become a huge unsigned one.
    const auto& extension = recordingFileExtensions()[(size_t) juce::jlimit (0, 3, formatIndex)];
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("VESK Recording " + juce::Uuid().toString() + "." + extension);
}

juce::String RecordingFlow::defaultRecordingName (juce::Time localTime, int formatIndex)
{
    // The time is written with hyphens since Windows allows no colons in file names.
    return "VESK Recording " + localTime.formatted ("%Y-%m-%d %H-%M-%S") + "."
           + recordingFileExtensions()[(size_t) juce::jlimit (0, 3, formatIndex)];
}

juce::File RecordingFlow::defaultRecordingFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (! VeskLibrary::hasValidRoot())
        return documents;

    const auto recordings = VeskLibrary::getRoot().getChildFile ("Recordings");
    // createDirectory also succeeds for a folder that already exists, so later takes reuse it.
    return recordings.createDirectory() && recordings.isDirectory() ? recordings : documents;
}

void RecordingFlow::recordButtonClicked()
{
    // The recorder is asked, not a flag of this window, so a take started in another window is
    // stopped here and no second one is begun.
    if (processor.getRecorder().isRecording())
        stopTakeAndOfferSave();
    else
        startTake();
}

void RecordingFlow::startTake()
{
    const auto formatIndex = formatIndexForId (host.recordingFormatId());
    const auto file = newTemporaryTakeFile (formatIndex);
    // Set before the start so that the choice holds from the take's first block.
    processor.setRecordPreFx (host.recordingPreFxOn());

    juce::String error;
    if (processor.getRecorder().start (file, formatIndex, processor.getSampleRate(), processor.getTotalNumOutputChannels(), error))
    {
        pendingRecordingFile = file;
        host.showRecordingState();
        return;
    }

    // No take exists after a failed start, so no file is left pending; the controls are refreshed
    // as well, to match the recorder.
    pendingRecordingFile = juce::File();
    alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't start recording", error, host.recordingAlertAnchor());
    host.showRecordingState();
}

void RecordingFlow::stopTakeAndOfferSave()
{
    // The recorder knows the take's file and format even when another window started it, and the
    // format box of a window opened during the take may not show it.
    auto& recorder = processor.getRecorder();
    // File and format are copied before the stop, so the dialog and its answer do not depend on
    // what the recorder holds afterwards.
    const auto take = recorder.getFile();
    const auto formatIndex = juce::jlimit (0, 3, recorder.getFormatIndex());
    pendingRecordingFile = take;

    recorder.stop();
    host.showRecordingState();

    const auto& extension = recordingFileExtensions()[(size_t) formatIndex];
    vesk::ChooserRequest request;
    request.title = "Save recording as...";
    request.startFile = defaultRecordingFolder().getChildFile (defaultRecordingName (clock(), formatIndex));
    request.patterns = "*." + extension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    request.useNativeDialog = true;

    // The take is captured by value: a new one may start while the dialog is open, and the answer
    // must still concern this file.
    seam.launchChooser (chooser, request, [token = std::weak_ptr<bool> (alive), this, take] (const juce::Array<juce::File>& results)
    {
        if (token.lock() == nullptr)
            return;
        saveTake (take, results.isEmpty() ? juce::File() : results.getFirst());
    });
}

void RecordingFlow::saveTake (const juce::File& take, const juce::File& chosen)
{
    // An empty file stands for a cancelled dialog, which discards the take for good.
    if (chosen == juce::File())
    {
        take.deleteFile();
        // Cleared just when it still names this take; a newer recording may have put its own file
        // there.
        if (pendingRecordingFile == take)
            pendingRecordingFile = juce::File();
        return;
    }

    // The dialog has asked before an overwrite; the move replaces the old file only once the take
    // is whole at the chosen place.
    if (SafeFileMove::moveOnto (take, chosen))
    {
        if (pendingRecordingFile == take)
            pendingRecordingFile = juce::File();
        return;
    }

    // The pending file stays set here, as the take still waits in the temporary folder, and the
    // message gives both paths so the user can fetch it by hand.
    alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't save recording",
                 "Couldn't move the recording to " + chosen.getFullPathName() + " - it's still available at "
                     + take.getFullPathName(),
                 host.recordingAlertAnchor());
}
