/*
 * Draws and runs four small controls, each independent of the others. Two of them, the measure
 * counter and the part readout, work out their layout from the current size on every paint; the
 * readout's paint also stores the arrow geometry that its mouse handling needs before it reports a
 * hover. The combo box polls the mouse on a timer from the moment its pop-up opens until a tick
 * finds it closed. The import banner turns button clicks into callbacks and hides itself after a
 * confirm or a discard.
 */
#include "ui/widgets/SmallDisplays.h"

#include "ui/look/Palette.h"

#include <algorithm>

//==================================================================================================
juce::String MeasureCounterDisplay::titleText() const
{
    // Pads to two digits without cutting longer numbers: a loop of 4 gives "L04", one of 100 gives
    // "L100". A loop length is ignored while there is no current measure.
    if (measure > 0 && loopLength > 0)
        return "MEASURE  L" + juce::String (loopLength).paddedLeft ('0', 2);
    return "MEASURE";
}

void MeasureCounterDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset puts the 1 px outline inside the bounds; the clamps keep a tiny
    // component from getting a negative size.
    const juce::Rectangle<float> box (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
    g.setColour (Palette::panel.withAlpha ((juce::uint8) 140));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (Palette::white.withAlpha ((juce::uint8) 46));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    // The title takes up to 13 px first and the number gets the rest: at height 60, inner is 48
    // and the number has 35 px from y = 19; at height 20 the title takes all 8.
    const auto inner = std::max (0, getHeight() - 12);
    const auto titleHeight = std::min (inner, 13);
    g.setColour (Palette::white.withAlpha ((juce::uint8) 140));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (titleText(), juce::Rectangle<int> (2, 6, std::max (0, getWidth() - 4), titleHeight),
                juce::Justification::centred, true);

    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.setColour (measure > 0 ? Palette::white : Palette::white.withAlpha ((juce::uint8) 102));
    g.drawText (measure > 0 ? juce::String (measure) : juce::String ("--"),
                juce::Rectangle<int> (2, 6 + titleHeight, std::max (0, getWidth() - 4), inner - titleHeight),
                juce::Justification::centred, false);
}

//==================================================================================================
PartReadoutLabel::PartReadoutLabel() : juce::Label (juce::String(), juce::String())
{
    // Top, left, bottom, right: the 32 px on the right keep the text clear of the chevron, which
    // paint starts about 24 px from that edge.
    setBorderSize (juce::BorderSize<int> (0, 12, 0, 32));
}

void PartReadoutLabel::paint (juce::Graphics& g)
{
    if (showsDropDown)
    {
        const auto w = std::max (0.0f, (float) getWidth() - 1.0f);
        const auto h = std::max (0.0f, (float) getHeight() - 6.0f);
        const juce::Rectangle<float> box (0.5f, 3.0f, w, h);
        auto& lf = getLookAndFeel();
        g.setColour (lf.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (box, 3.0f);
        auto outline = lf.findColour (juce::ComboBox::outlineColourId);
        if (hovered)
            outline = outline.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (outline.getAlpha() * 1.6f)));
        g.setColour (outline);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        // At 120 x 30 the box is 119 x 24, so the arrow starts at x = 95.5 and y = 12.5, which
        // centres its 5 px height on the box's middle at y = 15.
        arrowX = w + 0.5f - 24.0f;
        arrowY = h / 2.0f + 3.0f - 2.5f;
        arrowWidth = 9.0f;
        arrowHeight = 5.0f;
    }

    // Drawn after the box, which would otherwise cover the text.
    getLookAndFeel().drawLabel (g, *this);

    if (showsDropDown && getText().isNotEmpty())
    {
        juce::Path chevron;
        chevron.startNewSubPath (arrowX, arrowY);
        chevron.lineTo (arrowX + 4.5f, arrowY + 5.0f);
        chevron.lineTo (arrowX + 9.0f, arrowY);
        auto arrow = getLookAndFeel().findColour (juce::ComboBox::arrowColourId);
        if (hovered)
            arrow = arrow.withBrightness (std::min (1.0f, arrow.getBrightness() * 1.6f));
        g.setColour (arrow);
        g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void PartReadoutLabel::mouseMove (const juce::MouseEvent& e)
{
    // The whole label counts as the hover area, not just the arrow. The arrow size stays 0 until
    // the first paint with showsDropDown set, so nothing lights up before then.
    const auto over = showsDropDown && arrowWidth > 0.0f && arrowHeight > 0.0f && getLocalBounds().contains (e.getPosition());
    if (over == hovered)
        return;
    hovered = over;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PartReadoutLabel::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

//==================================================================================================
ClickAwayComboBox::ClickAwayComboBox() : juce::ComboBox (juce::String())
{
    // Reads the buttons' state at this moment instead of the one kept from the last event, since a
    // press outside the application's windows brings it no event. Both functions are called
    // without a check, so a replacement given to setMouse must fill both.
    mouse.anyButtonDown = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(); };
    mouse.screenPosition = [] { return juce::Desktop::getMousePosition(); };
}

ClickAwayComboBox::~ClickAwayComboBox()
{
    stopTimer();
}

void ClickAwayComboBox::showPopup()
{
    juce::ComboBox::showPopup();
    // The press that opened the pop-up may still be held; recording it here keeps the first tick
    // from taking it for a new one.
    buttonWasDown = mouse.anyButtonDown();
    startTimer (16);
}

void ClickAwayComboBox::checkForClickAway()
{
    if (! isPopupActive())
    {
        stopTimer();
        return;
    }
    const auto down = mouse.anyButtonDown();
    // Only a change from up to down counts: a button held since opening does nothing, its release
    // clears buttonWasDown, and the next press is tested.
    if (down && ! buttonWasDown)
    {
        // A press inside the front modal component is left for the menu to handle. The dismissal
        // closes every open menu, not just this box's.
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu != nullptr && ! menu->getScreenBounds().contains (mouse.screenPosition()))
            juce::PopupMenu::dismissAllActiveMenus();
    }
    buttonWasDown = down;
}

//==================================================================================================
ImportConfirmationBanner::ImportConfirmationBanner()
{
    message.setJustificationType (juce::Justification::centredLeft);
    message.setFont (juce::Font (14.0f));
    message.setColour (juce::Label::textColourId, Palette::white);
    // Keeps a long message from being squeezed horizontally to fit.
    message.setMinimumHorizontalScale (1.0f);

    confirmButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4fd3ac));
    // The button stays toggled on so that it is drawn in its "on" colour; clicks must not toggle
    // it, or the accent would vanish.
    confirmButton.setClickingTogglesState (false);
    confirmButton.setToggleState (true, juce::dontSendNotification);

    // The callback runs before the banner hides, and the handler still uses the banner afterwards,
    // so a callback must not delete it. The same holds for discard.
    confirmButton.onClick = [this]
    {
        if (onConfirm)
            onConfirm();
        setVisible (false);
    };
    discardButton.onClick = [this]
    {
        if (onDiscard)
            onDiscard();
        setVisible (false);
    };
    // Both pitch buttons leave the banner open, so the pitch can be stepped repeatedly before
    // deciding.
    pitchUpButton.onClick = [this]
    {
        if (onPitchUp)
            onPitchUp();
    };
    pitchDownButton.onClick = [this]
    {
        if (onPitchDown)
            onPitchDown();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &message, &confirmButton, &discardButton, &pitchUpButton, &pitchDownButton })
        addAndMakeVisible (c);
    setVisible (false);
}

ImportConfirmationBanner::~ImportConfirmationBanner() = default;

void ImportConfirmationBanner::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xf01b1e25));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (juce::Colour (0xff9b7bff));
    // Inset by half the 1.5 px stroke so that the border isn't clipped at the edges.
    g.drawRoundedRectangle ({ 0.75f, 0.75f, std::max (0.0f, w - 1.5f), std::max (0.0f, h - 1.5f) }, 8.0f, 1.5f);
}

void ImportConfirmationBanner::resized()
{
    // Buttons are cut from the right in list order, so discard is outermost. At width 600 the area
    // is 572: 380 go to the buttons, which use 370, and the message gets 192 less a 10 px gap. At
    // width 300 the buttons take all 272, pitch up shrinks to 52, and pitch down and the message
    // get no width.
    auto area = juce::Rectangle<int> (14, 8, std::max (0, getWidth() - 28), std::max (0, getHeight() - 16));
    auto buttons = area.removeFromRight (std::min (area.getWidth(), 380));
    for (auto [button, width] : { std::pair<juce::TextButton*, int> { &discardButton, 90 }, { &confirmButton, 130 },
                                  { &pitchUpButton, 75 }, { &pitchDownButton, 75 } })
        button->setBounds (buttons.removeFromRight (std::min (width, buttons.getWidth())).reduced (4));
    message.setBounds (area.withWidth (std::max (0, area.getWidth() - 10)));
}
