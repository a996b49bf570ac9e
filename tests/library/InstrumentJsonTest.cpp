/*
 * Writes JSON texts into a temporary folder beside real audio and checks what InstrumentJson::read
 * makes of them. Accepted texts are checked for defaults, converted values and resolved sample
 * paths; refused ones must give null and a set message. The samples have to exist before a text is
 * read, because one missing sample refuses the whole instrument. Most cases go through the
 * fixture's helper, while those about the file itself call the reader directly.
 */
#include "LibraryTestSupport.h"
#include "library/InstrumentJson.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sys/stat.h>

using juce::File;
using juce::String;

namespace
{
struct JsonFixture : ::testing::Test
{
    TestSupport::TempFolder scratch;

    // A fatal failure in SetUp makes googletest skip the test body, so no case runs against
    // missing samples.
    void SetUp() override
    {
        for (const auto* name : { "a.wav", "Samples/b.wav" })
            ASSERT_TRUE (LibraryTest::makeTone (scratch / name)) << "sox could not make " << name;
    }

    // The name may contain a folder, as in "Sub/piano.txt", which decides where relative sample
    // paths start from. Calls with the same name overwrite the earlier text.
    std::unique_ptr<Instrument> read (const String& text, String& error, const String& fileName = "piano.json")
    {
        const auto file = scratch / fileName;
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return InstrumentJson::read (file, error);
    }
};
} // namespace

TEST_F (JsonFixture, ReadsZonesWithTheFrameworksValueConversions)
{
    struct Case
    {
        const char* what;
        String text;
        String fileName;
        // The folder passed in is the scratch folder, not the one holding the JSON file; the two
        // differ for "Sub/piano.txt".
        std::function<void (const Instrument&, const File&)> check;
    };

    const Case cases[] = {
        { "every key", R"({"name": "Grand", "about": "ignored", "version": 3, "zones": [{"file": "a.wav", "rootNote": 62, "loNote": 50,
              "hiNote": 70, "loVelocity": 10, "hiVelocity": 90, "roundRobin": 2, "name": "A", "gainDb": -3.5, "pan": 0.25,
              "loop": {"enabled": true, "start": 10, "end": 900}}]})", "piano.json",
          [] (const Instrument& i, const File& dir)
          {
              // The text does give "about" and "version", but the reader leaves both fields at
              // their defaults.
              EXPECT_EQ (i.name, "Grand"); EXPECT_TRUE (i.about.isEmpty()); EXPECT_EQ (i.version, 0);
              const auto& z = i.zones[0];
              EXPECT_EQ (z.sampleFile, dir.getChildFile ("a.wav"));
              EXPECT_EQ (z.rootNote, 62); EXPECT_EQ (z.loNote, 50); EXPECT_EQ (z.hiNote, 70);
              EXPECT_EQ (z.loVelocity, 10); EXPECT_EQ (z.hiVelocity, 90); EXPECT_EQ (z.roundRobin, 2);
              EXPECT_EQ (z.name, "A"); EXPECT_DOUBLE_EQ (z.gainDb, -3.5); EXPECT_DOUBLE_EQ (z.pan, 0.25);
              EXPECT_TRUE (z.loopEnabled); EXPECT_EQ (z.loopStart, 10); EXPECT_EQ (z.loopEnd, 900);
          } },
        { "defaults, and the file name when name is empty", R"({"name": "", "zones": [{"file": "a.wav"}]})", "piano.json",
          [] (const Instrument& i, const File&)
          {
              EXPECT_EQ (i.name, "piano");
              const auto& z = i.zones[0];
              EXPECT_EQ (z.rootNote, 60); EXPECT_EQ (z.loNote, 0); EXPECT_EQ (z.hiNote, 127);
              EXPECT_EQ (z.loVelocity, 0); EXPECT_EQ (z.hiVelocity, 127); EXPECT_EQ (z.roundRobin, 0);
              EXPECT_FALSE (z.loopEnabled); EXPECT_EQ (z.loopStart, 0); EXPECT_EQ (z.loopEnd, 0);
              EXPECT_EQ (z.gainDb, 0.0); EXPECT_EQ (z.pan, 0.0);
          } },
        { "conversions of other JSON types", R"({"zones": [{"file": "a.wav", "rootNote": "64", "loNote": true, "hiNote": null,
              "loVelocity": 60.9, "hiVelocity": false, "roundRobin": -3, "pan": 2.5, "gainDb": "-6"},
              {"file": "a.wav", "roundRobin": 2, "rootNote": 1e400, "loNote": -1e400, "loop": {"start": 9e30, "end": -9e30}}]})",
          "piano.json", [] (const Instrument& i, const File&)
          {
              // A null value is converted to 0 and is not the same as a missing key, which would
              // leave hiNote at 127. The text "64" is read as a number, true counts as 1, 60.9
              // loses its fraction, and the negative round robin is raised to 0. Pan is stored as
              // given, even past the sides.
              const auto& z = i.zones[0];
              EXPECT_EQ (z.rootNote, 64); EXPECT_EQ (z.loNote, 1); EXPECT_EQ (z.hiNote, 0);
              EXPECT_EQ (z.loVelocity, 60); EXPECT_EQ (z.hiVelocity, 0); EXPECT_EQ (z.roundRobin, 0);
              EXPECT_DOUBLE_EQ (z.pan, 2.5); EXPECT_DOUBLE_EQ (z.gainDb, -6.0);
              const auto& w = i.zones[1];
              // Numbers too large for the field stop at its limits instead of wrapping: 1e400
              // becomes INT_MAX, and 9e30 the largest 64-bit value. Notes are not limited to the
              // keyboard here, so whoever uses a zone must cope with such values.
              EXPECT_EQ (w.roundRobin, 2); EXPECT_EQ (w.rootNote, INT_MAX); EXPECT_EQ (w.loNote, INT_MIN);
              EXPECT_FALSE (w.loopEnabled);
              EXPECT_EQ (w.loopStart, std::numeric_limits<juce::int64>::max());
              EXPECT_EQ (w.loopEnd, std::numeric_limits<juce::int64>::min());
          } },
        { "loop as an object only", R"({"zones": [{"file": "a.wav", "loop": {"enabled": true}}, {"file": "a.wav", "loop": true}]})",
          "piano.json", [] (const Instrument& i, const File&)
          {
              EXPECT_TRUE (i.zones[0].loopEnabled); EXPECT_EQ (i.zones[0].loopStart, 0); EXPECT_EQ (i.zones[0].loopEnd, 0);
              EXPECT_FALSE (i.zones[1].loopEnabled);
          } },
        { "any extension, relative paths with .. and non-object elements skipped",
          R"({"zones": [1, "x", {"file": "../Samples/b.wav"}, [], {"file": "./../a.wav"}]})", "Sub/piano.txt",
          [] (const Instrument& i, const File& dir)
          {
              // Of five elements the 1, the "x" and the empty array are dropped without an error.
              // Both paths climb out of Sub first, so they end in the scratch folder.
              EXPECT_EQ (i.name, "piano");
              ASSERT_EQ (i.zones.size(), 2u);
              EXPECT_EQ (i.zones[0].sampleFile, dir.getChildFile ("Samples/b.wav"));
              EXPECT_EQ (i.zones[1].sampleFile, dir.getChildFile ("a.wav"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starting with old text shows that a successful read clears the error.
        String error = "stale";
        const auto instrument = read (c.text, error, c.fileName);
        ASSERT_NE (instrument, nullptr) << error;
        EXPECT_TRUE (error.isEmpty()) << error;
        c.check (*instrument, scratch.dir);
    }

    String error;
    // The full path is known only at run time, so the text is put together around it. An absolute
    // path must be used as it is, not appended to the JSON file's folder.
    const auto absolute = read (R"({"zones": [{"file": ")" + (scratch / "Samples/b.wav").getFullPathName() + R"("}]})", error);
    ASSERT_NE (absolute, nullptr) << error;
    EXPECT_EQ (absolute->zones[0].sampleFile, scratch / "Samples/b.wav");
}

TEST_F (JsonFixture, RefusesTheWholeFileWithThePartsMessages)
{
    // A FIFO exists as a path, but opening one for reading normally blocks until a writer appears.
    // The reader has to turn it down by its kind, or this test would hang.
    const auto fifo = scratch / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    String tenZones;
    // Only the seventh entry names a missing file. Six good zones before it and three after it
    // must not rescue the instrument.
    for (int i = 0; i < 10; ++i)
        tenZones << (i > 0 ? "," : "") << R"({"file": ")" << (i == 6 ? "gone.wav" : "a.wav") << R"("})";

    struct Case
    {
        const char* what;
        String text;
        String error;
    };
    // The 100000 open brackets must end in a parse error; a parser that recursed without a limit
    // would run out of stack.
    const Case cases[] = {
        { "not JSON", "{\"zones\": [", "Failed to parse JSON: " },
        { "nested past the limit", String::repeatedString ("[", 100000), "Failed to parse JSON: " },
        { "an array at the top", "[]", "Instrument JSON must be an object at the top level." },
        { "no zones", "{}", "Instrument JSON must contain a \"zones\" array." },
        { "zones not an array", R"({"zones": {"file": "a.wav"}})", "Instrument JSON must contain a \"zones\" array." },
        { "an empty zones array", R"({"zones": []})", "Instrument JSON contained no valid zones." },
        { "only numbers and strings", R"({"zones": [1, "a.wav"]})", "Instrument JSON contained no valid zones." },
        { "a zone without file", R"({"zones": [{"file": "a.wav"}, {"rootNote": 60}]})", "A zone is missing its \"file\" property." },
        { "a zone with an empty file", R"({"zones": [{"file": ""}]})", "A zone is missing its \"file\" property." },
        { "one missing sample of ten", "{\"zones\": [" + tenZones + "]}", "Sample file not found: " + (scratch / "gone.wav").getFullPathName() },
        { "a folder as sample", R"({"zones": [{"file": "Samples"}]})", "Sample file not found: " + (scratch / "Samples").getFullPathName() },
        { "a FIFO as sample", R"({"zones": [{"file": "pipe.wav"}]})", "Sample file not found: " + fifo.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        String error;
        EXPECT_EQ (read (c.text, error), nullptr);
        EXPECT_TRUE (error.startsWith (c.error)) << error;
        // Messages ending in a colon and space are followed by the parser's own wording, so only
        // their start is fixed. The others must match completely.
        if (! c.error.endsWith (": "))
            EXPECT_EQ (error, c.error);
    }

    // Bad UTF-8 is read through replacement characters, never past the text.
    String error;
    // The bytes ff and fe never occur in UTF-8, and c3 announces a second byte where the closing
    // quote stands. A decoder that believed it would swallow the quote and run on. The size leaves
    // out the literal's terminating zero.
    const char bad[] = "{\"name\": \"\xff\xfe\xc3\", \"zones\": [{\"file\": \"a.wav\"}]}";
    (scratch / "bad.json").replaceWithData (bad, sizeof (bad) - 1);
    const auto badText = InstrumentJson::read (scratch / "bad.json", error);
    ASSERT_NE (badText, nullptr) << error;
    EXPECT_TRUE (badText->name.containsChar ((juce::juce_wchar) 0xfffd));

    // The file itself: empty path, missing, folder or FIFO is not found; past the cap it is refused.
    const auto jsonFifo = scratch / "pipe.json";
    ASSERT_EQ (mkfifo (jsonFifo.getFullPathName().toRawUTF8(), 0600), 0);
    // All four give the same message. For the empty File the path part is empty, so the text ends
    // after the colon and space.
    for (const auto& file : { File(), scratch / "none.json", scratch / "Samples", jsonFifo })
    {
        EXPECT_EQ (InstrumentJson::read (file, error), nullptr);
        EXPECT_EQ (error, "Instrument file not found: " + file.getFullPathName());
    }

    const auto huge = scratch / "huge.json";
    {
        // The inner scope closes the stream before the file is resized by its path.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
    }
    // Growing the file by truncate gives it a length one byte over the cap without writing that
    // much data. The error must name the file but not claim that it is missing.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), RegularFile::textCap + 1), 0);
    EXPECT_EQ (InstrumentJson::read (huge, error), nullptr);
    EXPECT_TRUE (error.contains (huge.getFullPathName())) << error;
    EXPECT_FALSE (error.startsWith ("Instrument file not found")) << error;
}
