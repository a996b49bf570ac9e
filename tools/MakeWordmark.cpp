// Draws the word-mark picture, "VESK" in geometric letters made of paths (no font, so the picture
// is the same on every machine), and writes it as a 251 x 80 RGBA PNG.
//
//   vesk_make_wordmark OUTPUT.png
//
// The program embeds the picture written by this tool; a test checks that the embedded copy is
// still what the tool draws.

#include "ToolOutput.h"

#include "ui/look/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
constexpr int width = 251, height = 80;
constexpr float top = 14.0f, bottom = 66.0f, stroke = 11.0f;

juce::Path letterV (float x)
{
    juce::Path p;
    p.startNewSubPath (x, top);
    p.lineTo (x + 13.0f, top);
    p.lineTo (x + 27.0f, bottom - 16.0f);
    p.lineTo (x + 41.0f, top);
    p.lineTo (x + 54.0f, top);
    p.lineTo (x + 33.5f, bottom);
    p.lineTo (x + 20.5f, bottom);
    p.closeSubPath();
    return p;
}

juce::Path letterE (float x)
{
    const auto w = 40.0f, middle = (top + bottom) * 0.5f;
    juce::Path p;
    p.addRectangle (x, top, stroke, bottom - top);
    p.addRectangle (x, top, w, stroke);
    p.addRectangle (x, middle - stroke * 0.5f, w - 6.0f, stroke);
    p.addRectangle (x, bottom - stroke, w, stroke);
    return p;
}

juce::Path letterS (float x)
{
    // Two half-loops joined in the middle, stroked to the letter's weight.
    const auto w = 44.0f, h = bottom - top, t = top + stroke * 0.5f, b = bottom - stroke * 0.5f;
    const auto m = top + h * 0.5f, left = x + stroke * 0.5f, right = x + w - stroke * 0.5f;
    juce::Path spine;
    spine.startNewSubPath (right, t + 5.0f);
    spine.cubicTo (right - 6.0f, t, x + w * 0.5f + 4.0f, t, x + w * 0.5f, t);
    spine.cubicTo (left + 2.0f, t, left, t + 6.0f, left, (t + m) * 0.5f);
    spine.cubicTo (left, m - 2.0f, x + w * 0.3f, m, x + w * 0.5f, m);
    spine.cubicTo (x + w * 0.7f, m, right, m + 2.0f, right, (m + b) * 0.5f);
    spine.cubicTo (right, b - 6.0f, right - 2.0f, b, x + w * 0.5f, b);
    spine.cubicTo (x + w * 0.5f - 4.0f, b, left + 6.0f, b, left, b - 5.0f);
    juce::Path p;
    juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (p, spine);
    return p;
}

juce::Path letterK (float x)
{
    const auto middle = (top + bottom) * 0.5f;
    juce::Path p;
    p.addRectangle (x, top, stroke, bottom - top);
    p.startNewSubPath (x + stroke, middle - 6.0f);
    p.lineTo (x + 33.0f, top);
    p.lineTo (x + 48.0f, top);
    p.lineTo (x + stroke, middle + 10.0f);
    p.closeSubPath();
    p.startNewSubPath (x + 17.0f, middle - 4.0f);
    p.lineTo (x + 48.0f, bottom);
    p.lineTo (x + 33.0f, bottom);
    p.lineTo (x + 9.0f, middle + 4.0f);
    p.closeSubPath();
    return p;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vesk_make_wordmark OUTPUT.png\n";
        return 2;
    }

    juce::Image picture (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (picture);
        juce::Path word;
        word.addPath (letterV (14.0f));
        word.addPath (letterE (80.0f));
        word.addPath (letterS (132.0f));
        word.addPath (letterK (190.0f));
        word.setUsingNonZeroWinding (true);

        // A thin accent line under the letters.
        g.setColour (Palette::blueAccent);
        g.fillRoundedRectangle (14.0f, bottom + 5.0f, 224.0f, 3.0f, 1.5f);
        g.setColour (Palette::text);
        g.fillPath (word);
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    return ToolOutput::writeAtomically (output, [&picture] (juce::OutputStream& stream)
    {
        juce::PNGImageFormat png;
        return png.writeImageToStream (picture, stream);
    }) ? 0 : 1;
}
