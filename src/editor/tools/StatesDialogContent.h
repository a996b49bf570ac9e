#pragma once

#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The States window's content: the template's named states as a list, saving the current sound
// under a typed name, recalling the selected state with a fade the way a game's OSC message does,
// and deleting states. It reads and changes the states only through the processor and keeps its
// copy of the list current with a 250 ms timer. Message thread only.
class StatesDialogContent : public juce::Component, private juce::ListBoxModel, private juce::Timer
{
public:
    explicit StatesDialogContent (VeskSamplerAudioProcessor& processor);
    ~StatesDialogContent() override;

    void saveCurrentAsState();
    void recallSelected();
    void deleteSelected();

    // Takes a new copy of the template's states, and the signature with it.
    void refreshList();

    // Every state name followed by "|", in list order, then the current state's name.
    juce::String listSignature() const;

    // The right half of a state's row: key, scale, tempo, muted parts and the restart measure,
    // e.g. "D Minor   96 BPM   2 of 5 parts muted   restarts at m.9".
    static juce::String describeState (const TemplateState& state);

    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void timerCallback() override;

    // The selected row's state, or nullptr when no row of the copy is selected.
    const TemplateState* selectedState() const;
    void setStatus (const juce::String& text);

    VeskSamplerAudioProcessor& vesk;
    std::vector<TemplateState> states;
    juce::String signature;

    juce::Label helpLabel, fadeLabel, statusLabel;
    juce::ListBox list;
    juce::TextEditor nameField, fadeField;
    juce::TextButton saveButton { "Save Current Sound As State" }, recallButton { "Recall" }, deleteButton { "Delete" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatesDialogContent)
};
