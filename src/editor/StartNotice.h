#pragma once

#include "editor/instruments/FlowAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A message the editor has from its start (a skin chosen earlier that couldn't be used): it waits
// until the editor's window shows, so that the person sees it over the window, and is shown once.
class StartNotice : private juce::Timer
{
public:
    StartNotice (vesk::DialogSeam& seam, juce::Component& shownOver) : alerts (seam), owner (shownOver) {}
    ~StartNotice() override { stopTimer(); }

    /** Shows the message as a warning once `shownOver` is showing; nothing for an empty message. */
    void post (const juce::String& noticeTitle, const juce::String& noticeMessage)
    {
        if (noticeMessage.isEmpty())
            return;
        title = noticeTitle;
        message = noticeMessage;
        startTimer (100);
    }

    bool isWaiting() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        if (! owner.isShowing())
            return;
        stopTimer();
        alerts.tell (juce::MessageBoxIconType::WarningIcon, title, message, &owner);
    }

    FlowAlerts alerts;
    juce::Component& owner;
    juce::String title, message;
};
