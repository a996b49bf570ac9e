// The folder auto-map: its chooser, the result, the banner and the save into the library.

#include "editor/VeskSamplerAudioProcessorEditor.h"

// The editor's methods here pass their arguments on unchanged: choosing, reporting, the banner and
// pitch go to autoMapImportFlow, and the save menus and progress to instrumentSaveFlow. State
// belongs in those flows, and askInstrumentNameThen is the one method that does work of its own.
void VeskSamplerAudioProcessorEditor::chooseInstrumentFolder() { autoMapImportFlow.chooseInstrumentFolder(); }
void VeskSamplerAudioProcessorEditor::reportSkippedAutoMapFiles (const juce::StringArray& files)
{
    autoMapImportFlow.reportSkippedAutoMapFiles (files);
}
void VeskSamplerAudioProcessorEditor::showImportResultsWindow (const juce::File& folder)
{
    autoMapImportFlow.showImportResultsWindow (folder);
}
void VeskSamplerAudioProcessorEditor::closeImportResultsWindow() { autoMapImportFlow.closeImportResultsWindow(); }

void VeskSamplerAudioProcessorEditor::finishAutoMapImport (const juce::File& folder, bool drumKit, bool ok,
                                                           const juce::StringArray& skippedFiles,
                                                           const juce::StringArray& listedFiles, const juce::String& error)
{
    autoMapImportFlow.finishAutoMapImport (folder, drumKit, ok, skippedFiles, listedFiles, error);
}
void VeskSamplerAudioProcessorEditor::updateImportBannerText (const juce::String& report)
{
    autoMapImportFlow.updateImportBannerText (report);
}
void VeskSamplerAudioProcessorEditor::adjustAutoMappedPitch (int semitones) { autoMapImportFlow.adjustAutoMappedPitch (semitones); }

void VeskSamplerAudioProcessorEditor::showAutoMapSaveOrOverwriteMenu (const juce::File& folder, juce::Component* anchor)
{
    instrumentSaveFlow.showAutoMapSaveOrOverwriteMenu (folder, anchor);
}
void VeskSamplerAudioProcessorEditor::showOverwriteInstrumentPicker (const InstrumentSaveFlow::Instruments& instruments)
{
    instrumentSaveFlow.showOverwriteInstrumentPicker (instruments);
}
void VeskSamplerAudioProcessorEditor::showSavingInstrumentProgress (const juce::String& message)
{
    instrumentSaveFlow.showSavingInstrumentProgress (message);
}
void VeskSamplerAudioProcessorEditor::closeSavingInstrumentProgress() { instrumentSaveFlow.closeSavingInstrumentProgress(); }

void VeskSamplerAudioProcessorEditor::askInstrumentNameThen (const juce::String& title, const juce::String& proposedName,
                                                             NameInstrumentContinuation continuation)
{
    // Keeps one name question open at a time. With the real seam the old alert's callback runs
    // later with 0, by which time nameInstrumentAlert already points to the new one, so that
    // callback must not assume the pointer is still its own.
    dialogSeam.dismissAlert (nameInstrumentAlert);
    // The continuation is moved into the dialog and cannot be used here afterwards. The returned
    // pointer is kept so that the next call can dismiss this alert.
    nameInstrumentAlert = ::showNameInstrumentDialog (dialogSeam, nullptr, title, instrumentNameQuestion,
                                                      std::move (continuation), proposedName);
}

// A failed save goes back to the import flow, not the save flow, with the folder and whether the
// save began in the results window.
void VeskSamplerAudioProcessorEditor::restoreImportAfterFailedSave (const juce::File& folder, bool fromResultsWindow)
{
    autoMapImportFlow.restoreAfterFailedSave (folder, fromResultsWindow);
}
