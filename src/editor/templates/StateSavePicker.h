#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The answer of the save question about states: which state takes the current sound.
struct StateSaveChoice
{
    juce::String existingState;   // picked in the list; empty for None
    juce::String newStateName;    // typed, trimmed
    int gameAudioAnswer = -1;     // -1 when not asked, else the toggle's state (0 or 1)
};

// The states part of the save question: a list of the template's states with None, and a field
// for the name of a new state.
class StateSavePicker : public juce::Component
{
public:
    StateSavePicker (const std::vector<juce::String>& stateNames, const juce::String& currentStateName);

    StateSaveChoice getChoice() const;

    void resized() override;

    juce::Label titleLabel, newStateLabel;
    juce::ComboBox stateList;
    juce::TextEditor newStateField;
    const std::vector<juce::String> stateNames;   // entry i has the list id i + 1
    const int noneItemId;

    static constexpr int maxNameLength = 40;

private:
    JUCE_DECLARE_NON_COPYABLE (StateSavePicker)
};
