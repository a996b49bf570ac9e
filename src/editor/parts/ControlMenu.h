#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The value a control's menu copied, for pasting onto a control of the same parameter.
struct CopiedValueClipboard
{
    bool hasValue = false;
    juce::String parameterId, valueText, ownerLabel;
    float normalisedValue = 0.0f;

    void clear() { *this = CopiedValueClipboard {}; }
};

// What a control shows of its value: a slider's own text, a combo box's item, a button's "On" or
// "Off", else the parameter's value text.
juce::String controlValueText (juce::Component* control, juce::RangedAudioParameter* parameter);

// The control menu's items: 5 "Resume Automation", 1 "Edit Automation...", 2 copy, 3 paste, 4 clear.
namespace ControlMenu
{
enum ItemIds
{
    editAutomation = 1,
    copyValue = 2,
    pasteValue = 3,
    clearValue = 4,
    resumeAutomation = 5
};

struct Content
{
    bool automationItems = false;   // the control drives an automation lane
    bool resumeOffered = false;     // that lane of the selected part is overridden by the user
    bool valueItems = false;        // the parameter may be copied and pasted here
    juce::String valueText;         // the control's value now
    bool pasteAllowed = false;      // the copy is of this parameter and the control is enabled
};

juce::PopupMenu build (const Content& content, const CopiedValueClipboard& copied);

// Whether a menu holds anything but separators.
bool hasItems (const juce::PopupMenu& menu);
} // namespace ControlMenu
