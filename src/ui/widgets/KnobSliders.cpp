/*
 * Decides by distance from the component's centre, and for arcs also by angle, whether a point
 * belongs to a knob. A point that fails the test passes through to whatever lies beneath, which
 * lets overlapping knobs share the same area. The value bubble is the one component here that
 * paints itself, and it lets every click through.
 */
#include "ui/widgets/KnobSliders.h"

#include "ui/look/Palette.h"

#include <cmath>

namespace
{
juce::Point<float> centreOf (const juce::Component& c)
{
    return { (float) c.getWidth() * 0.5f, (float) c.getHeight() * 0.5f };
}

float distanceFromCentre (const juce::Component& c, int x, int y)
{
    const auto centre = centreOf (c);
    return std::hypot (centre.x - (float) x, centre.y - (float) y);
}
} // namespace

ArcSlider::ArcSlider (float r, float inner, float outer, float start, float end)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      radius (r), innerHitRadius (inner), outerHitRadius (outer), startAngle (start), endAngle (end)
{
    // The base class gets the same angles that hitTest keeps; true makes a drag stop at the ends
    // instead of wrapping round.
    setRotaryParameters (start, end, true);
}

ArcSlider::~ArcSlider()
{
    onMouseEnter = nullptr;
    onMouseExit = nullptr;
}

void ArcSlider::setArcGeometry (float newRadius, float newInner, float newOuter)
{
    radius = newRadius;
    innerHitRadius = newInner;
    outerHitRadius = newOuter;
    repaint();
}

void ArcSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    if (onMouseEnter)
        onMouseEnter();
}

void ArcSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    if (onMouseExit)
        onMouseExit();
}

bool ArcSlider::hitTest (int x, int y)
{
    const auto centre = centreOf (*this);
    const auto dx = (float) x - centre.x, dy = (float) y - centre.y;
    const auto d = std::sqrt (dx * dx + dy * dy);
    if (d < innerHitRadius || d > outerHitRadius)
        return false;

    // Swapping the arguments and negating dy puts zero at twelve o'clock and counts clockwise. A
    // point straight to the left gives -pi/2, which becomes about 4.71 and so lies within the
    // attack arc (4.0666 to 5.8818).
    auto a = std::atan2 (dx, -dy);
    if (a < 0.0f)
        a += juce::MathConstants<float>::twoPi;
    // Ordering the ends admits arcs that run backwards, such as sustain from 1.9897 to 0.6283.
    return a >= juce::jmin (startAngle, endAngle) - angleTolerance
        && a <= juce::jmax (startAngle, endAngle) + angleTolerance;
}

ArcValueBubble::ArcValueBubble()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void ArcValueBubble::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;

    // The pointer takes 6 px of the width on its side. In a bubble 60 px wide that points right,
    // the body spans 0 to 54 and the tip is at 60.
    const auto x0 = pointerOnRight ? 0.0f : 6.0f;
    const auto bodyWidth = juce::jmax (0.0f, W - 6.0f);
    const juce::Rectangle<float> body (x0, 0.0f, bodyWidth, H);

    juce::Path path;
    path.addRoundedRectangle (body, 4.0f);
    const auto cy = H * 0.5f;
    if (pointerOnRight)
    {
        const auto r = x0 + bodyWidth;
        path.addTriangle (r, cy - 5.0f, r, cy + 5.0f, r + 6.0f, cy);
    }
    else
    {
        path.addTriangle (6.0f, cy - 5.0f, 6.0f, cy + 5.0f, 0.0f, cy);
    }

    g.setColour (Palette::panel);
    g.fillPath (path);
    g.setColour (Palette::dimText);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    g.setColour (Palette::text);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (text, body.toNearestInt(), juce::Justification::centred, true);
}

CircularHitTestSlider::CircularHitTestSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow)
{
}

bool CircularHitTestSlider::hitTest (int x, int y)
{
    // Tested before the circle, since the strip's corners can lie outside hitRadius.
    if (bottomStripHeight > 0 && y >= getHeight() - bottomStripHeight)
        return true;
    if (hitRadius <= 0.0f)
        return juce::Slider::hitTest (x, y);
    return distanceFromCentre (*this, x, y) <= hitRadius;
}

VelocityInnerKnobSlider::VelocityInnerKnobSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

bool VelocityInnerKnobSlider::hitTest (int x, int y)
{
    // JUCE asks the parent's hit test before it looks at the children, so a value box outside the
    // circle would get no clicks without this loop.
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;
    return distanceFromCentre (*this, x, y) <= radius;
}

VelocityRingSlider::VelocityRingSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

bool VelocityRingSlider::hitTest (int x, int y)
{
    const auto d = distanceFromCentre (*this, x, y);
    return d >= innerHitRadius && d <= outerHitRadius;
}
