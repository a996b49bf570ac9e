#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The smallest and largest size the user may give a resizable dialog window.
struct DialogSizeLimits
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// Gives a new dialog window, before it shows, the options' borders, title bar, content, size
// limits and place, in the order that keeps its place. The window manager reads where a window
// wants to be from a hint of the window when it first shows; a native title bar makes a new
// window without that hint, and each change of the size limits rewrites the hints without it.
// A window without it is placed by the window manager (on a busy machine, in a screen corner),
// so the window is centred, which writes the hint, after everything else.
// The content is the window's afterwards, whether or not the options owned it.
void setUpDialogWindow (juce::DialogWindow& window, juce::DialogWindow::LaunchOptions& options,
                        std::optional<DialogSizeLimits> limits);
