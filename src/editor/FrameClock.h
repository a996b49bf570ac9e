#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs a window's frame about every frameMs. On screen it follows the framework's vertical-blank
// tick of the window's peer: that tick runs anyway, to flush the window's repaints, so the frame
// wakes no thread of its own (each juce::Timer wakes the framework's timer thread and the message
// thread). The frame itself is posted from the tick rather than run inside it: a frame may do
// anything a message may, which the peer's own callback must not see.
// A window with no peer runs its frames from a timer, and a slow timer watches for the ticks
// stopping (a peer taken away without a note to the window).
class FrameClock : private juce::Timer, private juce::AsyncUpdater
{
public:
    static constexpr int watchMs = 500;

    FrameClock (juce::Component& window, int frameMs, std::function<void()> frame);
    ~FrameClock() override;

    void start();
    void stop();

    // Whether the last frames came from the peer's tick (false without a peer or before one ticked).
    bool followsVBlank() const noexcept;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void vblank();
    static double now() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

    const int frameMs;
    std::function<void()> frame;
    bool running = false;
    double lastFrame = -1.0e9, lastVBlank = -1.0e9;
    juce::VBlankAttachment attachment;
};
