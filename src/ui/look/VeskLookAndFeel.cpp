/*
 * Draws the editor's buttons, combo boxes and rotary sliders, from a skin's pictures where the
 * skin has them and from plain shapes otherwise. Each draw method tries the skin first where one
 * can apply; a false result or a missing entry leads to the built-in drawing. Pictures are chosen
 * by the display's scale, and buttons and boxes are stretched as nine slices so that their corners
 * keep their shape. Rotary sliders are told apart by their class, and their parts are painted from
 * back to front, so the order of the calls matters. The skin set by setSkin is the state these
 * methods share.
 */
#include "ui/look/VeskLookAndFeel.h"

#include "ui/look/EmojiGlyphs.h"

#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/KnobSliders.h"

namespace
{
const juce::Colour arcTrack { 0xff1c1e23 };
const juce::Colour knobBodyTop { 0xff2c2f38 };
const juce::Colour overriddenMark { 0xffffb454 };

// Keeps the opacity in the range a colour accepts, since the sums in drawGlow could leave it by
// rounding or by a slider position outside 0..1.
juce::Colour withClampedAlpha (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

float displayScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

// Angles are in radians, clockwise from the top, as the framework gives them for rotary sliders.
// The rounded ends reach half the width past from and to.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The numbers of one glow: steps is how many strokes lie under the arc, k the opacity each step
// adds at full value, t0 the arc's own width and dt the widening per step. The arc's opacity is a0
// plus a1 times the slider position.
struct Glow
{
    int steps;
    float k, t0, dt, a0, a1;
};

// Wide faint strokes under the value arc, growing with the value, then the arc itself.
void drawGlow (juce::Graphics& g, juce::Colour fill, juce::Point<float> centre, float radius, float start,
               float theta, float sliderPos, const Glow& glow)
{
    // Widest first, so that the narrower strokes land on top. With { 5, 0.065, 4, 2.2 } at full
    // value the first stroke is 15 wide at opacity 0.325 and the last 6.2 wide at 0.065.
    for (int n = glow.steps; n >= 1; --n)
    {
        g.setColour (withClampedAlpha (fill, sliderPos * glow.k * (float) n));
        strokeArc (g, centre, radius, start, theta, glow.t0 + glow.dt * (float) n);
    }
    g.setColour (withClampedAlpha (fill, glow.a0 + glow.a1 * sliderPos));
    strokeArc (g, centre, radius, start, theta, glow.t0);
}

// The bar is built upright around the origin, where a negative top lies above the centre, then
// turned by theta and moved to the centre. A top of -0.9 r with a length of 0.32 r covers 0.9 r
// down to 0.58 r from the centre.
void fillPointerBar (juce::Graphics& g, juce::Point<float> centre, float theta, float top, float length, float width, float corner)
{
    juce::Path bar;
    bar.addRoundedRectangle (-width / 2.0f, top, width, length, corner);
    g.fillPath (bar, juce::AffineTransform::rotation (theta).translated (centre));
}

void fillDisc (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

// Status 1 is a grey ring, 3 the same ring in orange, 2 a glowing disc in the slider's colour;
// other values, 0 among them, draw nothing.
void drawStatusMark (juce::Graphics& g, juce::Point<float> at, int status, juce::Colour fill)
{
    switch (status)
    {
        case 1:
        case 3:
            g.setColour (status == 1 ? Palette::dimText : overriddenMark);
            g.drawEllipse (juce::Rectangle<float> (6.4f, 6.4f).withCentre (at), 1.5f);
            break;
        case 2:
            // Discs of 15.6, 12.4 and 9.2 across, largest first, form the glow under the solid
            // disc.
            for (int n = 3; n >= 1; --n)
            {
                g.setColour (withClampedAlpha (fill, 0.1f * (float) n));
                fillDisc (g, at, 6.0f + 3.2f * (float) n);
            }
            g.setColour (fill.brighter (0.4f));
            fillDisc (g, at, 6.8f);
            break;
        default:
            break;
    }
}

// The picture of pair drawn at displayScale (the @2x one from 1.5 up when there is one), and
// whether it is the @2x one.
const juce::Image* pictureFor (const SkinImagePair& pair, float displayScale, bool& isDouble)
{
    // Set before any return, so the caller can read it even when the result is null. The picture
    // returned belongs to pair and lives no longer than it does.
    isDouble = false;
    if (displayScale >= 1.5f && pair.doubleScale.isValid())
    {
        isDouble = true;
        return &pair.doubleScale;
    }
    if (pair.normalScale.isValid())
        return &pair.normalScale;
    // A pair with the @2x picture alone still serves a low scale; isDouble then tells
    // drawNineSlice to count its borders in doubled pixels.
    if (pair.doubleScale.isValid())
    {
        isDouble = true;
        return &pair.doubleScale;
    }
    return nullptr;
}

// Draws image into target stretched, from the source rectangle.
void stretch (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> target, juce::Rectangle<int> source)
{
    // Empty cells are normal here: a target exactly two borders wide leaves drawNineSlice a middle
    // column of width 0.
    if (target.getWidth() <= 0 || target.getHeight() <= 0 || source.getWidth() <= 0 || source.getHeight() <= 0)
        return;
    g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

// The picture of pair, placed into the square of side 2 x radius around centre.
void drawCentredPicture (juce::Graphics& g, const SkinImagePair& pair, juce::Point<float> centre, float radius,
                         float displayScale, const juce::AffineTransform& transform)
{
    bool isDouble = false;
    const auto* picture = pictureFor (pair, displayScale, isDouble);
    if (picture == nullptr || radius <= 0.0f)
        return;
    // Transform, resampling quality and opacity all go back to the caller's values at the end of
    // the scope.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (transform);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Images are drawn with the context's current opacity, so a translucent colour set earlier
    // would otherwise fade the picture.
    g.setOpacity (1.0f);
    const auto square = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.drawImage (*picture, square, juce::RectanglePlacement::centred);
}
} // namespace

VeskLookAndFeel::VeskLookAndFeel()
{
    // Defaults for components that set no colour of their own; a colour set on a component takes
    // precedence in findColour.
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::nearBlack);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::TextButton::textColourOffId, Palette::dimText);
    setColour (juce::TextButton::textColourOnId, Palette::text);
    setColour (juce::ResizableWindow::backgroundColourId, Palette::window);
}

VeskLookAndFeel::~VeskLookAndFeel() = default;

// Null is allowed and brings back the built-in drawing. Nothing is repainted here, so controls
// show the new skin at their next paint.
void VeskLookAndFeel::setSkin (std::shared_ptr<const Skin> newSkin)
{
    skin = std::move (newSkin);
}

// Cuts the picture into three columns and three rows. Corners go to corners of border size, edges
// stretch along one direction and the middle along both. When no usable border is left, the whole
// picture is stretched instead.
void VeskLookAndFeel::drawNineSlice (juce::Graphics& g, const SkinImagePair& pair, int slice,
                                     juce::Rectangle<float> area, float displayScale)
{
    bool isDouble = false;
    const auto* picture = pictureFor (pair, displayScale, isDouble);
    const auto target = area.toNearestInt();
    if (picture == nullptr || target.getWidth() <= 0 || target.getHeight() <= 0)
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);

    const auto W = picture->getWidth(), H = picture->getHeight();
    const auto whole = [&] { stretch (g, *picture, target, { 0, 0, W, H }); };
    if (slice <= 0)
        return whole();

    // slice is counted in pixels of the normal picture, so it doubles for the @2x one.
    const auto f = isDouble ? 2 : 1;
    // The limits leave at least two source pixels between opposite borders. A slice of 12 on a
    // normal picture of 40 x 20 becomes min (12, 19, 9) = 9; a picture under four pixels in either
    // direction gives u < 1.
    const auto u = juce::jmin (slice * f, W / 2 - 1, H / 2 - 1);
    if (u < 1)
        return whole();
    const auto w = target.getWidth(), h = target.getHeight();
    // The border on the target is in the context's units, hence the division by f. An @2x border
    // of 10 pixels becomes 5, and in a target 8 wide it shrinks to 4 so that the two sides meet
    // without crossing.
    const auto b = juce::jmin (u / f, w / 2, h / 2);
    if (b < 1)
        return whole();

    // Neighbouring cells share these cut positions, so they meet with neither gap nor overlap in
    // target coordinates.
    const int sourceCols[] = { 0, u, W - u, W }, sourceRows[] = { 0, u, H - u, H };
    const int x = target.getX(), y = target.getY();
    const int targetCols[] = { x, x + b, x + w - b, x + w }, targetRows[] = { y, y + b, y + h - b, y + h };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            stretch (g, *picture,
                     juce::Rectangle<int>::leftTopRightBottom (targetCols[col], targetRows[row], targetCols[col + 1], targetRows[row + 1]),
                     juce::Rectangle<int>::leftTopRightBottom (sourceCols[col], sourceRows[row], sourceCols[col + 1], sourceRows[row + 1]));
}

// True means the skin has taken charge of the control and the caller must not paint its own
// background; false leaves that to the caller.
bool VeskLookAndFeel::drawSkinnedControl (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> area,
                                          bool highlighted, bool down, bool toggledOn) const
{
    if (skin == nullptr)
        return false;
    const auto* control = skin->findControl (kind);
    if (control == nullptr)
        return false;

    const SkinImagePair* chosen = nullptr;
    // The first entry that applies and has a picture wins. A toggled button with no "on" picture
    // therefore goes on to its pressed, hovered or normal one. The last entry matters when a
    // pressed control is not highlighted and has neither a "down" nor a "normal" picture: it then
    // gets "over".
    const std::pair<bool, const SkinImagePair*> order[] = {
        { toggledOn, &control->on },
        { down, &control->down },
        { highlighted, &control->over },
        { true, &control->normal },
        { down, &control->over },
    };
    for (const auto& [applies, pair] : order)
        if (applies && pair->isPresent())
        {
            chosen = pair;
            break;
        }
    if (chosen == nullptr)
        return false;
    // Nothing to paint, but the control is skinned all the same, so the built-in drawing stays
    // off.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return true;

    drawNineSlice (g, *chosen, control->slice, area, displayScaleOf (g));
    return true;
}

void VeskLookAndFeel::drawKnobBody (juce::Graphics& g, const SkinImagePair& body, juce::Point<float> centre,
                                    float radius, float displayScale)
{
    drawCentredPicture (g, body, centre, radius, displayScale, {});
}

// The picture fills the same square as the body's and must show the pointer as it stands at angle
// 0, because it is turned about the knob's centre by the whole angle.
void VeskLookAndFeel::drawKnobPointer (juce::Graphics& g, const SkinImagePair& pointer, juce::Point<float> centre,
                                       float radius, float angle, float displayScale)
{
    drawCentredPicture (g, pointer, centre, radius, displayScale, juce::AffineTransform::rotation (angle, centre.x, centre.y));
}

void VeskLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const auto hasAccent = button.isColourSpecified (accentColourId);
    auto kind = button.getProperties()["skinStyle"].toString();
    // A button with an accent colour and no style of its own is looked up as a checkbox. One with
    // neither leaves kind empty and goes straight to the built-in drawing.
    if (kind.isEmpty() && hasAccent)
        kind = "checkbox";
    if (kind.isNotEmpty()
        && drawSkinnedControl (g, kind, button.getLocalBounds().toFloat(), highlighted, down, button.getToggleState()))
        return;

    // Inset by one so that the outline, up to 1.6 wide and centred on this edge, stays within the
    // button's bounds.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (button.getWidth() - 2, 0),
                                    (float) juce::jmax (button.getHeight() - 2, 0));
    const auto on = button.getToggleState();
    // Pressed takes precedence over toggled for the base colour; the tint of a toggled button is
    // still laid over it below.
    g.setColour (down ? Palette::nearBlack : on ? Palette::panel.brighter (0.04f) : Palette::panel);
    g.fillRoundedRectangle (r, 6.0f);

    if (on)
    {
        const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
        g.setColour (onColour.withAlpha ((juce::uint8) 46));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (onColour);
        g.drawRoundedRectangle (r, 6.0f, 1.6f);
        // A toggled button leaves here, so the highlight does not change its outline.
        return;
    }
    auto outline = hasAccent ? button.findColour (accentColourId) : Palette::outline;
    // The highlight replaces the accent colour as well as the plain outline.
    if (highlighted)
        outline = Palette::dimText.withAlpha ((juce::uint8) 153);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

void VeskLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // The margin is 22% of the height and at least 4: a button 30 high keeps 6.6 free on each
    // side.
    const auto area = button.getLocalBounds().toFloat().reduced (juce::jmax (4.0f, (float) button.getHeight() * 0.22f));
    if (EmojiGlyphs::draw (g, button.getButtonText(), area))
        return;
    juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

void VeskLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool buttonDown, int buttonX, int buttonY,
                                    int buttonW, int buttonH, juce::ComboBox& box)
{
    // The mouse counts as over the box when it is over a child too, such as the text label
    // covering most of it.
    if (! drawSkinnedControl (g, "dropdown", { 0.0f, 0.0f, (float) width, (float) height }, box.isMouseOver (true), buttonDown, false))
    {
        // The framework's drawing brings its own arrow, so it returns before the arrow below,
        // which serves skinned boxes of any width and narrow plain ones.
        if (width >= narrowComboBoxWidth)
        {
            juce::LookAndFeel_V4::drawComboBox (g, width, height, buttonDown, buttonX, buttonY, buttonW, buttonH, box);
            return;
        }
        // The framework's box with the arrow in the narrow zone its text was moved out of.
        const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
        const auto boxBounds = juce::Rectangle<int> (0, 0, width, height).toFloat();
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (boxBounds, cornerSize);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (boxBounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);
    }

    // The middle of the button zone inset by 3 on each side: buttonX + 10 for a width of 20. For
    // widths under 6 the inset zone counts as empty and the arrow stays at buttonX + 3.
    const auto cx = (float) buttonX + 3.0f + (float) juce::jmax (buttonW - 6, 0) / 2.0f;
    const auto cy = (float) buttonY + 3.0f + (float) juce::jmax (buttonH - 6, 0) / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (cx - 3.5f, cy - 1.5f);
    arrow.lineTo (cx, cy + 2.0f);
    arrow.lineTo (cx + 3.5f, cy - 1.5f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

void VeskLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The same threshold as in drawComboBox; if the two differed, the arrow and the text would be
    // laid out for different boxes.
    if (box.getWidth() >= narrowComboBoxWidth)
        return juce::LookAndFeel_V4::positionComboBoxText (box, label);
    // The label starts at 1 and ends narrowComboBoxArrowWidth before the right edge, which leaves
    // that strip to the arrow.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - 1 - narrowComboBoxArrowWidth), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// Arc, chance ring and velocity ring sliders are drawn first and return, without looking at the
// skin. The remaining knobs share one course: body, value arc, then pointer on top.
void VeskLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // The slider's position, 0..1, becomes an angle clockwise from the top, which is why points on
    // the circle below use +sin for x and -cos for y.
    const auto theta = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Near zero the value arc is left out; its rounded ends would show as a dot at the start.
    const auto active = sliderPos > 0.001f;
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto ringCentre = bounds.getCentre();
    const auto ringPointer = [&] (float R)
    {
        // The bar is 9 long and straddles the ring, from R - 4.5 to R + 4.5.
        g.setColour (Palette::white.withAlpha ((juce::uint8) 230));
        fillPointerBar (g, ringCentre, theta, -R - 4.5f, 9.0f, 2.8f, 1.2f);
    };

    if (auto* arc = dynamic_cast<ArcSlider*> (&slider))
    {
        // The radius comes from the slider itself and does not follow the bounds passed in.
        const auto R = arc->radius;
        g.setColour (arcTrack);
        strokeArc (g, ringCentre, R, rotaryStartAngle, rotaryEndAngle, 4.0f);
        if (active)
            drawGlow (g, fill, ringCentre, R, rotaryStartAngle, theta, sliderPos, { 5, 0.065f, 4.0f, 2.2f, 0.55f, 0.45f });
        const juce::Point<float> at (ringCentre.x + R * std::sin (theta), ringCentre.y - R * std::cos (theta));
        // The handle is three discs on the arc, largest first: a dark rim that separates it from
        // the glow, the coloured face and a light dot.
        g.setColour (Palette::nearBlack);
        fillDisc (g, at, 22.5f);
        g.setColour (active ? fill.brighter (0.3f) : Palette::dimText);
        fillDisc (g, at, 16.5f);
        g.setColour (Palette::white.withAlpha ((juce::uint8) 217));
        fillDisc (g, at, 5.4f);
        return;
    }
    if (auto* ring = dynamic_cast<AutomationChanceRingSlider*> (&slider))
    {
        // The outline colour, not the arcs' near-background track: a ring at 0 has no value arc
        // and would show only its pointer.
        const auto R = ring->ringRadius;
        g.setColour (Palette::outline);
        strokeArc (g, ringCentre, R, rotaryStartAngle, rotaryEndAngle, 3.0f);
        if (active)
            drawGlow (g, fill, ringCentre, R, rotaryStartAngle, theta, sliderPos, { 4, 0.08f, 3.0f, 1.8f, 0.55f, 0.45f });
        ringPointer (R);
        // The mark sits on the ring straight below its centre, painted last so that it covers the
        // track.
        drawStatusMark (g, { ringCentre.x, ringCentre.y + R }, ring->laneStatus, fill);
        return;
    }
    if (auto* velocityRing = dynamic_cast<VelocityRingSlider*> (&slider))
    {
        const auto R = velocityRing->ringRadius;
        // The whole ring takes the fill colour whatever the value, so the pointer alone shows the
        // position.
        g.setColour (fill.withAlpha ((juce::uint8) 217));
        strokeArc (g, ringCentre, R, rotaryStartAngle, rotaryEndAngle, 3.0f);
        ringPointer (R);
        return;
    }

    // The knobs with a body: the inner velocity knob, the gain knob and every ordinary knob.
    enum class Knob { inner, gain, ordinary };
    // The inner knob is tested first, so a slider that matched both classes would count as inner.
    const auto kind = dynamic_cast<VelocityInnerKnobSlider*> (&slider) != nullptr ? Knob::inner
                    : dynamic_cast<CircularHitTestSlider*> (&slider) != nullptr   ? Knob::gain
                                                                                   : Knob::ordinary;
    const auto box = juce::Rectangle<float> ((float) x + 4.0f, (float) y + 4.0f, (float) juce::jmax (width - 8, 0),
                                             (float) juce::jmax (height - 8, 0));
    const auto half = juce::jmin (box.getWidth(), box.getHeight()) / 2.0f;
    const auto centre = box.getCentre();
    // For a slider of 60 x 60 the box is 52 and half is 26, so the body's radius is about 16.1 for
    // the inner knob, 22.4 for gain and 17.7 for an ordinary one.
    const auto r = half * (kind == Knob::inner ? 0.62f : kind == Knob::gain ? 0.86f : 0.68f);
    const auto scale = displayScaleOf (g);

    // The result may be null even with a skin set. Body and pointer are then tested separately, so
    // a skin can supply one of them and leave the other to the built-in drawing.
    const SkinKnob* entry = skin != nullptr ? skin->findKnob (slider.getComponentID(), kind == Knob::gain ? "gain" : "default")
                                            : nullptr;
    if (entry != nullptr && entry->body.isPresent())
    {
        drawKnobBody (g, entry->body, centre, r, scale);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (knobBodyTop, centre.x, centre.y - r, Palette::nearBlack, centre.x, centre.y + r, false));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        if (kind != Knob::gain)
        {
            g.setColour (Palette::black.withAlpha ((juce::uint8) 178));
            g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 1.25f);
        }
    }

    // The inner knob has no arc and shows its value by its pointer alone.
    if (kind != Knob::inner)
    {
        const auto arcRadius = half * (kind == Knob::gain ? 0.98f : 0.92f);
        g.setColour (kind == Knob::gain ? arcTrack : Palette::outline);
        strokeArc (g, centre, arcRadius, rotaryStartAngle, rotaryEndAngle, kind == Knob::gain ? 4.0f : 3.25f);
        // The third number of each Glow equals the width of the track drawn just before, so the
        // value arc covers the track exactly.
        if (active)
            drawGlow (g, fill, centre, arcRadius, rotaryStartAngle, theta, sliderPos,
                      kind == Knob::gain ? Glow { 5, 0.065f, 4.0f, 2.2f, 0.55f, 0.45f } : Glow { 3, 0.11f, 3.25f, 4.0f, 0.5f, 0.5f });
    }

    if (entry != nullptr && entry->pointer.isPresent())
    {
        // Drawn at the body's radius, so that a body and a pointer made at the same size line up.
        drawKnobPointer (g, entry->pointer, centre, r, theta, scale);
        return;
    }
    switch (kind)
    {
        case Knob::inner:
            g.setColour (Palette::white.withAlpha ((juce::uint8) 230));
            fillPointerBar (g, centre, theta, -0.9f * r, 0.32f * r, 3.2f, 1.5f);
            break;
        case Knob::gain:
            g.setColour (active ? fill.brighter (0.3f) : Palette::dimText);
            fillPointerBar (g, centre, theta, -0.92f * r, 0.3f * r, 3.2f, 1.5f);
            break;
        case Knob::ordinary:
            g.setColour (active ? fill.brighter (0.4f) : Palette::dimText);
            // A dot instead of a bar, at 0.8 of the body's radius and 6.5 across at every knob
            // size.
            fillDisc (g, { centre.x + 0.8f * r * std::sin (theta), centre.y - 0.8f * r * std::cos (theta) }, 6.5f);
            break;
    }
}
