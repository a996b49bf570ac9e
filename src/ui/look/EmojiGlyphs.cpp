/*
 * Turns a few emoji captions into filled vector shapes. A caption is compared with fixed strings;
 * a match picks a path built in the unit square and a colour, and draw scales that path into the
 * largest centred square of the given area. An unknown caption gives an empty path, which draw
 * reports as false so that its caller can draw text instead.
 */
#include "ui/look/EmojiGlyphs.h"

#include "ui/look/Palette.h"

namespace
{
const juce::String floppyDisk = juce::String::fromUTF8 ("\xf0\x9f\x92\xbe");
const juce::String guitar = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8");
const juce::String gear = juce::String::fromUTF8 ("\xe2\x9a\x99\xef\xb8\x8f");
// The gear without the three bytes that end the string above; pathFor accepts both spellings.
const juce::String gearPlain = juce::String::fromUTF8 ("\xe2\x9a\x99");

juce::Path floppyPath()
{
    // A disk with a shutter at the top and a label below; the holes are cut by even-odd filling.
    juce::Path p;
    p.startNewSubPath (0.1f, 0.1f);
    p.lineTo (0.78f, 0.1f);
    p.lineTo (0.9f, 0.22f);
    p.lineTo (0.9f, 0.9f);
    p.lineTo (0.1f, 0.9f);
    p.closeSubPath();
    p.addRectangle (0.28f, 0.14f, 0.4f, 0.2f);
    p.addRectangle (0.22f, 0.52f, 0.56f, 0.32f);
    // Lies inside the shutter's hole, so even-odd filling makes it solid again.
    p.addRectangle (0.54f, 0.17f, 0.09f, 0.14f);
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path guitarPath()
{
    // Two round lobes of the body, the neck rising to the upper right and the head.
    juce::Path p;
    p.addEllipse (0.08f, 0.5f, 0.42f, 0.42f);
    p.addEllipse (0.22f, 0.36f, 0.32f, 0.32f);
    juce::Path neck;
    neck.startNewSubPath (0.38f, 0.62f);
    neck.lineTo (0.86f, 0.14f);
    juce::Path stroked;
    juce::PathStrokeType (0.08f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, neck);
    p.addPath (stroked);
    p.addRoundedRectangle (0.8f, 0.04f, 0.14f, 0.14f, 0.03f);
    // The two lobes overlap; even-odd filling would leave a hole where they do.
    p.setUsingNonZeroWinding (true);
    return p;
}

juce::Path gearPath()
{
    // Eight teeth around a ring with a round hole.
    juce::Path p;
    const auto c = 0.5f, outer = 0.46f, inner = 0.34f, hole = 0.15f;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const auto r = (i % 2 == 0) ? outer : inner;
        for (int k = 0; k < 2; ++k)
        {
            // Each of the 16 steps spans 22.5 degrees and has two points at one radius, k = 0 and
            // k = 1. Taking off half a step centres the first tooth at the top, from -11.25 to
            // 11.25 degrees. The next step starts at the angle where this one ends, so the tooth's
            // side is a radial line.
            const auto a = juce::MathConstants<float>::twoPi * ((float) i + (float) k) / (float) (teeth * 2)
                           - juce::MathConstants<float>::pi / (float) (teeth * 2);
            const auto x = c + std::sin (a) * r, y = c - std::cos (a) * r;
            if (i == 0 && k == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
    }
    p.closeSubPath();
    p.addEllipse (c - hole, c - hole, hole * 2.0f, hole * 2.0f);
    p.setUsingNonZeroWinding (false);
    return p;
}
} // namespace

namespace EmojiGlyphs
{
juce::Path pathFor (const juce::String& caption, juce::Colour& colour)
{
    if (caption == floppyDisk)
    {
        colour = Palette::blueAccent;
        return floppyPath();
    }
    if (caption == guitar)
    {
        colour = juce::Colour (0xffffb454);
        return guitarPath();
    }
    if (caption == gear || caption == gearPlain)
    {
        colour = Palette::dimText;
        return gearPath();
    }
    return {};
}

bool draw (juce::Graphics& g, const juce::String& caption, juce::Rectangle<float> area)
{
    juce::Colour colour;
    auto path = pathFor (caption, colour);
    if (path.isEmpty())
        return false;
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    // Still true with no room to draw: the caption is known, so the caller must not fall back to
    // text.
    if (side <= 0.0f)
        return true;
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    path.applyTransform (juce::AffineTransform::scale (side).translated (square.getX(), square.getY()));
    g.setColour (colour);
    g.fillPath (path);
    if (caption == guitar)
    {
        // The sound hole, in the button's dark face.
        g.setColour (Palette::nearBlack);
        g.fillEllipse (square.getX() + 0.25f * side, square.getY() + 0.6f * side, 0.13f * side, 0.13f * side);
    }
    return true;
}
} // namespace EmojiGlyphs
