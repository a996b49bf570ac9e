#include "EditorTestSupport.h"
#include "RecordingDialogSeam.h"

#include "control/ExternalControlMappings.h"

using namespace EditorTest;

namespace
{
juce::String shownText (juce::Slider& s) { return s.getTextFromValue (s.getValue()); }

void setNormalised (Window& w, const juce::String& id, float value)
{
    w.processor->parameters.getParameter (id)->setValueNotifyingHost (value);
    WidgetTest::pump (40);
}
} // namespace

// Every envelope arc reads 0.0 at its parameter's minimum and 10.0 at its maximum.
TEST (EditorFactories, ArcsReadZeroToTen)
{
    Window w (demoProcessor());
    for (const auto* id : { "attack", "decay", "sustain", "release" })
    {
        auto* arc = w.slider (id);
        ASSERT_NE (arc, nullptr);
        setNormalised (w, id, 0.0f);
        EXPECT_EQ (shownText (*arc), "0.0") << id;
        setNormalised (w, id, 1.0f);
        EXPECT_EQ (shownText (*arc), "10.0") << id;
        setNormalised (w, id, 0.5f);
        EXPECT_EQ (shownText (*arc), juce::String (arc->valueToProportionOfLength (arc->getValue()) * 10.0, 1)) << id;
    }
}

// Hovering an arc shows the value bubble beside it, pointing at it; leaving hides it, and a drag
// keeps it up until it ends off the knob.
TEST (EditorFactories, TheEnvelopeBubbleSitsBesideItsArc)
{
    Window w (demoProcessor());
    auto* bubble = w.first<ArcValueBubble>();
    ASSERT_NE (bubble, nullptr);
    EXPECT_FALSE (bubble->isVisible());
    const struct
    {
        const char* id;
        juce::Rectangle<int> bounds;
        bool pointerOnRight;
    } cases[] = {
        { "attack", { 354, 423, 46, 22 }, true },  // 11 px beyond the arc's leftmost point
        { "decay", { 477, 423, 46, 22 }, false },  // held 46 px left of the centre knob
        { "sustain", { 718, 423, 46, 22 }, true }, // held 46 px right of the centre knob
        { "release", { 840, 423, 46, 22 }, false },
    };
    for (const auto& c : cases)
    {
        auto* arc = dynamic_cast<ArcSlider*> (w.slider (c.id));
        ASSERT_NE (arc, nullptr);
        const auto centre = arc->getLocalBounds().getCentre().toFloat();
        arc->mouseEnter (WidgetTest::mouseEvent (*arc, centre, {}));
        EXPECT_TRUE (bubble->isVisible()) << c.id;
        EXPECT_EQ (bubble->getBounds(), c.bounds) << c.id;
        EXPECT_EQ (bubble->pointerOnRight, c.pointerOnRight) << c.id;
        EXPECT_EQ (bubble->text, shownText (*arc)) << c.id;
        EXPECT_GT (w.indexOf (bubble), w.indexOf (w.byId ("masterGain"))) << "above the knobs";
        arc->mouseExit (WidgetTest::mouseEvent (*arc, centre, {}));
        EXPECT_FALSE (bubble->isVisible()) << c.id;

        // A drag shows it, its value follows, and it goes when the drag ends away from the knob.
        arc->mouseDown (WidgetTest::mouseEvent (*arc, centre, WidgetTest::left));
        EXPECT_TRUE (bubble->isVisible()) << c.id;
        arc->mouseDrag (WidgetTest::mouseEvent (*arc, centre.translated (0, -60), WidgetTest::left, 1, centre));
        EXPECT_EQ (bubble->text, shownText (*arc)) << c.id;
        arc->mouseUp (WidgetTest::mouseEvent (*arc, centre.translated (0, -60), WidgetTest::left, 1, centre));
        EXPECT_FALSE (bubble->isVisible()) << c.id;
    }
}

// A drag of a Volume ring shows its percentage in the knob it circles until a second after the
// release; a second drag half a second later holds it until a second after that one. The wait
// runs on the window's clock, which here moves only when the test moves it.
TEST (EditorFactories, ARingDragShowsItsPercentInTheKnob)
{
    TestSupport::RecordingDialogSeam seam;
    Window w (demoProcessor(), seam);
    const auto rings = w.every<AutomationChanceRingSlider>();
    ASSERT_EQ (rings.size(), 6u);
    auto& ring = *rings[2]; // the Generative tab's Volume ring
    auto& knob = *w.slider ("generativePartGain", 0);
    const auto ownText = shownText (knob);
    ASSERT_FALSE (ownText.endsWith (" %"));

    const auto centre = ring.getLocalBounds().getCentre().toFloat().translated (0, -ring.getHeight() * 0.45f);
    auto touch = [&] (double value)
    {
        ring.mouseDown (WidgetTest::mouseEvent (ring, centre, WidgetTest::left));
        ring.setValue (value, juce::sendNotificationSync);
        ring.mouseUp (WidgetTest::mouseEvent (ring, centre, WidgetTest::left));
    };

    touch (0.35);
    EXPECT_EQ (shownText (knob), "35 %");
    seam.advance (700);
    EXPECT_EQ (shownText (knob), "35 %");
    seam.advance (600);
    EXPECT_EQ (shownText (knob), ownText);

    touch (0.35);
    seam.advance (500);
    touch (0.4);
    EXPECT_EQ (shownText (knob), "40 %");
    seam.advance (700); // 1200 ms after the first release
    EXPECT_EQ (shownText (knob), "40 %");
    seam.advance (600);
    EXPECT_EQ (shownText (knob), ownText) << "the knob's own text, not the ring's, came back";

    // A ring touched just before the window closes restores nothing afterwards.
    touch (0.5);
    EXPECT_GT (seam.pendingCalls(), 0);
    w.editor = nullptr;
    seam.advance (1200);
}

// With MIDI learn on, the first touch of a knob makes its parameter the learn target before any
// value moves; with it off a touch changes only the value.
TEST (EditorFactories, TouchingAKnobWhileLearningPicksItsParameter)
{
    Window w (demoProcessor());
    auto& mappings = w.processor->getExternalControlMappings();
    auto* tempo = w.slider ("generativeTempo");
    const juce::Point<float> from (50, 30), to (50, -10);

    mappings.setLearnEnabled (false);
    WidgetTest::drag (*tempo, from, to);
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());

    auto* learn = w.button ("CC");
    ASSERT_NE (learn, nullptr);
    learn->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (mappings.isLearnEnabled());
    const auto before = tempo->getValue();
    tempo->mouseDown (WidgetTest::mouseEvent (*tempo, from, WidgetTest::left));
    EXPECT_EQ (mappings.getLearnParamID(), "generativeTempo");
    EXPECT_EQ (tempo->getValue(), before);
    tempo->mouseUp (WidgetTest::mouseEvent (*tempo, from, WidgetTest::left));

    // Each kind of knob arms its own parameter: a ring of the velocity knob its minimum.
    auto* velocity = w.every<VelocityRangeKnob>()[0];
    velocity->ring.mouseDown (WidgetTest::mouseEvent (velocity->ring, { 5, 5 }, WidgetTest::left));
    EXPECT_EQ (mappings.getLearnParamID(), "generativeVelocityMin");
    velocity->ring.mouseUp (WidgetTest::mouseEvent (velocity->ring, { 5, 5 }, WidgetTest::left));
    auto* attack = w.slider ("attack");
    attack->mouseDown (WidgetTest::mouseEvent (*attack, { 10, 200 }, WidgetTest::left));
    EXPECT_EQ (mappings.getLearnParamID(), "attack");
    attack->mouseUp (WidgetTest::mouseEvent (*attack, { 10, 200 }, WidgetTest::left));

    learn->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (mappings.isLearnEnabled());
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());
}
