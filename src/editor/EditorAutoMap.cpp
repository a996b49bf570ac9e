// The folder auto-map: its chooser, the result, the banner and the save into the library.

#include "editor/VeskSamplerAudioProcessorEditor.h"

void VeskSamplerAudioProcessorEditor::chooseInstrumentFolder() {}
void VeskSamplerAudioProcessorEditor::reportSkippedAutoMapFiles (const juce::StringArray&) {}
void VeskSamplerAudioProcessorEditor::showImportResultsWindow (const juce::File&) {}
void VeskSamplerAudioProcessorEditor::closeImportResultsWindow() {}
