#include "editor/tools/DialogWindowSetUp.h"

#include "editor/WindowPlaceHints.h"

void setUpDialogWindow (juce::DialogWindow& window, juce::DialogWindow::LaunchOptions& options,
                        std::optional<DialogSizeLimits> limits)
{
    vesk::WindowPlaceHints::keepUntilManaged();

    // The borders and title bar first: the window is fitted around the content with them, and
    // centred at that size.
    window.setResizable (options.resizable, options.useBottomRightCornerResizer);
    window.setUsingNativeTitleBar (options.useNativeTitleBar);
    window.setContentOwned (options.content.release(), true);
    if (limits)
        window.setResizeLimits (limits->minWidth, limits->minHeight, limits->maxWidth, limits->maxHeight);
    window.centreAroundComponent (options.componentToCentreAround, window.getWidth(), window.getHeight());
}
