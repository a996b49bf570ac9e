#include "editor/tools/CommitField.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
// Two commit fields in a window on the desktop, each counting its commits and what it held then.
struct TwoFields
{
    TwoFields()
    {
        window.setBounds (100, 100, 300, 100);
        window.addAndMakeVisible (first);
        window.addAndMakeVisible (second);
        first.setBounds (10, 10, 200, 24);
        second.setBounds (10, 50, 200, 24);
        for (auto* field : { &first, &second })
            field->onCommit = [this, field]
            {
                // The field is clean before its owner reads it.
                EXPECT_FALSE (field->edited);
                (field == &first ? firstCommits : secondCommits).add (field->getText());
            };
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
    }

    // A key as the window receives it, delivered to the field with the focus.
    void press (int keyCode)
    {
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        pumpPending();
    }

    CommitField& focused() { return second.hasKeyboardFocus (true) ? second : first; }

    juce::Component window;
    CommitField first, second;
    juce::StringArray firstCommits, secondCommits;
};
} // namespace

// A commit happens once per user change, on Return or when the focus leaves, and never for the
// owner's own text; Escape keeps the typed text and the edited state.
TEST (CommitField, CommitsTheUsersChangeOnceOnReturnOrFocusLoss)
{
    struct Row
    {
        const char* what;
        const char* steps; // type:<text>, all (select all), return, escape, focus:1|2, refresh:<text>, nohandler
        std::vector<juce::String> firstCommits, secondCommits;
        bool firstEdited;
    };
    const Row rows[] {
        { "Return without a change", "focus:1 return", {}, {}, false },
        { "typed, Return, then leaving", "focus:1 type:12 return focus:2", { "12" }, {}, false },
        { "typed, Escape, then Return", "focus:1 type:7 escape", {}, {}, true },
        { "Escape keeps the text for the next Return", "focus:1 type:7 escape return", { "7" }, {}, false },
        { "Escape keeps the text for leaving", "focus:1 type:7 escape focus:2", { "7" }, {}, false },
        { "retyping the same text", "refresh:5 focus:1 all type:5 return", { "5" }, {}, false },
        { "the owner's refresh, then leaving", "focus:1 refresh:9 focus:2", {}, {}, false },
        { "typed, refreshed, then leaving", "focus:1 type:3 refresh:4 focus:2", {}, {}, false },
        { "one field after the other", "focus:1 type:1 focus:2 type:2 return focus:1", { "1" }, { "2" }, false },
        { "typed twice with a commit between", "focus:1 type:1 return type:0 return", { "1", "10" }, {}, false },
        { "no owner listening", "nohandler focus:1 type:8 return focus:2", {}, {}, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TwoFields fields;
        for (const auto& step : juce::StringArray::fromTokens (row.steps, " ", {}))
        {
            const auto argument = step.fromFirstOccurrenceOf (":", false, false);
            if (step.startsWith ("type:"))
                fields.focused().insertTextAtCaret (argument);
            else if (step == "all")
                fields.focused().selectAll();
            else if (step == "return")
                fields.press (juce::KeyPress::returnKey);
            else if (step == "escape")
                fields.press (juce::KeyPress::escapeKey);
            else if (step.startsWith ("focus:"))
                (argument == "1" ? fields.first : fields.second).grabKeyboardFocus();
            else if (step.startsWith ("refresh:"))
            {
                fields.first.setText (argument, false);
                fields.first.edited = false;
            }
            else if (step == "nohandler")
                fields.first.onCommit = nullptr;
            pumpPending();
        }

        EXPECT_EQ (fields.firstCommits, juce::StringArray (row.firstCommits.data(), (int) row.firstCommits.size()));
        EXPECT_EQ (fields.secondCommits, juce::StringArray (row.secondCommits.data(), (int) row.secondCommits.size()));
        EXPECT_EQ (fields.first.edited, row.firstEdited);
        if (juce::String (row.steps).contains ("escape"))
            EXPECT_EQ (fields.first.getText(), "7");
    }
}
