#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tick box inside a question. The framework's buttons click themselves on Return when they
// have the keyboard focus, so after a click on the box, Return would untick it while the
// question's default button answers: the answer would carry the box the other way round from
// what the user saw. Here Return goes on to the question; Space still ticks.
class AlertToggle : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::returnKey))
            return false;
        return juce::ToggleButton::keyPressed (key);
    }
};
