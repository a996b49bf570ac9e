/*
 * Tests a knob that holds a velocity range in two sliders, an outer ring and an inner one, and
 * shows it in an editable label. The parser is tried on its own first, then through the label's
 * editor, where refused text leaves both sliders alone, restores the label and opens a modal
 * alert. The remaining tests cover how that alert is freed and how the ring takes the knob's
 * colour.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/widgets/VelocityRangeKnob.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

TEST (VelocityRangeKnob, TypedRanges)
{
    struct Case
    {
        juce::String typed;
        std::optional<std::pair<int, int>> range;
    };
    const juce::String tenThousandDigits = juce::String::repeatedString ("1", 10000);
    // Accepted is one number or two joined by a single hyphen, each from 1 to 127, with spaces
    // around the numbers but not inside them. One number gives a range with equal ends. Signs and
    // digits outside ASCII are refused.
    const Case cases[] = {
        { "60-99", std::pair { 60, 99 } },
        { "99-60", std::pair { 99, 60 } },        // in the order typed
        { "  64 ", std::pair { 64, 64 } },
        { " 60 - 99 ", std::pair { 60, 99 } },
        { "1-127", std::pair { 1, 127 } },
        { "007", std::pair { 7, 7 } },
        { "0-127", std::nullopt },
        { "1-128", std::nullopt },
        { "0", std::nullopt },
        { "128", std::nullopt },
        { "-5", std::nullopt },
        { "60-", std::nullopt },
        { "a-b", std::nullopt },
        { "60 - 99x", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "60-99-100", std::nullopt },
        { "+60", std::nullopt },
        { "6 0", std::nullopt },
        { "4294967360", std::nullopt },           // wraps to 64 in a 32-bit parse
        { "1-4294967297", std::nullopt },
        { tenThousandDigits, std::nullopt },
        { juce::String (juce::CharPointer_UTF8 ("\xd9\xa6\xd9\xa4")), std::nullopt },   // Arabic-Indic 64
        { juce::String (juce::CharPointer_UTF8 ("\xef\xbc\x96\xef\xbc\x94")), std::nullopt },   // full-width 64
    };
    for (const auto& c : cases)
        EXPECT_EQ (VelocityRangeKnob::parseTypedRange (c.typed), c.range) << c.typed.substring (0, 40);
}

namespace
{
struct Knob
{
    VelocityRangeKnob knob;

    Knob()
    {
        for (auto* s : { static_cast<juce::Slider*> (&knob.ring), static_cast<juce::Slider*> (&knob.innerKnob) })
            s->setRange (1.0, 127.0, 1.0);
        knob.setSize (120, 143);
    }

    void type (const juce::String& text)
    {
        knob.valueLabel.showEditor();
        auto* editor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        // False keeps the typed text, so closing the editor commits it as Return would.
        knob.valueLabel.hideEditor (false);
    }
};

juce::AlertWindow* openAlert()
{
    // Index 0 is the modal component on top; the cast gives null when there is none or it isn't an
    // alert.
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return dynamic_cast<juce::AlertWindow*> (modal);
}
} // namespace

TEST (VelocityRangeKnob, ShowsTheRangeSmallerFirst)
{
    Knob k;
    struct Case
    {
        double ring, inner;
        const char* shown;
    };
    const Case cases[] = { { 60, 99, "60-99" }, { 99, 60, "60-99" }, { 100, 100, "100" }, { 1, 127, "1-127" } };
    for (const auto& c : cases)
    {
        k.knob.ring.setValue (c.ring, juce::sendNotificationSync);
        k.knob.innerKnob.setValue (c.inner, juce::sendNotificationSync);
        EXPECT_EQ (k.knob.valueLabel.getText(), c.shown);
    }
}

TEST (VelocityRangeKnob, RefusedTextAlertsAndRevertsAndTheKnobClosesItsAlert)
{
    auto k = std::make_unique<Knob>();
    k->knob.ring.setValue (60, juce::sendNotificationSync);
    k->knob.innerKnob.setValue (99, juce::sendNotificationSync);
    juce::Component::SafePointer<juce::AlertWindow> alert;
    // The second refusal comes while the first alert is still open, so the count of one below
    // shows that alerts don't pile up.
    for (const auto* refused : { "0-127", "60-99-100" })
    {
        k->type (refused);
        EXPECT_EQ (k->knob.ring.getValue(), 60.0);
        EXPECT_EQ (k->knob.innerKnob.getValue(), 99.0);
        EXPECT_EQ (k->knob.valueLabel.getText(), "60-99");
        alert = openAlert();
        ASSERT_NE (alert.getComponent(), nullptr);
        EXPECT_EQ (alert->getName(), "Invalid Velocity");
        EXPECT_EQ (alert->getNumButtons(), 1);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);   // one alert at a time
    }

    // The knob goes (as with the editor) while its alert is open: the alert goes with it.
    k.reset();
    // Checked before the pump: the alert has to be deleted along with the knob, not by a later
    // message.
    EXPECT_EQ (alert.getComponent(), nullptr);
    pump (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (VelocityRangeKnob, DismissingTheAlertFreesIt)
{
    Knob k;
    k.type ("abc");
    juce::Component::SafePointer<juce::AlertWindow> alert (openAlert());
    ASSERT_NE (alert.getComponent(), nullptr);
    // Ends the modal state as a button press would; the alert is freed through the message loop,
    // hence the pump.
    alert->exitModalState (0);
    pump (50);
    EXPECT_EQ (alert.getComponent(), nullptr);
}

// The owner colours the whole knob by its own fill colour: the ring is drawn in it, and follows
// it when it changes (the editor gives the knob the selected part's colour).
TEST (VelocityRangeKnob, TheRingWearsTheColourGivenToTheKnob)
{
    // Declared before the knob so that it is destroyed after it: the knob refers to it until the
    // last line of the test clears it.
    VeskLookAndFeel look;
    Knob k;
    k.knob.setLookAndFeel (&look);
    // The ring's left point, 0.88 of the half side out from the centre of the 120 px square.
    const juce::Point<float> onRing (60.0f - 0.88f * 60.0f, 60.0f);
    for (const auto colour : { juce::Colour (0xff00ff00), juce::Colour (0xffff4080) })
    {
        SCOPED_TRACE (colour.toDisplayString (true));
        k.knob.setColour (juce::Slider::rotarySliderFillColourId, colour);
        const auto image = snapshot (k.knob);
        const auto ring = at (image, onRing.x, onRing.y);
        // Alpha is forced to full to compare the colour alone; how opaque the ring is gets its own
        // check.
        EXPECT_TRUE (near (ring.withAlpha ((juce::uint8) 255), colour, 8)) << ring.toDisplayString (true);
        EXPECT_GT (ring.getAlpha(), 150);
    }
    k.knob.setLookAndFeel (nullptr);
}
