// Auto-Map of real folders: sox tones of known pitch, named and laid out as users name them,
// mapped melodically and as drum kits.

#include "TestSupport.h"
#include "library/AutoMapper.h"
#include "sampler/SampleFormats.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using juce::File;
using juce::String;
using juce::StringArray;

// Equal-tempered frequency of a MIDI note.
double hz (int note)
{
    // Note 69 is A4 at 440 Hz, and each 12 notes double the frequency. Note 60 gives 440 *
    // 2^(-9/12), about 261.626 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Fixture for the folder tests. GoogleTest builds a new one for each test, so no test sees
// another's files. A test first fills the folder with tone() or emptyFile(), then runs analyse()
// for the per-file results or map() for the finished instrument. Both read the folder as it stands
// at the call, so a file added later needs another call.
class AutoMapperFolder : public ::testing::Test
{
protected:
    TestSupport::TempFolder scratch;
    // Must stay below scratch: members are initialised in declaration order and this one is built
    // from it. Tests may point it at another folder halfway through; the helpers and the mapper
    // then use the new one, and its last path part becomes the instrument's name.
    File folder = scratch / "Samples";
    juce::AudioFormatManager formats;

    // Only the first folder is created here. A folder assigned later comes into being when
    // emptyFile() or tone() puts a file in it, and one that gets no file stays missing, which one
    // test relies on.
    void SetUp() override
    {
        folder.createDirectory();
        SampleFormats::registerAll (formats);
    }

    // A 0.3 s sine of the note's pitch, made by sox.
    File tone (const String& name, int note)
    {
        const auto file = folder.getChildFile (name);
        // The name may hold a subfolder, as in "Kicks/Kick.wav". sox does not create directories,
        // so the parent has to exist before it runs.
        file.getParentDirectory().createDirectory();
        // The output is mono, 16-bit, 44.1 kHz. The frequency is passed with three decimals, so
        // note 60 becomes "261.626", far closer than the semitone steps being tested.
        const auto result = TestSupport::runProcess ({ "sox", "-n", "-r", "44100", "-b", "16", "-c", "1", file.getFullPathName(),
                                                       "synth", "0.3", "sine", String (hz (note), 3) });
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a File. If sox fails, its output is shown and the test goes on.
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return file;
    }

    // A file of zero bytes has no sound to analyse, so its name alone decides where it goes. That
    // is enough for drum kits, which are keyed from names; in melodic mode such a file gets no
    // pitch.
    File emptyFile (const String& name)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.create();
        return file;
    }

    // Runs the melodic analysis without building an instrument. It expects no error text, so it
    // suits folders that do hold audio files. By default a note in the name outranks the detected
    // pitch.
    std::vector<AutoMapper::FileResult> analyse (AutoMapper::PitchSource source = AutoMapping::fileName)
    {
        String error;
        auto results = AutoMapper::analyseMelodicFolder (folder, formats, source, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return results;
    }

    // Everything one mapFolder() call hands back: the returned instrument, which is null on
    // failure, and its three output arguments.
    struct Mapped
    {
        std::unique_ptr<Instrument> instrument;
        StringArray skipped, notes;
        String error;
    };

    Mapped map (AutoMapper::MappingMode mode, AutoMapper::PitchSource source = AutoMapping::fileName)
    {
        Mapped m;
        // The outputs start out filled, so a later check for an empty list or exact contents also
        // proves that mapFolder() clears what was there. If it only appended, "stale" would show
        // up in the comparison.
        m.skipped.add ("stale");
        m.notes.add ("stale");
        m.error = "stale";
        m.instrument = AutoMapper::mapFolder (folder, formats, source, mode, m.skipped, m.notes, m.error);
        return m;
    }
};

// One expected zone. Key and velocity ranges include both ends. The file is the bare name without
// its subfolder, and roundRobin is 0 for a zone that has no alternates.
struct ZoneExpect
{
    const char* file;
    int root, lo, hi, loVel, hiVel, roundRobin;
};

// Compares zones in order, so the sorting by key, layer and take is tested along with the values.
void expectZones (const Instrument& instrument, std::initializer_list<ZoneExpect> expected)
{
    // The iterator below moves in step with the expected list, so differing counts must end the
    // function before it runs past the last zone. ASSERT leaves only this helper; the calling test
    // carries on.
    ASSERT_EQ (instrument.zones.size(), expected.size());
    auto z = instrument.zones.begin();

    for (const auto& e : expected)
    {
        // Adds the file name to any failure in this pass, since the bare numbers would not tell
        // which zone was wrong.
        SCOPED_TRACE (e.file);
        EXPECT_EQ (z->sampleFile.getFileName(), e.file);
        EXPECT_EQ (z->rootNote, e.root);
        EXPECT_EQ (z->loNote, e.lo);
        EXPECT_EQ (z->hiNote, e.hi);
        EXPECT_EQ (z->loVelocity, e.loVel);
        EXPECT_EQ (z->hiVelocity, e.hiVel);
        EXPECT_EQ (z->roundRobin, e.roundRobin);
        // Holds for all mapped zones alike, so it is checked here and not listed in the table:
        // mapping leaves the zone name empty and looping off.
        EXPECT_TRUE (z->name.isEmpty());
        EXPECT_FALSE (z->loopEnabled);
        ++z;
    }
}

// Gaps between roots are split at the midpoint, with the lower note taking the middle key. Between
// 60 and 64 the middle is 62, so C4 ends there and E4 starts at 63; between 64 and 67 it is 65.5,
// so E4 ends at 65. The outermost zones reach 0 and 127. The files are made out of order to show
// that zones are sorted by note.
TEST_F (AutoMapperFolder, AgreeingPianoSplitsTheKeyboardBetweenItsNotes)
{
    tone ("Piano_G4.wav", 67);
    tone ("Piano_C4.wav", 60);
    tone ("Piano_E4.wav", 64);
    tone ("._Piano_C4.wav", 50); // a resource-fork file beside the sample: not audio of the folder

    const auto m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    EXPECT_EQ (m.instrument->name, "Samples");
    EXPECT_TRUE (m.instrument->about.isEmpty());
    EXPECT_EQ (m.instrument->rangeLow, -1);
    EXPECT_TRUE (m.skipped.isEmpty() && m.notes.isEmpty() && m.error.isEmpty());
    expectZones (*m.instrument, { { "Piano_C4.wav", 60, 0, 62, 0, 127, 0 },
                                  { "Piano_E4.wav", 64, 63, 65, 0, 127, 0 },
                                  { "Piano_G4.wav", 67, 66, 127, 0, 127, 0 } });

    const auto results = analyse();
    // Three and not four: the "._" file is absent from the results as well as from the skipped
    // list above.
    ASSERT_EQ (results.size(), 3u);
    for (const auto& r : results)
    {
        EXPECT_EQ (r.status, 0) << r.file.getFileName();
        EXPECT_EQ (r.detectedNote, r.nameNote);
        EXPECT_EQ (AutoMapper::describe (r), "the name and the audio agree");
    }
}

// Layers on one note share the velocities 0 to 127 about evenly: two get 0-63 and 64-127, three
// get 0-42, 43-84 and 85-127. Zones run from soft to loud, so pp comes before ff although the
// names sort the other way.
TEST_F (AutoMapperFolder, LayerWordsSplitVelocitiesAndPlainFilesAreTheSoftestLayer)
{
    tone ("Str_C3_ff.wav", 48);
    tone ("Str_C3_pp.wav", 48);

    auto m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    expectZones (*m.instrument, { { "Str_C3_pp.wav", 48, 0, 127, 0, 63, 0 }, { "Str_C3_ff.wav", 48, 0, 127, 64, 127, 0 } });

    // Adding a file and mapping again moves the borders of the existing layers too, because the
    // split depends on how many layers the note has.
    tone ("Str_C3.wav", 48);
    m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    expectZones (*m.instrument, { { "Str_C3.wav", 48, 0, 127, 0, 42, 0 },
                                  { "Str_C3_pp.wav", 48, 0, 127, 43, 84, 0 },
                                  { "Str_C3_ff.wav", 48, 0, 127, 85, 127, 0 } });

    const auto results = analyse();
    ASSERT_EQ (results.size(), 3u);
    // The per-file results are in name order, not loudness order: the plain file, then ff, then
    // pp. A layer of -1 means the name holds no layer word, and it sorts below pp, whose layer is
    // 1.
    EXPECT_EQ (results[0].layer, -1);
    EXPECT_TRUE (results[0].layerWord.isEmpty());
    EXPECT_EQ (results[1].layer, 7);
    EXPECT_EQ (results[1].layerWord, "ff");
    EXPECT_EQ (results[2].layerWord, "pp");
}

// Takes of one note and layer keep the full key and velocity range and differ only in roundRobin,
// which is the number from the name. A file without a number gets the next one after the highest:
// beside rr1 and rr2 it becomes 3, even though its zone is listed first.
TEST_F (AutoMapperFolder, TakesBecomeRoundRobinsAndAPlainFileTheNextOne)
{
    tone ("Pad_A3_rr2.wav", 57);
    tone ("Pad_A3_rr1.wav", 57);

    auto m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    expectZones (*m.instrument, { { "Pad_A3_rr1.wav", 57, 0, 127, 0, 127, 1 }, { "Pad_A3_rr2.wav", 57, 0, 127, 0, 127, 2 } });

    tone ("Pad_A3.wav", 57);
    m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    expectZones (*m.instrument, { { "Pad_A3.wav", 57, 0, 127, 0, 127, 3 }, // ordered by take: none first
                                  { "Pad_A3_rr1.wav", 57, 0, 127, 0, 127, 1 },
                                  { "Pad_A3_rr2.wav", 57, 0, 127, 0, 127, 2 } });
    EXPECT_TRUE (m.skipped.isEmpty());
}

// Neither name has a layer or take to tell them apart, so only one can have the key. The losing
// file is created first to show that name order decides, not creation order.
TEST_F (AutoMapperFolder, TwoFilesOnOneNoteTheFirstInNaturalOrderKeepsIt)
{
    tone ("Bell_C5.wav", 72);
    tone ("Bell C5.wav", 72);

    const auto results = analyse();
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[0].file.getFileName(), "Bell C5.wav");
    EXPECT_EQ (results[0].placedNote, 72);
    EXPECT_EQ (results[1].status, 6);
    EXPECT_EQ (results[1].placedNote, -1);
    // The loser's placedNote is -1, but autoNote still holds the key it would have had. The
    // description needs that to name C5.
    EXPECT_EQ (results[1].autoNote, 72);
    EXPECT_EQ (AutoMapper::describe (results[1]), "another file already sits on C5 - NOT placed");

    const auto m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr);
    EXPECT_EQ (m.instrument->zones.size(), 1u);
    // A duplicate does not fail the mapping. The instrument is made from the winner and the loser
    // is listed with its reason.
    EXPECT_EQ (m.skipped, StringArray ("Bell_C5.wav (duplicate root note with another file)"));
}

TEST_F (AutoMapperFolder, NameAndPitchDisagreeingFollowThePitchSource)
{
    tone ("Lead_C4.wav", 62); // named C4, sounds D4

    struct Case
    {
        AutoMapper::PitchSource source;
        int placed, status;
        const char* text;
        // Expected entries in the import notes. Overruling the name is reported; following the
        // name is not, so that case expects an empty list.
        StringArray notes;
    };

    const Case cases[] {
        { AutoMapping::fileName, 60, 2, "the name says C4, the audio sounds like D4 - placed by the name", {} },
        { AutoMapping::detected, 62, 1, "the name says C4, the audio sounds like D4 - placed on D4",
          StringArray ("Lead_C4.wav: filename suggested C4, detected D4 - used the detected pitch") },
    };

    // Both passes read the same file, and nameNote and detectedNote are 60 and 62 each time. Only
    // the choice between them changes with the source.
    for (const auto& c : cases)
    {
        const auto results = analyse (c.source);
        ASSERT_EQ (results.size(), 1u);
        EXPECT_EQ (results[0].nameNote, 60);
        EXPECT_EQ (results[0].detectedNote, 62);
        EXPECT_EQ (results[0].placedNote, c.placed);
        EXPECT_EQ (results[0].status, c.status);
        // Nothing has been moved by hand, so the automatic status and the current one are equal.
        EXPECT_EQ (results[0].autoStatus, c.status);
        EXPECT_EQ (AutoMapper::describe (results[0]), c.text);

        const auto m = map (AutoMapping::melodic, c.source);
        ASSERT_NE (m.instrument, nullptr);
        EXPECT_EQ (m.instrument->zones[0].rootNote, c.placed);
        EXPECT_EQ (m.notes, c.notes);
    }
}

// Covers the ways a name can give no note: a file placed by its sound, noise without a pitch, text
// under an audio extension, and a named pipe that must not be touched.
TEST_F (AutoMapperFolder, FilesWithoutANoteArePlacedByPitchOrLeftOut)
{
    tone ("Tone 7.wav", 69);
    const auto noise = folder.getChildFile ("Hiss.wav");
    ASSERT_EQ (TestSupport::runProcess ({ "sox", "-n", "-r", "44100", "-b", "16", "-c", "1", noise.getFullPathName(),
                                          "synth", "0.3", "whitenoise" }).exitCode, 0);
    emptyFile ("Broken.wav").replaceWithText ("not audio at all");
    // Opening a pipe for reading blocks until someone writes to it, so a mapper that tried would
    // hang here. The name holds a valid note, so only the kind of file can be the reason for
    // leaving it out.
    ASSERT_EQ (mkfifo (folder.getChildFile ("Pipe_C4.wav").getFullPathName().toRawUTF8(), 0600), 0);

    const auto results = analyse();
    ASSERT_EQ (results.size(), 3u) << "the FIFO is not listed";
    EXPECT_EQ (results[0].file.getFileName(), "Broken.wav");
    EXPECT_EQ (results[0].status, 5);
    EXPECT_EQ (results[1].file.getFileName(), "Hiss.wav");
    EXPECT_EQ (results[1].detectedNote, -1);
    EXPECT_EQ (AutoMapper::describe (results[1]), "no note in the name and the audio gave no confident pitch - NOT placed");
    EXPECT_EQ (results[2].status, 4);
    // The 7 is recorded but is not used as a key in melodic mode; the file sits on 69 because it
    // sounds like A4.
    EXPECT_EQ (results[2].numberInName, 7);
    EXPECT_EQ (results[2].placedNote, 69);

    const auto m = map (AutoMapping::melodic);
    ASSERT_NE (m.instrument, nullptr);
    // Files without a usable pitch are listed by bare name, unlike duplicates, which carry a
    // reason in brackets.
    EXPECT_EQ (m.skipped, StringArray ({ "Broken.wav", "Hiss.wav" }));
    EXPECT_EQ (m.notes, StringArray ("Tone 7.wav: no note name in filename, used detected pitch A4"));
}

TEST_F (AutoMapperFolder, LongAndNonAsciiNamesAreReadLikeAnyOther)
{
    // The repeated character takes two bytes in UTF-8, so the loop adds 200 bytes but 100
    // characters. File systems count bytes, while the parser has to find "D5" after all of them.
    auto longName = String::fromUTF8 ("Fl\xc3\xb6te_"); // 213 bytes in all, near the file system's 255
    for (int i = 0; i < 100; ++i)
        longName << String::fromUTF8 ("\xc3\xa9");
    longName << "_D5.wav";
    tone (longName, 74);
    const auto results = analyse();
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].file.getFileName(), longName);
    EXPECT_EQ (results[0].placedNote, 74);
    EXPECT_EQ (results[0].status, 0);

    // A new folder keeps the long-named file out of the drum kit. The bytes go through fromUTF8
    // because a plain char string is expected to be ASCII. The word "kick" must still be found
    // after non-ASCII text and give key 36.
    folder = scratch / String::fromUTF8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd");
    emptyFile (String::fromUTF8 ("\xd0\x91\xd0\xbe\xd1\x87\xd0\xba\xd0\xb0 kick.wav"));
    const auto m = map (AutoMapping::drumKit);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    EXPECT_EQ (m.instrument->name, folder.getFileName());
    EXPECT_EQ (m.instrument->zones[0].rootNote, 36);
}

TEST_F (AutoMapperFolder, FoldersWithNothingToMapSayWhy)
{
    struct Case
    {
        AutoMapper::MappingMode mode;
        const char* error;
    };

    const Case cases[] {
        { AutoMapping::melodic, "Couldn't infer a root note for any audio file in this folder." },
        { AutoMapping::drumKit, "Couldn't work out a key for any audio file. Name the files with a key (e.g. \"Kick_C1\" or "
                                "\"Snare_038\") or by drum (kick, snare, hihat, tom, crash, ride ...)." },
    };

    // Not an audio file, so it is passed over silently: the folder counts as having nothing to map
    // and the skipped list stays empty.
    emptyFile ("readme.txt");
    for (const auto& c : cases)
    {
        const auto m = map (c.mode);
        EXPECT_EQ (m.instrument, nullptr);
        EXPECT_EQ (m.error, c.error);
        EXPECT_TRUE (m.skipped.isEmpty() && m.notes.isEmpty());
    }

    // Audio that can't be placed: the melodic error, and the files are listed as left out.
    emptyFile ("Hum.wav");
    // Unlike the text file, this one has an audio extension, so it is reported as skipped even
    // though no instrument results.
    auto m = map (AutoMapping::melodic);
    EXPECT_EQ (m.instrument, nullptr);
    EXPECT_EQ (m.error, cases[0].error);
    EXPECT_EQ (m.skipped, StringArray ("Hum.wav"));

    // This folder is never created. Both modes must report the path and not the "nothing found"
    // errors above.
    folder = scratch / "missing";
    for (const auto mode : { AutoMapping::melodic, AutoMapping::drumKit })
    {
        m = map (mode);
        EXPECT_EQ (m.instrument, nullptr);
        EXPECT_EQ (m.error, "Not a folder: " + folder.getFullPathName());
    }
}

// The key comes from a note name first, then from a number of 24 or more, then from a drum word in
// the path. "Kicks/01" has only the number 1, too low, so its folder's word gives 36. "Ride_F#2"
// sits on 42 by its note, not on the ride's 51. Each zone covers a single key, and layers still
// split its velocities.
TEST_F (AutoMapperFolder, DrumKitsTakeKeysFromNamesNumbersAndWords)
{
    emptyFile ("Kicks/01.wav");
    emptyFile ("Snares/Snare 2.wav");
    emptyFile ("hh_open.wav");
    emptyFile ("Perc_038.wav");
    emptyFile ("Ride_F#2_ff.wav");
    emptyFile ("Ride_F#2_pp.wav");
    emptyFile ("Pad.wav");
    emptyFile ("._Clap.wav");
    emptyFile ("Clap.wav");
    emptyFile ("notes.txt");

    const auto m = map (AutoMapping::drumKit);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    EXPECT_EQ (m.instrument->name, "Samples");
    expectZones (*m.instrument, { { "01.wav", 36, 36, 36, 0, 127, 0 },
                                  { "Perc_038.wav", 38, 38, 38, 0, 127, 0 }, // a key of 24 or more: the name's number
                                  { "Clap.wav", 39, 39, 39, 0, 127, 0 },
                                  { "Ride_F#2_pp.wav", 42, 42, 42, 0, 63, 0 },
                                  { "Ride_F#2_ff.wav", 42, 42, 42, 64, 127, 0 },
                                  { "hh_open.wav", 46, 46, 46, 0, 127, 0 } });
    // Only keys taken from drum words are noted. "Snare 2" gets its note although it loses key 38
    // to "Perc_038" and ends up in the skipped list as well.
    EXPECT_EQ (m.notes, StringArray ({ "Clap.wav: no key in the name, put on D#2 (key 39) from its name",
                                       "01.wav: no key in the name, put on C2 (key 36) from its name",
                                       "Snare 2.wav: no key in the name, put on D2 (key 38) from its name",
                                       "hh_open.wav: no key in the name, put on A#2 (key 46) from its name" }));
    EXPECT_EQ (m.skipped, StringArray ({ "Pad.wav", "Snare 2.wav (another take of the same drum, not used)" }));

    // A note name always names the key.
    folder = scratch / "Toms";
    // By word alone this would be 45, the plain tom; the note name puts it on 36 and leaves no
    // note. It has its own folder so that the kick above does not compete for the key.
    emptyFile ("Tom_C2.wav");
    const auto toms = map (AutoMapping::drumKit);
    ASSERT_NE (toms.instrument, nullptr);
    EXPECT_EQ (toms.instrument->zones[0].rootNote, 36);
    EXPECT_TRUE (toms.notes.isEmpty());
}

// All three kicks land on key 36, and a drum key keeps a single take per layer. rr1 beats rr2
// although "Kick_a" sorts first, and it also beats the file without a take number.
TEST_F (AutoMapperFolder, DrumTakesKeepTheLowestAndLinksAreFollowedOnce)
{
    emptyFile ("Kick_a_rr2.wav");
    emptyFile ("Kick_b_rr1.wav");
    emptyFile ("Sub/Kick.wav");
    // The link points back at the folder that contains it, so a search that did not remember where
    // it had been would find the same files again through Sub/Loop.
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("Sub/Loop").getFullPathName().toRawUTF8()), 0);
    // If this pipe were listed, its name would add a second zone on key 38, so the zone count
    // below also shows that it was ignored.
    ASSERT_EQ (mkfifo (folder.getChildFile ("Snare.wav").getFullPathName().toRawUTF8(), 0600), 0);

    const auto m = map (AutoMapping::drumKit);
    ASSERT_NE (m.instrument, nullptr) << m.error;
    ASSERT_EQ (m.instrument->zones.size(), 1u);
    EXPECT_EQ (m.instrument->zones[0].sampleFile.getFileName(), "Kick_b_rr1.wav");
    EXPECT_EQ (m.skipped, StringArray ({ "Kick_a_rr2.wav (another take of the same drum, not used)",
                                         "Kick.wav (another take of the same drum, not used)" }));
    // One note for each of the three kicks, the two unused ones included. A file reached again
    // through the link would raise the count.
    EXPECT_EQ (m.notes.size(), 3) << m.notes.joinIntoString ("\n") << ": each file once";
}
} // namespace

// A job that is told to stop (the sampler shutting down) stops between files: the stop check is
// asked before each file, and no file is read once it says so.
TEST_F (AutoMapperFolder, MappingStopsBetweenFilesWhenAsked)
{
    // Six files, C4 to F4 with sharps. The last argument makes note 60 octave 4, matching how the
    // mapper reads names.
    for (int note = 60; note < 66; ++note)
        tone ("Keys_" + juce::MidiMessage::getMidiNoteName (note, true, true, 4) + ".wav", note);
    // Gives the drum pass a file it could map. It lies in a subfolder, which the melodic analysis
    // does not read: that pass finds six files, not seven.
    ASSERT_TRUE (tone ("Kicks/Kick.wav", 36).existsAsFile());

    int asked = 0;
    // Builds a check that answers false for the given number of calls and true from then on: with
    // 2, the third call stops. The count lives in the shared variable asked, so it must be set
    // back to 0 before each run.
    const auto stopAfter = [&asked] (int files) { return [&asked, files] { return ++asked > files; }; };

    String error;
    auto results = AutoMapper::analyseMelodicFolder (folder, formats, AutoMapping::fileName, error, stopAfter (2));
    EXPECT_EQ (results.size(), 2u) << "two files read, then the stop";

    asked = 0;
    results = AutoMapper::analyseMelodicFolder (folder, formats, AutoMapping::fileName, error, stopAfter (100));
    EXPECT_EQ (results.size(), 6u) << "a check that never stops reads every file";
    // A lower bound, so the mapper may ask more often than once per file.
    EXPECT_GE (asked, 6);

    for (const auto mode : { AutoMapping::melodic, AutoMapping::drumKit })
    {
        StringArray skipped, notes;
        asked = 0;
        const auto instrument = AutoMapper::mapFolder (folder, formats, AutoMapping::fileName, mode, skipped, notes, error, stopAfter (0));
        // With 0 the very first call says stop. Either no instrument or one without zones is
        // accepted; what matters is that no file was mapped.
        EXPECT_TRUE (instrument == nullptr || instrument->zones.empty()) << "mode " << (int) mode << ": nothing read after the stop";
        EXPECT_GE (asked, 1) << "mode " << (int) mode;
    }
}
