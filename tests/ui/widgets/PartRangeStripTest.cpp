/*
 * Paints a strip of part range bars into an image and checks its pixels. A fake model answers the
 * strip's questions from a plain list of parts, while a real parameter tree holds the values of
 * the selected part. The Painted fixture ties model, tree, keyboard and strip together; a test
 * changes parts or parameters first and takes the image afterwards. Expected colours are blended
 * from the palette with the same opacities the strip should use. The x positions follow from the
 * key width and the y positions from the row pitch.
 */
#include "BareProcessor.h"
#include "ui/WidgetTestSupport.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PartRangeStrip.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
// One row's data. The defaults describe an audible generative part over keys 48..84, the same
// range as the parameter defaults, so a test sets just what it is about.
struct FakePart
{
    int kind = 0; // 0 generative, 1 MIDI, 2 drum
    int low = 48, high = 84;
    int midiLow = 0, midiHigh = 0;
    float gainDb = 0.0f;
    bool muted = false, soloed = false;
    int keyLow = -1, keyHigh = -1; // the instrument's keys; none below 0
    juce::Colour colour;
};

// Answers from the parts list without checking indices, so the strip must stay within partCount().
// The tree pointer has to be set before a parameter is asked for.
struct FakeModel : PartRangeStrip::Model
{
    std::vector<FakePart> parts;
    juce::AudioProcessorValueTreeState* tree = nullptr;

    int partCount() override { return (int) parts.size(); }
    void selectPart (int index) override
    {
        auto* p = parameter ("generativeSelectedPart");
        // Rows count from 0 and the parameter from 1, hence the + 1. Hosts are given normalised
        // values, so the number is converted to 0..1 first.
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index + 1.0f));
    }
    bool isMidiPart (int i) override { return parts[(size_t) i].kind == 1; }
    bool isDrumPart (int i) override { return parts[(size_t) i].kind == 2; }
    void midiNoteRange (int i, int& l, int& h) override { l = parts[(size_t) i].midiLow; h = parts[(size_t) i].midiHigh; }
    bool drumKeyRange (int i, int& l, int& h) override
    {
        l = parts[(size_t) i].low;
        h = parts[(size_t) i].high;
        return true;
    }
    void storedRange (int i, int& l, int& h) override { l = parts[(size_t) i].low; h = parts[(size_t) i].high; }
    float storedGainDb (int i) override { return parts[(size_t) i].gainDb; }
    juce::Colour colour (int i) override { return parts[(size_t) i].colour; }
    bool isMuted (int i) override { return parts[(size_t) i].muted; }
    bool isSoloed (int i) override { return parts[(size_t) i].soloed; }
    bool instrumentKeyRange (int channel, int& l, int& h) override
    {
        // Takes a channel, which counts from 1, unlike the row indices in the other methods:
        // channel 2 is parts[1].
        const auto& p = parts[(size_t) channel - 1];
        l = p.keyLow;
        h = p.keyHigh;
        // False tells the strip that the instrument's keys are unknown; with the default of -1 a
        // part has no such limit.
        return p.keyLow >= 0;
    }
    juce::RangedAudioParameter* parameter (const juce::String& id) override { return tree->getParameter (id); }
    // The tree is built without an undo manager, so there is nothing to group.
    void beginUndoTransaction (const juce::String&) override {}
    void endUndoTransaction() override {}
};

// The parameters that the strip can look up through the model. The ids have to match those the
// strip and the tests use, since an unknown id gives a null parameter. Part 1 is selected by
// default, so row 0 is the selected row unless a test changes it.
juce::AudioProcessorValueTreeState::ParameterLayout stripParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "generativeSelectedPart", 1 }, "Part", 1, 15, 1));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "generativePitchRangeLow", 1 }, "Low", 0, 127, 48));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "generativePitchRangeHigh", 1 }, "High", 0, 127, 84));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "generativePartGain", 1 }, "Gain",
                                                             juce::NormalisableRange<float> (-100.0f, 12.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "generativeMidiOctaveShift", 1 }, "Octave", -4, 4, 0));
    return layout;
}

const juce::Colour colours[] = { juce::Colour (0xffd02020), juce::Colour (0xff20c040), juce::Colour (0xff2040e0),
                                 juce::Colour (0xffe0c020), juce::Colour (0xff20c0c0), juce::Colour (0xffc020c0) };

// The strip in a window of the editor's background, over an 8-octave keyboard 10 px a white key
// (key 48 starts at x 280, key 60 at 350, key 72 at 420, key 84 at 490).
struct Painted
{
    // Members are built in this order and destroyed in reverse. The processor precedes the tree,
    // and the model, keyboard and window precede the strip that uses them.
    TestSupport::BareProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "P", stripParameters() };
    juce::MidiKeyboardState state;
    // Serves for its key positions alone: it is not added to the window, so it doesn't appear in
    // the images.
    VeskKeyboardComponent keyboard { {}, state, juce::KeyboardComponentBase::horizontalKeyboard };
    FakeModel model;
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::window); }
    } window;
    PartRangeStrip strip { model, keyboard };

    explicit Painted (int parts, int height = 84)
    {
        // Comes first: the strip already holds the model, and a parameter lookup through a null
        // tree would crash.
        model.tree = &tree;
        for (int i = 0; i < parts; ++i)
            model.parts.push_back ({ 0, 48, 84, 0, 0, 0.0f, false, false, -1, -1, colours[i % 6] });
        // Scroll buttons could take room at the left and shift the keys. Key 48 is four octaves of
        // seven white keys up, 4 x 7 x 10 = 280, which the tests rely on.
        keyboard.setScrollButtonsVisible (false);
        keyboard.setKeyWidth (10.0f);
        keyboard.setBounds (0, 0, 760, 60);
        window.setSize (760, height);
        window.addAndMakeVisible (strip);
        // The strip is laid out last, once the parts exist and the keyboard has its key width and
        // bounds.
        strip.setBounds (window.getLocalBounds());
    }

    // Takes the value in the parameter's own units. -100 for the gain becomes 0, and part 2
    // becomes (2 - 1) / 14.
    void set (const char* id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::Image image() { return snapshot (window); }
    // The middle of a row's bar. Rows are 14 px apart and bars 13 px high, so row 1 starts at y 14
    // and is sampled at y 20.
    static float rowY (int row) { return (float) (row * PartRangeStrip::rowPitch) + 6.0f; }
};

// How many pixels of a row's bar between x0 and x1 are darker or lighter than the fill by more than 12.
std::pair<int, int> patternPixels (const juce::Image& image, int row, int x0, int x1, juce::Colour fill)
{
    auto darker = 0, lighter = 0;
    for (int y = row * PartRangeStrip::rowPitch + 1; y < row * PartRangeStrip::rowPitch + 12; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const auto d = image.getPixelAt (x, y).getPerceivedBrightness() - fill.getPerceivedBrightness();
            darker += d < -0.05f ? 1 : 0;
            lighter += d > 0.05f ? 1 : 0;
        }
    return { darker, lighter };
}
} // namespace

// The selected row in its colour, the others at 0.4; grey when muted, silenced by a solo or at
// -100 dB, a soloed part coloured even when muted.
TEST (PartRangeStripPaint, RowColours)
{
    struct Case
    {
        const char* name;
        std::function<void (Painted&)> setUp;
        std::vector<juce::Colour> expected; // per row, at x 300
    };
    const auto w = Palette::window;
    // 102 / 255 is 0.4. Silent rows use the grey at that opacity even when selected.
    const auto dim = over (w, Palette::dimText, 102 / 255.0f);
    const auto faint = [&] (int i) { return over (w, colours[i], 102 / 255.0f); };
    // Solo outranks mute, so a part with both keeps its colour. A gain of -100 dB or less outranks
    // solo, yet the soloed part still silences the rest, which leaves four grey rows. The last two
    // cases separate the sources of the selected row's gain: the parameter counts and the stored
    // value does not.
    const Case cases[] = {
        { "plain", [] (Painted&) {}, { colours[0], faint (1), faint (2), faint (3) } },
        { "muted, even when selected", [] (Painted& p) { p.model.parts[0].muted = true; p.model.parts[2].muted = true; },
          { dim, faint (1), dim, faint (3) } },
        { "part 2 soloed", [] (Painted& p) { p.model.parts[1].soloed = true; }, { dim, faint (1), dim, dim } },
        { "soloed and muted", [] (Painted& p) { p.model.parts[1].soloed = p.model.parts[1].muted = true; },
          { dim, faint (1), dim, dim } },
        { "soloed while selected", [] (Painted& p) { p.model.parts[0].soloed = true; }, { colours[0], dim, dim, dim } },
        { "-100 dB stored", [] (Painted& p) { p.model.parts[3].gainDb = -100.0f; }, { colours[0], faint (1), faint (2), dim } },
        { "-100 dB soloed", [] (Painted& p) { p.model.parts[3].gainDb = -120.0f; p.model.parts[3].soloed = true; },
          { dim, dim, dim, dim } },
        { "the selected part's gain parameter", [] (Painted& p) { p.set ("generativePartGain", -100.0f); p.model.parts[0].gainDb = 0.0f; },
          { dim, faint (1), faint (2), faint (3) } },
        { "the selected part's stored gain is not used", [] (Painted& p) { p.model.parts[0].gainDb = -100.0f; },
          { colours[0], faint (1), faint (2), faint (3) } },
    };
    for (const auto& c : cases)
    {
        Painted p (4);
        c.setUp (p);
        const auto image = p.image();
        // x 300 is inside the default bar, which starts at 280, and clear of the handle at its
        // end.
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE (near (at (image, 300, Painted::rowY (row)), c.expected[(size_t) row])) << c.name << ", row " << row;
        // Compared exactly, since x 270 is bare window in front of the bar.
        EXPECT_EQ (at (image, 270, Painted::rowY (1)), w) << c.name << ": left of the bar";
    }
}

// Bars cover their range: the selected row reads the range parameters, the others their parts;
// a MIDI part its notes, and no bar at all for 0..0.
TEST (PartRangeStripPaint, BarsAndHandles)
{
    Painted p (4);
    p.set ("generativePitchRangeLow", 60);
    p.set ("generativePitchRangeHigh", 71); // x 350..420
    // Row 0 is selected, so this stored low key must be ignored. If it were read, the bar would
    // start at 0 and the probe at 345 would fail.
    p.model.parts[0].low = 0;
    p.model.parts[1].low = 36; // x 210 to the start of the black key 85, past 490
    p.model.parts[2].kind = 1;
    p.model.parts[2].midiLow = 72;
    p.model.parts[2].midiHigh = 83; // x 420..490
    p.model.parts[3].kind = 1;      // no notes
    const auto image = p.image();
    const auto w = Palette::window;
    struct Probe
    {
        int row;
        float x;
        bool inBar;
    };
    // Probes lie about 5 px or more either side of an expected end, to test the extent without
    // depending on antialiased edges. Row 3 has no bar anywhere, so both its probes expect the
    // bare window.
    for (const auto& probe : { Probe { 0, 345, false }, Probe { 0, 360, true }, Probe { 0, 415, true }, Probe { 0, 425, false },
                               Probe { 1, 205, false }, Probe { 1, 215, true }, Probe { 1, 485, true }, Probe { 1, 505, false },
                               Probe { 2, 415, false }, Probe { 2, 425, true }, Probe { 2, 485, true }, Probe { 2, 495, false },
                               Probe { 3, 100, false }, Probe { 3, 450, false } })
        EXPECT_EQ (at (image, probe.x, Painted::rowY (probe.row)) != w, probe.inBar) << probe.row << " at " << probe.x;

    // The selected row's handles: white at 0.85, 2 px centred on each end, as tall as the bar.
    const auto handle = over (colours[0], Palette::white, 217 / 255.0f);
    // A 2 px handle centred on 350 covers columns 349 and 350, and one on 420 covers 419 and 420.
    // The columns tested are the halves lying on the bar, where the white blends with the bar's
    // colour and not with the window. y 0 and 12 are the bar's first and last rows.
    for (const auto x : { 350.0f, 419.0f })
        for (const auto y : { 0.0f, 6.0f, 12.0f })
            EXPECT_TRUE (near (at (image, x, y), handle)) << x << ", " << y;
    EXPECT_TRUE (near (at (image, 351, 6), colours[0]));
    EXPECT_EQ (at (image, 350, 13), w) << "the row's 14th pixel is the gap between bars";
    EXPECT_TRUE (near (at (image, 220, Painted::rowY (1)), over (w, colours[1], 102 / 255.0f))) << "no handles off the selection";
}

// Notes the instrument cannot play are darkened within the bar; a range wholly outside it is
// also outlined.
TEST (PartRangeStripPaint, InstrumentRange)
{
    const auto w = Palette::window;
    const auto faint = over (w, colours[1], 102 / 255.0f);
    // The darkening is black at 140 / 255, about 0.55, laid over the already faded bar.
    const auto dark = over (faint, Palette::black, 140 / 255.0f);
    struct Case
    {
        const char* name;
        int keyLow, keyHigh;
        std::vector<std::pair<float, bool>> darkAt; // x, darkened
        bool outlined;
    };
    // The bar spans keys 48..84 from x 280. An instrument from 60 to 71 covers x 350 to 420, so
    // 345 and 425 are dark while 355 and 415 are not. With no key in common the whole bar is dark,
    // and only then is it outlined.
    const Case cases[] = {
        { "inside on both sides", 60, 71, { { 285, true }, { 345, true }, { 355, false }, { 415, false }, { 425, true }, { 485, true } }, false },
        { "covers the range", 0, 127, { { 285, false }, { 485, false } }, false },
        { "below only", 60, 127, { { 345, true }, { 355, false }, { 485, false } }, false },
        { "wholly above", 96, 120, { { 285, true }, { 400, true }, { 485, true } }, true },
        { "wholly below", 10, 40, { { 285, true }, { 485, true } }, true },
    };
    for (const auto& c : cases)
    {
        Painted p (2);
        p.model.parts[1].keyLow = c.keyLow;
        p.model.parts[1].keyHigh = c.keyHigh;
        const auto image = p.image();
        for (const auto& [x, darkened] : c.darkAt)
            EXPECT_TRUE (near (at (image, x, Painted::rowY (1)), darkened ? dark : faint)) << c.name << " at " << x;
        // The second pixel row of row 1, where an outline would run. It is compared with the
        // middle of the same bar, so the check works whether the bar is darkened or not.
        const auto edge = at (image, 400, 14 + 1);
        EXPECT_EQ (! near (edge, at (image, 400, Painted::rowY (1))), c.outlined) << c.name;
        if (c.outlined)
            EXPECT_TRUE (near (edge, over (dark, colours[1], 242 / 255.0f), 6)) << c.name;
    }

    // A MIDI part is never darkened.
    Painted midi (2);
    midi.model.parts[1].kind = 1;
    midi.model.parts[1].midiLow = 48;
    midi.model.parts[1].midiHigh = 84;
    // An instrument range wholly above the notes, which would darken and outline a generative
    // part.
    midi.model.parts[1].keyLow = 96;
    midi.model.parts[1].keyHigh = 120;
    // The region is 210 columns by 11 rows, 2310 pixels. Darkening would count nearly all of them,
    // so a limit of 20 separates the two outcomes clearly.
    const auto pixels = patternPixels (midi.image(), 1, 280, 490, faint);
    EXPECT_LT (pixels.first, 20) << "only the pattern's antialiased edges";
}

// MIDI parts are woven, drum parts zigzag: black at 0.28 on the selected row, white on the others.
TEST (PartRangeStripPaint, Patterns)
{
    const auto w = Palette::window;
    struct Case
    {
        const char* name;
        int kind;
        bool selected;
    };
    for (const auto& c : { Case { "MIDI", 1, true }, Case { "MIDI", 1, false }, Case { "drum", 2, true }, Case { "drum", 2, false },
                           Case { "generative", 0, true }, Case { "generative", 0, false } })
    {
        Painted p (2);
        auto& part = p.model.parts[1];
        part.kind = c.kind;
        part.midiLow = 48;
        part.midiHigh = 84;
        if (c.selected)
            p.set ("generativeSelectedPart", 2);
        const auto fill = c.selected ? colours[1] : over (w, colours[1], 102 / 255.0f);
        // Starts at 282 and stops before 488, clear of the handles at the ends, whose white would
        // count as lighter pixels.
        const auto [darker, lighter] = patternPixels (p.image(), 1, 282, 488, fill);
        if (c.kind == 0)
        {
            EXPECT_EQ (darker + lighter, 0) << c.name;
            continue;
        }
        // The pattern must show in the expected direction and leave no pixel in the other, so a
        // white pattern on a selected row fails even if it is dense enough.
        EXPECT_GT (c.selected ? darker : lighter, 150) << c.name << (c.selected ? " selected" : "");
        EXPECT_EQ (c.selected ? lighter : darker, 0) << c.name << (c.selected ? " selected" : "");
    }

    // The weave crosses the bar every 9 px; the zigzag repeats every 10 px.
    Painted p (1);
    p.model.parts[0].kind = 1;
    p.model.parts[0].midiLow = 48;
    p.model.parts[0].midiHigh = 84;
    const auto woven = p.image();
    // Writes one pixel column of the bar as text, a # where the pattern darkens it, so columns
    // compare as strings and a failure prints both. It compares with the full colour of part 1,
    // the selected part here.
    const auto column = [&] (const juce::Image& image, int x)
    {
        juce::String s;
        for (int y = 0; y < 13; ++y)
            s << (image.getPixelAt (x, y).getPerceivedBrightness() < colours[0].getPerceivedBrightness() - 0.05f ? "#" : ".");
        return s;
    };
    // The columns are 18 px apart, two weave cells of 9; a single cell would land on the crossing
    // diagonal.
    EXPECT_EQ (column (woven, 300), column (woven, 318)) << "two cells on, the same diagonal";
    p.model.parts[0].kind = 2;
    p.set ("generativePitchRangeLow", 48);
    const auto zigzag = p.image();
    // 20 px is two whole periods of the zigzag, so the columns match. 5 px is half a period, so
    // they must differ, which also rules out a plain fill passing the first check.
    EXPECT_EQ (column (zigzag, 283), column (zigzag, 303));
    EXPECT_NE (column (zigzag, 283), column (zigzag, 288));
}

TEST (PartRangeStripPaint, Scrollbar)
{
    struct Case
    {
        const char* name;
        bool hover, drag;
        float track, thumb;
    };
    for (const auto& c : { Case { "idle", false, false, 0.15f, 0.5f }, Case { "hovered", true, false, 0.22f, 0.7f },
                           Case { "dragged", true, true, 0.22f, 0.85f } })
    {
        // Ten rows of 14 px need 140 px and the strip has 70, so half the content shows and the
        // thumb is half the track, 35 px.
        Painted p (10, 70);
        // (752, 50) is on the track below the thumb, which shows that hovering over the track is
        // enough to brighten both.
        if (c.hover)
            p.strip.mouseMove (mouseEvent (p.strip, { 752, 50 }, {}));
        // Presses on the thumb and is not released, so the image is taken in mid-drag. The track
        // keeps its hovered opacity and the thumb gets stronger still.
        if (c.drag)
            p.strip.mouseDown (mouseEvent (p.strip, { 752, 10 }, left));
        const auto image = p.image();
        // The thumb covers 0..35 of the 8 px track at x 749; the track shows below it. Row bars
        // lie left of x 490, so only the window is under the track.
        const auto track = over (Palette::window, Palette::white, c.track);
        // The thumb is drawn over the track, so its colour is blended twice: white on the window
        // for the track, then white again for the thumb.
        EXPECT_TRUE (near (at (image, 753, 20), over (track, Palette::white, c.thumb), 4)) << c.name;
        EXPECT_TRUE (near (at (image, 753, 55), track, 4)) << c.name;
        // x 745 is left of the track's start at 749, so the bar must not spill over there.
        EXPECT_EQ (at (image, 745, 55), Palette::window) << c.name;
    }
    // With no parts the selection parameter still says part 1, so painting must cope with a
    // selected row that doesn't exist.
    Painted none (0);
    EXPECT_EQ (at (none.image(), 300, 6), Palette::window) << "no parts, nothing drawn";
}
