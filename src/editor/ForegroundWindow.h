#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk
{
// Whose window has the focus: nobody's (no window manager says), this process's, or another's.
enum class ForegroundOwner
{
    none,
    ours,
    another
};

// The owner of the window the window manager calls active: the root window's _NET_ACTIVE_WINDOW
// and that window's _NET_WM_PID, read through the framework's own connection to the display. A
// window that names no process counts as another's.
ForegroundOwner systemForegroundOwner();

// Keeps the window above the others exactly while this process owns the foreground (or nothing
// has it), so it stays over the editor while the user works here and covers no other program.
// Under a window manager the window's _NET_WM_STATE_ABOVE is switched through the manager;
// without one the component's own flag, and only when it changes, as each change builds the
// window anew.
void keepAboveWhileOurs (juce::Component& window, ForegroundOwner owner);

// True while one of this process's windows on the screen carries _NET_WM_STATE_ABOVE. The
// framework puts a new dialog on top only when it made such a window itself, which it does not
// know of when the state was switched through the window manager: a dialog opened over the
// window would open under it.
bool anyWindowKeptAbove();
} // namespace vesk
