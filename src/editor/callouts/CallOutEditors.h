#pragma once

#include "engine/AutomationLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeskSamplerAudioProcessor;
namespace vesk
{
class DialogSeam;
}

// Opens the key/scale arrangement editor and the automation lane editors in call-out boxes beside
// the control that asked. A box owns its editor, which follows the processor on its own timer, and
// closes when the user clicks outside it; `closeAll` (run by the editor's destructor, and by this
// object's) deletes those still open, so that none reads the processor after the editor went.
class CallOutEditors
{
public:
    // `mainWindow` is the editor: the boxes' parent, in whose coordinates they point. The lane
    // editors ask their questions through `seam` (the real one when none is given).
    CallOutEditors (VeskSamplerAudioProcessor& processor, juce::Component& mainWindow);
    CallOutEditors (VeskSamplerAudioProcessor& processor, juce::Component& mainWindow, vesk::DialogSeam& seam);
    ~CallOutEditors();

    // Points at `keyScaleArrangementButton`.
    void showKeyScaleArrangementEditor (juce::Component& keyScaleArrangementButton);
    // For the selected part; nothing when the template has no parts.
    void showAutomationLaneEditor (AutomationTarget lane, juce::Component& anchor);

    void closeAll();

    // The boxes still open, oldest first.
    juce::Array<juce::CallOutBox*> getOpenBoxes() const;

    // Where a box points: the anchor's bounds in the main window's coordinates.
    static juce::Rectangle<int> targetArea (juce::Component& anchor, juce::Component& mainWindow);

private:
    void launch (std::unique_ptr<juce::Component> content, juce::Component& anchor);

    VeskSamplerAudioProcessor& processor;
    juce::Component& mainWindow;
    vesk::DialogSeam& seam;
    juce::Array<juce::Component::SafePointer<juce::CallOutBox>> boxes;

    JUCE_DECLARE_NON_COPYABLE (CallOutEditors)
};
