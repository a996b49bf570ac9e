// The knob factories: every knob becomes a child carrying its parameter ID as component ID, is
// attached to its parameter and registered, and picks its parameter as the MIDI-learn target when
// touched while learning. The envelope arcs show their value in a bubble; an automation ring shows
// its percentage in the knob it surrounds for a second after a drag.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "control/ExternalControlMappings.h"

namespace
{
// Works with any struct that has a label named caption. The caption becomes a child of the owner,
// not of the knob, and lets clicks through to what lies beneath. The font set here is a default
// that some callers replace afterwards.
template <typename Control>
void captionCommon (Control& control, juce::Component& owner, const juce::String& caption)
{
    control.caption.setText (caption, juce::dontSendNotification);
    control.caption.setJustificationType (juce::Justification::centred);
    control.caption.setFont (juce::Font (16.0f, juce::Font::bold));
    control.caption.setInterceptsMouseClicks (false, false);
    owner.addAndMakeVisible (control.caption);
}
} // namespace

// Does nothing unless learning is switched on, so the drag callbacks can call it on every drag
// without a test of their own.
void VeskSamplerAudioProcessorEditor::armMidiLearn (const juce::String& parameterId)
{
    auto& mappings = processor.getExternalControlMappings();
    if (mappings.isLearnEnabled())
        mappings.armLearn (parameterId);
}

// The attachment gives the slider its range, value and text conversion from the parameter, which
// is why none of them is set here. The caption is attached to the slider, so it follows above it
// wherever the layout puts it.
void VeskSamplerAudioProcessorEditor::addKnob (KnobControl& knob, const juce::String& parameterId, const juce::String& caption,
                                               juce::Colour colour)
{
    knob.slider.setComponentID (parameterId);
    addAndMakeVisible (knob.slider);
    captionCommon (knob, *this, caption);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 75, 23);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    knob.caption.attachToComponent (&knob.slider, false);
    knob.attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterId, knob.slider);
    registerControlParameter (&knob.slider, parameterId);
    // parameterId is captured by value because the argument is a reference that may be gone by the
    // time of a drag.
    knob.slider.onDragStart = [this, parameterId] { armMidiLearn (parameterId); };
}

// The same wiring as addKnob, but the knob's fill colour is left alone.
void VeskSamplerAudioProcessorEditor::addTickKnob (TickKnobControl& knob, const juce::String& parameterId, const juce::String& caption)
{
    knob.slider.setComponentID (parameterId);
    addAndMakeVisible (knob.slider);
    captionCommon (knob, *this, caption);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 75, 23);
    knob.caption.attachToComponent (&knob.slider, false);
    knob.attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterId, knob.slider);
    registerControlParameter (&knob.slider, parameterId);
    knob.slider.onDragStart = [this, parameterId] { armMidiLearn (parameterId); };
}

void VeskSamplerAudioProcessorEditor::addCircularKnob (CircularKnobControl& knob, const juce::String& parameterId,
                                                       const juce::String& caption, juce::Colour colour, float hitRadius)
{
    knob.slider.setComponentID (parameterId);
    addAndMakeVisible (knob.slider);
    captionCommon (knob, *this, caption);
    // Has to follow captionCommon, which would otherwise set its larger font again.
    knob.caption.setFont (juce::Font (13.0f, juce::Font::bold));
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    knob.slider.hitRadius = hitRadius;
    // Repeats the text box height of 18 set above, so the two belong together when one changes.
    knob.slider.bottomStripHeight = 18;
    knob.caption.attachToComponent (&knob.slider, false);
    knob.attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterId, knob.slider);
    registerControlParameter (&knob.slider, parameterId);
    knob.slider.onDragStart = [this, parameterId] { armMidiLearn (parameterId); };
}

// The proportion takes the skew out of the value: on a linear range from 0 to 5000, a knob at 1250
// has the proportion 0.25 and reads "2.5".
juce::String VeskSamplerAudioProcessorEditor::arcValueText (juce::Slider& knob)
{
    // Every arc reads 0.0 to 10.0 along its travel, whatever the parameter's unit and skew.
    return juce::String (knob.valueToProportionOfLength (knob.getValue()) * 10.0, 1);
}

// An arc has no text box, so its value is shown by the one bubble that all arcs share.
// envelopeBubbleOwner says whose value it holds, and the callbacks set here test it so that one
// arc does not change or hide the bubble of another.
void VeskSamplerAudioProcessorEditor::addArcKnob (ArcKnobControl& knob, const juce::String& parameterId,
                                                  const juce::String& caption, juce::Colour colour, bool arcOnLeft,
                                                  bool pointerOnRight)
{
    // A reference, so the callbacks below that capture it by reference are bound to the slider
    // itself and not to a local of this method.
    auto& slider = knob.slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRotaryParameters (slider.startAngle, slider.endAngle, true);
    slider.setComponentID (parameterId);
    addAndMakeVisible (slider);
    captionCommon (knob, *this, caption);
    knob.caption.setFont (juce::Font (12.0f, juce::Font::bold));
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    knob.attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterId, slider);
    registerControlParameter (&slider, parameterId);

    // Set after the attachment, which installs a text conversion of its own and would replace this
    // one. The number passed in is ignored; the text comes from the slider's current value.
    slider.textFromValueFunction = [&slider] (double) { return arcValueText (slider); };
    slider.updateText();
    // Also runs when the value changes without the mouse, for example by automation, so a bubble
    // that is showing stays current.
    slider.onValueChange = [this, &slider]
    {
        if (envelopeBubbleOwner == &slider)
        {
            envelopeValueBubble.text = arcValueText (slider);
            envelopeValueBubble.repaint();
        }
    };
    slider.onMouseEnter = [this, &slider, arcOnLeft, pointerOnRight] { showEnvelopeBubble (slider, arcOnLeft, pointerOnRight); };
    // While a button is down the bubble stays, since a drag often leaves the arc; onDragEnd then
    // takes over the hiding.
    slider.onMouseExit = [this, &slider]
    {
        if (envelopeBubbleOwner == &slider && ! slider.isMouseButtonDown())
            hideEnvelopeBubble();
    };
    // A slider has a single drag-start callback, so learning and the bubble share it. Showing the
    // bubble again here also claims it back if another arc took it since the pointer entered.
    slider.onDragStart = [this, &slider, parameterId, arcOnLeft, pointerOnRight]
    {
        armMidiLearn (parameterId);
        showEnvelopeBubble (slider, arcOnLeft, pointerOnRight);
    };
    // With the pointer still on the arc the bubble stays, and onMouseExit hides it later.
    slider.onDragEnd = [this, &slider]
    {
        if (envelopeBubbleOwner == &slider && ! slider.isMouseOver())
            hideEnvelopeBubble();
    };
}

// Places the bubble level with the middle of the master gain knob, beside the arc's outermost
// point. x is the edge that carries the pointer: the bubble, 46 wide, lies left of x when the
// pointer is on its right and right of x otherwise. The knob has to be a direct child of the
// editor, as addArcKnob makes it, because its bounds are combined with those of the gain knob
// without conversion.
void VeskSamplerAudioProcessorEditor::showEnvelopeBubble (ArcSlider& knob, bool arcOnLeft, bool pointerOnRight)
{
    envelopeBubbleOwner = &knob;
    const auto cx = knob.getX() + knob.getWidth() / 2;
    const auto r = (int) knob.radius;
    const auto g = masterGainKnob.slider.getBounds();
    const auto y = g.getY() + g.getHeight() / 2;
    int x;
    if (arcOnLeft)
    {
        // With the pointer on the right the bubble lies outside the arc, 11 pixels away. Otherwise
        // it reaches inwards, and x is raised to at least 46 left of the gain knob, so that the
        // bubble ends no further left than the knob begins. With the gain knob at 300, an x of 240
        // becomes 254 and the bubble spans 254 to 300.
        x = cx - r;
        if (pointerOnRight)
            x -= 11;
        else if (x - 10 < g.getX() - 56)
            x = g.getX() - 46;
    }
    else
    {
        // The mirror image: an inward bubble starts no further right than the gain knob's right
        // edge. With that edge at 400, an x of 470 becomes 446 and the bubble spans 400 to 446.
        x = cx + r;
        if (pointerOnRight)
        {
            if (g.getRight() + 56 < x + 10)
                x = g.getRight() + 46;
        }
        else
            x += 11;
    }
    envelopeValueBubble.text = arcValueText (knob);
    envelopeValueBubble.pointerOnRight = pointerOnRight;
    envelopeValueBubble.setBounds (pointerOnRight ? x - 46 : x, y - 11, 46, 22);
    envelopeValueBubble.setVisible (true);
    // A new text in unchanged bounds would not by itself cause a repaint.
    envelopeValueBubble.repaint();
    envelopeValueBubble.toFront (false);
}

void VeskSamplerAudioProcessorEditor::hideEnvelopeBubble()
{
    // Without an owner, later value changes and mouse exits of the arcs leave the bubble alone.
    envelopeBubbleOwner = nullptr;
    envelopeValueBubble.setVisible (false);
}

// Two sliders share one caption: the ring carries the minimum and the inner knob the maximum. Each
// has its own component ID, attachment and registration, so the two parameters are found and
// learned separately, depending on which slider is dragged.
void VeskSamplerAudioProcessorEditor::addVelocityRangeKnob (VelocityRangeKnob& knob, const juce::String& minimumId,
                                                            const juce::String& maximumId, const juce::String& caption)
{
    addAndMakeVisible (knob);
    knob.caption.setText (caption, juce::dontSendNotification);
    knob.caption.setJustificationType (juce::Justification::centred);
    knob.caption.setFont (juce::Font (16.0f, juce::Font::bold));
    knob.caption.attachToComponent (&knob, false);
    knob.caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (knob.caption);
    knob.ring.setComponentID (minimumId);
    knob.innerKnob.setComponentID (maximumId);
    knob.minAttachment = std::make_unique<SliderAttachment> (processor.parameters, minimumId, knob.ring);
    knob.maxAttachment = std::make_unique<SliderAttachment> (processor.parameters, maximumId, knob.innerKnob);
    registerControlParameter (&knob.ring, minimumId);
    registerControlParameter (&knob.innerKnob, maximumId);
    knob.ring.onDragStart = [this, minimumId] { armMidiLearn (minimumId); };
    knob.innerKnob.onDragStart = [this, maximumId] { armMidiLearn (maximumId); };
}

// The attachment goes into the caller's slot. The callbacks keep references to ring, inner and
// display, so these must live as long as the ring can call them.
void VeskSamplerAudioProcessorEditor::addAutomationRing (AutomationChanceRingSlider& ring, TickKnobControl& inner,
                                                         AutomationTarget target, std::unique_ptr<SliderAttachment>& slot,
                                                         RingDisplay& display)
{
    ring.setTooltip ("Automation % - how often a Loop on this control plays each cycle. Right-click to edit the "
                     "automation. An amber dot means you took the knob over: click the dot, or right-click > Resume "
                     "Automation, to hand it back.");
    addAndMakeVisible (ring);
    // Whatever is not one of the three named targets gets the pan parameter, so a new target needs
    // a case of its own here.
    const char* id = target == AutomationTarget::Cutoff      ? "generativeFilterCutoffAutomationChance"
                     : target == AutomationTarget::Resonance ? "generativeFilterResonanceAutomationChance"
                     : target == AutomationTarget::Volume    ? "generativeVolumeAutomationChance"
                                                             : "generativePanAutomationChance";
    slot = std::make_unique<SliderAttachment> (processor.parameters, id, ring);
    ring.onEditAutomation = [this, target, &ring] { showAutomationLaneEditor (target, ring); };
    ring.onResumeAutomation = [this, target] { processor.resumeAutomation (target); };
    wireRingDisplay (ring, inner, display);
}

// The ring borrows the inner knob's text by swapping its text function, and display remembers the
// original. Each drag start and end raises the generation, so only the wait begun by the latest
// drag end may restore it. For example, a first drag ends at generation 2; a second starts within
// the second and makes it 3, so the first wait finds 3 instead of 2 and does nothing.
void VeskSamplerAudioProcessorEditor::wireRingDisplay (AutomationChanceRingSlider& ring, TickKnobControl& inner,
                                                       RingDisplay& display)
{
    auto& knob = inner.slider;
    auto showRingValue = [&ring, &knob]
    {
        // A ring value of 0.35 reads "35 %". The knob's own value has not changed, so updateText
        // is needed to show the new text.
        knob.textFromValueFunction = [&ring] (double) { return juce::String (juce::roundToInt (ring.getValue() * 100.0)) + " %"; };
        knob.updateText();
    };
    ring.onDragStart = [&display, &knob, showRingValue]
    {
        // A drag that starts while the percentage is still showing must not save again: it would
        // store the percentage function as the original, and the knob's own text would never
        // return.
        if (! display.showingRing)
            display.savedTextFromValue = knob.textFromValueFunction;
        display.showingRing = true;
        ++display.generation;
        showRingValue();
    };
    // Outside a drag and the second after it, a change of the ring leaves the knob's text alone.
    ring.onValueChange = [&display, showRingValue]
    {
        if (display.showingRing)
            showRingValue();
    };
    ring.onDragEnd = [this, &display, &knob]
    {
        // The wait runs on the window's clock and does nothing once the window is gone.
        const auto generation = ++display.generation;
        dialogSeam.callAfter (1000, [safe = juce::Component::SafePointer<juce::Component> (this), &display, &knob, generation]
        {
            // safe is tested first because display and knob are plain references that may be
            // touched only while the window exists.
            if (safe == nullptr || display.generation != generation)
                return;
            display.showingRing = false;
            knob.textFromValueFunction = display.savedTextFromValue;
            knob.updateText();
        });
    };
}
