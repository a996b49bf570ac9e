// Draws the program's logo mark, a "V" inside a ring, from paths (no font, so the picture is the
// same on every machine), and writes it as a 160 x 160 RGBA PNG with a transparent background.
//
//   vesk_make_mark OUTPUT.png
//
// The program embeds the picture written by this tool; a test checks that the embedded copy is
// still what the tool draws.

#include "ui/look/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
constexpr int size = 160;

juce::Image drawMark()
{
    juce::Image picture (juce::Image::ARGB, size, size, true);
    juce::Graphics g (picture);
    const auto centre = (float) size * 0.5f;

    // The ring: a blue band fading to purple towards the bottom.
    juce::Path ring;
    ring.addEllipse (8.0f, 8.0f, (float) size - 16.0f, (float) size - 16.0f);
    ring.addEllipse (20.0f, 20.0f, (float) size - 40.0f, (float) size - 40.0f);
    ring.setUsingNonZeroWinding (false);
    g.setGradientFill (juce::ColourGradient (Palette::blueAccent, centre, 8.0f, Palette::purpleAccent, centre,
                                             (float) size - 8.0f, false));
    g.fillPath (ring);

    // The "V", its two strokes meeting at a rounded point.
    juce::Path v;
    v.startNewSubPath (centre - 36.0f, 46.0f);
    v.lineTo (centre, 118.0f);
    v.lineTo (centre + 36.0f, 46.0f);
    juce::Path stroked;
    juce::PathStrokeType (16.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, v);
    g.setColour (Palette::text);
    g.fillPath (stroked);
    return picture;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vesk_make_mark OUTPUT.png\n";
        return 2;
    }

    const auto picture = drawMark();
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    output.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (output);
    {
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
        {
            std::cerr << "could not write " << output.getFullPathName() << "\n";
            return 1;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
