#pragma once

namespace vesk
{
/*  Keeps the place a new window asks for in the hints the window manager reads when it takes the
    window in.

    The framework writes a window's place into its size hints when it positions the window, and
    rewrites the hints with the size limits alone whenever it hears the window's geometry (for a
    resizable window with a native title bar, at every note the server sends). Its own move of a
    new window brings such a note before the window manager has taken the window in; on a busy
    machine the manager reads the hints after the rewrite, finds no place asked for, and puts the
    window where it likes: dialogs and tool windows opened in a corner of the screen instead of over
    the editor. From the first call on, a place a window asked for stays in its hints until a
    window manager has taken that window in; after that the hints are the framework's own.
*/
class WindowPlaceHints
{
public:
    // Hooks the framework's writer of size hints, once per loaded display library; message thread.
    static void keepUntilManaged();
};
} // namespace vesk
