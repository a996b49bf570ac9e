#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/*  A function run once on the message thread after a delay, owned by whoever waits for it: when
    the owner goes, the call goes with it, pending or not. Starting it again replaces the pending
    call and restarts the wait.
*/
class OneShotCall : private juce::Timer
{
public:
    OneShotCall() = default;
    ~OneShotCall() override { stopTimer(); }

    void start (int milliseconds, std::function<void()> function)
    {
        pending = std::move (function);
        startTimer (milliseconds);
    }

    void cancel()
    {
        stopTimer();
        pending = nullptr;
    }

    bool isPending() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        auto function = std::move (pending);
        pending = nullptr;
        if (function)
            function();
    }

    std::function<void()> pending;

    JUCE_DECLARE_NON_COPYABLE (OneShotCall)
};
