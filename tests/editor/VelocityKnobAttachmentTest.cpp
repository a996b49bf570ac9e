/*
 * Drives the velocity range knob with simulated mouse drags and typed text, then reads the outcome
 * from the processor's two parameters and the knob's label. A fixture ties the ring to the minimum
 * and the inner knob to the maximum, then sets 60 and 99 through the parameters, so each test
 * starts from a known pair. Parameter changes reach the sliders through the message loop, so
 * setting a value pumps it before anything is checked.
 */
#include "ui/WidgetTestSupport.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/widgets/VelocityRangeKnob.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
// The generative velocity knob bound to a real processor's two parameters, as the editor binds it.
struct BoundKnob
{
    // Declared before the knob, so it is destroyed after it and the parameters outlive the sliders
    // bound to them.
    VeskSamplerAudioProcessor processor;
    juce::Component parent;
    VelocityRangeKnob knob;

    BoundKnob()
    {
        knob.minAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, "generativeVelocityMin", knob.ring);
        knob.maxAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, "generativeVelocityMax", knob.innerKnob);
        parent.setSize (120, 143);
        parent.setVisible (true);
        parent.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 120, 143);
        set ("generativeVelocityMin", 60);
        set ("generativeVelocityMax", 99);
    }

    ~BoundKnob()
    {
        // The attachments refer to both sliders and parameters, so they are released while both
        // still exist.
        knob.minAttachment.reset();
        knob.maxAttachment.reset();
    }

    void set (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        pump (10);   // attachments follow asynchronously
    }

    int value (const char* id) const { return juce::roundToInt (processor.parameters.getRawParameterValue (id)->load()); }
    int minimum() const { return value ("generativeVelocityMin"); }
    int maximum() const { return value ("generativeVelocityMax"); }

    void type (const juce::String& text)
    {
        knob.valueLabel.showEditor();
        auto* editor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        // False means the typed text is not discarded: closing the editor commits it to the label.
        knob.valueLabel.hideEditor (false);
    }

    // A press on the topmost component at a point of the knob, a vertical drag and a release.
    void dragAt (juce::Point<int> from, int up)
    {
        auto* target = parent.getComponentAt (from);
        ASSERT_NE (target, nullptr);
        // The drag takes points relative to its target; y grows downwards, so an upward move is
        // subtracted.
        const auto local = target->getLocalPoint (&parent, from).toFloat();
        drag (*target, local, local - juce::Point<float> (0.0f, (float) up));
    }
};

void closeAlerts()
{
    // Each exit takes the front component off the active list, so the loop ends; the pump then
    // lets pending modal callbacks run.
    while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        modal->exitModalState (0);
    pump (20);
}
} // namespace

TEST (VelocityKnobAttachment, RingDragsTheMinimumAndTheInnerKnobTheMaximum)
{
    BoundKnob k;
    EXPECT_EQ (k.knob.valueLabel.getText(), "60-99");

    k.dragAt ({ 60, 60 - 50 }, 30);   // on the ring band (distance 50)
    EXPECT_GT (k.minimum(), 60);
    EXPECT_EQ (k.maximum(), 99);

    const auto minimum = k.minimum();
    k.dragAt ({ 60, 60 + 20 }, -30);   // on the inner knob: down lowers it
    EXPECT_EQ (k.minimum(), minimum);
    EXPECT_LT (k.maximum(), 99);

    const auto maximum = k.maximum();
    k.dragAt ({ 60 - 37, 60 }, 30);   // the gap: neither moves
    EXPECT_EQ (k.minimum(), minimum);
    EXPECT_EQ (k.maximum(), maximum);
}

TEST (VelocityKnobAttachment, TypedRangesWriteBothParametersOrNeither)
{
    struct Case
    {
        const char* typed;
        int minimum, maximum;   // -1: refused, both left as they were (60, 99)
        const char* shown;
    };
    // 4294967360 is 2^32 + 64, so a parse that wrapped to 32 bits would take it for 64. 99-60 is
    // stored in the order typed; only the label sorts it.
    const Case cases[] = {
        { "99-60", 99, 60, "60-99" },
        { " 64 ", 64, 64, "64" },
        { "1-127", 1, 127, "1-127" },
        { "0-127", -1, -1, "60-99" },
        { "1-128", -1, -1, "60-99" },
        { "60-99-100", -1, -1, "60-99" },
        { "4294967360", -1, -1, "60-99" },
        { "", -1, -1, "60-99" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        BoundKnob k;
        k.type (c.typed);
        const auto refused = c.minimum < 0;
        EXPECT_EQ (k.minimum(), refused ? 60 : c.minimum);
        EXPECT_EQ (k.maximum(), refused ? 99 : c.maximum);
        EXPECT_EQ (k.knob.valueLabel.getText(), c.shown);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), refused ? 1 : 0);
        // An alert left open would be counted in the next case, which may expect none.
        closeAlerts();
    }
}
