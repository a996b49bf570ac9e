#pragma once

#include "control/OscCommands.h"
#include "editor/DialogSeam.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The OSC Mapping window's content: switching OSC receiving on and off and its UDP port, the
// address a game's OSC client aims at, the receiver's live status and last problem (refreshed
// every 500 ms), and the table of every address the program answers, with buttons that copy the
// list or save it as a text file. Message thread only; the save dialog and the delayed resets of
// the copy buttons go through the dialog seam and do nothing once the content is gone.
class OscMappingContent : public juce::Component, private juce::TableListBoxModel, private juce::Timer
{
public:
    // This computer's IPv4 addresses worth telling a sender (OscCommands::localIpv4Addresses
    // unless given).
    using AddressSource = std::function<juce::StringArray()>;

    explicit OscMappingContent (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam = vesk::realDialogSeam(),
                                AddressSource addresses = {});
    ~OscMappingContent() override;

    // Refreshes the status, address, last-received and last-problem lines.
    void timerCallback() override;

    // Commits the toggle and the port box; restarts the receiver only when either changed.
    void applySettings();

    // Network text made fit for one line: control characters as spaces, at most maxCharacters
    // (then "...").
    static juce::String oneLine (const juce::String& text, int maxCharacters = 240);

    // The text as at most maxLines lines that break only between words, each as long as fits in
    // width; the last line holds whatever is left (a single word longer than width stands alone).
    static juce::StringArray wrapAtWords (const juce::String& text, const juce::Font& font, float width, int maxLines);

    // The addresses the address line names: 127.0.0.1 while the receiver listens only here.
    juce::StringArray shownAddresses() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected) override;

    void copyAddress();
    void copyList();
    void saveList();
    juce::String listText() const;
    // Shows "Copied" on the button and its own text again 1500 ms later, while the content lives.
    void flashCopied (juce::TextButton& button, const juce::String& text);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& dialogs;
    AddressSource addressSource;
    std::vector<OscCommands::HelpRow> rows;
    std::unique_ptr<juce::FileChooser> fileChooser;

    juce::ToggleButton enableToggle { "Receive OSC messages" };
    juce::Label portLabel, statusLine, addressLine, receivedLine, problemLine, explanation;
    juce::TextEditor portBox;
    juce::TextButton copyAddressButton { "Copy" }, clearButton { "Clear" }, copyListButton { "Copy list" },
        saveButton { "Save as text file..." };
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscMappingContent)
};
