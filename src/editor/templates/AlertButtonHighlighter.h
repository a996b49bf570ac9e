#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Marks the button an alert window will answer with: the default (Return) button in a deeper
// accent while no button has the keyboard focus, else the focused button in a paler one. It
// lives exactly as long as its alert window: `attach` creates it, and it deletes itself, taking
// its desktop listener with it, when the window is deleted.
class AlertButtonHighlighter final : private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    // Call after the buttons were added and before the window is shown.
    static void attach (juce::AlertWindow& alert);

    // Colours the buttons for this focused component (null for none).
    void update (juce::Component* focused);

    // The default button's fill (deeper) and a focused button's (paler).
    static juce::Colour defaultFill();
    static juce::Colour focusedFill();

private:
    explicit AlertButtonHighlighter (juce::AlertWindow& alert);
    ~AlertButtonHighlighter() override;

    void globalFocusChanged (juce::Component* focused) override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::AlertWindow* alert;

    JUCE_DECLARE_NON_COPYABLE (AlertButtonHighlighter)
};
