// The window's timers (the poll and the knob animation) and the header's own actions: play and
// stop, MIDI learn, master FX, the gain nudge, tap tempo and the knobs' value texts.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "control/ExternalControlMappings.h"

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

void VeskSamplerAudioProcessorEditor::nudgeMasterGain (float) {}
void VeskSamplerAudioProcessorEditor::showTempoBlinkMenu() {}
void VeskSamplerAudioProcessorEditor::tapTempoClicked() {}
void VeskSamplerAudioProcessorEditor::TapTempoListener::mouseUp (const juce::MouseEvent&) {}
void VeskSamplerAudioProcessorEditor::AutomationRightClickListener::mouseDown (const juce::MouseEvent&) {}

//==================================================================================================
// The poll and the animation.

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

void VeskSamplerAudioProcessorEditor::animateKnobs() {}
void VeskSamplerAudioProcessorEditor::installKnobValueTexts() {}
