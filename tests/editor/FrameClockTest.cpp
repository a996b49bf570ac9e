// A window's frame comes from a timer until the window is on screen, then from its peer's
// vertical-blank tick, and from the timer again when the peer goes without a note to the window.
#include <gtest/gtest.h>

#include "editor/FrameClock.h"
#include "editor/tools/ToolWindowTestSupport.h"

namespace
{
// Frames counted until `more` more have come; false after a minute (only a hang gets there).
bool framesCome (const int& frames, int more)
{
    const auto target = frames + more;
    return ToolWindowTest::pumpUntil ([&] { return frames >= target; }, 60000);
}
} // namespace

TEST (FrameClock, FramesComeOffScreenOnScreenAndAfterThePeerGoes)
{
    juce::Component window;
    window.setSize (120, 80);
    int frames = 0;
    FrameClock clock (window, 33, [&] { ++frames; });
    clock.start();

    ASSERT_TRUE (framesCome (frames, 3)) << "off screen, from the timer";
    EXPECT_FALSE (clock.followsVBlank());

    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return clock.followsVBlank(); }, 60000))
        << "on screen the peer's tick drives the frame";
    ASSERT_TRUE (framesCome (frames, 3)) << "on screen";
    EXPECT_TRUE (clock.followsVBlank());

    // The framework deletes the peer without telling the window's children or listeners.
    window.removeFromDesktop();
    ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return ! clock.followsVBlank(); }, 60000));
    EXPECT_TRUE (framesCome (frames, 3)) << "after the peer went, from the timer again";

    clock.stop(); // a frame already posted is dropped too
    const auto stoppedAt = frames;
    ToolWindowTest::pumpFor (150);
    EXPECT_EQ (frames, stoppedAt) << "no frame after stop";
}
