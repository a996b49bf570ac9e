#include "editor/HoverOnlyTooltips.h"

namespace
{
// The framework's own period for its tooltip window.
constexpr int tipTimerMs = 123;
} // namespace

HoverOnlyTooltips::HoverOnlyTooltips (juce::Component& w, juce::TooltipWindow& t) : window (w), tips (t)
{
    window.addMouseListener (this, true);
}

HoverOnlyTooltips::~HoverOnlyTooltips()
{
    window.removeMouseListener (this);
    resume();
}

juce::Timer& HoverOnlyTooltips::tipTimer() noexcept
{
    // The tooltip window is a juce::Timer privately; a C-style cast is the conversion the language
    // allows to such a base.
    return *(juce::Timer*) &tips;
}

bool HoverOnlyTooltips::pointerOverWindow() const
{
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    return under != nullptr && (under == &window || window.isParentOf (under));
}

void HoverOnlyTooltips::check()
{
    if (! paused && ! pointerOverWindow())
        pause();
}

void HoverOnlyTooltips::mouseExit (const juce::MouseEvent& e)
{
    // Leaving one control for another inside the window is no leaving.
    if (! window.getLocalBounds().contains (e.getEventRelativeTo (&window).getPosition()))
        pause();
}

void HoverOnlyTooltips::pause()
{
    if (paused || ! juce::Desktop::getInstance().getMainMouseSource().canHover())
        return;
    paused = true;
    tips.hideTip();
    tipTimer().stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (&tips);
}

void HoverOnlyTooltips::resume()
{
    if (! paused)
        return;
    paused = false;
    juce::Desktop::getInstance().addGlobalMouseListener (&tips);
    tipTimer().startTimer (tipTimerMs);
}
