/*
 * Sorts the mouse events on an automation ring into a slider drag, a click on the resume dot or a
 * choice from a menu. The hit test lets only the ring's band take the mouse, so the area inside it
 * stays free for other controls. Menu choices arrive later through a handler that may outlive the
 * ring, and the owner's callbacks do the actual work.
 */
#include "ui/widgets/AutomationChanceRingSlider.h"

#include <cmath>

AutomationChanceRingSlider::AutomationChanceRingSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

AutomationChanceRingSlider::~AutomationChanceRingSlider()
{
    onClearRecordedAutomation = nullptr;
    onEditAutomation = nullptr;
    onResumeAutomation = nullptr;
}

// Requiring the callback here lets mouseDown call it without a check of its own. In a 120 by 120
// ring with ringRadius 55 the dot's centre is (60, 115).
bool AutomationChanceRingSlider::isOnResumeDot (juce::Point<float> position) const
{
    if (laneStatus != 3 || ! onResumeAutomation)
        return false;
    const juce::Point<float> dot ((float) getWidth() * 0.5f, (float) getHeight() * 0.5f + ringRadius);
    return position.getDistanceFrom (dot) <= 10.0f;
}

juce::PopupMenu AutomationChanceRingSlider::buildMenu() const
{
    juce::PopupMenu menu;
    if (laneStatus == 3 && onResumeAutomation)
    {
        menu.addItem (resumeResult, "Resume Automation");
        menu.addSeparator();
    }
    menu.addItem (editResult, "Edit Automation...", (bool) onEditAutomation);
    menu.addItem (clearResult, "Clear Recorded Automation");
    return menu;
}

std::function<void (int)> AutomationChanceRingSlider::menuResultHandler()
{
    return [safe = juce::Component::SafePointer<AutomationChanceRingSlider> (this)] (int result)
    {
        auto* ring = safe.getComponent();
        if (ring == nullptr)
            return;
        std::function<void()> callback;
        switch (result)
        {
            case clearResult:  callback = ring->onClearRecordedAutomation; break;
            case editResult:   callback = ring->onEditAutomation; break;
            case resumeResult: callback = ring->onResumeAutomation; break;
            default: break;
        }
        // A copy: the callback may remove the ring.
        if (callback)
            callback();
    };
}

void AutomationChanceRingSlider::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isOnResumeDot (e.position) ? juce::MouseCursor::PointingHandCursor
                                               : juce::MouseCursor::NormalCursor);
    juce::Slider::mouseMove (e);
}

void AutomationChanceRingSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        if (isOnResumeDot (e.position))
        {
            // The local copy stays alive even if the callback removes the ring or replaces the
            // member; nothing of the ring is touched afterwards.
            auto resume = onResumeAutomation;
            resume();
            return;
        }
        juce::Slider::mouseDown (e);
        return;
    }

    // Without a clear callback there is no menu, and a right press is handled like any other
    // slider press.
    if (! onClearRecordedAutomation)
    {
        juce::Slider::mouseDown (e);
        return;
    }
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), menuResultHandler());
}

bool AutomationChanceRingSlider::hitTest (int x, int y)
{
    const auto d = std::hypot ((float) getWidth() * 0.5f - (float) x, (float) getHeight() * 0.5f - (float) y);
    return d >= innerHitRadius && d <= outerHitRadius;
}
