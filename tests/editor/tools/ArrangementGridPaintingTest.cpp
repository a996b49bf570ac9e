#include "ArrangementGridTestSupport.h"

#include <algorithm>

#include "TestSupport.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "engine/MidiImport.h"
#include "ui/look/Palette.h"

// What the grid draws, read from pictures of it: the rows' backgrounds, the bars' fills, the note
// previews (from a MIDI file python3-mido wrote and a drum pattern), the key/scale repeats and
// end, the cursor and its badge. Set VESK_SNAPSHOT_DIR to keep the pictures.

using namespace ArrangementGridTest;

namespace
{
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::String describe (juce::Colour c)
{
    return c.toDisplayString (false);
}

juce::Colour over (juce::Colour below, juce::Colour c, float alpha)
{
    return below.overlaidWith (c.withAlpha (alpha));
}

// Whether any pixel in the area has this colour.
bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}

juce::Colour noteColour (juce::Colour c)
{
    const auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) * 0.6896551); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}

const juce::File& midoFolder()
{
    static TestSupport::TempFolder folder;
    static const bool made = [] {
        const auto result = TestSupport::runPythonTool ("make_import_midi.py", { folder.dir.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return true;
    }();
    juce::ignoreUnused (made);
    return folder.dir;
}
} // namespace

// The selected row is tinted with its colour, other even rows lightly, odd rows not; the bars are
// the part colour at 0.95 for the selected part, 0.8 for the others and 71/255 for a silenced one.
TEST (ArrangementGridPainting, RowsAndBars)
{
    Grid g (3, 300);
    g.processor->getEngine().partMuted[2] = true;
    const auto image = g.snapshot();
    ToolWindowTest::keepSnapshot (image, "arrangement-rows.png");
    const juce::Colour colours[] = { g.processor->getPartColour (0), g.processor->getPartColour (1), g.processor->getPartColour (2) };
    const juce::Colour backgrounds[] = { over (Palette::window, colours[0], 0.13f), Palette::window,
                                         over (Palette::window, Palette::white, 0.025f) };
    const float alphas[] = { 0.95f, 0.8f, 71.0f / 255.0f };
    for (int r = 0; r < 3; ++r)
    {
        const auto top = 48 + 30 * r;
        const auto background = image.getPixelAt (150, top + 2);
        EXPECT_TRUE (near (background, backgrounds[r])) << "row " << r << ": " << describe (background);
        const auto bar = image.getPixelAt ((int) g.x (2) + 13, top + 15);
        EXPECT_TRUE (near (bar, over (backgrounds[r], colours[r], alphas[r]))) << "row " << r << ": " << describe (bar);
    }
}

// A MIDI part and a Drum part show their notes in light part colour inside a thinner bar from
// 10 px a measure on; below that their bars are plain.
TEST (ArrangementGridPainting, NotePreviewsFromTenPixelsAMeasure)
{
    Grid g (2, 300);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*g.processor);
        auto& engine = g.processor->getEngine();
        const auto file = midoFolder().getChildFile ("Theme in A Minor.mid");
        engine.setPartKind (0, PartKind::Midi, file);
        engine.setPartMidiSequence (0, MidiImport::loadPartSequence (file, 0, false, false));
        engine.setPartKind (1, PartKind::Drum, {});
        DrumLane kick;
        kick.key = 36;
        kick.velocities.fill (100);
        engine.tmpl->parts[1].drumLanes = { kick };
    }
    for (const auto width : { 26.0f, 9.0f })
    {
        g.grid->setMeasureWidth (width);
        g.grid->setScrollMeasures (0.0f);
        const auto image = g.snapshot();
        ToolWindowTest::keepSnapshot (image, "arrangement-notes-" + juce::String ((int) width) + ".png");
        for (int r = 0; r < 2; ++r)
        {
            const auto colour = g.processor->getPartColour (r);
            const juce::Rectangle<int> bar (200, 48 + 30 * r + 6, 300, 18);
            EXPECT_EQ (anyPixel (image, bar, noteColour (colour)), width >= 10.0f) << "row " << r << " at " << width;
            const auto background = r == 0 ? over (Palette::window, colour, 0.13f) : Palette::window;
            const auto plain = over (background, colour, r == 0 ? 0.95f : 0.8f);
            EXPECT_EQ (anyPixel (image, bar, plain), width < 10.0f) << "row " << r << " at " << width;
        }
    }
}

// A looping key/scale schedule of four measures shades every second pass and marks where each
// repeat starts; one that ends darkens the rows after its end and draws the end line there.
TEST (ArrangementGridPainting, RepeatsAndTheEnd)
{
    for (const auto end : { 1, 2 })
    {
        Grid g (2, 300);
        KeyScaleList schedule;
        schedule.enabled = true;
        schedule.end = end;
        KeyScaleChange first, second;
        second.measure = 3;
        second.root = 7;
        schedule.changes = { first, second };
        g.processor->setKeyScaleSchedule (schedule);
        const auto image = g.snapshot();
        ToolWindowTest::keepSnapshot (image, "arrangement-schedule-" + juce::String (end) + ".png");

        const auto gapY = 48 + 30 + 27; // row 2's background is untouched below its bar
        const auto plain = image.getPixelAt ((int) g.x (2) + 10, gapY);
        const auto afterFour = image.getPixelAt ((int) g.x (4) + 10, gapY);
        EXPECT_TRUE (near (plain, Palette::window)) << describe (plain);
        if (end == 1)
        {
            EXPECT_TRUE (near (afterFour, over (Palette::window, Palette::white, 0.045f))) << describe (afterFour);
            EXPECT_TRUE (near (image.getPixelAt ((int) g.x (8) + 10, gapY), Palette::window)) << "the third pass is plain";
            EXPECT_GT (image.getPixelAt ((int) g.x (4), gapY).getBrightness(), afterFour.getBrightness() + 0.03f)
                << "a line where the repeat starts";
        }
        else
        {
            EXPECT_TRUE (near (afterFour, over (Palette::window, Palette::black, 0.45f))) << describe (afterFour);
            const auto line = image.getPixelAt ((int) g.x (4), gapY);
            EXPECT_GT (line.getRed(), 150) << describe (line);
            EXPECT_LT (line.getGreen(), 120) << describe (line);
        }
    }
}

// The red "End" and the end measure's number share the ruler without touching: no pixel column
// of the ruler right of the end line holds both red and grey text (numbers and beat labels), and
// the end measure's number is still there, right after "End".
TEST (ArrangementGridPainting, TheEndLeavesTheMeasureNumberClear)
{
    struct Case
    {
        int secondChange;   // the schedule's second change; the end comes as far after it again
        float measureWidth;
        int endMeasure;
    };
    const Case cases[] { { 3, 26.0f, 5 }, { 3, 34.0f, 5 }, { 7, 34.0f, 13 }, { 7, 40.0f, 13 }, { 7, 130.0f, 13 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.endMeasure) + " at " + juce::String (c.measureWidth) + " px");
        Grid g (2, 300);
        KeyScaleList schedule;
        schedule.enabled = true;
        schedule.end = 2;
        KeyScaleChange first, second;
        second.measure = c.secondChange;
        schedule.changes = { first, second };
        g.processor->setKeyScaleSchedule (schedule);
        g.grid->setMeasureWidth (c.measureWidth);
        g.grid->setScrollMeasures ((float) c.endMeasure - 3.0f);
        const auto image = g.snapshot();
        ToolWindowTest::keepSnapshot (image, "arrangement-end-" + juce::String (c.endMeasure) + "-"
                                                 + juce::String ((int) c.measureWidth) + ".png");

        const auto endX = (int) g.x (c.endMeasure - 1);
        ASSERT_GT (endX, g.grid->getNameColumnWidth());
        ASSERT_LT (endX + 100, g.grid->getWidth());
        std::vector<int> red, grey;
        for (int x = endX; x < g.grid->getWidth(); ++x)
        {
            bool isRed = false, isGrey = false;
            for (int y = 0; y < 16; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                const int r = p.getRed(), gr = p.getGreen(), b = p.getBlue();
                isRed = isRed || (r > 90 && r - gr > 40 && r - b > 40);
                isGrey = isGrey || (gr > 60 && std::abs (r - gr) < 16 && std::abs (b - gr) < 24);
            }
            if (isRed)
                red.push_back (x);
            if (isGrey)
                grey.push_back (x);
        }
        ASSERT_FALSE (red.empty()) << "End is drawn";
        for (const auto x : red)
            EXPECT_TRUE (std::find (grey.begin(), grey.end(), x) == grey.end()) << "red and grey text in column " << x;
        EXPECT_TRUE (std::any_of (grey.begin(), grey.end(), [&] (int x) { return x > red.back() && x < red.back() + 30; }))
            << "the end measure's number follows End";
    }
}

// The help at the bottom names the key this system's shortcuts take: the grid's help area is
// exactly this text drawn on the band.
TEST (ArrangementGridPainting, TheHelpNamesThisSystemsShortcutKey)
{
   #if JUCE_MAC
    const juce::String undoKey ("Cmd+Z");
   #else
    const juce::String undoKey ("Ctrl+Z");
   #endif
    Grid g (2, 300);
    const auto image = g.snapshot();
    const auto w = g.grid->getWidth(), h = g.grid->getHeight();
    const juce::Rectangle<int> help (14, h - 32, w - 28, 30);

    auto expected = image.createCopy();
    {
        juce::Graphics painter (expected);
        painter.setColour (image.getPixelAt (w - 4, h - 4));
        painter.fillRect (help);
        painter.setColour (Palette::dimText);
        painter.setFont (juce::Font (12.0f));
        painter.drawFittedText ("Drag a bar's left edge to set when the part comes in, its right edge for how long it plays, the "
                                "second bar's left edge for how long it rests, the middle to slide it. Right-click for more. "
                                "Click anywhere to move the cursor (while playing it jumps). Play or Space starts from the "
                                "cursor; Enter returns to the start. Shaded = a repeat of the Key/Scale Arrangement. "
                                    + undoKey + " undoes.",
                                help, juce::Justification::topLeft, 2, 0.8f);
    }
    int differing = 0;
    for (int y = help.getY(); y < help.getBottom(); ++y)
        for (int x = help.getX(); x < help.getRight(); ++x)
            differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// The stopped cursor is a light line with a triangle on the ruler; a cursor out of view is a blue
// badge at the side it lies on, 110 px above the bottom (at y 54 when no rows fit).
TEST (ArrangementGridPainting, CursorAndBadge)
{
    Grid g (2, 300);
    auto image = g.snapshot();
    EXPECT_GT (image.getPixelAt (196, 4).getBrightness(), 0.6f) << "the triangle";
    EXPECT_GT (image.getPixelAt (196, 150).getBrightness(), 0.5f) << "the line";
    EXPECT_TRUE (g.grid->getJumpBadgeBounds().isEmpty());

    g.grid->setCursorMeasure (40);
    g.grid->setScrollMeasures (0.0f);
    image = g.snapshot();
    ToolWindowTest::keepSnapshot (image, "arrangement-badge-right.png");
    EXPECT_EQ (g.grid->getJumpBadgeBounds(), juce::Rectangle<int> (884, 190, 88, 22));
    EXPECT_TRUE (near (image.getPixelAt (898, 192), Palette::blueAccent)) << describe (image.getPixelAt (898, 192));
    EXPECT_TRUE (anyPixel (image, { 884, 190, 88, 22 }, Palette::white, 40)) << "its text";

    g.grid->setCursorMeasure (1);
    g.grid->setScrollMeasures (100.0f);
    image = g.snapshot();
    ToolWindowTest::keepSnapshot (image, "arrangement-badge-left.png");
    EXPECT_EQ (g.grid->getJumpBadgeBounds(), juce::Rectangle<int> (204, 190, 88, 22));

    // A click on the badge brings the cursor into the middle.
    g.down ({ 220.0f, 200.0f });
    EXPECT_EQ (g.grid->getScrollMeasures(), 0.0f);

    g.grid->setSize (980, 150);
    g.grid->setScrollMeasures (100.0f);
    g.snapshot();
    EXPECT_EQ (g.grid->getJumpBadgeBounds(), juce::Rectangle<int> (204, 54, 88, 22));
}

// The information band describes the hovered row, else the selected part; every description.
TEST (ArrangementGridPainting, Descriptions)
{
    const struct { PartArrangement a; const char* text; } cases[] = {
        { { 1, 0, 0 }, "plays the whole song" },
        { { 0, 0, 5 }, "plays the whole song" },
        { { 5, 0, 0 }, "comes in at measure 5 and stays" },
        { { 5, 4, 0 }, "plays measures 5-8 once, then stops" },
        { { 3, 1, 2 }, "plays 1 measure from measure 3, rests 2, and repeats" },
        { { 3, 4, 2 }, "plays 4 measures from measure 3, rests 2, and repeats" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ArrangementGridContent::arrangementDescription (c.a), c.text);

    const struct { const char* name; int kind; const char* title; } titles[] = {
        { "Part 3", PartKind::Drum, "Drums" }, { "", PartKind::Midi, "MIDI" }, { "Part 12", 7, "Generative" },
        { "Part 3b", PartKind::Drum, "Part 3b" }, { "Bass", PartKind::Generative, "Bass" },
    };
    for (const auto& t : titles)
        EXPECT_EQ (ArrangementGridContent::rowTitle (t.name, t.kind), t.title);
}

//==================================================================================================
// With blocks rendered on a thread of their own, follow keeps the play position in the middle once
// it passes it, page leaves the view alone until the position runs off it, off never scrolls.
TEST (ArrangementGridThreads, FollowAndPageScrollingWhilePlaying)
{
    Grid g (2, 300);
    g.processor->setPlaying (true);
    double measure = 0.0;
    {
        ProcessorTest::FakeAudioThread audio (*g.processor, 512);
        ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return g.processor->getCurrentMeasure() > 60.0; }));
        audio.join();
        measure = g.processor->getCurrentMeasure();
    }
    auto* box = ToolWindowTest::findChildOfType<juce::ComboBox> (*g.grid);
    ASSERT_NE (box, nullptr);
    const auto visible = (float) g.grid->gridWidth() / g.grid->getMeasureWidth();
    const auto d = (float) (measure - 1.0);

    const struct { int modeId; float placed; float expected; } cases[] = {
        { 3, 0.25f, 0.25f }, { 3, 0.75f, 0.5f }, { 3, 1.5f, 0.5f }, { 3, -0.5f, 0.5f },
        { 2, 0.25f, 0.25f }, { 2, 0.75f, 0.75f }, { 2, 1.5f, 0.5f }, { 2, -0.5f, 0.5f },
        { 1, 0.75f, 0.75f }, { 1, 1.5f, 1.5f },
    };
    for (const auto& c : cases)
    {
        box->setSelectedId (c.modeId, juce::sendNotificationSync);
        g.grid->setScrollMeasures (d - visible * c.placed);
        ToolWindowTest::pumpFor (80);
        EXPECT_NEAR ((d - g.grid->getScrollMeasures()) / visible, c.expected, 1e-3)
            << "mode " << c.modeId << " with the position at " << c.placed << " of the view";
    }
    EXPECT_EQ (ToolWindowTest::findChildOfType<juce::TextButton> (*g.grid)->getButtonText(), "Stop  (Space)");
    g.processor->setPlaying (false);
    ToolWindowTest::pumpFor (80);
    EXPECT_EQ (ToolWindowTest::findChildOfType<juce::TextButton> (*g.grid)->getButtonText(), "Play  (Space)");
    g.grid->setCursorMeasure (9);
    ToolWindowTest::pumpFor (80);
    EXPECT_EQ (ToolWindowTest::findChildOfType<juce::TextButton> (*g.grid)->getButtonText(), "Play from 9  (Space)");
}

// Paints, bar drags and chip clicks while the block copies the selected part's parameters and
// plays: nothing the block writes is read unguarded (run under ThreadSanitizer).
TEST (ArrangementGridThreads, PaintsDragsAndChipsWhileBlocksRender)
{
    Grid g (4, 300);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*g.processor);
        g.processor->getEngine().setPartKind (1, PartKind::Drum, {});
    }
    g.setArrangement (0, { 3, 4, 2 });
    g.processor->setPlaying (true);
    ProcessorTest::FakeAudioThread audio (*g.processor, 256);
    for (int i = 0; i < 30; ++i)
    {
        g.snapshot();
        const juce::Point<float> from { g.x (3.5), g.rowY (0) }, to { g.x (3.5 + i % 5), g.rowY (0) };
        g.down (from);
        g.dragTo (from, to);
        g.snapshot();
        g.up (from, to);
        g.down ({ 196.0f - 15.0f, g.rowY (i % 4) });
        g.down ({ 196.0f - 41.0f, g.rowY ((i + 1) % 4) });
        audio.waitForBlocks (2);
    }
    audio.join();
    EXPECT_FALSE (g.grid->isDraggingBar());
    g.processor->setPlaying (false);
}
