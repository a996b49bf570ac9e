// The part row, the tabs' part side and the title, the part actions and the right-click dispatch.

#include "editor/VeskSamplerAudioProcessorEditor.h"

void VeskSamplerAudioProcessorEditor::updateWindowTitle()
{
    // While a template change waits for the fade, the title already names the coming template.
    const auto& pending = templateFlow.getPendingTemplateName();
    const auto name = pending.isNotEmpty() ? pending : processor.getTemplateName();
    const auto text = name.isNotEmpty() ? name : juce::String ("No template");
    if (templateTitleLabel.getText() != text)
        templateTitleLabel.setText (text, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::refreshPartSelector()
{
    syncKeyboardToSelectedPart();
}

void VeskSamplerAudioProcessorEditor::updateTempoBlink() {}
void VeskSamplerAudioProcessorEditor::applyPartColour() {}
void VeskSamplerAudioProcessorEditor::scaleChosen() {}
void VeskSamplerAudioProcessorEditor::selectPartRelative (int) {}
void VeskSamplerAudioProcessorEditor::toggleMute() {}
void VeskSamplerAudioProcessorEditor::toggleSolo() {}
void VeskSamplerAudioProcessorEditor::showMuteMenu() {}
void VeskSamplerAudioProcessorEditor::showSoloMenu() {}
void VeskSamplerAudioProcessorEditor::showAddPartMenu() {}
void VeskSamplerAudioProcessorEditor::showRemovePartDialog() {}
void VeskSamplerAudioProcessorEditor::showPartActionsMenu() {}
void VeskSamplerAudioProcessorEditor::buildPartActionsMenu (juce::PopupMenu&) {}
void VeskSamplerAudioProcessorEditor::handlePartActionsResult (int) {}
void VeskSamplerAudioProcessorEditor::showControlMenu (juce::Component&, std::optional<AutomationTarget>) {}
void VeskSamplerAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void VeskSamplerAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&) {}
