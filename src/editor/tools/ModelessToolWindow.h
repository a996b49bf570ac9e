#pragma once

#include "editor/tools/DialogWindowSetUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A tool window beside the editor: a dialog window on the desktop with no modal state, which
// owns its content and deletes itself, on the next turn of the message loop, once the user
// closes it. Inside a plug-in host it stays above the host's windows.
//
// The window owns itself: launch returns a plain pointer for information; a caller that wants to
// find the window again keeps a Component::SafePointer to it. Windows still open when the
// framework shuts down (the last plug-in instance released, the standalone program quitting)
// are deleted then, so none outlives the program's code.
class ModelessToolWindow : public juce::DialogWindow
{
public:
    // Creates, configures and shows a window from the options' title, background colour,
    // content (always taken over, whether or not the options own it: the options' content is
    // empty afterwards), componentToCentreAround, escapeKeyTriggersCloseButton,
    // useNativeTitleBar, resizable and useBottomRightCornerResizer, and the size limits when given.
    static ModelessToolWindow* launch (juce::DialogWindow::LaunchOptions& options,
                                       std::optional<DialogSizeLimits> limits = std::nullopt);

    ~ModelessToolWindow() override;

    // Hides the window at once and deletes it on the next turn of the message loop, unless it
    // was deleted by then.
    void closeButtonPressed() override;

    // Escape, when the options asked for it, closes the window the same way as the close button.
    bool escapeKeyPressed() override;

private:
    ModelessToolWindow (const juce::String& title, juce::Colour background, bool escapeCloses);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelessToolWindow)
};
