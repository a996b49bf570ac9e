/*
 * Paints the small buttons from their size, toggle state and hover or press flags, and diverts the
 * right mouse button on some of them. Sizes are mostly fractions of the component, so the icons
 * scale with the layout, and an empty component paints nothing. The check box and the folder tab
 * first offer themselves to the look-and-feel's skin and draw their own shapes only when it
 * declines. The metronome also keeps a beat level between paints, which its owner feeds in.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/look/Palette.h"
#include "ui/look/VeskLookAndFeel.h"

#include <VeskResources.h>

namespace
{
const juce::Colour red { 0xffff0000 };

// The right button runs the action and goes no further: no press, no toggle, no click.
bool takeRightClick (const juce::MouseEvent& e, const std::function<void()>& onRightClick)
{
    if (! e.mods.isRightButtonDown())
        return false;
    if (onRightClick)
    {
        // Runs a copy, so the callback may replace onRightClick or delete the button while it is
        // running.
        auto action = onRightClick;
        action();
    }
    // A right click counts as taken even without a callback; otherwise it would fall through and
    // press the button.
    return true;
}

VeskLookAndFeel* veskLook (juce::Component& c)
{
    // Null under any other look-and-feel; the callers then use their built-in drawing.
    return dynamic_cast<VeskLookAndFeel*> (&c.getLookAndFeel());
}

juce::Rectangle<float> centredSquare (float W, float H, float side)
{
    return { (W - side) * 0.5f, (H - side) * 0.5f, side, side };
}
} // namespace

void RightClickTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (! takeRightClick (e, onRightClick))
        juce::TextButton::mouseDown (e);
}

void RightClickTextButton::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button in this event. The base class never saw the right
    // press, so it doesn't see the release either.
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseUp (e);
}

void MetronomeIconButton::mouseDown (const juce::MouseEvent& e)
{
    if (! takeRightClick (e, onRightClick))
        juce::TextButton::mouseDown (e);
}

void MetronomeIconButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseUp (e);
}

void MetronomeIconButton::setBeatPulse (float level, bool newAccent)
{
    // Levels are rounded to 1/24 steps: 0.51 * 24 = 12.24 becomes 12, giving 0.5. A following 0.50
    // lands on the same step and costs no repaint.
    const auto q = (float) std::round (juce::jlimit (0.0f, 1.0f, level) * 24.0f) / 24.0f;
    if (juce::approximatelyEqual (q, pulse) && newAccent == accent)
        return;
    pulse = q;
    accent = newAccent;
    repaint();
}

void MetronomeIconButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;

    // Inset by 1 px to leave room for the outline, which is stroked half outside the box.
    const juce::Rectangle<float> box (1.0f, 1.0f, juce::jmax (0.0f, W - 2.0f), juce::jmax (0.0f, H - 2.0f));
    const auto on = findColour (juce::TextButton::buttonOnColourId);
    const auto toggled = getToggleState();

    g.setColour (isButtonDown ? Palette::nearBlack : Palette::panel);
    g.fillRoundedRectangle (box, 6.0f);
    if (toggled)
    {
        g.setColour (on.withAlpha ((juce::uint8) 82));
        g.fillRoundedRectangle (box, 6.0f);
    }

    const auto outline = Palette::dimText.withAlpha ((juce::uint8) (isMouseOver ? 153 : 89));
    // An accented beat flashes white, the others in a lighter shade of the button's "on" colour.
    const auto flash = accent ? juce::Colours::white : on.brighter (0.5f);
    if (pulse > 0.0f)
    {
        g.setColour (flash.withAlpha (juce::jlimit (0.0f, 1.0f, pulse * 0.35f)));
        g.drawRoundedRectangle (box, 6.0f, 4.0f);
    }
    // The pulse moves the outline from its resting colour to the flash colour and widens it from 1
    // to 2.6 px. At pulse 0.5 it is halfway between the colours and 1.8 px wide, over a glow of
    // alpha 0.175.
    g.setColour (outline.interpolatedWith (flash, pulse));
    g.drawRoundedRectangle (box, 6.0f, 1.0f + 1.6f * pulse);

    // The icon box is centred: 0.28 + 0.44 + 0.28 of the width and 0.22 + 0.56 + 0.22 of the
    // height.
    const auto x0 = 0.28f * W, y0 = 0.22f * H;
    const auto iw = juce::jmax (0.0f, 0.44f * W), ih = juce::jmax (0.0f, 0.56f * H);
    const auto icon = toggled ? on.brighter (0.5f) : Palette::dimText;

    juce::Path triangle;
    triangle.addTriangle (x0 + iw / 2.0f, y0, x0 + iw, y0 + ih, x0, y0 + ih);
    g.setColour (icon.withAlpha (toggled ? 0.9f : 0.6f));
    g.strokePath (triangle, juce::PathStrokeType (1.8f));

    // The arm runs from the middle of the base to a point slightly right of and above the apex, so
    // it leans out of the triangle. Its weight sits 62% of the way up from the base.
    const juce::Line<float> pendulum (x0 + iw / 2.0f, y0 + ih, x0 + iw / 2.0f + 0.18f * iw, y0 - 0.08f * ih);
    g.setColour (icon);
    g.drawLine (pendulum, 1.6f);
    const auto weight = pendulum.getPointAlongLineProportionally (0.62f);
    g.fillEllipse (juce::Rectangle<float> (5.2f, 5.2f).withCentre (weight));
}

namespace
{
// The red dot of both record buttons: filled when on, else an outline 1 px inside.
juce::Rectangle<float> paintRecordDot (juce::Graphics& g, const juce::Button& b, juce::Colour offColour)
{
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();
    // The smaller side decides the diameter, so the dot stays round in an oblong button.
    const auto d = juce::jmin (0.64f * W, 0.64f * H);
    const auto circle = centredSquare (W, H, d);
    if (b.getToggleState())
    {
        g.setColour (red);
        g.fillEllipse (circle);
    }
    else
    {
        g.setColour (offColour);
        // The 1.8 px stroke is centred on its path; pulling the path in by 1 px keeps the ring
        // within the circle that the filled state covers.
        g.drawEllipse (circle.reduced (1.0f), 1.8f);
    }
    return circle;
}
} // namespace

void RecordIconButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Only the "off" outline shows the disabled state; a button that is on keeps its red dot.
    paintRecordDot (g, *this, isEnabled() ? red.withAlpha ((juce::uint8) 178) : Palette::dimText);
}

void AutomationRecordButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto faint = red.withAlpha ((juce::uint8) 178);
    const auto circle = paintRecordDot (g, *this, faint);
    g.setColour (getToggleState() ? juce::Colours::white : faint);
    // The letter scales with the dot: a 40 px square button has a 25.6 px dot and a letter height
    // of about 14 px.
    g.setFont (juce::Font (0.55f * circle.getWidth(), juce::Font::bold));
    g.drawText ("A", circle, juce::Justification::centred, false);
}

void SquareCheckboxButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches the base class, so the button isn't down when the release
    // arrives and no click follows.
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseDown (e);
}

void SquareCheckboxButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    // A true result means the skin has painted the box, check state included, so nothing may be
    // drawn on top.
    if (auto* look = veskLook (*this))
        if (look->drawSkinnedControl (g, "checkbox", getLocalBounds().toFloat(), isMouseOver, isButtonDown, getToggleState()))
            return;

    const auto square = centredSquare (W, H, juce::jmin (0.44f * W, 0.44f * H));
    if (getToggleState())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 217));
        g.fillRoundedRectangle (square, 1.5f);
    }
    else
    {
        g.setColour (Palette::dimText);
        g.drawRoundedRectangle (square.reduced (1.0f), 1.5f, 1.6f);
    }
}

float FolderTabButton::faceTop() const
{
    // A tab 50 px high starts its face at 0 when on and at 11 px when off.
    return getToggleState() ? 0.0f : 0.22f * (float) getHeight();
}

void FolderTabButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;

    const auto on = getToggleState();
    const auto top = faceTop();
    const auto h = juce::jmax (0.0f, H - top);
    const juce::Rectangle<float> face (0.0f, top, W, h);

    // Shared by the skinned and the built-in drawing, and called last in both so that the text
    // lies above the face.
    const auto drawText = [&]
    {
        g.setColour (on ? juce::Colours::white : Palette::dimText);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (getButtonText(), face.toNearestInt(), juce::Justification::centred, true);
    };

    if (auto* look = veskLook (*this))
        if (look->drawSkinnedControl (g, "tab", face, isMouseOver, isButtonDown, on))
        {
            drawText();
            return;
        }

    // The corner radii are capped at half the face, so the two top curves can't cross on a tiny
    // tab. The path runs clockwise from below the top left corner and leaves the bottom corners
    // square.
    const auto ry = juce::jmin (h / 2.0f, 6.0f), rx = juce::jmin (W / 2.0f, 6.0f);
    juce::Path path;
    path.startNewSubPath (0.0f, top + ry);
    path.cubicTo (0.0f, top + 0.45f * ry, 0.45f * rx, top, rx, top);
    path.lineTo (W - rx, top);
    path.cubicTo (W - 0.45f * rx, top, W, top + 0.45f * ry, W, top + ry);
    path.lineTo (W, top + h);
    path.lineTo (0.0f, top + h);
    path.closeSubPath();

    g.setColour (on ? Palette::panel.brighter (0.04f) : Palette::panel);
    g.fillPath (path);
    if (on)
    {
        const auto onColour = findColour (juce::TextButton::buttonOnColourId);
        g.setColour (onColour.withAlpha ((juce::uint8) 46));
        g.fillPath (path);
        g.setColour (onColour);
        g.strokePath (path, juce::PathStrokeType (1.6f));
    }
    else
    {
        g.setColour (Palette::dimText);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    drawText();
}

InfoIconButton::InfoIconButton() : juce::Button ("info")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void InfoIconButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The 3 px taken off leave a margin around the circle for its outline, which is stroked half
    // outside it.
    const auto s = juce::jmax (0.0f, juce::jmin (W - 3.0f, H - 3.0f));
    if (s <= 0.0f)
        return;

    const auto circle = centredSquare (W, H, s);
    const auto c = isButtonDown ? Palette::blueAccent.brighter (0.3f)
                 : isMouseOver  ? Palette::blueAccent
                                : Palette::dimText;
    if (isMouseOver || isButtonDown)
    {
        g.setColour (c.withAlpha ((juce::uint8) 56));
        g.fillEllipse (circle);
    }
    g.setColour (c);
    g.drawEllipse (circle, 1.3f);

    // The "i" is laid out on a circle 14 units across, u being one unit. At s = 28 a unit is 2 px:
    // the dot is 4.4 px wide and the stem starts 12.8 px below the circle's top.
    const auto u = s / 14.0f, y = circle.getY(), cx = circle.getCentreX();
    g.fillEllipse (cx - 1.1f * u, y + 3.0f * u, 2.2f * u, 2.2f * u);
    g.fillRoundedRectangle (cx - 0.9f * u, y + 6.4f * u, 1.8f * u, 4.6f * u, 0.5f * u);
}

WordmarkImageButton::WordmarkImageButton() : juce::Button ("Generative Engine")
{
    setTooltip ("Generative Engine");
    wordmark = juce::ImageCache::getFromMemory (VeskResources::VESK_wordmark_png, VeskResources::VESK_wordmark_pngSize);
}

void WordmarkImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), isMouseOver, isButtonDown);
    // Without a decodable picture the button still shows its background and works as usual.
    if (! wordmark.isValid())
        return;

    // Restores the resampling quality and the opacity when painting ends, so neither leaks into
    // later drawing with the same context.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (isButtonDown ? 0.7f : 1.0f);
    // The picture keeps its proportions and is centred within margins of 12 px at the sides and 6
    // px above and below.
    g.drawImage (wordmark, juce::Rectangle<float> (12.0f, 6.0f, (float) juce::jmax (0, W - 24), (float) juce::jmax (0, H - 12)),
                 juce::RectanglePlacement::centred);
}
