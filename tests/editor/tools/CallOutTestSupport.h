#pragma once

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/CommitField.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace CallOutTest
{
// A call-out editor on the desktop (so that its fields take the focus) over a processor with parts.
template <typename Editor>
struct OnDesktop
{
    explicit OnDesktop (int parts = 2) : processor (ProcessorTest::withParts (parts)) {}
    ~OnDesktop() { close(); }

    template <typename... Args>
    Editor& open (Args&&... args)
    {
        editor = std::make_unique<Editor> (*processor, std::forward<Args> (args)...);
        editor->setTopLeftPosition (120, 120);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->toFront (true);
        ToolWindowTest::pumpPending();
        return *editor;
    }

    void close()
    {
        editor = nullptr;
        ToolWindowTest::pumpPending();
    }

    // Focus, select all, type, and (unless told not to) Return, as the window delivers keys.
    void type (CommitField& field, const juce::String& text, bool pressReturn = true)
    {
        field.grabKeyboardFocus();
        field.selectAll();
        if (text.isEmpty())
            editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::backspaceKey));
        else
            field.insertTextAtCaret (text);
        ToolWindowTest::pumpPending();
        if (pressReturn)
        {
            editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            ToolWindowTest::pumpPending();
        }
    }

    void leaveFields()
    {
        juce::Component::unfocusAllComponents();
        ToolWindowTest::pumpPending();
    }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
};

inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
    return texts;
}
} // namespace CallOutTest
