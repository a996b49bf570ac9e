#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  The thin ring around an automatable knob: its value is the chance that the knob's automation
    lane plays. A right click opens a menu to resume, edit or clear the lane; while the user has
    taken the knob over from a playing lane a dot at the bottom of the ring hands it back on a click.
    The look-and-feel draws the ring from ringRadius and laneStatus.
*/
class AutomationChanceRingSlider : public juce::Slider
{
public:
    AutomationChanceRingSlider();
    ~AutomationChanceRingSlider() override;

    std::function<void()> onClearRecordedAutomation;   ///< also enables the menu
    std::function<void()> onEditAutomation;
    std::function<void()> onResumeAutomation;

    /** The lane behind the knob: 0 none, 1 idle, 2 playing, 3 taken over by the user. */
    int laneStatus = 0;

    float ringRadius = 55.0f;
    float innerHitRadius = 44.0f, outerHitRadius = 60.0f;

    enum MenuResult
    {
        clearResult = 1,
        editResult = 2,
        resumeResult = 3
    };

    /** The right-click menu for the current state. */
    juce::PopupMenu buildMenu() const;

    /** What a result of the menu does; safe to call after the ring is gone (it then does nothing). */
    std::function<void (int)> menuResultHandler();

    /** Whether a click at position (local) hits the resume dot. */
    bool isOnResumeDot (juce::Point<float> position) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
};
