// Input that a reply from the X server pulled into the display's queue, leaving its socket empty,
// still reaches the window while the editor's dispatcher runs.
#include <gtest/gtest.h>

#include <functional>

// After the test framework: the X11 declarations name a macro "None", which it uses as a name.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/QueuedInputDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/tools/ToolWindowTestSupport.h"

namespace
{
struct CountingWindow : juce::Component
{
    bool keyPressed (const juce::KeyPress&) override { return ++keys, true; }
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int keys = 0, clicks = 0;
};

// Runs the message loop until the condition holds; false after 10 s (only to catch a hang).
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (true), juce::Thread::sleep (1);
    return condition();
}

struct InputCase
{
    const char* name;
    int type;
    std::function<int (const CountingWindow&)> count;
};

// The X event types (the framework's headers take the name KeyPress back for their own class).
constexpr int xKeyPress = 2, xButtonPress = ButtonPress;

const InputCase inputCases[] {
    { "a key press", xKeyPress, [] (const CountingWindow& w) { return w.keys; } },
    { "a click", xButtonPress, [] (const CountingWindow& w) { return w.clicks; } },
};

TEST (QueuedInputDispatcher, InputLeftInTheDisplaysQueueReachesTheWindow)
{
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system->getDisplay();
    ASSERT_NE (display, nullptr);
    auto* x = juce::X11Symbols::getInstance();

    vesk::QueuedInputDispatcher dispatcher;
    for (const auto& c : inputCases)
    {
        SCOPED_TRACE (c.name);
        CountingWindow window;
        window.setBounds (40, 40, 200, 120);
        window.addToDesktop (0);
        window.setVisible (true);
        ToolWindowTest::pumpPending();
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();

        XEvent event {};
        event.xany.type = c.type;
        event.xany.display = display;
        event.xany.window = handle;
        if (c.type == xKeyPress)
        {
            event.xkey.root = x->xDefaultRootWindow (display);
            event.xkey.keycode = x->xKeysymToKeycode (display, XK_Down);
            event.xkey.same_screen = True;
        }
        else
        {
            event.xbutton.root = x->xDefaultRootWindow (display);
            event.xbutton.button = Button1;
            event.xbutton.x = event.xbutton.y = 20;
            event.xbutton.same_screen = True;
        }
        int queued = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            x->xSendEvent (display, handle, False, NoEventMask, &event);
            // A trip to the server for its reply reads the event, sent back to us, into the queue.
            x->xSync (display, False);
            queued = x->xEventsQueued (display, QueuedAlready);
        }
        ASSERT_GT (queued, 0) << "the event is not waiting in the display's queue";

        EXPECT_TRUE (pumpUntil ([&] { return c.count (window) > 0; }));
    }
}
} // namespace
