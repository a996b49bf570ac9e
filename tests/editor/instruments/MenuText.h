#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace InstrumentTest
{
// A menu as one line: items as "id text", "-" for a separator, "(off)" after a disabled item and
// a submenu as "text[ ... ]", each entry followed by "; ".
inline juce::String menuText (const juce::PopupMenu& menu)
{
    juce::String text;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            text << "-";
        else if (item.subMenu != nullptr)
            text << item.text << (item.isEnabled ? "" : "(off)") << "[" << menuText (*item.subMenu) << "]";
        else
            text << item.itemID << " " << item.text << (item.isEnabled ? "" : "(off)") << (item.isTicked ? "(ticked)" : "");
        text << "; ";
    }
    return text;
}

// The submenu of that name, or null.
inline const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}
} // namespace InstrumentTest
