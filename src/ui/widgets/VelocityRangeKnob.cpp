/*
 * Lets the user set a velocity range with two concentric rotary sliders or by typing into the
 * label below them. The sliders hold the values: a change in either rewrites the label silently,
 * while an edit of the label is parsed and pushed into both sliders, or answered with an alert and
 * undone. Either slider may hold the lower end, so the text is sorted for display.
 */
#include "ui/widgets/VelocityRangeKnob.h"

#include "ui/look/Palette.h"

namespace
{
// A run of ASCII digits, saturating far above any velocity so that a long paste can't wrap into
// range. Nothing for an empty text or any other character (other scripts' digits included).
std::optional<int> plainNumber (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at every digit keeps the next step within int: at most 1000000 * 10 + 9. Leading
        // zeros are harmless, "007" being 7.
        value = juce::jmin (value * 10 + (int) (c - '0'), 1000000);
    }
    return value;
}
} // namespace

VelocityRangeKnob::VelocityRangeKnob()
{
    ring.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    innerKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (ring);
    addAndMakeVisible (innerKnob);

    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (16.0f, juce::Font::bold));

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font (14.0f));
    valueLabel.setColour (juce::Label::textColourId, Palette::text);
    valueLabel.setColour (juce::Label::backgroundColourId, Palette::nearBlack);
    valueLabel.setColour (juce::Label::outlineColourId, Palette::outline);
    // One click or two opens the editor; the final false makes losing focus commit the text
    // instead of dropping it.
    valueLabel.setEditable (true, true, false);
    addAndMakeVisible (valueLabel);

    ring.onValueChange = [this] { updateValueText(); };
    innerKnob.onValueChange = [this] { updateValueText(); };
    valueLabel.onTextChange = [this] { typedEntry(); };
    updateValueText();
}

VelocityRangeKnob::~VelocityRangeKnob()
{
    // The alert runs this module's code; it must not outlive the knob (a host may unload the
    // plug-in after closing the editor).
    if (invalidAlert != nullptr)
    {
        invalidAlert->exitModalState (0);
        invalidAlert.reset();
    }
    // Released before any member is destroyed, whatever order they are declared in.
    minAttachment.reset();
    maxAttachment.reset();
}

void VelocityRangeKnob::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto h = juce::jmin (H, 23);
    valueLabel.setBounds (0, H - h, W, h);

    // Both sliders share one square above the label, innerKnob in front because it was added
    // later, and the radii divide it. At 80 x 103 the square is 80 wide and c is 40: ringRadius is
    // 35.2, the ring's hit band runs from 24.8 to 40.8, and innerKnob's radius is 24. Under 23 px
    // of height the label takes everything and the square is empty.
    const auto A = H - h;
    const auto s = juce::jmax (0, juce::jmin (A, W));
    const auto c = (float) s / 2.0f;
    const auto square = juce::Rectangle<int> (juce::roundToInt ((float) (W / 2) - c), juce::roundToInt ((float) (A / 2) - c), s, s);
    ring.setBounds (square);
    innerKnob.setBounds (square);

    ring.ringRadius = c * 0.88f;
    ring.innerHitRadius = c * 0.62f;
    ring.outerHitRadius = c * 1.02f;
    innerKnob.radius = c * 0.6f;
}

void VelocityRangeKnob::colourChanged()
{
    // Children don't inherit a parent's colours by default, so a fill set on this component is
    // copied to both. Without one they keep their own.
    if (! isColourSpecified (juce::Slider::rotarySliderFillColourId))
        return;
    const auto fill = findColour (juce::Slider::rotarySliderFillColourId);
    ring.setColour (juce::Slider::rotarySliderFillColourId, fill);
    innerKnob.setColour (juce::Slider::rotarySliderFillColourId, fill);
}

void VelocityRangeKnob::updateValueText()
{
    const auto a = (int) ring.getValue(), b = (int) innerKnob.getValue();
    const auto lo = juce::jmin (a, b), hi = juce::jmax (a, b);
    // Sent without notification, since onTextChange would feed the text back through typedEntry.
    // Values 90 and 30 show as "30-90", two of 64 as "64".
    valueLabel.setText (lo == hi ? juce::String (lo) : juce::String (lo) + "-" + juce::String (hi), juce::dontSendNotification);
}

std::optional<std::pair<int, int>> VelocityRangeKnob::parseTypedRange (const juce::String& typed)
{
    const auto text = typed.trim();
    // Splits at the first dash: "64" sets both ends, and "90-30" keeps its typed order. "-5" fails
    // on its empty first part, "1-2-3" on the second part "2-3".
    const auto dash = text.indexOfChar ('-');
    std::optional<int> first, second;
    if (dash < 0)
    {
        first = second = plainNumber (text);
    }
    else
    {
        first = plainNumber (text.substring (0, dash).trim());
        second = plainNumber (text.substring (dash + 1).trim());
    }
    const auto inRange = [] (const std::optional<int>& v) { return v.has_value() && *v >= lowestVelocity && *v <= highestVelocity; };
    if (! inRange (first) || ! inRange (second))
        return std::nullopt;
    return std::pair<int, int> { *first, *second };
}

void VelocityRangeKnob::typedEntry()
{
    const auto range = parseTypedRange (valueLabel.getText());
    if (! range.has_value())
    {
        showInvalidAlert();
        // Puts the sliders' values back in place of the rejected text; the alert doesn't block, so
        // this happens at once.
        updateValueText();
        return;
    }
    ring.setValue (range->first, juce::sendNotificationSync);
    innerKnob.setValue (range->second, juce::sendNotificationSync);
    // Needed when the sliders already hold the typed values and report no change: " 30 - 90 "
    // still becomes "30-90".
    updateValueText();
}

void VelocityRangeKnob::showInvalidAlert()
{
    if (invalidAlert != nullptr)
        invalidAlert->exitModalState (0);
    invalidAlert = std::make_unique<juce::AlertWindow> ("Invalid Velocity", "Velocity Range: 1 to 127",
                                                        juce::MessageBoxIconType::WarningIcon);
    invalidAlert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    // Identifies this alert to its callback, which may run after a newer one has replaced it and
    // must then leave the newer one alone. The last argument, false, leaves deletion to
    // invalidAlert, and the SafePointer is null once the knob is gone.
    auto* shown = invalidAlert.get();
    invalidAlert->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<VelocityRangeKnob> (this), shown] (int)
    {
        if (auto* knob = safe.getComponent())
            if (knob->invalidAlert.get() == shown)
                knob->invalidAlert.reset();
    }), false);
}
