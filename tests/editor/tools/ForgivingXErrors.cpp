#include <X11/Xlib.h>

// The framework installs its own forgiving X error handler only inside an application object; a
// test program has none, so Xlib's default handler would end it at the first error, such as a
// window property named by a window-manager atom that does not exist while no window manager
// runs (bare Xvfb). The errors are ignored here, as the framework does in the program.
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

const auto installed = XSetErrorHandler (ignoreXError);
} // namespace
