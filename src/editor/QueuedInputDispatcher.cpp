// The X11 declarations of the framework's display are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/QueuedInputDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace vesk
{
int QueuedInputDispatcher::dispatchQueued()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;

    auto* x = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        // Without waiting and without a trip to the server: what the socket holds is read, and the
        // events the connection library took in during a reply are moved into the display's queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x->xEventsQueued (display, QueuedAfterReading);
    }
    // The reader registered for the display's socket takes everything queued, as it does when the
    // socket has data.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
    return queued;
#else
    return 0;
#endif
}
} // namespace vesk
