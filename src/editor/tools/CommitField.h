#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A one-line text field that hands a typed value to its owner exactly once: on Return or when
// the field loses the focus, and only after the user changed the text. The owner keeps the
// model, writes the field with setText without a notification (which leaves it clean) and reads
// the text in onCommit. Escape neither commits nor restores the text.
class CommitField : public juce::TextEditor
{
public:
    CommitField();
    ~CommitField() override;

    std::function<void()> onCommit;
    bool edited = false;

    // Runs onCommit when the text was edited since the last commit or refresh and onCommit is
    // set; the field is clean again before onCommit runs.
    void commitIfEdited();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommitField)
};
