#pragma once

#include "editor/AlertToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a template is saved as a VESK Core template (music for a game, played by the game
// rather than by the player app); the toggle's state is the answer.
class GameAudioQuestion : public juce::Component
{
public:
    explicit GameAudioQuestion (bool initiallyCore);

    void resized() override;

    juce::Label question;
    AlertToggle coreToggle;
    juce::Label note;

private:
    JUCE_DECLARE_NON_COPYABLE (GameAudioQuestion)
};
