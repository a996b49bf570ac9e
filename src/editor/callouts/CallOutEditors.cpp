/*
 * Builds an editor component on the processor, wraps it in a call-out box pointing at the control
 * that asked, and remembers the box through a weak pointer. Both show methods go through launch,
 * which prunes the list of boxes and then adds to it. A box can go away by itself once dismissed,
 * so between launches the list may hold null entries, and whatever reads it must allow for them.
 */
#include "CallOutEditors.h"

#include "editor/DialogSeam.h"
#include "editor/callouts/OwningCallOutBox.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/KeyScaleArrangementEditor.h"

#include "processor/VeskSamplerAudioProcessor.h"

CallOutEditors::CallOutEditors (VeskSamplerAudioProcessor& p, juce::Component& window)
    : CallOutEditors (p, window, vesk::realDialogSeam())
{
}

CallOutEditors::CallOutEditors (VeskSamplerAudioProcessor& p, juce::Component& window, vesk::DialogSeam& dialogSeam)
    : processor (p), mainWindow (window), seam (dialogSeam)
{
}

CallOutEditors::~CallOutEditors()
{
    closeAll();
}

juce::Rectangle<int> CallOutEditors::targetArea (juce::Component& anchor, juce::Component& window)
{
    return window.getLocalArea (&anchor, anchor.getLocalBounds());
}

void CallOutEditors::showKeyScaleArrangementEditor (juce::Component& keyScaleArrangementButton)
{
    launch (std::make_unique<KeyScaleArrangementEditor> (processor), keyScaleArrangementButton);
}

void CallOutEditors::showAutomationLaneEditor (AutomationTarget lane, juce::Component& anchor)
{
    if (processor.getPartCount() == 0)
        return;
    launch (std::make_unique<AutomationLaneEditor> (processor, processor.getSelectedPartIndex(), lane, seam), anchor);
}

void CallOutEditors::launch (std::unique_ptr<juce::Component> content, juce::Component& anchor)
{
    // Boxes deleted since the last launch have left null pointers behind; dropping them here keeps
    // the list from growing with each opening.
    boxes.removeIf ([] (const auto& box) { return box == nullptr; });
    boxes.add (vesk::OwningCallOutBox::launch (std::move (content), targetArea (anchor, mainWindow), &mainWindow));
}

void CallOutEditors::closeAll()
{
    // Deleted at once: a dismissed box would go later, on the message loop, still polling.
    for (auto& box : boxes)
        delete box.getComponent();
    boxes.clear();
}

juce::Array<juce::CallOutBox*> CallOutEditors::getOpenBoxes() const
{
    juce::Array<juce::CallOutBox*> open;
    for (const auto& box : boxes)
        if (auto* b = box.getComponent())
            open.add (b);
    return open;
}
