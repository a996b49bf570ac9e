// Writes the two resources the About box embeds, both made here:
//   - "VST_Compatible_logo.png": a 474 x 443 RGBA badge saying "plug-in compatible" in pictures
//     only: a rounded frame holding a plug that meets its socket, with a tick beneath. It is drawn
//     from paths (no font), so every machine writes the same bytes.
//   - "InstrumentCredits.txt": where each instrument the program ships comes from, in fixed-width
//     columns, UTF-8 with CR LF line ends.
//
//   vesk_make_product_resources OUTPUT_FOLDER
//
// The program embeds the files written by this tool; a test checks that the committed copies are
// still what it writes.

#include "DemoInstruments.h"
#include "StarterContent.h"
#include "ToolOutput.h"

#include "ui/look/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <iostream>

namespace
{
constexpr int logoWidth = 474, logoHeight = 443;

juce::Image drawLogo()
{
    juce::Image picture (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (picture);

    // The badge's frame.
    const juce::Rectangle<float> frame (24.0f, 24.0f, (float) logoWidth - 48.0f, (float) logoHeight - 48.0f);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (frame, 56.0f);
    g.setColour (Palette::text);
    g.drawRoundedRectangle (frame.reduced (9.0f), 48.0f, 18.0f);

    // The socket on the right: a block with two slots.
    const auto midY = 190.0f;
    g.setColour (Palette::dimText);
    g.fillRoundedRectangle (282.0f, midY - 70.0f, 104.0f, 140.0f, 18.0f);
    g.setColour (Palette::panel);
    g.fillRect (282.0f, midY - 38.0f, 34.0f, 16.0f);
    g.fillRect (282.0f, midY + 22.0f, 34.0f, 16.0f);

    // The plug on the left, its prongs in the slots, its cable leaving to the left.
    juce::Path plug;
    plug.addRoundedRectangle (150.0f, midY - 58.0f, 96.0f, 116.0f, 16.0f);
    plug.addRectangle (246.0f, midY - 36.0f, 70.0f, 12.0f);
    plug.addRectangle (246.0f, midY + 24.0f, 70.0f, 12.0f);
    juce::Path cable;
    cable.startNewSubPath (150.0f, midY);
    cable.cubicTo (110.0f, midY, 110.0f, midY + 60.0f, 70.0f, midY + 60.0f);
    juce::PathStrokeType (16.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (cable, cable);
    plug.addPath (cable);
    plug.setUsingNonZeroWinding (true);
    g.setColour (Palette::blueAccent);
    g.fillPath (plug);

    // The tick below: it fits.
    juce::Path tick;
    tick.startNewSubPath (190.0f, 322.0f);
    tick.lineTo (226.0f, 356.0f);
    tick.lineTo (290.0f, 290.0f);
    g.setColour (Palette::text);
    g.strokePath (tick, juce::PathStrokeType (22.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    return picture;
}

// One instrument the program ships, and how it was made.
struct Credit
{
    juce::String instrument, folder, how;
};

juce::String withoutExtension (const char* fileName)
{
    return juce::String (fileName).upToLastOccurrenceOf (".", false, false);
}

juce::String creditsText()
{
    const std::vector<Credit> credits {
        { withoutExtension (DemoInstruments::bellFile), "Instruments",
          "a few harmonic partials dying away, a soft and a bright take" },
        { withoutExtension (DemoInstruments::padFile), "Instruments",
          "three slightly detuned saws, rounded off and looped" },
        { withoutExtension (DemoInstruments::kitFile), "Instruments",
          "a swept-sine kick, a tone-and-noise snare, a noise hi-hat" },
        { withoutExtension (DemoInstruments::bassFile), "Instruments",
          "a fundamental with a short-lived second and third harmonic" },
        { withoutExtension (StarterContent::extraInstrumentFile), "Extra Instruments",
          "the bright bell take, one sample over the whole keyboard" },
    };

    // Every line stays within the width the credits window opens at (about 100 characters), so the
    // table is read without scrolling: who made the sounds and their terms are the same for all
    // of them and are said once above it.
    const juce::String headings[] { "Instrument", "Folder", "How it was synthesised" };
    const int widths[] { 13, 19 };

    juce::StringArray lines;
    const auto row = [&] (const juce::String* cells)
    {
        lines.add (cells[0].paddedRight (' ', widths[0]) + cells[1].paddedRight (' ', widths[1]) + cells[2]);
    };

    lines.add ("VESK Sampler - where the instruments that come with the program come from");
    lines.add ({});
    lines.add ("Every sound below was made by the program's own build tools from sine waves and seeded noise.");
    lines.add ("No recordings, sample libraries or other people's sounds were used.");
    lines.add ("Made by: the VESK Sampler developers.");
    lines.add ("Terms: free to use in any music you make, with or without credit.");
    lines.add ({});
    row (headings);
    int howWidth = headings[2].length();
    for (const auto& credit : credits)
        howWidth = std::max (howWidth, credit.how.length());
    const juce::String rules[] { juce::String::repeatedString ("-", widths[0] - 2),
                                 juce::String::repeatedString ("-", widths[1] - 2),
                                 juce::String::repeatedString ("-", howWidth) };
    row (rules);
    for (const auto& credit : credits)
    {
        const juce::String cells[] { credit.instrument, credit.folder, credit.how };
        row (cells);
    }
    lines.add ({});
    lines.add ("The instruments you make or add yourself are yours; their About text says where they come from.");
    return lines.joinIntoString ("\r\n") + "\r\n";
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vesk_make_product_resources OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const auto logo = drawLogo();
    const auto credits = creditsText().toStdString();

    const auto wroteLogo = ToolOutput::writeAtomically (folder.getChildFile ("VST_Compatible_logo.png"), [&logo] (juce::OutputStream& out)
    {
        juce::PNGImageFormat png;
        return png.writeImageToStream (logo, out);
    });
    const auto wroteCredits = ToolOutput::writeAtomically (folder.getChildFile ("InstrumentCredits.txt"), [&credits] (juce::OutputStream& out)
    {
        return out.write (credits.data(), credits.size());
    });
    return wroteLogo && wroteCredits ? 0 : 1;
}
