#include "editor/tools/ModalDialogWindow.h"

#include "editor/tools/DialogWindowSetUp.h"

namespace juce
{
// The framework's own test, which its dialogs use to stay above windows kept on top.
bool juce_areThereAnyAlwaysOnTopWindows();
} // namespace juce

ModalDialogWindow* ModalDialogWindow::launch (juce::DialogWindow::LaunchOptions& options)
{
    auto* window = new ModalDialogWindow (options.dialogTitle, options.dialogBackgroundColour,
                                          options.escapeKeyTriggersCloseButton, true, 1.0f);
    // Before the set-up: a change of this state makes the window anew.
    window->setAlwaysOnTop (juce::juce_areThereAnyAlwaysOnTopWindows());
    setUpDialogWindow (*window, options, std::nullopt);
    window->enterModalState (true, nullptr, true);
    return window;
}
