// The X11 declarations of the framework's display are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/ForegroundWindow.h"

#include <algorithm>

#include <unistd.h>

namespace vesk
{
namespace
{
using juce::XWindowSystemUtilities::Atoms;
using juce::XWindowSystemUtilities::GetXProperty;

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window rootOf (::Display* display)
{
    return juce::X11Symbols::getInstance()->xDefaultRootWindow (display);
}

// A single 32-bit item of the window's property.
bool readCardinal (::Display* display, ::Window window, Atom property, long& value)
{
    if (property == None)
        return false;

    const GetXProperty read (display, window, property, 0, 1, false, AnyPropertyType);
    if (! read.success || read.data == nullptr || read.numItems < 1 || read.actualFormat != 32)
        return false;

    value = *reinterpret_cast<const long*> (read.data);
    return true;
}

// The window manager's handle of the window, when a window manager that follows the desktop
// conventions runs and the window is on the screen; 0 otherwise.
::Window managedWindow (::Display* display, juce::Component& window)
{
    auto* peer = window.getPeer();
    long check = 0;
    if (display == nullptr || peer == nullptr
        || ! readCardinal (display, rootOf (display), Atoms::getIfExists (display, "_NET_SUPPORTING_WM_CHECK"), check) || check == 0)
        return 0;
    return (::Window) peer->getNativeHandle();
}

bool carriesAbove (::Display* display, ::Window window)
{
    const auto state = Atoms::getIfExists (display, "_NET_WM_STATE");
    const auto above = Atoms::getIfExists (display, "_NET_WM_STATE_ABOVE");
    if (state == None || above == None)
        return false;

    const GetXProperty read (display, window, state, 0, 64, false, XA_ATOM);
    if (! read.success || read.data == nullptr || read.actualFormat != 32)
        return false;

    const auto* atoms = reinterpret_cast<const unsigned long*> (read.data);
    return std::find (atoms, atoms + read.numItems, (unsigned long) above) != atoms + read.numItems;
}

// Asks the window manager to add or remove the state, as a pager would.
void askForAbove (::Display* display, ::Window window, bool above)
{
    XClientMessageEvent message {};
    message.type = ClientMessage;
    message.display = display;
    message.window = window;
    message.format = 32;
    message.message_type = Atoms::getIfExists (display, "_NET_WM_STATE");
    message.data.l[0] = above ? 1 : 0;
    message.data.l[1] = (long) Atoms::getIfExists (display, "_NET_WM_STATE_ABOVE");
    message.data.l[3] = 2;

    auto& x = *juce::X11Symbols::getInstance();
    x.xSendEvent (display, rootOf (display), False, SubstructureRedirectMask | SubstructureNotifyMask, (XEvent*) &message);
    x.xFlush (display);
}
} // namespace

ForegroundOwner systemForegroundOwner()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return ForegroundOwner::none;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    long active = 0;
    if (! readCardinal (display, rootOf (display), Atoms::getIfExists (display, "_NET_ACTIVE_WINDOW"), active) || active == 0)
        return ForegroundOwner::none;

    long pid = 0;
    if (! readCardinal (display, (::Window) active, Atoms::getIfExists (display, "_NET_WM_PID"), pid))
        return ForegroundOwner::another;

    return pid == (long) ::getpid() ? ForegroundOwner::ours : ForegroundOwner::another;
}

void keepAboveWhileOurs (juce::Component& window, ForegroundOwner owner)
{
    const auto ours = owner != ForegroundOwner::another;

    // Under a window manager the state is switched on the window as it is. The framework would
    // build the window anew instead, and the manager gives a new window the focus, which would
    // take the foreground back from the program that has it.
    auto* display = frameworkDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (const auto managed = managedWindow (display, window))
    {
        if (carriesAbove (display, managed) != ours)
            askForAbove (display, managed, ours);
        return;
    }

    if (window.isAlwaysOnTop() != ours)
        window.setAlwaysOnTop (ours);
}

bool anyWindowKeptAbove()
{
    auto* display = frameworkDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing())
            if (const auto managed = managedWindow (display, *c); managed != 0 && carriesAbove (display, managed))
                return true;
    return false;
}
} // namespace vesk
