/*
 * Checks which control a point on overlapping round sliders reaches, and how the compound velocity
 * knob and the value bubble lay themselves out. The controls share one rectangle, so their own hit
 * shapes decide: the tests put them in a visible parent and ask it for the component at a point,
 * which follows the same stacking and shape rules as a real click. Points are chosen a pixel or a
 * small angle either side of a boundary. Several tests change a control's geometry halfway and
 * probe again, so their order matters.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/widgets/KnobSliders.h"
#include "ui/widgets/VelocityRangeKnob.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
// The envelope ring as the editor lays it out: four arcs over one square, around the gain knob.
struct EnvelopeRing
{
    // Declared first, so it outlives the gain knob and the arcs, which are its children.
    juce::Component parent;
    CircularHitTestSlider gain;
    std::vector<std::unique_ptr<ArcSlider>> arcs;

    EnvelopeRing()
    {
        parent.setSize (300, 300);
        parent.setVisible (true);
        gain.setName ("gain");
        gain.hitRadius = 70.0f;
        gain.bottomStripHeight = 18;
        // The knob is added before the arcs and therefore lies beneath them. Where an arc's band
        // claims a point, the arc wins; elsewhere the click falls through to the knob.
        parent.addAndMakeVisible (gain);
        gain.setBounds (70, 60, 160, 180);   // centre (150, 150), value box rows 222..239
        for (const auto& geometry : envelopeArcs)
        {
            auto arc = std::make_unique<ArcSlider> (geometry.radius, geometry.innerHitRadius, geometry.outerHitRadius,
                                                    geometry.startAngle, geometry.endAngle);
            arc->setName (geometry.name);
            parent.addAndMakeVisible (*arc);
            // An arc fills the whole square. Without a hit shape of its own, the arc added last
            // would catch the clicks meant for the others and for the knob.
            arc->setBounds (0, 0, 300, 300);
            arcs.push_back (std::move (arc));
        }
    }

    // What a click at distance d and angle a (clockwise from twelve) from the centre reaches.
    juce::String at (float d, float a)
    {
        // The y axis points down, hence the minus. A distance of 125 at an angle of 1.5 pi gives
        // sin = -1 and cos = 0, so the point is (25, 150), straight left of the centre.
        return at (juce::Point<float> (150.0f + d * std::sin (a), 150.0f - d * std::cos (a)).roundToInt());
    }

    juce::String at (juce::Point<int> p)
    {
        auto* c = parent.getComponentAt (p);
        // Tells a miss that lands on the parent from a point outside the parent, where
        // getComponentAt returns null.
        return c == nullptr ? "nothing" : c == &parent ? "underneath" : c->getName();
    }
};
} // namespace

TEST (KnobSliders, ClicksReachTheArcOrKnobByShape)
{
    EnvelopeRing ring;
    // Angles in radians, clockwise from twelve. For sustain the end is smaller than the start, so
    // its sweep runs backwards and the hit test has to put the two in order.
    const auto attackEnd = 5.8818f, sustainStart = 1.9897f, sustainEnd = 0.6283f, releaseEnd = 0.4014f;
    const auto left = juce::MathConstants<float>::pi * 1.5f, right = juce::MathConstants<float>::halfPi;
    struct Case
    {
        const char* what;
        float distance, angle;
        const char* reaches;
    };
    // The ends have some slack: 0.04 rad beyond still hits, 0.1 does not. At distance 125 these
    // are 5 and 12.5 px, at 85 they are 3.4 and 8.5 px, so rounding to whole pixels cannot tip a
    // case. 102.5 rounds to 102 or 103, both in the gap between 100 and 105.
    const Case cases[] = {
        { "attack just past its end", 125, attackEnd + 0.04f, "attack" },
        { "attack well past its end", 125, attackEnd + 0.1f, "underneath" },
        { "attack's inner radius", 105, left, "attack" },
        { "attack's outer radius", 145, left, "attack" },
        { "inside attack's band", 104, left, "underneath" },
        { "outside attack's band", 146, left, "underneath" },
        { "decay's inner radius", 70, left, "decay" },
        { "decay's outer radius", 100, left, "decay" },
        { "between decay and attack", 102.5f, left, "underneath" },
        { "sustain (end below start) inside", 85, right, "sustain" },
        { "sustain past its larger angle", 85, sustainStart + 0.04f, "sustain" },
        { "sustain well past its larger angle", 85, sustainStart + 0.1f, "underneath" },
        { "sustain just before its smaller angle", 85, sustainEnd - 0.04f, "sustain" },
        { "sustain well before its smaller angle", 85, sustainEnd - 0.1f, "underneath" },
        { "release just before its smaller angle", 125, releaseEnd - 0.04f, "release" },
        { "release well before its smaller angle", 125, releaseEnd - 0.1f, "underneath" },
        { "the centre", 0, 0, "gain" },
        { "the gain circle's edge", 69, 0, "gain" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ring.at (c.distance, c.angle), c.reaches) << c.what;

    // The gain knob's value box: its bottom 18 rows hit outside the circle too, the row above doesn't.
    EXPECT_EQ (ring.at ({ 75, 230 }), "gain");
    // (75, 222) is 75 left of and 72 below the centre, about 104 away and well outside the circle
    // of 70, so it is the strip that makes it hit. 222 is the first of the rows 222..239.
    EXPECT_EQ (ring.at ({ 75, 222 }), "gain");
    EXPECT_EQ (ring.at ({ 75, 221 }), "underneath");
    // These changes stay on the shared ring, so they follow the table. With the strip gone, the
    // same point also shows that no arc covers it.
    ring.gain.bottomStripHeight = 0;
    EXPECT_EQ (ring.at ({ 75, 230 }), "underneath");
    // Without a hit radius the gain knob is an ordinary rectangle.
    EXPECT_EQ (ring.at ({ 150, 62 }), "underneath");
    // A radius of 0 switches the circle off. (150, 62) is 88 above the centre but inside the
    // bounds, which start at y 60.
    ring.gain.hitRadius = 0.0f;
    EXPECT_EQ (ring.at ({ 150, 62 }), "gain");
}

TEST (KnobSliders, ArcGeometryAndItsMouseCallbacks)
{
    // The start angle is larger than the end, so the value rises anticlockwise; the slider must
    // keep the two as given and not sort them.
    ArcSlider arc (125.0f, 105.0f, 145.0f, 2.2166f, 0.4014f);
    EXPECT_EQ (arc.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (arc.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto params = arc.getRotaryParameters();
    EXPECT_FLOAT_EQ (params.startAngleRadians, 2.2166f);
    EXPECT_FLOAT_EQ (params.endAngleRadians, 0.4014f);
    EXPECT_TRUE (params.stopAtEnd);

    arc.setSize (300, 300);
    // Changes the three radii and leaves the angles. Straight right is pi / 2 = 1.57, inside
    // 0.40..2.22, so the two probes differ by distance alone: 55 is in the new band 50..70, 110
    // was in the old one 105..145.
    arc.setArcGeometry (60.0f, 50.0f, 70.0f);
    EXPECT_TRUE (arc.hitTest (150 + 55, 150));
    EXPECT_FALSE (arc.hitTest (150 + 110, 150));   // the old band

    int entered = 0, left = 0;
    arc.onMouseEnter = [&] { ++entered; };
    arc.onMouseExit = [&] { ++left; };
    // The handlers are called directly, so the callbacks are tested without a real pointer moving.
    arc.mouseEnter (mouseEvent (arc, { 205, 150 }, {}));
    arc.mouseExit (mouseEvent (arc, { 205, 150 }, {}));
    EXPECT_EQ (entered, 1);
    EXPECT_EQ (left, 1);
}

TEST (KnobSliders, InnerKnobHitsItsCircleAndItsVisibleValueBox)
{
    juce::Component parent;
    parent.setSize (100, 130);
    parent.setVisible (true);
    VelocityInnerKnobSlider knob;
    knob.setName ("knob");
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    parent.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 100, 130);   // centre (50, 65); the value box along the bottom
    knob.radius = 30.0f;
    // The text box is a child component of the slider, so a hit on it returns the child. Both
    // count as the knob.
    const auto reaches = [&] (int x, int y) { auto* c = parent.getComponentAt (x, y); return c == &parent ? juce::String ("underneath") : c == &knob || (c != nullptr && c->getParentComponent() == &knob) ? juce::String ("knob") : juce::String ("other"); };

    EXPECT_EQ (reaches (50, 65), "knob");
    EXPECT_EQ (reaches (80, 65), "knob");        // exactly the radius
    EXPECT_EQ (reaches (81, 65), "underneath");
    // y 122 is 57 below the centre, against a radius of 30, and within the bottom 20 rows where
    // the text box sits.
    EXPECT_EQ (reaches (50, 122), "knob");       // the value box, far outside the circle
    // Taking the text box away must also remove its clickable area, not leave a dead zone that
    // swallows clicks.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    EXPECT_EQ (reaches (50, 122), "underneath");
}

TEST (KnobSliders, VelocityKnobsLayoutAndTheGapBetweenRingAndInnerKnob)
{
    juce::Component parent;
    parent.setSize (200, 200);
    parent.setVisible (true);
    VelocityRangeKnob knob;
    parent.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 120, 143);

    // The label takes the bottom 23 rows, 143 - 23 = 120, and leaves a square that the ring and
    // the inner knob share.
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (0, 120, 120, 23));
    EXPECT_EQ (knob.ring.getBounds(), juce::Rectangle<int> (0, 0, 120, 120));
    EXPECT_EQ (knob.innerKnob.getBounds(), juce::Rectangle<int> (0, 0, 120, 120));
    // The radii scale with the square's side of 120: 0.44, 0.31 and 0.51 for the ring, 0.3 for the
    // inner knob. The outer hit radius of 61.2 is more than the half side of 60, so the ring can
    // be grabbed right up to the edges.
    EXPECT_FLOAT_EQ (knob.ring.ringRadius, 52.8f);
    EXPECT_FLOAT_EQ (knob.ring.innerHitRadius, 37.2f);
    EXPECT_FLOAT_EQ (knob.ring.outerHitRadius, 61.2f);
    EXPECT_FLOAT_EQ (knob.innerKnob.radius, 36.0f);

    // Compares component pointers, so the gap has to resolve to the compound knob itself and not
    // to one of its parts.
    struct Case
    {
        juce::Point<int> at;
        juce::Component* reaches;
    };
    // Distances are taken from (60, 60). The inner knob ends at 36 and the ring starts at 37.2, so
    // a distance of 37 belongs to neither. The corner (1, 1) is 59 x 1.414 = 83 away, beyond the
    // ring.
    const Case cases[] = {
        { { 60, 60 }, &knob.innerKnob },
        { { 24, 60 }, &knob.innerKnob },   // 36: the inner knob's radius
        { { 23, 60 }, &knob },             // 37: the gap
        { { 60 + 37, 60 }, &knob },
        { { 22, 60 }, &knob.ring },        // 38
        { { 60, 1 }, &knob.ring },         // 59
        { { 1, 1 }, &knob },               // the square's corner, outside the ring
        { { 60, 130 }, &knob.valueLabel },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parent.getComponentAt (c.at), c.reaches) << c.at.toString();

    // A wide, low component: the square is as high as the area above the label, centred.
    knob.setBounds (0, 0, 200, 100);
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (0, 77, 200, 23));
    // The square's side is 100 - 23 = 77 and its left edge (200 - 77) / 2 = 61.5, which comes out
    // as 62. The inner knob's radius follows: 0.6 of the half side, 23.1.
    EXPECT_EQ (knob.ring.getBounds(), juce::Rectangle<int> (62, 0, 77, 77));
    EXPECT_FLOAT_EQ (knob.innerKnob.radius, 38.5f * 0.6f);
}

TEST (KnobSliders, ValueBubblePointsEitherWayAndSurvivesNarrowWidths)
{
    ArcValueBubble bubble;
    // Both start as true, so the checks fail if the call doesn't write false into them.
    bool clicksOnIt = true, clicksOnChildren = true;
    bubble.getInterceptsMouseClicks (clicksOnIt, clicksOnChildren);
    EXPECT_FALSE (clicksOnIt);
    EXPECT_FALSE (clicksOnChildren);
    EXPECT_TRUE (bubble.isAlwaysOnTop());

    // For each width, one point that the bubble must fill and one that must stay transparent
    // beside the pointer's slope.
    struct Case
    {
        bool pointerOnRight;
        int width;
        juce::Point<float> panelAt, emptyAt;
    };
    // The pointer takes 6 px, so a width of 60 leaves a body of 54. A width of 4 would leave -2,
    // and the bubble must then draw the pointer alone instead of a rectangle of negative width.
    const Case cases[] = {
        { true, 60, { 56, 10 }, { 57, 2 } },    // the pointer right of a body of 54
        { false, 60, { 3, 10 }, { 2, 2 } },     // the pointer left of a body from 6
        { true, 4, { 1.5f, 10 }, { 1.5f, 2 } },   // no body, only the pointer
        { false, 4, { 3, 10 }, { 3, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pointerOnRight ? "right " : "left ") + juce::String (c.width));
        bubble.pointerOnRight = c.pointerOnRight;
        bubble.text = "12 ms";
        bubble.setSize (c.width, 20);
        const auto image = snapshot (bubble, 2.0f);
        // y 10 is the middle of the height of 20, where the pointer is at its widest; at y 2 it
        // has tapered away.
        EXPECT_TRUE (near (at (image, c.panelAt.x, c.panelAt.y, 2.0f), Palette::panel, 8));
        EXPECT_EQ (at (image, c.emptyAt.x, c.emptyAt.y, 2.0f).getAlpha(), 0);
    }
}
