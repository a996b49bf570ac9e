#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's measure counter: "MEASURE" over the current measure, with the loop's length in the
// title while a loop runs. The owner sets both values and repaints.
class MeasureCounterDisplay : public juce::Component, public juce::SettableTooltipClient
{
public:
    int measure = 0;    // 1-based; 0 or less is none
    int loopLength = 0; // measures of the loop; 0 is none

    juce::String titleText() const;
    void paint (juce::Graphics& g) override;
};

// The part readout that looks like a drop-down: a box, the text and a chevron that lights while
// the pointer is over it. Clicks are its owner's.
class PartReadoutLabel : public juce::Label
{
public:
    PartReadoutLabel();

    float arrowX = 0.0f, arrowY = 0.0f, arrowWidth = 0.0f, arrowHeight = 0.0f;
    bool hovered = false;
    bool showsDropDown = true;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
};

// A combo box whose pop-up closes on any new press outside it, wherever it lands.
class ClickAwayComboBox : public juce::ComboBox, private juce::Timer
{
public:
    // The live mouse: whether any button is down now and where the pointer is on screen.
    struct Mouse
    {
        std::function<bool()> anyButtonDown;
        std::function<juce::Point<int>()> screenPosition;
    };

    ClickAwayComboBox();
    ~ClickAwayComboBox() override;

    void setMouse (Mouse m) { mouse = std::move (m); }

    void showPopup() override;
    // One look at the mouse, as the 16 ms timer takes it.
    void checkForClickAway();

    bool buttonWasDown = false;

private:
    void timerCallback() override { checkForClickAway(); }

    Mouse mouse;
};

// The banner that asks to confirm an imported instrument; hidden until its owner shows it.
class ImportConfirmationBanner : public juce::Component
{
public:
    ImportConfirmationBanner();
    ~ImportConfirmationBanner() override;

    std::function<void()> onConfirm, onDiscard, onPitchUp, onPitchDown;

    juce::Label message;
    juce::TextButton confirmButton { "Confirm & Save" };
    juce::TextButton discardButton { "Discard" };
    juce::TextButton pitchUpButton { "Pitch +1" };
    juce::TextButton pitchDownButton { "Pitch -1" };

    void paint (juce::Graphics& g) override;
    void resized() override;
};
