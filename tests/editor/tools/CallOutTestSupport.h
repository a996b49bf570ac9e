/*
 * Opens a call-out editor as a desktop window over its own processor, types into its fields and
 * reads back what reached the processor. A test calls open or openWith first, then type, choose or
 * leaveFields, since typed keys go through the open editor's window peer. Each of these steps
 * pumps the pending messages, so the next check sees their effects. The free functions build a
 * lane, compare its points and list a menu's texts.
 */
#pragma once

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/CommitField.h"
#include "editor/tools/LaneTurnOff.h"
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
        // The editor goes before the pump, so messages it had posted are delivered with it already
        // gone. A second call, such as the destructor's after a test's own, just pumps again.
        editor = nullptr;
        ToolWindowTest::pumpPending();
    }

    // Focus, select all, type, and (unless told not to) Return, as the window delivers keys.
    void type (CommitField& field, const juce::String& text, bool pressReturn = true)
    {
        field.grabKeyboardFocus();
        field.selectAll();
        // An empty text clears the field: Backspace goes through the peer and removes the
        // selection, so Return then meets an empty field.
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

using Points = std::vector<AutomationLane::Point>;

inline AutomationLane makeLane (int mode, float length, Points points, bool snapBack = false)
{
    AutomationLane lane;
    lane.mode = mode;
    lane.length = length;
    lane.snapBack = snapBack;
    lane.points = std::move (points);
    return lane;
}

inline void expectPoints (const AutomationLane& lane, const Points& expected, float yTolerance = 1.0e-3f)
{
    // ASSERT leaves this function before the loop can index past a shorter list, but the calling
    // test carries on.
    ASSERT_EQ (lane.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (lane.points[i].x, expected[i].x, 1.0e-4f) << "point " << i;
        EXPECT_NEAR (lane.points[i].y, expected[i].y, yTolerance) << "point " << i;
    }
}

// A lane editor of one part's lane, asking its questions through a recording seam.
struct LaneFixture : OnDesktop<AutomationLaneEditor>
{
    explicit LaneFixture (int parts = 2) : OnDesktop (parts) {}

    AutomationLaneEditor& openWith (AutomationTarget t, const AutomationLane& lane, int part = 0)
    {
        target = t;
        partIndex = part;
        // The lane goes into the processor before the editor is built over it; the remembered part
        // and target let stored() read the same lane back.
        processor->setAutomationLane (part, t, lane);
        return open (part, t, seam);
    }

    AutomationLane stored() const { return processor->getAutomationLane (partIndex, target); }

    void choose (juce::ComboBox& combo, int id)
    {
        // Listeners run inside this call; the pump is for what they post.
        combo.setSelectedId (id, juce::sendNotificationSync);
        ToolWindowTest::pumpPending();
    }

    // The plain value in the parameter's own range, not 0..1. The ID must exist, as the result is
    // dereferenced.
    float knobValue (AutomationTarget t) const
    {
        return processor->parameters.getRawParameterValue (automationKnobParameterId (t))->load();
    }

    TestSupport::RecordingDialogSeam seam;
    AutomationTarget target = AutomationTarget::Cutoff;
    int partIndex = 0;
};

inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator does not descend into submenus, so a submenu gives just its title.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
    return texts;
}
} // namespace CallOutTest
