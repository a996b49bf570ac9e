/*
 * Builds a panel with a question, a toggle and a note, stacked from top to bottom. The constructor
 * fills in and adds the three children, then sets the size, which makes resized place them.
 */
#include "editor/templates/GameAudioQuestion.h"

#include <algorithm>

GameAudioQuestion::GameAudioQuestion (bool initiallyCore)
{
    question.setText ("Save this template as a VESK Core template, meant for Video Game development (prefix VC- template name)?",
                      juce::dontSendNotification);
    question.setFont (juce::Font (15.0f, juce::Font::plain));
    question.setColour (juce::Label::textColourId, juce::Colours::white);
    question.setJustificationType (juce::Justification::topLeft);
    question.setMinimumHorizontalScale (1.0f);

    coreToggle.setButtonText ("Yes, VESK Core (template will not play in the VESK Player app)");
    coreToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    coreToggle.setClickingTogglesState (true);
    // Sets the starting state without a notification, so it does not look like a user's choice.
    coreToggle.setToggleState (initiallyCore, juce::dontSendNotification);

    note.setText ("Changing this saves a NEW template; this one stays as it is.", juce::dontSendNotification);
    note.setFont (juce::Font (11.5f, juce::Font::plain));
    note.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    note.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (question);
    addAndMakeVisible (coreToggle);
    addAndMakeVisible (note);
    // Comes last because it triggers resized. The height is the sum of the rows: 50 + 24 + 18 =
    // 92.
    setSize (360, 92);
}

void GameAudioQuestion::resized()
{
    // Three lines of the question: at 360 wide its text does not fit in two.
    const auto h1 = std::min (getHeight(), 50);
    question.setBounds (0, 0, getWidth(), h1);
    // Each row takes at most what is left: at a height of 60 the question gets 50, the toggle 10
    // and the note 0.
    const auto h2 = std::min (getHeight() - h1, 24);
    coreToggle.setBounds (0, h1, getWidth(), h2);
    note.setBounds (4, h1 + h2, std::max (0, getWidth() - 4), std::min (getHeight() - h1 - h2, 18));
}
