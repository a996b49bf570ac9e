#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

// The framework looks the window-manager protocol atoms up only if they already exist, and then
// writes the protocols property of each new window under that name. On a bare X server (Xvfb
// without a window manager, as the tests run) nobody has made them yet, the name is 0 and the
// server ends the process. Making them on a connection of our own before any test opens a window
// (atoms outlive the connection that made them) lets alerts, menus and test windows open there.
namespace
{
void* keptDisplay = nullptr;

struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr)
            return;
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        using Open = void* (*) (const char*);
        using Intern = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<Intern> (dlsym (x11, "XInternAtom"));
        if (open != nullptr && intern != nullptr)
            if ((keptDisplay = open (name)) != nullptr)
                for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE" })
                    intern (keptDisplay, atom, 0);
    }
} windowManagerAtoms;
} // namespace
