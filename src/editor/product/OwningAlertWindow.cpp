#include "OwningAlertWindow.h"

OwningAlertWindow::OwningAlertWindow (const vesk::AlertRequest& request)
    : juce::AlertWindow (request.title, request.message, request.icon, request.associatedComponent)
{
    for (const auto& button : request.buttons)
        addButton (button.text, button.result, button.key1, button.key2);
}

// The owned components go before the framework's part of the window, each taking itself out of it;
// the framework's destructor reaches only the children still there.
OwningAlertWindow::~OwningAlertWindow() = default;
