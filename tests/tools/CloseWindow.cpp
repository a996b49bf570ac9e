// Asks an X window to close, as a window manager's close button does: a WM_DELETE_WINDOW message
// of the WM_PROTOCOLS kind. The program's window has the system's title bar, which a bare test
// display (no window manager) does not draw, so the scripts close it with this instead.
//
//   vesk_close_window WINDOW_ID      (decimal or 0x hexadecimal, as xdotool prints it)
//   vesk_close_window --prepare      makes the two atoms exist on the display and stays connected
//                                    (until it is ended) so that the server keeps them
//
// The framework looks the protocol atoms up only if they exist, and on a display that no window
// manager ever ran on they do not: its windows then take no close request. Run --prepare in the
// background before the program starts, as a desktop's window manager would have created them;
// a bare X server forgets its atoms when its last client leaves.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: vesk_close_window WINDOW_ID | --prepare\n");
        return 2;
    }
    const auto prepare = std::strcmp (argv[1], "--prepare") == 0;
    const auto window = prepare ? (Window) 0 : (Window) std::strtoul (argv[1], nullptr, 0);
    auto* display = XOpenDisplay (nullptr);
    if (display != nullptr && prepare)
    {
        XInternAtom (display, "WM_PROTOCOLS", False);
        XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSync (display, False);
        std::printf ("ready\n");
        std::fflush (stdout);
        pause();
        return 0;
    }
    if (display == nullptr || window == 0)
    {
        std::fprintf (stderr, "no display or no window\n");
        return 1;
    }
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return sent != 0 ? 0 : 1;
}
