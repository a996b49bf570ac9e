// What the window's clicks, changes and timers do. The handlers whose flows (menus, dialogs, the
// part actions, the template flows, the poll's full work) live in their own units come in with
// those units; until then they do nothing, or the least the window needs to stay usable.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "control/ExternalControlMappings.h"
#include "editor/EditorHelpers.h"
#include "library/VeskLibrary.h"

//==================================================================================================
// Transport and header switches.

void VeskSamplerAudioProcessorEditor::playStopClicked()
{
    // The button has toggled itself: its state is the request.
    const auto start = playStopButton.getToggleState();
    processor.setPlaying (start);
    // The keys played last fade out on the keyboard instead of vanishing.
    if (! start)
        keyboard.collectTriggeredNotes();
}

void VeskSamplerAudioProcessorEditor::midiLearnToggled()
{
    // Switching learning off also drops a pending target.
    processor.getExternalControlMappings().setLearnEnabled (midiLearnButton.getToggleState());
}

void VeskSamplerAudioProcessorEditor::masterFxClicked()
{
    processor.setMasterFxEditing (! processor.isMasterFxEditing());
    syncMasterFxButton();
    applyPartColour();
}

void VeskSamplerAudioProcessorEditor::syncMasterFxButton()
{
    masterFxButton.setToggleState (processor.isMasterFxEditing(), juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::showSettingsMenu()
{
    // The standalone window's own options (audio and MIDI settings) sit behind the native title
    // bar; until the settings menu exists, the gear reaches them.
    auto* top = static_cast<juce::Component*> (this);
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    if (dynamic_cast<juce::DocumentWindow*> (top) == nullptr)
        return;
    for (auto* child : top->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
        {
            button->triggerClick();
            return;
        }
}

//==================================================================================================
// The poll and the labels it keeps current.

void VeskSamplerAudioProcessorEditor::pollProcessor()
{
    // Playback started or stopped elsewhere (host, OSC) shows on the button.
    const auto playing = processor.isPlaying() ? 1 : 0;
    if (playing != lastPlayingState)
    {
        lastPlayingState = playing;
        playStopButton.setToggleState (playing != 0, juce::dontSendNotification);
    }
    updateWindowTitle();
    syncKeyboardToSelectedPart();
}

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

//==================================================================================================
// Handlers of flows built in units of their own.

void VeskSamplerAudioProcessorEditor::animateKnobs() {}
void VeskSamplerAudioProcessorEditor::nudgeMasterGain (float) {}
void VeskSamplerAudioProcessorEditor::showTempoBlinkMenu() {}
void VeskSamplerAudioProcessorEditor::recordButtonClicked() {}
void VeskSamplerAudioProcessorEditor::finishAutomationRecording() {}
void VeskSamplerAudioProcessorEditor::scaleChosen() {}
void VeskSamplerAudioProcessorEditor::selectPartRelative (int) {}
void VeskSamplerAudioProcessorEditor::toggleMute() {}
void VeskSamplerAudioProcessorEditor::toggleSolo() {}
void VeskSamplerAudioProcessorEditor::showMuteMenu() {}
void VeskSamplerAudioProcessorEditor::showSoloMenu() {}
void VeskSamplerAudioProcessorEditor::showAddPartMenu() {}
void VeskSamplerAudioProcessorEditor::showRemovePartDialog() {}
void VeskSamplerAudioProcessorEditor::showPartActionsMenu() {}
void VeskSamplerAudioProcessorEditor::showArrangementGrid() {}
void VeskSamplerAudioProcessorEditor::applyPartColour() {}
void VeskSamplerAudioProcessorEditor::updateRecordingControls() {}
void VeskSamplerAudioProcessorEditor::syncAutomationRecordButton() {}
void VeskSamplerAudioProcessorEditor::installKnobValueTexts() {}
void VeskSamplerAudioProcessorEditor::tapTempoClicked() {}
void VeskSamplerAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void VeskSamplerAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&) {}

void VeskSamplerAudioProcessorEditor::AutomationRightClickListener::mouseDown (const juce::MouseEvent&) {}
void VeskSamplerAudioProcessorEditor::TapTempoListener::mouseUp (const juce::MouseEvent&) {}
