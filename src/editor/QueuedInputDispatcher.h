#pragma once

#include <juce_events/juce_events.h>

namespace vesk
{
/*  Hands the window system's input to the framework when it waits in the display's own queue.

    The framework reads the X display when its socket has data. But any call that waits for the
    server's reply (where is the pointer, which window has the focus: a menu asks both twenty times
    a second, the editor's poll asks the focus) reads the events that came before the reply into
    the display's queue, and the socket is empty again: those key presses and clicks then wait
    until something else arrives from the server. A constant repaint used to bring that something;
    without it, keys typed into an open menu waited for the next mouse move. The editor's animation
    tick (every 33 ms, a timer that runs anyway) calls this: it looks into the queue (reading
    without waiting, no trip to the server) and, when it holds events, runs the framework's own
    reader for them.
*/
class QueuedInputDispatcher
{
public:
    // Runs the framework's reader when the display's queue holds events; returns how many it held
    // (0 without an X display).
    static int dispatchQueued();
};
} // namespace vesk
