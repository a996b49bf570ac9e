#include "editor/FrameClock.h"

#include <utility>

namespace
{
// Ticks further apart than this mean the peer stopped giving them.
constexpr double vblankGapMs = 100.0;
} // namespace

FrameClock::FrameClock (juce::Component& window, int periodMs, std::function<void()> frameToRun)
    : frameMs (periodMs), frame (std::move (frameToRun)), attachment (&window, [this] { vblank(); })
{
}

FrameClock::~FrameClock()
{
    stop();
}

void FrameClock::start()
{
    running = true;
    startTimer (frameMs);
}

void FrameClock::stop()
{
    running = false;
    stopTimer();
    cancelPendingUpdate();
}

bool FrameClock::followsVBlank() const noexcept
{
    return running && now() - lastVBlank < vblankGapMs;
}

void FrameClock::vblank()
{
    if (! running)
        return;
    const auto t = now();
    lastVBlank = t;
    // A tick comes every 10-17 ms: the frame is due from a few milliseconds early, so at 60 Hz it
    // runs every second tick rather than every third.
    if (t - lastFrame < frameMs - 6.0)
        return;
    lastFrame = t;
    triggerAsyncUpdate();
}

void FrameClock::handleAsyncUpdate()
{
    if (running)
        frame();
}

void FrameClock::timerCallback()
{
    if (followsVBlank())
    {
        if (getTimerInterval() != watchMs)
            startTimer (watchMs);
        return;
    }
    if (getTimerInterval() != frameMs)
        startTimer (frameMs);
    lastFrame = now();
    frame();
}
