// The gear's settings menu and the windows it opens.

#include "editor/VeskSamplerAudioProcessorEditor.h"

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
