/*
 * Clears the edited mark before calling onCommit, so a focus loss caused by the commit itself
 * can't commit a second time.
 */
#include "editor/tools/CommitField.h"

CommitField::CommitField() : juce::TextEditor (juce::String())
{
    setMultiLine (false);
    onTextChange = [this] { edited = true; };
    onReturnKey = [this] { commitIfEdited(); };
    onFocusLost = [this] { commitIfEdited(); };
}

CommitField::~CommitField() = default;

void CommitField::commitIfEdited()
{
    if (! edited || ! onCommit)
        return;
    edited = false;
    onCommit();
}
