/*
 * Recolours an alert window's buttons so that one of them stands out. The attach function creates
 * the highlighter, colours the buttons once and registers it with both the window and the desktop.
 * After that, focus changes arrive in globalFocusChanged, which passes them to update while the
 * alert is active. The buttons are gathered afresh at each update, so no list of them is kept.
 */
#include "editor/templates/AlertButtonHighlighter.h"

#include "ui/look/Palette.h"

#include <algorithm>
#include <vector>

namespace
{
juce::Colour accentWithSaturationTimes (float factor)
{
    const auto a = Palette::blueAccent;
    return juce::Colour::fromHSV (a.getHue(), std::min (1.0f, a.getSaturation() * factor), a.getBrightness(),
                                  a.getFloatAlpha());
}

// The alert's own buttons are its direct text-button children, in the order they were added.
std::vector<juce::Button*> buttonsOf (const juce::AlertWindow& alert)
{
    std::vector<juce::Button*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);
    return buttons;
}

// With no Return shortcut registered, a lone button is taken as the default. For none or several
// the result is null, and update then marks no button.
juce::Button* defaultButtonOf (const std::vector<juce::Button*>& buttons)
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    for (auto* b : buttons)
        if (b->isRegisteredForShortcut (returnKey))
            return b;
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

// Must list every colour that update sets, or a button that loses the mark would keep part of it.
constexpr int colourIds[] { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                            juce::ComboBox::outlineColourId, juce::TextButton::textColourOffId,
                            juce::TextButton::textColourOnId };
} // namespace

juce::Colour AlertButtonHighlighter::defaultFill() { return accentWithSaturationTimes (1.0f / 0.9f); }
juce::Colour AlertButtonHighlighter::focusedFill() { return accentWithSaturationTimes (1.0f / 1.3f); }

void AlertButtonHighlighter::attach (juce::AlertWindow& alert)
{
    // No owner holds this pointer; componentBeingDeleted frees the object.
    auto* highlighter = new AlertButtonHighlighter (alert);
    // Marks the default button at once, without waiting for a first focus change.
    highlighter->update (nullptr);
    alert.addComponentListener (highlighter);
    juce::Desktop::getInstance().addFocusChangeListener (highlighter);
}

AlertButtonHighlighter::AlertButtonHighlighter (juce::AlertWindow& a) : alert (&a) {}

AlertButtonHighlighter::~AlertButtonHighlighter()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void AlertButtonHighlighter::update (juce::Component* focused)
{
    const auto buttons = buttonsOf (*alert);
    // Null, or a focused component that is not one of the buttons, such as a text field, is not
    // found and leads to the default button.
    const auto focusedButton = std::find (buttons.begin(), buttons.end(), focused);
    auto* target = focusedButton != buttons.end() ? *focusedButton : defaultButtonOf (buttons);
    const auto colour = focusedButton != buttons.end() ? focusedFill() : defaultFill();

    for (auto* b : buttons)
    {
        if (b == target)
        {
            b->setColour (juce::TextButton::buttonColourId, colour);
            b->setColour (juce::TextButton::buttonOnColourId, colour);
            b->setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
            b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        }
        else
        {
            // Removing the colours lets the button fall back to its look and feel instead of
            // fixing other values.
            for (auto id : colourIds)
                b->removeColour (id);
        }
        b->repaint();
    }
}

void AlertButtonHighlighter::globalFocusChanged (juce::Component* focused)
{
    // The desktop reports focus changes for the whole application, so those arriving while this
    // alert is not in use are ignored.
    const auto active = juce::Component::getCurrentlyModalComponent() == alert
                        || (alert->isVisible() && alert->isShowing()) || alert->isOnDesktop();
    if (active)
        update (focused);
}

void AlertButtonHighlighter::componentBeingDeleted (juce::Component& component)
{
    // Unregistered first, so that the window keeps no pointer to the freed object. No member may
    // be touched after the delete.
    component.removeComponentListener (this);
    delete this;
}
