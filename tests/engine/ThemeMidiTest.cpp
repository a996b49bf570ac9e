#include "engine/MidiImport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi").getChildFile (name);
}

// All tracks' events of a fixture in one sequence, read independently of the reader under test.
juce::MidiMessageSequence fixtureNotes (const char* name)
{
    juce::FileInputStream in (fixture (name));
    juce::MidiFile midi;
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in)) << name;

    juce::MidiMessageSequence all;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        all.addSequence (*midi.getTrack (t), 0.0);
    return all;
}

juce::MidiMessageSequence sequenceOf (std::initializer_list<int> notes, juce::uint8 velocity = 127)
{
    juce::MidiMessageSequence s;
    double t = 0.0;
    for (auto n : notes)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, n, velocity).withTimeStamp (t));
        s.addEvent (juce::MidiMessage::noteOff (1, n).withTimeStamp (t + 0.5));
        t += 1.0;
    }
    return s;
}

std::string keyName (int root, bool minor)
{
    static const char* names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    return std::string (names[((root % 12) + 12) % 12]) + (minor ? " minor" : " major");
}

struct ThemeCase
{
    const char* file;
    int root;
    bool minor;
    double tempo;
    int numerator;
    int denominator;
};
} // namespace

TEST (ThemeMidi, ReadsKeyTempoAndMeterOfEachFixture)
{
    const ThemeCase cases[] = {
        // A signature the notes do not contradict is kept.
        { "c_minor_signature.mid", 0, true, 120.0, 4, 4 },
        // Notes alone: the plain scale leans to the relative minor, a weighted triad to the major.
        { "e_major_scale.mid", 1, true, 120.0, 4, 4 },
        { "e_major_weighted.mid", 4, false, 120.0, 4, 4 },
        // The notes fit E major (1.0) far better than the signature's C major (0.5).
        { "c_major_signature_e_major_notes.mid", 4, false, 120.0, 4, 4 },
        // The notes fit D major only 1/33 better than the signature's G major.
        { "g_major_signature_close_fit.mid", 7, false, 120.0, 4, 4 },
        { "two_tempos.mid", 0, false, 140.0, 4, 4 },
        // The tempo written last wins, although it lies earlier in time.
        { "tempo_file_order.mid", 0, false, 140.0, 4, 4 },
        { "six_eight.mid", 0, false, 120.0, 6, 8 },
        { "no_notes.mid", 0, false, 120.0, 4, 4 },
        // Zero-valued and short metas are skipped; a power of 31 gives the largest denominator.
        { "hostile_meta.mid", 2, false, 100.0, 7, MidiImport::maxMeterDenominator },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::String error { "left over from an earlier call" };
        const auto info = MidiImport::readThemeMidi (fixture (c.file), error);

        EXPECT_TRUE (error.isEmpty()) << error;
        EXPECT_EQ (keyName (info.keyRoot, info.keyMinor), keyName (c.root, c.minor));
        EXPECT_NEAR (info.tempoBpm, c.tempo, 1.0e-3);
        EXPECT_EQ (info.meterNumerator, c.numerator);
        EXPECT_EQ (info.meterDenominator, c.denominator);
    }
}

// The signature fixtures only show the 0.05 margin if their notes really sit on either side of it.
TEST (ThemeMidi, SignatureFixturesStraddleTheFitMargin)
{
    {
        const auto notes = fixtureNotes ("g_major_signature_close_fit.mid");
        int root = -1;
        bool minor = true;
        MidiImport::detectKey (notes, root, minor);
        EXPECT_NE (keyName (root, minor), "G major");

        const auto gain = MidiImport::scaleFit (notes, root, minor) - MidiImport::scaleFit (notes, 7, false);
        EXPECT_GT (gain, 0.0);
        EXPECT_LT (gain, 0.05);
    }
    {
        const auto notes = fixtureNotes ("c_major_signature_e_major_notes.mid");
        EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 0, false), 0.5);
        EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 4, false), 1.0);
    }
}

TEST (ThemeMidi, FailuresNameTheFullPathAndKeepDefaults)
{
    const auto folder = fixture ("");
    const struct
    {
        juce::File file;
        juce::String prefix;
    } cases[] = {
        { fixture ("does_not_exist.mid"), "MIDI file not found: " },
        { juce::File(), "MIDI file not found: " },
        { folder, "MIDI file not found: " },
        { fixture ("garbage.mid"), "Not a valid MIDI file: " },
        { fixture ("truncated.mid"), "Not a valid MIDI file: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        juce::String error;
        const auto info = MidiImport::readThemeMidi (c.file, error);

        EXPECT_EQ (error, c.prefix + c.file.getFullPathName());
        EXPECT_EQ (info.keyRoot, 0);
        EXPECT_FALSE (info.keyMinor);
        EXPECT_EQ (info.tempoBpm, 120.0);
        EXPECT_EQ (info.meterNumerator, 4);
        EXPECT_EQ (info.meterDenominator, 4);
    }
}

// A file that exists but cannot be opened: one without read permission for an ordinary user; a
// privileged user reads any file, so for one a device node with no driver behind it instead.
static bool makeUnopenable (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    if (! file.replaceWithText ("theme") || ::chmod (path.c_str(), 0) != 0)
        return false;

    const auto opens = [&] {
        const int fd = ::open (path.c_str(), O_RDONLY);
        if (fd >= 0)
            ::close (fd);
        return fd >= 0;
    };

    if (! opens())
        return true;

    file.deleteFile();
    return ::mknod (path.c_str(), S_IFCHR | 0600, ::makedev (0, 0)) == 0 && ! opens();
}

TEST (ThemeMidi, UnopenableFileReportsCouldNotOpen)
{
    const auto dir = TestSupport::makeScratchFolder ("vesk-theme");
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("theme.mid");

    juce::String error;
    ThemeMidiInfo info;
    const bool made = makeUnopenable (file);

    if (made)
        info = MidiImport::readThemeMidi (file, error);

    dir.deleteRecursively();

    if (! made)
        GTEST_SKIP() << "could not make an unopenable file";

    EXPECT_EQ (error, "Couldn't open MIDI file: " + file.getFullPathName());
    EXPECT_EQ (info.tempoBpm, 120.0);
}

TEST (KeyDetection, TiesGoToTheLowerRootAndToMajor)
{
    int root = -1;
    bool minor = true;

    // No notes: every score is 0, so the first candidate, C major, is never beaten.
    MidiImport::detectKey ({}, root, minor);
    EXPECT_EQ (keyName (root, minor), "C major");

    // Note-ons with velocity 0 are note-offs and count for nothing.
    juce::MidiMessageSequence silent;
    silent.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0));
    MidiImport::detectKey (silent, root, minor);
    EXPECT_EQ (keyName (root, minor), "C major");

    // C and F# a tritone apart: C minor and F# minor score exactly the same (and highest).
    MidiImport::detectKey (sequenceOf ({ 60, 66 }), root, minor);
    EXPECT_EQ (keyName (root, minor), "C minor");
}

TEST (KeyDetection, ProfileScoreRotatesTheProfileToTheRoot)
{
    std::array<double, 12> histogram {};
    histogram[4] = 1.0; // E
    EXPECT_DOUBLE_EQ (MidiImport::keyProfileScore (histogram, MidiImport::majorKeyProfile, 0), 4.38);
    EXPECT_DOUBLE_EQ (MidiImport::keyProfileScore (histogram, MidiImport::majorKeyProfile, 4), 6.35);
    // E is the minor sixth above G#, the major second above D.
    EXPECT_DOUBLE_EQ (MidiImport::keyProfileScore (histogram, MidiImport::minorKeyProfile, 8), 3.98);
    EXPECT_DOUBLE_EQ (MidiImport::keyProfileScore (histogram, MidiImport::minorKeyProfile, 2), 3.52);
}

TEST (KeyDetection, ScaleFitIsTheShareOfNoteOnsInTheScale)
{
    // C D Eb E: three of four in C natural minor, three of four in C major.
    const auto notes = sequenceOf ({ 60, 62, 63, 64 }, 90);
    EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 0, true), 0.75);
    EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 0, false), 0.75);
    // Eb major holds C, D and Eb but not E; A minor only C, D and E.
    EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 3, false), 0.75);
    EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 9, true), 0.75);
    EXPECT_DOUBLE_EQ (MidiImport::scaleFit (notes, 6, false), 0.25); // only Eb, as D#

    juce::MidiMessageSequence silent;
    silent.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0));
    EXPECT_EQ (MidiImport::scaleFit ({}, 0, false), 1.0);
    EXPECT_EQ (MidiImport::scaleFit (silent, 0, false), 1.0);
}

TEST (KeyDetection, KeySignatureRootWalksTheCircleOfFifths)
{
    const struct
    {
        int sharpsOrFlats;
        bool minor;
        int root;
    } cases[] = {
        { 0, false, 0 },  { 1, false, 7 },  { 2, false, 2 },  { 4, false, 4 },  { 7, false, 1 },
        { -1, false, 5 }, { -3, false, 3 }, { -6, false, 6 }, { -7, false, 11 },
        { 0, true, 9 },   { 1, true, 4 },   { -3, true, 0 },  { -1, true, 2 },  { 3, true, 6 },
        // A hostile byte read as a signed count still lands in 0..11.
        { -128, false, 4 }, { 127, true, 10 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiImport::keySignatureRoot (c.sharpsOrFlats, c.minor), c.root)
            << c.sharpsOrFlats << (c.minor ? " minor" : " major");
}
