// Input that a reply from the X server pulled into the display's queue, leaving its socket empty,
// still reaches the window when the queue is looked into on each turn, as the editor's tick does.
#include <gtest/gtest.h>

#include <functional>

#include <poll.h>

// After the test framework: the X11 declarations name a macro "None", which it uses as a name.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/QueuedInputDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/tools/ToolWindowTestSupport.h"

namespace
{
struct CountingWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black), ++paints; }
    bool keyPressed (const juce::KeyPress&) override { return ++keys, true; }
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int paints = 0, keys = 0, clicks = 0;
};

// Whether the display's socket has data to read.
bool socketHasData (::Display* display)
{
    pollfd fd { juce::X11Symbols::getInstance()->xConnectionNumber (display), POLLIN, 0 };
    return poll (&fd, 1, 0) > 0;
}

// Runs the message loop, the queue looked into on each turn, until the condition holds; false
// after 10 s (only to catch a hang).
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
    {
        juce::dispatchNextMessageOnSystemQueue (true);
        vesk::QueuedInputDispatcher::dispatchQueued();
        juce::Thread::sleep (1);
    }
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

    for (const auto& c : inputCases)
    {
        SCOPED_TRACE (c.name);
        CountingWindow window;
        window.setBounds (40, 40, 200, 120);
        window.addToDesktop (0);
        window.setOpaque (true);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return window.paints > 0; }));
        // Until the server has nothing more to say (the paint's answer taken in).
        for (int i = 0; i < 200; ++i)
        {
            ToolWindowTest::pumpPending();
            juce::XWindowSystemUtilities::ScopedXLock lock;
            x->xSync (display, False);
            if (x->xEventsQueued (display, QueuedAlready) == 0 && ! socketHasData (display))
                break;
        }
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
            // And the key or button let go (each release type follows its press), so that the
            // next case starts with nothing held.
            auto release = event;
            release.xany.type = c.type + 1;
            x->xSendEvent (display, handle, False, NoEventMask, &release);
            // A trip to the server for its reply reads the event, sent back to us, into the queue.
            x->xSync (display, False);
            queued = x->xEventsQueued (display, QueuedAlready);
        }
        ASSERT_GT (queued, 0) << "the event is not waiting in the display's queue";
        ASSERT_FALSE (socketHasData (display)) << "the socket still has data, which would wake the reader";

        EXPECT_TRUE (pumpUntil ([&] { return c.count (window) > 0; }));
    }
}
} // namespace
