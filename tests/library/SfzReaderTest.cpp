/*
 * Checks SfzReader::read by writing small SFZ texts into a scratch folder and comparing the
 * resulting Instrument, or the error message, with what a table row expects. The fixture first
 * makes short real tones with sox, because a region only becomes a zone when its sample is a
 * usable file. The first test runs a table of readable texts, each with its own check on the
 * zones. The second covers refusals, where the result is null and the message is compared, and
 * then passes paths that are no ordinary SFZ file straight to the reader.
 */
#include "LibraryTestSupport.h"
#include "library/SfzReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sys/stat.h>

using juce::File;
using juce::String;

namespace
{
// Gives each test its own folder of samples. The rows' sample paths are relative to that folder,
// since read() puts the SFZ file there by default.
struct SfzFixture : ::testing::Test
{
    // Holds both the tones and the SFZ files, so a relative sample path and the expected File
    // start from the same place.
    TestSupport::TempFolder scratch;

    // The names are chosen for the rows that use them: one with spaces, and folders with and
    // without a space for default_path. There is no folder "Piano" and no file "A.WAV", which
    // other rows depend on.
    void SetUp() override
    {
        for (const auto* name : { "a.wav", "b.wav", "My Piano C4.wav", "Samples/a.wav", "Sub/c.wav", "Sub Folder/d.wav" })
            ASSERT_TRUE (LibraryTest::makeTone (scratch / name)) << "sox could not make " << name;
    }

    // Writes the text over any earlier file of that name and parses it, so rows can share
    // test.sfz. The instrument takes its name from the file, which is why the first row expects
    // "test". Null means refusal, with the reason in error.
    std::unique_ptr<Instrument> read (const String& text, String& error, const String& fileName = "test.sfz")
    {
        const auto sfz = scratch / fileName;
        sfz.replaceWithText (text);
        return SfzReader::read (sfz, error);
    }
};

// Root notes in zone order, which is the order of the regions in the text, so one vector can check
// a whole row of note names.
std::vector<int> rootsOf (const Instrument& i)
{
    std::vector<int> roots;
    for (const auto& z : i.zones)
        roots.push_back (z.rootNote);
    return roots;
}
} // namespace

// Every opcode the reader understands, the ways levels inherit, and the tokenising rules; a case
// gives the file and what its zones must hold.
TEST_F (SfzFixture, ReadsTheOpcodesAndSectionsOfTheTable)
{
    struct Case
    {
        const char* what;
        String text;
        // The number of regions expected to survive, which is lower than the number written when a
        // row names samples that can't be used.
        size_t zones;
        // Receives the instrument and the scratch folder. It may index zones freely, because the
        // loop asserts their number first.
        std::function<void (const Instrument&, const File&)> check;
    };

    // A new row needs a text that yields at least one zone, since the loop treats a null
    // instrument as a failure. Texts that must be refused belong in the other test.
    const Case cases[] = {
        { "every field of one region",
          "<region> sample=a.wav key=62 lovel=10 hivel=90 volume=-3.5 pan=35 loop_mode=loop_continuous loop_start=100 loop_end=2000",
          1, [] (const Instrument& i, const File& dir)
          {
              const auto& z = i.zones[0];
              EXPECT_EQ (z.sampleFile, dir.getChildFile ("a.wav"));
              // A lone key sets the root and both ends of the note range.
              EXPECT_EQ (z.rootNote, 62); EXPECT_EQ (z.loNote, 62); EXPECT_EQ (z.hiNote, 62);
              EXPECT_EQ (z.loVelocity, 10); EXPECT_EQ (z.hiVelocity, 90);
              // Pan is written in percent and stored as a fraction: 35 becomes 0.35.
              EXPECT_DOUBLE_EQ (z.gainDb, -3.5); EXPECT_DOUBLE_EQ (z.pan, 0.35);
              EXPECT_TRUE (z.loopEnabled); EXPECT_EQ (z.loopStart, 100); EXPECT_EQ (z.loopEnd, 2000);
              EXPECT_EQ (z.roundRobin, 0); EXPECT_TRUE (z.name.isEmpty());
              EXPECT_EQ (i.name, "test");
          } },
        { "defaults", "<region> sample=a.wav tune=30 offset=5 seq_position=2", 1, [] (const Instrument& i, const File&)
          {
              const auto& z = i.zones[0];
              // Without key or pitch_keycenter the root is 60 and the zone covers all 128 notes
              // and velocities. The seq_position=2 in the text must not reach roundRobin, which
              // stays 0.
              EXPECT_EQ (z.rootNote, 60); EXPECT_EQ (z.loNote, 0); EXPECT_EQ (z.hiNote, 127);
              EXPECT_EQ (z.loVelocity, 0); EXPECT_EQ (z.hiVelocity, 127);
              EXPECT_EQ (z.gainDb, 0.0); EXPECT_EQ (z.pan, 0.0); EXPECT_FALSE (z.loopEnabled);
              EXPECT_EQ (z.roundRobin, 0);
          } },
        { "lokey, hikey and pitch_keycenter override key", "<region> sample=a.wav key=60 lokey=c3 hikey=72 pitch_keycenter=d#4",
          1, [] (const Instrument& i, const File&)
          {
              // C4 is note 60, so a note is (octave + 1) * 12 plus its step: c3 is 4 * 12 = 48 and
              // d#4 is 5 * 12 + 3 = 63.
              EXPECT_EQ (i.zones[0].loNote, 48); EXPECT_EQ (i.zones[0].hiNote, 72); EXPECT_EQ (i.zones[0].rootNote, 63);
          } },
        { "key with lokey", "<region> sample=a.wav key=60 lokey=48", 1, [] (const Instrument& i, const File&)
          {
              // lokey replaces only the low end; the high end and the root still come from key.
              EXPECT_EQ (i.zones[0].loNote, 48); EXPECT_EQ (i.zones[0].hiNote, 60); EXPECT_EQ (i.zones[0].rootNote, 60);
          } },
        { "the note names", "<region> sample=a.wav pitch_keycenter=C10 <region> sample=a.wav pitch_keycenter=C "
                            "<region> sample=a.wav pitch_keycenter=h4 <region> sample=a.wav pitch_keycenter=bb3 "
                            "<region> sample=a.wav pitch_keycenter=c#4 <region> sample=a.wav pitch_keycenter=Db4 "
                            "<region> sample=a.wav pitch_keycenter=Cb4 <region> sample=a.wav pitch_keycenter=B#3 "
                            "<region> sample=a.wav pitch_keycenter=cs-1 <region> sample=a.wav pitch_keycenter=A0 "
                            "<region> sample=a.wav pitch_keycenter=G9 <region> sample=a.wav pitch_keycenter=64 "
                            "<region> sample=a.wav pitch_keycenter=- <region> sample=a.wav pitch_keycenter=CS4 "
                            "<region> sample=a.wav pitch_keycenter=CB4",
          15, [] (const Instrument& i, const File&)
          {
              // Upper-case S and B are no accidentals: CS4 reads its octave from "S4", which gives 0.
              const std::vector<int> expected { 132, 60, 60, 58, 61, 61, 59, 60, 1, 21, 127, 64, 0, 12, 12 };
              // C10 is 11 * 12 = 132 and isn't limited to 127. A bare C and the unknown letter h
              // both give 60. Accidentals may cross the octave: Cb4 is 60 - 1 = 59, and B#3 is 48
              // + 11 + 1 = 60. In cs-1 the octave is negative, 0 * 12 + 1 = 1. A lone "-" gives 0.
              EXPECT_EQ (rootsOf (i), expected);
          } },
        { "volume over gain", "<region> sample=a.wav volume=-6 gain=3 <region> sample=a.wav gain=3", 2,
          [] (const Instrument& i, const File&)
          {
              // volume wins even though gain comes later in the text; gain counts only when volume
              // is absent.
              EXPECT_DOUBLE_EQ (i.zones[0].gainDb, -6.0); EXPECT_DOUBLE_EQ (i.zones[1].gainDb, 3.0);
          } },
        { "pan clamped", "<region> sample=a.wav pan=-250 <region> sample=a.wav pan=35 <region> sample=a.wav pan=1e400", 3,
          [] (const Instrument& i, const File&)
          {
              // -250 percent would be -2.5 and is held at -1. 1e400 is too large for a double, and
              // pan takes it as the upper limit, whereas volume falls back to its default.
              EXPECT_EQ (i.zones[0].pan, -1.0); EXPECT_DOUBLE_EQ (i.zones[1].pan, 0.35); EXPECT_EQ (i.zones[2].pan, 1.0);
          } },
        { "loop_mode words", "<region> sample=a.wav loop_mode=loop_continuous <region> sample=a.wav loop_mode=LOOP_SUSTAIN "
                             "<region> sample=a.wav loop_mode=one_shot <region> sample=a.wav loop_mode=NO_LOOP",
          4, [] (const Instrument& i, const File&)
          {
              // Both looping modes switch the loop on, and the words match in either case.
              EXPECT_TRUE (i.zones[0].loopEnabled); EXPECT_TRUE (i.zones[1].loopEnabled);
              EXPECT_FALSE (i.zones[2].loopEnabled); EXPECT_FALSE (i.zones[3].loopEnabled);
          } },
        { "loop point spellings", "<region> sample=a.wav loopstart=5 loopend=50 <region> sample=a.wav loop_start=7 loopstart=5 loop_end=70 loopend=50",
          2, [] (const Instrument& i, const File&)
          {
              // The spelling without an underscore works alone but loses to the one with it. In
              // the second region loop_start comes before loopstart and still wins, so the later
              // opcode doesn't simply replace the earlier.
              EXPECT_EQ (i.zones[0].loopStart, 5); EXPECT_EQ (i.zones[0].loopEnd, 50);
              EXPECT_EQ (i.zones[1].loopStart, 7); EXPECT_EQ (i.zones[1].loopEnd, 70);
          } },
        { "inheritance over global and group", "<global> lovel=64 sample=a.wav <group> lovel=100 <region> <group> <region>", 2,
          [] (const Instrument& i, const File&)
          {
              // The second <group> starts empty, so the lovel=100 of the first is gone and the
              // second region falls back to the global 64. Both regions take their sample from
              // <global>.
              EXPECT_EQ (i.zones[0].loVelocity, 100); EXPECT_EQ (i.zones[1].loVelocity, 64);
          } },
        { "a master empties only the master values",
          "<master> hivel=80 <group> key=50 <region> sample=a.wav <master> <region> sample=b.wav <group> <region> sample=a.wav",
          3, [] (const Instrument& i, const File& dir)
          {
              // The second <master> drops hivel=80 but leaves key=50 of the open group, so the
              // second zone has velocity 127 and root 50. Only the next <group> clears the key,
              // which brings the root back to 60.
              EXPECT_EQ (i.zones[0].hiVelocity, 80); EXPECT_EQ (i.zones[0].rootNote, 50);
              EXPECT_EQ (i.zones[1].hiVelocity, 127); EXPECT_EQ (i.zones[1].rootNote, 50);
              EXPECT_EQ (i.zones[1].sampleFile, dir.getChildFile ("b.wav"));
              EXPECT_EQ (i.zones[2].hiVelocity, 127); EXPECT_EQ (i.zones[2].rootNote, 60);
          } },
        { "global values accumulate", "<global> lokey=10 <global> hikey=20 <region> sample=a.wav", 1,
          [] (const Instrument& i, const File&)
          {
              // A second <global> adds to the first instead of clearing it, unlike <group> and
              // <master>.
              EXPECT_EQ (i.zones[0].loNote, 10); EXPECT_EQ (i.zones[0].hiNote, 20);
          } },
        { "control values accumulate and are not inherited",
          "<control> default_path=Sub/ <region> sample=c.wav <control> label_cc1=x <region> sample=c.wav <control> lokey=5 <region> sample=c.wav",
          3, [] (const Instrument& i, const File& dir)
          {
              // The second <control> names no default_path, and the one from the first still
              // applies. The lokey=5 under the third must not reach the region after it.
              for (const auto& z : i.zones)
              {
                  EXPECT_EQ (z.sampleFile, dir.getChildFile ("Sub/c.wav"));
                  EXPECT_EQ (z.loNote, 0);
              }
          } },
        { "header and opcode case", "<Region> Sample=a.wav <REGION> SAMPLE=b.wav <region> sample=A.WAV", 2,
          [] (const Instrument& i, const File& dir)
          {
              // Header and opcode names ignore case, but the sample value keeps its own: A.WAV
              // names no file here, so three regions give two zones.
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("a.wav"));
              EXPECT_EQ (i.zones[1].sampleFile, dir.getChildFile ("b.wav"));
          } },
        { "a header glued to an opcode is no header", "<region> sample=a.wav lovel=3 <region>sample=b.wav", 1,
          [] (const Instrument& i, const File& dir)
          {
              // Without a space after it, "<region>sample=b.wav" neither opens a region nor
              // changes the sample of the one before.
              EXPECT_EQ (i.zones[0].loVelocity, 3);
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("a.wav"));
          } },
        { "values with spaces and a second =", "<region> sample=My   Piano\tC4.wav <region> sample=My Piano=1.wav <region> sample=a.wav key=d=4",
          2, [] (const Instrument& i, const File& dir)
          {
              // Three spaces and a tab each shrink to one space, which gives the name of a real
              // file. In the second region "Piano=1.wav" is read as an opcode of its own, leaving
              // the sample "My"; that file doesn't exist, so zones[1] is the third region.
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("My Piano C4.wav"));
              EXPECT_EQ (i.zones[1].rootNote, 14); // "d=4": D, then the octave read from "=4", which gives 0
          } },
        { "line comments, and block comments as words",
          "<region> sample=a.wav // key=10\n  key=70 lovel=5//comment\n/* hivel=20 */ // <region> sample=b.wav\n# volume=9", 1,
          [] (const Instrument& i, const File&)
          {
              EXPECT_EQ (i.zones[0].rootNote, 70); EXPECT_EQ (i.zones[0].loVelocity, 5);
              EXPECT_EQ (i.zones[0].hiVelocity, 20); EXPECT_DOUBLE_EQ (i.zones[0].gainDb, 9.0);
          } },
        { "default_path with backslashes and ..", "<control> default_path=Piano/ <region> sample=..\\Samples\\a.wav", 1,
          [] (const Instrument& i, const File& dir)
          {
              // Backslashes act as slashes, and the .. cancels "Piano/" in the path itself, since
              // no such folder exists on disk.
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("Samples/a.wav"));
          } },
        { "default_path changed midway, with a space", "<control> default_path=Sub <region> sample=c.wav "
                                                       "<control> default_path=Sub Folder <region> sample=d.wav",
          2, [] (const Instrument& i, const File& dir)
          {
              // Each region uses the default_path in force where it stands, and a path without a
              // closing slash still works as a folder.
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("Sub/c.wav"));
              EXPECT_EQ (i.zones[1].sampleFile, dir.getChildFile ("Sub Folder/d.wav"));
          } },
        { "numbers past int and int64 saturate, trailing text ignored",
          "<region> sample=a.wav lovel=99999999999999 hivel=-99999999999999 loop_start=99999999999999999999999 loop_end=+64 soft volume=1e400",
          1, [] (const Instrument& i, const File&)
          {
              const auto& z = i.zones[0];
              // Velocities saturate at the limits of int and are not cut to 0 to 127, so code that
              // uses a zone can meet such values. "+64 soft" reads as 64.
              EXPECT_EQ (z.loVelocity, INT_MAX); EXPECT_EQ (z.hiVelocity, INT_MIN);
              EXPECT_EQ (z.loopStart, std::numeric_limits<juce::int64>::max()); EXPECT_EQ (z.loopEnd, 64);
              EXPECT_EQ (z.gainDb, 0.0); // not finite: the default
          } },
        { "missing samples are skipped while one works",
          "<region> sample=nothing.wav <region> sample=Sub <region> sample=b.wav <region> lokey=1", 1,
          [] (const Instrument& i, const File& dir)
          {
              // A missing file, a folder and a region with no sample at all are dropped without an
              // error, because b.wav is usable.
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("b.wav"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts non-empty to prove that a successful read clears the text left by an earlier
        // failure.
        String error = "stale";
        const auto instrument = read (c.text, error);
        ASSERT_NE (instrument, nullptr) << error;
        EXPECT_TRUE (error.isEmpty()) << error;
        // Must stop the test on a mismatch, because the checks index zones without looking at the
        // size.
        ASSERT_EQ (instrument->zones.size(), c.zones);
        c.check (*instrument, scratch.dir);
    }

    // An absolute sample path stands as it is, wherever the SFZ file lies.
    String error;
    // The SFZ file lies in Sub, so a path wrongly joined to its folder would miss Samples/a.wav.
    const auto absolute = read ("<region> sample=" + (scratch / "Samples/a.wav").getFullPathName(), error, "Sub/abs.sfz");
    ASSERT_NE (absolute, nullptr) << error;
    EXPECT_EQ (absolute->zones[0].sampleFile, scratch / "Samples/a.wav");
}

// Refusal always means a null result with a message. The messages tell apart a text without
// regions, regions without usable samples, and an SFZ file that isn't there.
TEST_F (SfzFixture, RefusesWithTheThreeMessagesAndOpensOnlyRegularFiles)
{
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened
    // it before checking its type would hang here.
    const auto fifo = scratch / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The number counts every region that gave no zone, including one that names no sample.
    const auto noUsable = [] (int n) { return "No usable regions found in SFZ file (" + String (n) + " region(s) referenced missing or unreadable sample files)."; };

    struct Case
    {
        const char* what;
        String text;
        String error;
    };
    // The glued "<region>sample" is no header, so the <curve> row has no region at all and gets
    // the first message. In the last row the sample is only "My", which counts as one missing
    // file.
    const Case cases[] = {
        { "an empty file", "", "No <region> opcodes found in SFZ file." },
        { "only control and global", "<control> default_path=x <global> sample=a.wav", "No <region> opcodes found in SFZ file." },
        { "regions in an unknown section only", "<curve> <region>sample=a.wav", "No <region> opcodes found in SFZ file." },
        { "a region without any sample", "<region> <group>", noUsable (1) },
        { "missing, folder and FIFO samples", "<region> sample=none.wav <region> sample=Sub <region> sample=pipe.wav", noUsable (3) },
        { "a sample split at a second =", "<region> sample=My Piano=1.wav", noUsable (1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        String error;
        EXPECT_EQ (read (c.text, error), nullptr);
        // Compared in full, so both the wording and the count in the message are fixed by this
        // table.
        EXPECT_EQ (error, c.error);
    }

    // The SFZ file itself: missing, a folder or a FIFO is not found; one past the cap is refused
    // before a byte is read.
    const auto sfzFifo = scratch / "pipe.sfz";
    ASSERT_EQ (mkfifo (sfzFifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = scratch / "huge.sfz";
    {
        // Only creates the file; the block closes the stream before truncate sets the size.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
    }
    // Sets the length to one byte past the cap without writing any data, so the smallest refused
    // size is tested cheaply.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), RegularFile::textCap + 1), 0);

    // All three exist in different ways or not at all, yet share one message that names the full
    // path.
    for (const auto& file : { scratch / "none.sfz", scratch / "Sub", sfzFifo })
    {
        String error;
        EXPECT_EQ (SfzReader::read (file, error), nullptr);
        EXPECT_EQ (error, "SFZ file not found: " + file.getFullPathName());
    }

    String error;
    EXPECT_EQ (SfzReader::read (huge, error), nullptr);
    // Only the path is required in this message, and it must differ from "not found", because the
    // file does exist.
    EXPECT_TRUE (error.contains (huge.getFullPathName())) << error;
    EXPECT_FALSE (error.startsWith ("SFZ file not found")) << error;
}
