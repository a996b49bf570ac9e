// The X11 declarations of the framework's display are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/WindowPlaceHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <map>
#endif

namespace vesk
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
using juce::X11Symbols;

struct AskedPlace
{
    long flags = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

X11Symbols::XSetWMNormalHints frameworkWriteHints = nullptr;
X11Symbols::XDestroyWindow frameworkDestroyWindow = nullptr;

// Windows not yet taken in by a window manager, and the place each asked for last. Touched only on
// the message thread, under the framework's display lock, as the framework calls both hooks.
// Never destroyed: the framework destroys windows from its own shutdown, after static objects
// may have gone.
std::map<::Window, AskedPlace>& askedPlaces()
{
    static auto* places = new std::map<::Window, AskedPlace>();
    return *places;
}

// A window manager sets WM_STATE on each window it takes in.
bool takenIn (::Display* display, ::Window window)
{
    const auto state = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    if (state == None)
        return false;
    const juce::XWindowSystemUtilities::GetXProperty read (display, window, state, 0, 1, false, state);
    return read.success && read.numItems > 0;
}

void writeHints (::Display* display, ::Window window, XSizeHints* hints)
{
    constexpr long placeFlags = USPosition | USSize | PPosition | PSize;
    auto& places = askedPlaces();
    const auto asksPlace = hints != nullptr && (hints->flags & (USPosition | PPosition)) != 0;
    const auto asked = places.find (window);

    // Nothing to keep, so no trip to the server (the framework writes at every geometry note).
    if (hints == nullptr || (! asksPlace && asked == places.end()))
    {
        frameworkWriteHints (display, window, hints);
        return;
    }

    if (takenIn (display, window))
    {
        places.erase (window);
        frameworkWriteHints (display, window, hints);
        return;
    }

    if (asksPlace)
    {
        places[window] = { hints->flags & placeFlags, hints->x, hints->y, hints->width, hints->height };
        frameworkWriteHints (display, window, hints);
        return;
    }

    auto kept = *hints;
    kept.flags |= asked->second.flags;
    kept.x = asked->second.x;
    kept.y = asked->second.y;
    kept.width = asked->second.width;
    kept.height = asked->second.height;
    frameworkWriteHints (display, window, &kept);
}

void destroyWindow (::Display* display, ::Window window)
{
    askedPlaces().erase (window);
    frameworkDestroyWindow (display, window);
}
} // namespace

void WindowPlaceHints::keepUntilManaged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Only once the framework has loaded the display library: loading fills the entries anew.
    if (juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
        return;
    auto* symbols = X11Symbols::getInstanceWithoutCreating();
    if (symbols == nullptr || symbols->xSetWMNormalHints == &writeHints)
        return;
    // A display library loaded anew (after the framework let the last one go) has its own entries.
    askedPlaces().clear();
    frameworkWriteHints = symbols->xSetWMNormalHints;
    frameworkDestroyWindow = symbols->xDestroyWindow;
    symbols->xSetWMNormalHints = &writeHints;
    symbols->xDestroyWindow = &destroyWindow;
}
#else
void WindowPlaceHints::keepUntilManaged() {}
#endif
} // namespace vesk
