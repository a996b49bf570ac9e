// The instrument status line, the About text, the recent labels, the info icon's place and the
// keyboard's channel, from plain values and from a real processor and real files.

#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/InstrumentTexts.h"
#include "processor/ParameterIds.h"
#include "processor/TemplateSession.h"
#include "ui/look/Palette.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/widgets/IconButtons.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using juce::String;

namespace
{
// Opaque red in ARGB order. The status and label checks below compare colours exactly, so a near
// red would fail them.
const juce::Colour red { 0xffff0000 };

// Builds the values of a part that has no MIDI file. missingPath and the MIDI fields keep their
// defaults, so a case that needs them sets them on the returned copy. The pitches are floats,
// which lets a case pass a range that falls between notes.
InstrumentStatusValues generative (bool loaded, const String& name, float low, float high)
{
    InstrumentStatusValues v;
    v.hasInstrument = loaded;
    v.instrumentName = name;
    v.hasParts = true;
    v.pitchLow = low;
    v.pitchHigh = high;
    return v;
}

// Starts from a generative part with pitches 48 to 84 and gives it separate MIDI notes. The two
// ranges differ on purpose: if the status took the pitch range for a MIDI part, it would end in
// C3-C6 and the MIDI cases would fail.
InstrumentStatusValues midiPart (const String& file, int low, int high)
{
    auto v = generative (true, "Keys", 48, 84);
    v.isMidiPart = true;
    v.midiFilePath = file;
    v.midiLow = low;
    v.midiHigh = high;
    return v;
}
} // namespace

TEST (InstrumentTexts, StatusLineCases)
{
    auto missing = generative (false, {}, 48, 84);
    missing.missingPath = "/lib/Old Things/Lost Piano.vin";
    auto missingWindows = missing;
    missingWindows.missingPath = "D:\\Libs\\Lost Organ.vin";
    // Holds both a loaded instrument and a missing path, to pin which one wins: the status shows
    // the name in the ordinary colour, and the path is ignored.
    auto loadedAndMissing = generative (true, "Grand Piano", 48, 84);
    loadedAndMissing.missingPath = "/lib/Lost Piano.vin";
    // The pitch range starts at 36 here, so C2-C6 in the result can only come from the pitches.
    // The MIDI label must stay empty although isMidiPart is set, because hasParts is false.
    auto noParts = generative (false, {}, 36, 84);
    noParts.hasParts = false;
    noParts.isMidiPart = true; // read from no part: only the pitch range counts

    struct Case
    {
        const char* what;
        InstrumentStatusValues values;
        const char* status;
        juce::Colour colour;
        const char* midiFile;
    };

    // Fractions are cut, not rounded: 48.9 gives 48 (C3) and 84.99 gives 84 (C6), where rounding
    // would give C#3 and C#6. MIDI notes 0 and 0 mean no range at all, but 0 and 5 are a real one:
    // C-1 to F-1, written C-1-F-1 since the separator is also a hyphen.
    const Case cases[] {
        { "generative 48..84", generative (true, "Grand Piano", 48, 84), "Instrument: Grand Piano, Range: C3-C6", Palette::dimText, "" },
        { "36..84", generative (true, "Grand Piano", 36, 84), "Instrument: Grand Piano, Range: C2-C6", Palette::dimText, "" },
        { "range cut to whole notes", generative (true, "Pad", 48.9f, 84.99f), "Instrument: Pad, Range: C3-C6", Palette::dimText, "" },
        { "an instrument without a name", generative (true, {}, 60, 72), "Instrument: , Range: C4-C5", Palette::dimText, "" },
        { "nothing loaded", generative (false, {}, 48, 84), "No instrument loaded, Range: C3-C6", Palette::dimText, "" },
        { "missing", missing, "Instrument not found: Lost Piano.vin, Range: C3-C6", red, "" },
        { "missing, backslashes", missingWindows, "Instrument not found: Lost Organ.vin, Range: C3-C6", red, "" },
        { "loaded beats missing", loadedAndMissing, "Instrument: Grand Piano, Range: C3-C6", Palette::dimText, "" },
        { "no parts", noParts, "No instrument loaded, Range: C2-C6", Palette::dimText, "" },
        { "MIDI part without notes", midiPart ("/m/Song.mid", 0, 0), "Instrument: Keys", Palette::dimText, "MIDI File: Song.mid" },
        { "MIDI part 48..72", midiPart ("/m/Song.mid", 48, 72), "Instrument: Keys, Range: C3-C5", Palette::dimText, "MIDI File: Song.mid" },
        { "MIDI part, only the top note above 0", midiPart ("/m/Low.mid", 0, 5), "Instrument: Keys, Range: C-1-F-1", Palette::dimText, "MIDI File: Low.mid" },
        { "MIDI part without a file", midiPart ({}, 0, 0), "Instrument: Keys", Palette::dimText, "No MIDI file loaded" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto shown = composeInstrumentStatus (c.values);
        EXPECT_EQ (shown.status, c.status);
        EXPECT_EQ (shown.colour, c.colour);
        EXPECT_EQ (shown.midiFileText, c.midiFile);
    }

    // The octave is the note divided by 12, less one: 60 gives 5 - 1, so C4, and 127 is 10 * 12 +
    // 7, so G9. Numbers outside 0 to 127 give an empty name rather than a wrapped or clamped one.
    EXPECT_EQ (instrumentNoteName (60), "C4");
    EXPECT_EQ (instrumentNoteName (0), "C-1");
    EXPECT_EQ (instrumentNoteName (127), "G9");
    EXPECT_EQ (instrumentNoteName (-1), "");
    EXPECT_EQ (instrumentNoteName (128), "");
    EXPECT_EQ (instrumentLoadingText ("/lib/Piano.vin"), "Loading Piano...");
    // Only the last extension is dropped, so a dot inside the name survives.
    EXPECT_EQ (instrumentLoadingText ("/lib/Grand.Piano.sfz"), "Loading Grand.Piano...");
    EXPECT_EQ (instrumentLoadingText ("/lib/NoExtension"), "Loading NoExtension...");
}

// MIDI parts read from a real processor: a file without notes shows no range, one with notes
// 36..60 shifted up an octave shows C3-C5, and the MIDI file label names the file.
TEST (InstrumentTexts, MidiPartsOfARealProcessor)
{
    InstrumentTest::ScratchLibrary library (false);
    auto& p = *library.processor;
    const auto folder = library.scratch / "midi";
    // The cases load files that this script writes, so a failed run ends the test here instead of
    // showing up as wrong status texts.
    ASSERT_EQ (TestSupport::runPythonTool ("make_status_midi.py", { folder.getFullPathName() }).exitCode, 0);

    struct Case
    {
        const char* file;
        int octave;
        const char* status;
    };

    // No case loads an instrument, so each status starts the same way and only the range varies.
    // The second file holds notes 36 to 60, giving C2-C4; one octave up adds 12 to both, giving 48
    // to 72 and C3-C5.
    const Case cases[] {
        { "Silence in C Major.mid", 0, "No instrument loaded" },
        { "Two Cs in C Major.mid", 0, "No instrument loaded, Range: C2-C4" },
        { "Two Cs in C Major.mid", 1, "No instrument loaded, Range: C3-C5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.file) + " " + String (c.octave));
        // Each case begins with a new template and its own part, so the file and octave shift of
        // the case before can't leak into the status.
        p.newTemplate();
        ASSERT_TRUE (p.addPart());
        int calls = 0;
        p.loadImportedMidiAsync (folder.getChildFile (c.file), [&] (bool, const String&, const String&, int, bool) { ++calls; });
        // The load finishes through its callback, so the message loop is run until that has been
        // called. Reading the status earlier would describe the part before its notes arrived. The
        // callback only counts; the texts below show what was loaded.
        ASSERT_TRUE (InstrumentTest::pumpUntil ([&] { return calls > 0; }));
        {
            // Played in the files' own C major: no transposition.
            const VeskSamplerAudioProcessor::EngineEditScope scope (p);
            // Key and shift are set after the load, so they apply to the notes just read. The
            // enclosing block ends the edit scope before the status is read.
            p.getEngine().tmpl->key = 0;
            p.getPartClamped (0).midiOctaveShift = c.octave;
        }

        const auto shown = composeInstrumentStatus (InstrumentStatusValues::read (p));
        EXPECT_EQ (shown.status, c.status);
        EXPECT_EQ (shown.midiFileText, "MIDI File: " + String (c.file));
    }
}

TEST (InstrumentTexts, AboutTextCases)
{
    // Left at its defaults, with no samples: the text then stops after the about part and has no
    // statistics block.
    SamplerEngine::InstrumentStats none;
    SamplerEngine::InstrumentStats rich;
    rich.sampleCount = 12;
    // A root of -1 has no note name and is written as "no note", while 72 becomes C5.
    rich.lowestRoot = -1;
    rich.highestRoot = 72;
    rich.velocityLayers = 3;
    rich.maxChannels = 1;
    rich.maxSampleRate = 48000.0;
    rich.hasLoops = true;
    rich.hasRoundRobins = true;
    // A longest length of zero leaves the "Longest sample" line out.
    rich.longestSeconds = 0.0;
    // Copied from rich, so only the changed fields can explain a different text: one sample takes
    // the singular, a zero rate drops its line, zero layers are shown as 1, and 10.04 seconds is
    // shown as 10.0.
    auto noRate = rich;
    noRate.sampleCount = 1;
    noRate.maxSampleRate = 0.0;
    noRate.velocityLayers = 0;
    noRate.longestSeconds = 10.04;
    // Pairs with the 48000 case: whole kilohertz are shown without decimals (48), others with one
    // (88.2).
    auto rate88 = rich;
    rate88.maxSampleRate = 88200.0;

    struct Case
    {
        const char* what;
        String name, about;
        SamplerEngine::InstrumentStats stats;
        String expected;
    };

    // Stands in for an empty about text. It ends in a blank line, as a written about text does
    // too, so the statistics follow either in the same way.
    const String maker = "The maker of this instrument has not written anything about it.\n\n";
    // Trimming takes white space from the two ends of the about text only; the line break between
    // its sentences must stay.
    const Case cases[] {
        { "no sounds, no about", "Empty", "", none, "Empty\n\n" + maker },
        { "about trimmed", "Keys", "  \n Recorded in a barn.\nTwice. \n\n", none, "Keys\n\nRecorded in a barn.\nTwice.\n\n" },
        { "whole kHz, layers, loops, round robins", "Kit", "", rich,
          "Kit\n\n" + maker + "VESK Stats:\n"
          "  Samples:          12 samples, from no note to C5\n"
          "  Velocity layers:  3\n"
          "  Channels:         mono\n"
          "  Sample rate:      48 kHz\n"
          "  Loops:            yes\n"
          "  Round robins:     yes\n" },
        { "no rate, no layers counted, long", "One", "", noRate,
          "One\n\n" + maker + "VESK Stats:\n"
          "  Samples:          1 sample, from no note to C5\n"
          "  Velocity layers:  1\n"
          "  Channels:         mono\n"
          "  Loops:            yes\n"
          "  Round robins:     yes\n"
          "  Longest sample:   10.0 seconds\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (instrumentAboutText (c.name, c.about, c.stats), c.expected);
    }

    EXPECT_TRUE (instrumentAboutText ("x", "", rate88).contains ("  Sample rate:      88.2 kHz\n"));

    // Line breaks, a megabyte and bad UTF-8 in names and notes make a text all the same.
    const auto big = String::repeatedString ("note ", 200000);
    // None of these bytes forms valid UTF-8: 0xe9 opens a sequence that the space breaks off, and
    // 0xff and 0xfe never occur in it.
    const auto bad = String::fromUTF8 ("caf\xe9 \xff\xfe");
    const auto text = instrumentAboutText ("Two\nLines " + bad, big + bad, rich);
    EXPECT_TRUE (text.startsWith ("Two\nLines "));
    // The repeated note alone is 200,000 * 5 = 1,000,000 characters, so the length passes the
    // limit only if the about text is kept whole beside the name and statistics.
    EXPECT_GT (text.length(), 1000000);
}

// A sox-made stereo 44.1 kHz sample of 2.46 s at root 60, loaded through the processor, gives
// the seven values of the statistics.
TEST (InstrumentTexts, AboutTextOfALoadedInstrument)
{
    InstrumentTest::ScratchLibrary library (false);
    auto& p = *library.processor;
    const auto wav = InstrumentTest::makeWav (library.scratch / "stereo.wav", "2.46", { "-r", "44100", "-b", "16", "-c", "2" });
    const auto file = InstrumentTest::writeInstrument (library.scratch / "Piano.vin", "Piano", wav);
    // The part comes before the load because the statistics are read from the selected part
    // afterwards.
    ASSERT_TRUE (p.addPart());
    int calls = 0;
    p.loadInstrumentAsync (file, [&] (bool ok, const juce::StringArray&, const juce::StringArray&, const String& error)
    {
        ++calls;
        EXPECT_TRUE (ok) << error;
    });
    ASSERT_TRUE (InstrumentTest::pumpUntil ([&] { return calls > 0; }));

    // With one sample, the lowest and highest root are the same note, 60, hence C4 to C4. The
    // length of 2.46 s is rounded to one decimal, 2.5, and the empty about text brings in the
    // standard sentence.
    EXPECT_EQ (instrumentAboutText ("Piano", {}, p.getSelectedPartSampleRange()),
               "Piano\n\nThe maker of this instrument has not written anything about it.\n\n"
               "VESK Stats:\n"
               "  Samples:          1 sample, from C4 to C4\n"
               "  Velocity layers:  1\n"
               "  Channels:         stereo\n"
               "  Sample rate:      44.1 kHz\n"
               "  Loops:            none (every note rings out and stops)\n"
               "  Round robins:     none\n"
               "  Longest sample:   2.5 seconds\n");
}

// Labels of recent paths as a host's state may hold them: only regular files are opened (links
// followed), so FIFOs, devices and folders named like instruments show their stems at once; a
// relative path is never made a file.
TEST (InstrumentTexts, RecentLabels)
{
    InstrumentTest::ScratchLibrary library (false);
    const auto& dir = library.scratch.dir;
    const auto wav = library.wav;
    // The stored name differs from the file's stem, so "Concert Grand" can come only from reading
    // the file and "cg" would mean that it was not read.
    const auto stored = InstrumentTest::writeInstrument (dir.getChildFile ("cg.vin"), "Concert Grand", wav);
    // An empty stored name must fall back to the stem, not give a blank label.
    InstrumentTest::writeInstrument (dir.getChildFile ("Unnamed.vin"), "", wav);
    // An instrument's extension on a file whose first bytes are not an instrument's: the label
    // falls back to the stem.
    dir.getChildFile ("Other Tag.vin").replaceWithText ("NOTVESK1 and more bytes");
    // Nothing ever writes to this pipe, so opening it for reading in the ordinary way would wait
    // forever.
    ASSERT_EQ (mkfifo (dir.getChildFile ("Pipe.vin").getFullPathName().toRawUTF8(), 0600), 0);
    // The link leads to a device that delivers zeros without end, so a read up to the end of the
    // file would never finish.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (dir.getChildFile ("Device.vin"), true));
    ASSERT_TRUE (dir.getChildFile ("Folder.vin").createDirectory());
    ASSERT_TRUE (stored.createSymbolicLink (dir.getChildFile ("Link.vin"), true));

    const auto in = [&] (const char* name) { return dir.getChildFile (name).getFullPathName(); };
    // Far longer than a file name may be on common file systems, so no such file can exist; the
    // label must still be the whole stem, not a shortened one.
    const auto longName = String::repeatedString ("a", 10000);

    struct Case
    {
        String path, label;
    };

    // A file called instrument, in either letter case, says nothing by itself, so its folder's
    // name is the label; without a folder the label is empty. Backslash paths are split the same
    // way although they are not native here. Control characters pass through unchanged.
    const Case cases[] {
        { in ("cg.vin"), "Concert Grand" },
        { in ("Link.vin"), "Concert Grand" },
        { "/Libs/Grand Piano/instrument.json", "Grand Piano" },
        { "/Libs/Choir/Instrument.SFZ", "Choir" },
        { "/x/Strings.sfz", "Strings" },
        { "D:\\Libs\\Grand Piano\\instrument.json", "Grand Piano" },
        { "C:\\x\\Strings.sfz", "Strings" },
        { in ("Gone.vin"), "Gone" },
        { in ("Unnamed.vin"), "Unnamed" },
        { in ("Other Tag.vin"), "Other Tag" },
        { in ("Pipe.vin"), "Pipe" },
        { in ("Device.vin"), "Device" },
        { in ("Folder.vin"), "Folder" },
        { "Relative/Thing.vin", "Thing" },
        { "instrument.sfz", "" },
        { "", "" },
        { "/" + longName + ".vin", longName },
        { "/tmp/bad\x01name\t.sfz", "bad\x01name\t" },
    };

    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (const auto& c : cases)
    {
        // Cut to 80 characters so that a failure in the 10,000-letter case doesn't flood the
        // output.
        SCOPED_TRACE (c.path.substring (0, 80).toStdString());
        EXPECT_EQ (recentInstrumentLabel (c.path), c.label);
    }
    // Bad UTF-8 decodes to some text, which labels as any other.
    EXPECT_TRUE (recentInstrumentLabel (String::fromUTF8 ("/tmp/caf\xe9\xff.vin")).startsWith ("caf"));

    // The FIFO never blocked the labels (a blocked open would never return at all).
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
}

TEST (InstrumentTexts, KeyboardFollowsThePartOrTheTestTones)
{
    struct Case
    {
        int channel, toneMode;
        int midiChannel, mask;
    };

    // Bit n - 1 of the mask stands for channel n, so channel 3 is 1 << 2 and channel 16 is 1 <<
    // 15. With tone mode 1 the keyboard plays on 16 but shows the part's channel as well. Channels
    // outside 1 to 16 are clamped: 0 becomes 1 and 20 becomes 16.
    const Case cases[] {
        { 3, 0, 3, 1 << 2 },
        { 3, 1, 16, (1 << 2) | (1 << 15) },
        { 16, 2, 16, 1 << 15 },
        { 0, 0, 1, 1 },
        { 20, 0, 16, 1 << 15 },
    };

    // Declared before the keyboard, which keeps a reference to it and must be destroyed first.
    juce::MidiKeyboardState state;
    juce::MidiKeyboardComponent keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.channel) + "/" + String (c.toneMode));
        const auto target = keyboardTargetFor (c.channel, c.toneMode);
        EXPECT_EQ (target.midiChannel, c.midiChannel);
        EXPECT_EQ (target.channelsToDisplay, c.mask);
        // One keyboard serves all the cases, so each call must replace the channel and mask left
        // by the last: the fourth case has to bring both back from channel 16 to 1.
        syncKeyboardToSelectedPart (keyboard, target);
        EXPECT_EQ (keyboard.getMidiChannel(), c.midiChannel);
        EXPECT_EQ (keyboard.getMidiChannelsToDisplay(), c.mask);
    }
}

// The icon sits just after the centred text, and never past the label's right edge less 15; it is
// hidden without an instrument. The picture shows it right of the last drawn letter.
TEST (InstrumentTexts, InfoIconFollowsTheText)
{
    // The label's centre is 100 + 150 = 250. Text 100 wide ends at 300 and the icon starts 6
    // further on, at 306; width 101 ends half a pixel later and gives 307. Width 280 would give
    // 396, so the limit of 400 - 15 = 385 applies. Vertically, 40 + 10 - 7 = 43.
    EXPECT_EQ (instrumentInfoIconBounds ({ 100, 40, 300, 20 }, 101), juce::Rectangle<int> (307, 43, 15, 15));
    EXPECT_EQ (instrumentInfoIconBounds ({ 100, 40, 300, 20 }, 100), juce::Rectangle<int> (306, 43, 15, 15));
    EXPECT_EQ (instrumentInfoIconBounds ({ 100, 40, 300, 20 }, 280), juce::Rectangle<int> (385, 43, 15, 15));

    // The parent only borrows the look, so the look is declared first and outlives it, even when a
    // failed assertion leaves the test early.
    VeskLookAndFeel look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.setSize (420, 30);
    juce::Label label, midiFile;
    label.setJustificationType (juce::Justification::centred);
    // The icon's place follows from the text's width, so font and justification are set before
    // anything is positioned.
    label.setFont (juce::Font (13.0f, juce::Font::italic));
    label.setBounds (10, 0, 400, 30);
    InfoIconButton icon;
    parent.addAndMakeVisible (label);
    // Added without being shown, so the visibility asserted below must come from positioning the
    // icon. As siblings, label and icon have bounds in the same coordinates, which the comparisons
    // rely on.
    parent.addChildComponent (icon);

    auto values = generative (true, "Grand Piano", 36, 84);
    applyInstrumentStatus (label, midiFile, composeInstrumentStatus (values));
    positionInstrumentInfoIcon (icon, label, values.hasInstrument);
    EXPECT_EQ (label.getText(), "Instrument: Grand Piano, Range: C2-C6");
    EXPECT_FALSE (midiFile.isVisible());
    ASSERT_TRUE (icon.isVisible());
    EXPECT_EQ (icon.getBounds().getWidth(), 15);
    EXPECT_EQ (icon.getY(), 15 - 7);

    // Hidden for the snapshot, or the icon's own pixels would count as the text's last letter.
    icon.setVisible (false);
    const auto textOnly = parent.createComponentSnapshot (parent.getLocalBounds());
    // Columns are scanned from left to right, so the last assignment leaves the rightmost one with
    // a bright pixel. The threshold skips the background and faint letter edges; -1 means that
    // nothing was drawn.
    int lastLit = -1;
    for (int x = 0; x < textOnly.getWidth(); ++x)
        for (int y = 0; y < textOnly.getHeight(); ++y)
            if (textOnly.getPixelAt (x, y).getBrightness() > 0.3f)
                lastLit = x;
    icon.setVisible (true);
    ASSERT_GT (lastLit, 0);
    EXPECT_GT (icon.getX(), lastLit);
    // The upper bound keeps the icon close to the text: the gap is 6 pixels, and the rest allows
    // for the blank or faint edge of the last letter.
    EXPECT_LE (icon.getX() - lastLit, 10);
    // For a look: the label and its icon, twice the size.
    {
        juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-instrument-info-icon.png"));
        if (out.openedOk())
        {
            // The stream opens an existing file at its end, so without going back and truncating,
            // a second run would add its picture after the old one.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (parent.createComponentSnapshot (parent.getLocalBounds(), true, 2.0f), out);
        }
    }

    // A text wider than the label keeps the icon inside it.
    values.instrumentName = String::repeatedString ("Wide ", 40);
    applyInstrumentStatus (label, midiFile, composeInstrumentStatus (values));
    positionInstrumentInfoIcon (icon, label, true);
    // The label runs from 10 to 410, so the icon stops at 395 however long the name is.
    EXPECT_EQ (icon.getX(), label.getRight() - 15);

    // Missing: red text, no icon; a MIDI part's file label shows.
    values = midiPart ("/m/Song.mid", 0, 0);
    // Without an instrument but with a missing path, the status turns red; the MIDI label depends
    // on the part alone and still shows.
    values.hasInstrument = false;
    values.missingPath = "/lib/Lost.vin";
    applyInstrumentStatus (label, midiFile, composeInstrumentStatus (values));
    // The icon is still visible from the step before, so this also checks that positioning hides
    // it again.
    positionInstrumentInfoIcon (icon, label, values.hasInstrument);
    EXPECT_FALSE (icon.isVisible());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), red);
    EXPECT_TRUE (midiFile.isVisible());
    EXPECT_EQ (midiFile.getText(), "MIDI File: Song.mid");
    // Detaches the look while both objects are still alive.
    parent.setLookAndFeel (nullptr);
}
