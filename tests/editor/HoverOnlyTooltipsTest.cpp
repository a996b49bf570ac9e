// The tooltip window's asking for the pointer stops while the pointer is away from its window and
// starts again when the pointer comes back; tips still show over the window.
#include <gtest/gtest.h>

#include "editor/HoverOnlyTooltips.h"
#include "editor/tools/ToolWindowTestSupport.h"

namespace
{
struct TipWindow : juce::Component
{
    TipWindow()
    {
        setSize (200, 120);
        button.setBounds (20, 20, 80, 30);
        button.setTooltip ("a tip");
        addAndMakeVisible (button);
    }
    juce::TextButton button { "button" };
};

// The window on the screen, its tooltip window and the guard over them.
struct GuardedWindow
{
    GuardedWindow()
    {
        window.addToDesktop (0);
        window.setVisible (true);
        ToolWindowTest::pumpPending();
    }
    TipWindow window;
    juce::TooltipWindow tips { &window, 50 };
    HoverOnlyTooltips guard { window, tips };
};

bool tipTimerRuns (juce::TooltipWindow& tips)
{
    return ((juce::Timer*) &tips)->isTimerRunning();
}

// The pointer moved to a point of the window's peer (outside the window when off its bounds), as
// the display would report it.
void movePointer (juce::Component& window, juce::Point<float> at)
{
    static juce::int64 time = 0;
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, ++time);
    ToolWindowTest::pumpPending();
}
} // namespace

TEST (HoverOnlyTooltips, TheTipsAskForThePointerOnlyWhileItIsOverTheWindow)
{
    // Whether a tip then shows is the framework's: it also wants the program in front, which a
    // display shared with other programs does not promise. What is checked is that its asking runs.
    GuardedWindow g;
    auto& [window, tips, guard] = g;

    movePointer (window, { 40.0f, 30.0f });
    EXPECT_FALSE (guard.isPaused());
    EXPECT_TRUE (tipTimerRuns (tips));

    movePointer (window, { 150.0f, 90.0f }); // another place inside: still over the window
    EXPECT_FALSE (guard.isPaused());
    EXPECT_TRUE (tipTimerRuns (tips));

    tips.displayTip (window.button.getScreenBounds().getCentre(), "a tip");
    ASSERT_TRUE (tips.isShowing());
    movePointer (window, { -40.0f, -40.0f });
    EXPECT_TRUE (guard.isPaused()) << "the pointer left the window";
    EXPECT_FALSE (tipTimerRuns (tips));
    EXPECT_FALSE (tips.isShowing()) << "a tip shown goes with the pointer";

    movePointer (window, { 40.0f, 30.0f });
    EXPECT_FALSE (guard.isPaused()) << "the pointer came back";
    EXPECT_TRUE (tipTimerRuns (tips));
}

TEST (HoverOnlyTooltips, APointerThatNeverCameIsAwayAtTheFirstCheck)
{
    GuardedWindow g;
    auto& [window, tips, guard] = g;
    movePointer (window, { -40.0f, -40.0f }); // somewhere else on the screen, before any enter
    guard.check();
    EXPECT_TRUE (guard.isPaused());
    EXPECT_FALSE (tipTimerRuns (tips));
}
