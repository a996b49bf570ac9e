#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's tooltip window asks the display where the pointer is about eighteen times a
// second for as long as it lives (its own timer, and the desktop's for its global mouse
// listener), a round trip to the display each. Its tips only show for the window it sits in, so
// while the pointer is elsewhere that asking is paused, and it starts again as the pointer enters.
class HoverOnlyTooltips : private juce::MouseListener
{
public:
    HoverOnlyTooltips (juce::Component& window, juce::TooltipWindow& tips);
    ~HoverOnlyTooltips() override;

    // Pauses the tips when the pointer was last seen outside the window. Asks nothing of the
    // display: the window's poll calls it, for a pointer that left before the window showed.
    void check();

    bool isPaused() const noexcept { return paused; }

private:
    void mouseEnter (const juce::MouseEvent&) override { resume(); }
    void mouseMove (const juce::MouseEvent&) override { resume(); }
    void mouseExit (const juce::MouseEvent&) override;

    bool pointerOverWindow() const;
    void pause();
    void resume();
    juce::Timer& tipTimer() noexcept;

    juce::Component& window;
    juce::TooltipWindow& tips;
    bool paused = false;
};
