// What the window's recording controls and the arrangement grid's button do. The audio take's
// start, stop and save are the recording flow's; the automation take is the processor's.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "editor/tools/ArrangementGridContent.h"
#include "editor/tools/ToolWindowOpeners.h"
#include "processor/AudioRecorder.h"

void VeskSamplerAudioProcessorEditor::recordButtonClicked()
{
    recordingFlow.recordButtonClicked();
}

void VeskSamplerAudioProcessorEditor::finishAutomationRecording()
{
    if (processor.isRecordingAutomation())
        processor.stopAutomationRecording();
    else
        processor.startAutomationRecording();
    syncAutomationRecordButton();
}

void VeskSamplerAudioProcessorEditor::updateRecordingControls()
{
    const auto& recorder = processor.getRecorder();
    const auto recording = recorder.isRecording();
    recordButton.setToggleState (recording, juce::dontSendNotification);

    // A window opened during a take shows what the take records.
    if (recording)
    {
        recordFormatBox.setSelectedId (juce::jlimit (0, 3, recorder.getFormatIndex()) + 1, juce::dontSendNotification);
        preFxToggle.setToggleState (processor.getRecordPreFx(), juce::dontSendNotification);
    }

    recordFormatBox.setEnabled (! recording);
    preFxToggle.setEnabled (! recording);
}

void VeskSamplerAudioProcessorEditor::syncAutomationRecordButton()
{
    automationRecordButton.setToggleState (processor.isRecordingAutomation(), juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::endHeldKnobGestures()
{
    // The framework's slider attachment goes without ending a gesture its knob began, so a knob
    // held while the window closes would stay held for the host and pending in the undo history.
    // A release ends a drag that is under way and does nothing to a knob that is not dragged.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    std::function<void (juce::Component&)> release = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                const auto now = juce::Time::getCurrentTime();
                slider->mouseUp (juce::MouseEvent (source, {}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                                   slider, slider, now, {}, now, 1, false));
            }
            release (*child);
        }
    };
    release (*this);
}

void VeskSamplerAudioProcessorEditor::showArrangementGrid()
{
    ToolWindows::showArrangementGridWindow (processor, this, arrangementGridWindow, dialogSeam, [this] (ArrangementGridContent& grid)
    {
        grid.onPartSelected = [this] { updatePanelVisibility(); };
        grid.onStopRequested = [this] { playStopButton.triggerClick(); };
        grid.onPlayFromMeasure = [this] (int measure)
        {
            // A jump while playing ends what sounds; from stopped it starts there.
            processor.startFromMeasure (std::max (1, measure));
            playStopButton.setToggleState (true, juce::dontSendNotification);
        };
        grid.onMuteSoloChanged = [this] { refreshPartSelector(); };
    });
}
