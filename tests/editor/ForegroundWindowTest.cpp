// The results window stays above the others exactly while this process has the foreground (or
// nothing has), and its flag is touched only when that changes.
#include "editor/ForegroundWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vesk::ForegroundOwner;

struct FrontCase
{
    const char* name;
    ForegroundOwner owner;
    bool onTopBefore, onTopAfter;
};

const FrontCase frontCases[] {
    { "nothing has the focus", ForegroundOwner::none, false, true },
    { "our window has the focus", ForegroundOwner::ours, false, true },
    { "still ours", ForegroundOwner::ours, true, true },
    { "another program's window has the focus", ForegroundOwner::another, true, false },
    { "still another's", ForegroundOwner::another, false, false },
};

TEST (ForegroundWindow, OnTopExactlyWhileTheForegroundIsOursOrNobodys)
{
    for (const auto& c : frontCases)
    {
        SCOPED_TRACE (c.name);
        juce::Component window;
        window.setBounds (50, 50, 200, 120);
        window.setAlwaysOnTop (c.onTopBefore);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        ToolWindowTest::pumpPending();
        const auto* peerBefore = window.getPeer();

        vesk::keepAboveWhileOurs (window, c.owner);
        EXPECT_EQ (window.isAlwaysOnTop(), c.onTopAfter);
        EXPECT_TRUE (window.isOnDesktop());
        // Left alone when nothing changes: on X11 a change builds the window anew.
        if (c.onTopBefore == c.onTopAfter)
            EXPECT_EQ (window.getPeer(), peerBefore);
    }
}
} // namespace
