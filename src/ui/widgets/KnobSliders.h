#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  Rotary sliders that differ from the framework's only in which points count as on the knob and
    in the geometry the look-and-feel reads when it draws them. Several knobs overlap on screen (the
    envelope arcs around the gain knob, rings around inner knobs), so a click reaches the right one
    by shape rather than by rectangle. None of them paints itself.
*/

/** A thin arc of an envelope knob, hit only on its band between its end angles. Angles are in
    radians clockwise from twelve o'clock; endAngle may be below startAngle (the arc then grows
    anticlockwise).
*/
class ArcSlider : public juce::Slider
{
public:
    ArcSlider (float radius, float innerHitRadius, float outerHitRadius, float startAngle, float endAngle);
    ~ArcSlider() override;

    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

    float radius, innerHitRadius, outerHitRadius;
    float startAngle, endAngle;

    /** Slack at both ends of the angle window, so the arc's rounded caps still hit. */
    static constexpr float angleTolerance = 0.05f;

    void setArcGeometry (float newRadius, float newInnerHitRadius, float newOuterHitRadius);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
};

/** The value label that floats beside an envelope arc, pointing at it; never takes clicks. */
class ArcValueBubble : public juce::Component
{
public:
    ArcValueBubble();

    bool pointerOnRight = true;
    juce::String text;

    void paint (juce::Graphics&) override;
};

/** The big gain knob: a round hit area, and a strip along the bottom (its value box) that always hits. */
class CircularHitTestSlider : public juce::Slider
{
public:
    CircularHitTestSlider();

    float hitRadius = 0.0f;       ///< 0 or less: the ordinary rectangular hit test
    int bottomStripHeight = 0;

    bool hitTest (int x, int y) override;
};

/** A knob hit within radius of its centre or on its visible value box: the inner knob of the
    velocity range knob and the tick knobs inside automation rings.
*/
class VelocityInnerKnobSlider : public juce::Slider
{
public:
    VelocityInnerKnobSlider();

    float radius = 26.0f;

    bool hitTest (int x, int y) override;
};

/** The outer ring of the velocity range knob, hit on its band. */
class VelocityRingSlider : public juce::Slider
{
public:
    VelocityRingSlider();

    float ringRadius = 40.0f;
    float innerHitRadius = 30.0f, outerHitRadius = 46.0f;

    bool hitTest (int x, int y) override;
};

/** The four envelope arcs as the editor builds them, each measured from its own component's centre. */
struct EnvelopeArcGeometry
{
    const char* name;
    float radius, innerHitRadius, outerHitRadius, startAngle, endAngle;
};

inline constexpr EnvelopeArcGeometry envelopeArcs[] = {
    { "attack", 125.0f, 105.0f, 145.0f, 4.0666f, 5.8818f },
    { "decay", 85.0f, 70.0f, 100.0f, 4.2935f, 5.6549f },
    { "sustain", 85.0f, 70.0f, 100.0f, 1.9897f, 0.6283f },
    { "release", 125.0f, 105.0f, 145.0f, 2.2166f, 0.4014f },
};
