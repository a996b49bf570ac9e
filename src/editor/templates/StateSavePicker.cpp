/*
 * Offers the state names in a combo box beside a text field, and turns both into a
 * StateSaveChoice. Item ids are list positions plus one, so a selection leads back to the stored
 * name and not to the text on show. A picked state and a typed name can both be returned; the
 * choice between them is left to the caller.
 */
#include "editor/templates/StateSavePicker.h"

#include "ui/look/Palette.h"

#include <algorithm>

// With three names the ids are 1 to 3 and None gets 4. Id 0 is never given out, because a combo
// box reports it when nothing is selected.
StateSavePicker::StateSavePicker (const std::vector<juce::String>& names, const juce::String& currentStateName)
    : stateNames (names), noneItemId ((int) names.size() + 1)
{
    setSize (320, 118);

    titleLabel.setText ("States - your changes are saved into:", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);

    // None stays selected unless a listed name equals the current one; if several do, the last
    // wins.
    int selected = noneItemId;
    for (int i = 0; i < (int) stateNames.size(); ++i)
    {
        const auto& name = stateNames[(size_t) i];
        if (name.isEmpty())
            continue;   // the id stays taken, so ids keep matching positions
        const auto current = name == currentStateName;
        stateList.addItem (current ? name + "   (current)" : name, i + 1);
        if (current)
            selected = i + 1;
    }
    stateList.addItem ("None - leave the states as they are", noneItemId);
    stateList.setSelectedId (selected, juce::dontSendNotification);

    newStateLabel.setText ("or make a new state named:", juce::dontSendNotification);
    newStateLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    newStateLabel.setColour (juce::Label::textColourId, Palette::dimText);

    newStateField.setTextToShowWhenEmpty ("e.g. Treasure Room", juce::Colour (0xff808080));
    newStateField.setInputRestrictions (maxNameLength);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (stateList);
    addAndMakeVisible (newStateLabel);
    addAndMakeVisible (newStateField);
}

StateSaveChoice StateSavePicker::getChoice() const
{
    StateSaveChoice choice;
    const auto id = stateList.getSelectedId();
    // None and "nothing selected" both fall outside this range, so existingState stays empty for
    // them.
    if (id >= 1 && id <= (int) stateNames.size())
        choice.existingState = stateNames[(size_t) id - 1];
    // A name of spaces alone becomes empty and so counts as no name.
    choice.newStateName = newStateField.getText().trim();
    return choice;
}

void StateSavePicker::resized()
{
    auto area = getLocalBounds();
    // Takes no more than what is left, so in a short component the lower rows shrink to nothing.
    // In full the rows use 98 pixels.
    const auto take = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };
    titleLabel.setBounds (take (20));
    stateList.setBounds (take (26));
    take (6);
    newStateLabel.setBounds (take (20));
    newStateField.setBounds (take (26));
}
