/*
 * Builds a control's menu from what the control offers and what was last copied, and supplies the
 * text that describes its value.
 */
#include "editor/parts/ControlMenu.h"

// Each cast of a null control gives null, so a missing control falls back to the parameter, and
// with neither the text is empty.
juce::String controlValueText (juce::Component* control, juce::RangedAudioParameter* parameter)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (control))
        return slider->getTextFromValue (slider->getValue());
    if (auto* box = dynamic_cast<juce::ComboBox*> (control))
        return box->getText();
    if (auto* button = dynamic_cast<juce::Button*> (control))
        return button->getToggleState() ? "On" : "Off";
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

namespace ControlMenu
{
juce::PopupMenu build (const Content& content, const CopiedValueClipboard& copied)
{
    juce::PopupMenu menu;
    if (content.automationItems)
    {
        if (content.resumeOffered)
            menu.addItem (resumeAutomation, "Resume Automation");
        menu.addItem (editAutomation, "Edit Automation...");
    }
    // Leaving here means the separator below only ever stands between the two groups.
    if (! content.valueItems)
        return menu;

    if (content.automationItems)
        menu.addSeparator();
    menu.addItem (copyValue, "Copy Value (" + content.valueText + ")");
    // Used only when something is copied. Pasting also needs pasteAllowed, while clearing works
    // from any control with value items.
    const auto from = copied.valueText + ", from " + copied.ownerLabel;
    menu.addItem (pasteValue, copied.hasValue ? "Paste Value (" + from + ")" : juce::String ("Paste Value"),
                  copied.hasValue && content.pasteAllowed);
    menu.addSeparator();
    menu.addItem (clearValue, copied.hasValue ? "Clear Copied Value (" + from + ")" : juce::String ("Clear Copied Value"),
                  copied.hasValue);
    return menu;
}

bool hasItems (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}
} // namespace ControlMenu
