// The window's own keys (play and stop, undo, redo, save) and its hook-up to the window it sits
// in: the standalone window's native title bar and the keyboard focus as soon as it shows.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "processor/UndoHistory.h"

bool VeskSamplerAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    const auto ctrl = ModifierKeys::commandModifier;

    if (key.getKeyCode() == KeyPress::spaceKey
        && ! key.getModifiers().isAnyModifierKeyDown())
    {
        playStopButton.triggerClick();
        return true;
    }
    if (key == KeyPress ('z', ctrl, 0))
    {
        processor.getUndoHistory().undo();
        return true;
    }
    if (key == KeyPress ('z', ctrl | ModifierKeys::shiftModifier, 0) || key == KeyPress ('y', ctrl, 0))
    {
        processor.getUndoHistory().redo();
        return true;
    }
    if (key == KeyPress ('s', ctrl, 0))
    {
        saveTemplateShortcut();
        return true;
    }
    return false;
}

void VeskSamplerAudioProcessorEditor::parentHierarchyChanged()
{
    auto* top = static_cast<juce::Component*> (this);
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (top))
        window->setUsingNativeTitleBar (true);

    if (isShowing())
        grabKeyboardFocus();
}
