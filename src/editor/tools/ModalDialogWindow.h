#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dialog window shown asynchronously in a modal state: while it is open the program's other
// windows take no input, and it deletes itself and its content once closed (its close button,
// or Escape when the options ask for it). Unlike the framework's own launcher, it keeps the
// place it is centred at (see setUpDialogWindow).
class ModalDialogWindow final : public juce::DialogWindow
{
public:
    // Creates and shows a window from the options' title, background colour, content (taken
    // over), componentToCentreAround, escapeKeyTriggersCloseButton, useNativeTitleBar, resizable
    // and useBottomRightCornerResizer. The modal manager deletes it when it is dismissed.
    static ModalDialogWindow* launch (juce::DialogWindow::LaunchOptions& options);

    void closeButtonPressed() override { setVisible (false); }

private:
    using juce::DialogWindow::DialogWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalDialogWindow)
};
