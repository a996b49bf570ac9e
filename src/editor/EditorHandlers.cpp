// What the window's recording controls and the arrangement grid's button do. They come with their
// own units; until then they do nothing.

#include "editor/VeskSamplerAudioProcessorEditor.h"

void VeskSamplerAudioProcessorEditor::recordButtonClicked() {}
void VeskSamplerAudioProcessorEditor::finishAutomationRecording() {}
void VeskSamplerAudioProcessorEditor::updateRecordingControls() {}
void VeskSamplerAudioProcessorEditor::syncAutomationRecordButton() {}
void VeskSamplerAudioProcessorEditor::showArrangementGrid() {}
