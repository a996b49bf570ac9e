/*
 * These tests pin down the instrument container on disk from two sides. Some build the bytes by
 * hand and give them to InstrumentContainer to read; others let it write an instrument and then
 * check the result both with its own reader and with a separate dump tool, so that a mistake
 * shared by writer and reader still shows. The remaining tests cover writes that fail part-way,
 * how much of a file gets read, and how an instrument file is recognised. Files go in a scratch
 * folder held by the fixture, and blocks are enciphered under a key whose override is cleared
 * before each test.
 */
#include "SamplerTestSupport.h"
#include "sampler/InstrumentContainer.h"

#include <csignal>
#include <functional>
#include <limits>
#include <unistd.h>

namespace
{
using namespace SamplerTestSupport;

class InstrumentContainerTest : public ::testing::Test
{
protected:
    // The key override is shared by the whole process, so one left set by an earlier test would
    // change what enciphered() produces here and what the reader can decipher.
    void SetUp() override    { ContainerCipher::clearKeyOverride(); }

    // Tag, name block and manifest block (each with its length), then the tail as it is.
    static MemoryBlock instrumentBytes (const MemoryBlock& name, const MemoryBlock& manifest, const MemoryBlock& tail = {})
    {
        // Both length fields come from the blocks themselves, so this can only build files whose
        // lengths are true. Cases that need a false length, such as 64 in front of 63 bytes, join
        // their bytes by hand.
        return concat ({ bytesOf ("VESKGIN1"), littleEndian32 ((juce::uint32) name.getSize()), name,
                         littleEndian32 ((juce::uint32) manifest.getSize()), manifest, tail });
    }

    // Each call replaces the same crafted.vin, so a File returned earlier refers to the newest
    // contents. The audio is a run of zero bytes at the very end of the file, which puts its start
    // at the file size minus audioBytes.
    File withManifest (const String& manifest, size_t audioBytes = 64, const String& name = "Inst") const
    {
        return writeBytes (scratch.file ("crafted.vin"),
                           instrumentBytes (enciphered (name), enciphered (manifest), MemoryBlock (audioBytes, true)));
    }

    // Nearly every field gets its own value, and many shift with the index, so swapped fields or
    // zones can't compare equal. For i = 3 the root is 51, the notes run from 43 to 58, the top
    // velocity is 97 and the loop is off. The names hold non-ASCII characters to exercise UTF-8,
    // and 0.4 has no exact binary form, so pan survives only if the manifest keeps enough digits.
    static Instrument richInstrument (const std::vector<File>& samples)
    {
        Instrument inst;
        inst.name = String::fromUTF8 (u8"Grand \u266a");
        inst.about = "Recorded close, with pedal";
        inst.version = 3;
        inst.rangeLow = 21;
        inst.rangeHigh = 108;

        for (size_t i = 0; i < samples.size(); ++i)
        {
            Zone z;
            z.sampleFile = samples[i];
            z.rootNote = 48 + (int) i;
            z.loNote = 40 + (int) i;
            z.hiNote = 55 + (int) i;
            z.loVelocity = 10;
            z.hiVelocity = 100 - (int) i;
            z.loopEnabled = i % 2 == 0;
            z.loopStart = 100 + (juce::int64) i;
            z.loopEnd = 20000;
            z.roundRobin = (int) i + 1;
            z.name = String::fromUTF8 (u8"Zone \u00fc ") + String ((int) i);
            z.gainDb = -3.25;
            z.pan = 0.4;
            inst.zones.push_back (z);
        }

        return inst;
    }

    // Compares only what the manifest carries. sampleFile and the container fields are left out
    // because they differ by design between a zone to be written and one read back. The doubles
    // are compared exactly, with no tolerance.
    static void expectSameMapping (const Zone& a, const Zone& b)
    {
        EXPECT_EQ (a.rootNote, b.rootNote);
        EXPECT_EQ (a.loNote, b.loNote);
        EXPECT_EQ (a.hiNote, b.hiNote);
        EXPECT_EQ (a.loVelocity, b.loVelocity);
        EXPECT_EQ (a.hiVelocity, b.hiVelocity);
        EXPECT_EQ (a.loopEnabled, b.loopEnabled);
        EXPECT_EQ (a.loopStart, b.loopStart);
        EXPECT_EQ (a.loopEnd, b.loopEnd);
        EXPECT_EQ (a.roundRobin, b.roundRobin);
        EXPECT_EQ (a.name, b.name);
        EXPECT_EQ (a.gainDb, b.gainDb);
        EXPECT_EQ (a.pan, b.pan);
    }

    // The order matters to the caller, which matches samples[i] with zone i. The FLAC and Ogg
    // files are encoded from the WAV, so that one has to be made first; the AIFF differs in sample
    // rate, channel count and bit depth.
    std::vector<File> formatSamples() const
    {
        const auto wav = soxSynth (scratch.file ("tone.wav"), { "-r", "44100", "-c", "2", "-b", "16" },
                                   { "0.5", "sine", "440", "sine", "660" });
        const auto aiff = soxSynth (scratch.file ("tone.aiff"), { "-r", "48000", "-c", "1", "-b", "24" }, { "0.3", "sine", "330" });
        return { wav, aiff, flacEncode (wav, scratch.file ("tone.flac")), oggEncode (wav, scratch.file ("tone.ogg")) };
    }

    // The tool gets the key as an argument and shares no state with this process. It prints a JSON
    // report and leaves the name and each zone's audio as files in the folder, which therefore has
    // to exist first. A failed run is recorded but doesn't stop the test; the checks on the report
    // then fail too.
    static juce::var dump (const File& vin, const File& folder)
    {
        folder.createDirectory();
        const auto result = containerTool ({ "vin-dump", keyHex(), vin.getFullPathName(), folder.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return juce::JSON::parse (result.output);
    }

    // Anything that isn't an array gives an empty list, so a key missing from the report shows up
    // as a failed comparison. Order is kept, which makes the key checks sensitive to the order in
    // which keys were written.
    static StringArray strings (const juce::var& array)
    {
        StringArray out;
        if (auto* a = array.getArray())
            for (const auto& v : *a)
                out.add (v.toString());
        return out;
    }

    // The framework builds a new fixture for each test, so no test sees another's files. As a
    // member, the folder outlives the locals of the test body.
    ScratchFolder scratch;
};

//==============================================================================
TEST_F (InstrumentContainerTest, ZonesOfEveryFormatWriteAndReadBackEqual)
{
    const auto samples = formatSamples();
    const auto original = richInstrument (samples);
    const auto vin = scratch.file ("grand.vin");
    // Starts out non-empty to show that a successful write clears the message instead of leaving
    // the old one for the caller to find.
    String error ("stale");

    ASSERT_TRUE (InstrumentContainer::write (original, vin, error)) << error;
    EXPECT_TRUE (error.isEmpty());

    const auto read = InstrumentContainer::read (vin, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (read->name, original.name);
    EXPECT_EQ (read->about, original.about);
    EXPECT_EQ (read->version, 3);
    EXPECT_EQ (read->rangeLow, 21);
    EXPECT_EQ (read->rangeHigh, 108);
    ASSERT_EQ (read->zones.size(), samples.size());

    // The independent reader finds the documented layout and each zone's file, byte for byte.
    const auto report = dump (vin, scratch.file ("dump"));
    // The 16 bytes are the 8-byte tag and two 4-byte length fields. Audio starts right after the
    // manifest block, and the next check shows that nothing follows the last zone.
    const auto firstOffset = 16 + (juce::int64) report["nameLength"] + (juce::int64) report["manifestLength"];
    EXPECT_EQ ((juce::int64) report["end"], vin.getSize());
    EXPECT_TRUE ((bool) report["oneLine"]);
    EXPECT_EQ (strings (report["manifestKeys"]), StringArray ({ "name", "about", "version", "rangeLow", "rangeHigh", "zones" }));

    auto expectedOffset = firstOffset;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        SCOPED_TRACE (samples[i].getFileName().toStdString());
        const auto& zone = read->zones[i];
        const auto& info = report["zones"][(int) i];
        expectSameMapping (zone, original.zones[i]);

        // A zone that was read points into the container and names no sample file. Its offset is
        // the first audio position plus the lengths of all zones before it, since the manifest
        // stores lengths but no offsets.
        EXPECT_EQ (zone.sampleFile, File());
        EXPECT_EQ (zone.containerFile, vin);
        EXPECT_EQ (zone.containerOffset, expectedOffset);
        EXPECT_EQ (zone.containerOffset, (juce::int64) info["offset"]);
        EXPECT_EQ (zone.containerLength, (juce::int64) info["length"]);
        // Audio is stored in whole 8-byte cipher blocks, so containerLength counts stored bytes
        // and can be larger than the sample file itself.
        EXPECT_EQ (zone.containerLength % 8, 0);
        EXPECT_EQ (strings (info["keys"]), StringArray ({ "sampleLength", "rootNote", "loNote", "hiNote", "loVelocity", "hiVelocity",
                                                           "roundRobin", "name", "gainDb", "pan", "loop" }));
        EXPECT_EQ (strings (info["loopKeys"]), StringArray ({ "enabled", "start", "end" }));

        MemoryBlock stored, source;
        ASSERT_TRUE (scratch.file ("dump/zone-" + String ((int) i) + ".bin").loadFileAsData (stored));
        ASSERT_TRUE (samples[i].loadFileAsData (source));
        // The deciphered audio must be the sample file itself, header included, so no format is
        // decoded or re-encoded on the way in.
        EXPECT_TRUE (stored == source);
        expectedOffset += zone.containerLength;
    }

    EXPECT_EQ (InstrumentContainer::readName (vin), original.name);
    EXPECT_EQ (scratch.file ("dump/name.txt").loadFileAsString(), original.name);
}

TEST_F (InstrumentContainerTest, OptionalKeysAreLeftOutAndAnEmptyNameStaysEmpty)
{
    const auto sample = soxSynth (scratch.file ("a.wav"), { "-r", "44100", "-c", "1", "-b", "16" }, { "0.01", "sine", "440" });
    Instrument inst;
    inst.name = "";
    inst.rangeLow = 10;        // no high end: no range is written
    Zone z;
    z.sampleFile = sample;
    inst.zones.push_back (z);

    const auto vin = scratch.file ("plain.vin");
    String error;
    ASSERT_TRUE (InstrumentContainer::write (inst, vin, error)) << error;

    const auto report = dump (vin, scratch.file ("dump"));
    // An empty name still takes one padded cipher block, hence 8 and not 0. A length of 0 would
    // mean that there is no name block content at all.
    EXPECT_EQ ((int) report["nameLength"], 8);
    // about, version and the range are absent because they were never set or, for the range, only
    // half set. For the zone, roundRobin and name are absent, while loop is written even though it
    // is off.
    EXPECT_EQ (strings (report["manifestKeys"]), StringArray ({ "name", "zones" }));
    EXPECT_EQ (strings (report["zones"][0]["keys"]),
               StringArray ({ "sampleLength", "rootNote", "loNote", "hiNote", "loVelocity", "hiVelocity", "gainDb", "pan", "loop" }));

    const auto read = InstrumentContainer::read (vin, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_EQ (read->name, "");
    EXPECT_EQ (read->version, 0);
    EXPECT_EQ (read->rangeLow, -1);
    EXPECT_EQ (read->rangeHigh, -1);
    // The reader's defaults for absent keys must match those of a fresh Zone, or leaving a key out
    // would change the mapping.
    expectSameMapping (read->zones[0], Zone());
}

//==============================================================================
TEST_F (InstrumentContainerTest, DamagedFilesGiveTheirError)
{
    const auto zones = String (R"({"name":"x","zones":[{"sampleLength":16}]})");
    const auto path = scratch.file ("bad.vin").getFullPathName();
    // bytes is the complete file. error is only the start of the message; the path is added when
    // comparing, which works because every case is written to the same file.
    struct Case { const char* what; MemoryBlock bytes; const char* error; };

    // The cases go deeper into the file as they proceed: tag, name block, manifest block, JSON,
    // zones, audio. In "audio past the end" the zones claim 16 + 49 = 65 bytes of the 64 present.
    // With a length of 9223372036854775807, adding any offset overflows, so the sum can't be used
    // to find the end. The 200000 open brackets would exhaust the stack of a recursive parser, and
    // the single-quoted '"' before them would mislead a depth check that knows only double quotes.
    const Case cases[] {
        { "empty file", MemoryBlock(), "Not a valid VESK instrument file: " },
        { "short tag", bytesOf ("VESKGIN"), "Not a valid VESK instrument file: " },
        { "wrong tag", concat ({ bytesOf ("VESKGIN2"), littleEndian32 (8), enciphered ("x") }), "Not a valid VESK instrument file: " },
        { "tag only", bytesOf ("VESKGIN1"), "Instrument file is truncated (name block): " },
        { "short length", bytesOf ("VESKGIN1\x01\x00"), "Instrument file is truncated (name block): " },
        { "huge name length", concat ({ bytesOf ("VESKGIN1"), littleEndian32 (0xffffffffu), MemoryBlock (300, true) }),
          "Instrument file is truncated (name block): " },
        { "short name block", concat ({ bytesOf ("VESKGIN1"), littleEndian32 (64), MemoryBlock (63, true) }),
          "Instrument file is truncated (name block): " },
        { "no manifest", concat ({ bytesOf ("VESKGIN1"), littleEndian32 (8), enciphered ("x") }),
          "Instrument file is truncated (manifest block): " },
        { "huge manifest length", concat ({ bytesOf ("VESKGIN1"), littleEndian32 (8), enciphered ("x"), littleEndian32 (0xffffffffu), MemoryBlock (300, true) }),
          "Instrument file is truncated (manifest block): " },
        { "short manifest", concat ({ bytesOf ("VESKGIN1"), littleEndian32 (8), enciphered ("x"), littleEndian32 (100), MemoryBlock (99, true) }),
          "Instrument file is truncated (manifest block): " },
        { "manifest not JSON", instrumentBytes (enciphered ("x"), enciphered ("{\"name\":")), "Instrument file's manifest is corrupt: " },
        { "manifest an array", instrumentBytes (enciphered ("x"), enciphered ("[{\"zones\":[]}]")), "Instrument file's manifest is corrupt: " },
        { "manifest under another key", instrumentBytes (enciphered ("x"), [&] { ContainerCipher::setKeyOverride (MemoryBlock (32, true));
                                                                              auto m = enciphered (zones);
                                                                              // Cleared before the lambda returns, so the rest of
                                                                              // the table and the later read use the normal key.
                                                                              // The name block of this case gets the normal key
                                                                              // too, whichever argument is evaluated first.
                                                                              ContainerCipher::clearKeyOverride();
                                                                              return m; }()),
          "Instrument file's manifest is corrupt: " },
        { "deeply nested", instrumentBytes (enciphered ("x"), enciphered ("{\"a\":" + String::repeatedString ("[", 200000))),
          "Instrument file's manifest is corrupt: " },
        { "nested past a quote", instrumentBytes (enciphered ("x"), enciphered ("{\"a\":['\"'," + String::repeatedString ("[", 200000))),
          "Instrument file's manifest is corrupt: " },
        { "manifest not UTF-8", instrumentBytes (enciphered ("x"), encipheredBytes ("{\"zones\":[{\"name\":\"\xff\xfe\"}]}")), "Instrument file's manifest is corrupt: " },
        { "no zones", instrumentBytes (enciphered ("x"), enciphered ("{\"name\":\"x\"}")), "Instrument manifest is missing its \"zones\" array: " },
        { "zones an object", instrumentBytes (enciphered ("x"), enciphered ("{\"zones\":{}}")), "Instrument manifest is missing its \"zones\" array: " },
        { "zones empty", instrumentBytes (enciphered ("x"), enciphered ("{\"zones\":[]}")), "Instrument file contained no valid zones: " },
        { "zones only numbers", instrumentBytes (enciphered ("x"), enciphered ("{\"zones\":[1,2,\"z\"]}")), "Instrument file contained no valid zones: " },
        { "sampleLength 0", instrumentBytes (enciphered ("x"), enciphered (R"({"zones":[{"sampleLength":16},{"sampleLength":0}]})"), MemoryBlock (64, true)),
          "A zone is missing a valid \"sampleLength\": " },
        { "sampleLength missing", instrumentBytes (enciphered ("x"), enciphered (R"({"zones":[{"rootNote":1}]})"), MemoryBlock (64, true)),
          "A zone is missing a valid \"sampleLength\": " },
        { "audio past the end", instrumentBytes (enciphered ("x"), enciphered (R"({"zones":[{"sampleLength":16},{"sampleLength":49}]})"), MemoryBlock (64, true)),
          "Instrument file is truncated (zone audio): " },
        { "audio length near the 64-bit limit", instrumentBytes (enciphered ("x"), enciphered (R"({"zones":[{"sampleLength":9223372036854775807}]})"), MemoryBlock (64, true)),
          "Instrument file is truncated (zone audio): " },
    };

    // Reserving memory for a length field would fail under this cap rather than go unnoticed.
    AddressSpaceCap cap (512 * 1024 * 1024);
    // Without a working cap the two cases with length 0xffffffff could reserve about 4 GB unseen
    // and still end in the right error, so the test stops here instead of passing for the wrong
    // reason.
    ASSERT_TRUE (cap.isActive());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeBytes (scratch.file ("bad.vin"), c.bytes);
        String error;
        EXPECT_EQ (InstrumentContainer::read (file, error), nullptr);
        EXPECT_EQ (error, c.error + path);
    }

    // Nothing there at all is said as such, not as a damaged file.
    for (const auto& missing : { scratch.file ("missing.vin"), scratch.get(), File() })
    {
        // The three paths are a file that doesn't exist, a folder, and an empty File, whose path
        // is empty so that its message ends right after the colon and space.
        String error;
        EXPECT_EQ (InstrumentContainer::read (missing, error), nullptr);
        EXPECT_EQ (error, "Instrument file not found: " + missing.getFullPathName());
    }
}

TEST_F (InstrumentContainerTest, ManifestValuesReadAsTheFrameworkConvertsThem)
{
    // zone is the JSON of one zone and instrumentKeys is spliced in beside "zones" without braces.
    // check gets the instrument and its only zone.
    struct Case
    {
        const char* zone;
        const char* instrumentKeys;
        std::function<void (const Instrument&, const Zone&)> check;
    };

    // A range counts only if both ends lie in 0 to 127 and low isn't above high; otherwise both
    // ends stay -1, so 10 to 200 is dropped and 0 to 127 is kept. Negative versions and round
    // robins become 0. Fractions are cut towards zero, 12.9 to 12 and -3.7 to -3. Loop settings
    // come from the "loop" object alone: with "loop" set to 5, a "loopEnabled" beside it has no
    // effect.
    const Case cases[] {
        { R"({"sampleLength":8})", R"("rangeLow":10,"rangeHigh":200)",
          [] (auto& i, auto& z) { EXPECT_EQ (i.rangeLow, -1); EXPECT_EQ (i.rangeHigh, -1); expectSameMapping (z, Zone()); } },
        { R"({"sampleLength":8})", R"("rangeLow":10,"rangeHigh":5)", [] (auto& i, auto&) { EXPECT_EQ (i.rangeLow, -1); } },
        { R"({"sampleLength":8})", R"("rangeLow":10)", [] (auto& i, auto&) { EXPECT_EQ (i.rangeLow, -1); } },
        { R"({"sampleLength":8})", R"("rangeLow":0,"rangeHigh":127)", [] (auto& i, auto&) { EXPECT_EQ (i.rangeLow, 0); EXPECT_EQ (i.rangeHigh, 127); } },
        { R"({"sampleLength":8})", R"("version":-5,"about":12)", [] (auto& i, auto&) { EXPECT_EQ (i.version, 0); EXPECT_EQ (i.about, "12"); } },
        { R"({"sampleLength":"8","roundRobin":-3,"rootNote":"64abc","loNote":true,"hiNote":1e12,"gainDb":"-6.5","name":12})", R"("version":"7")",
          [] (auto& i, auto& z)
          {
              // Text converts by its leading number, so "64abc" gives 64 and a quoted "8" is a
              // valid sampleLength. true counts as 1, and 1e12 is held at the largest int instead
              // of wrapping round.
              EXPECT_EQ (i.version, 7);
              EXPECT_EQ (z.roundRobin, 0);
              EXPECT_EQ (z.rootNote, 64);
              EXPECT_EQ (z.loNote, 1);
              EXPECT_EQ (z.hiNote, std::numeric_limits<int>::max());
              EXPECT_EQ (z.gainDb, -6.5);
              EXPECT_EQ (z.name, "12");
          } },
        { R"({"sampleLength":8,"name":{},"pan":[1],"loop":{"enabled":true}})", "",
          [] (auto&, auto& z) { EXPECT_EQ (z.name, ""); EXPECT_EQ (z.pan, 0.0); EXPECT_TRUE (z.loopEnabled); EXPECT_EQ (z.loopStart, 0); EXPECT_EQ (z.loopEnd, 0); } },
        { R"({"sampleLength":8,"loop":{"enabled":"true","start":12.9,"end":-3.7}})", "",
          [] (auto&, auto& z) { EXPECT_TRUE (z.loopEnabled); EXPECT_EQ (z.loopStart, 12); EXPECT_EQ (z.loopEnd, -3); } },
        { R"({"sampleLength":8,"loop":{"enabled":1,"start":1e300,"end":-1e300}})", "",
          [] (auto&, auto& z)
          {
              // Doubles beyond the 64-bit range stop at its limits. A plain cast of 1e300 to an
              // integer is undefined in C++, so the clamping has to come before the conversion.
              EXPECT_EQ (z.loopStart, std::numeric_limits<juce::int64>::max());
              EXPECT_EQ (z.loopEnd, std::numeric_limits<juce::int64>::min());
          } },
        { R"({"sampleLength":8,"loopEnabled":true,"loop":5})", "", [] (auto&, auto& z) { EXPECT_FALSE (z.loopEnabled); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zone);
        // The comma is added only if there are instrument keys, to keep the JSON valid. The 3 in
        // front of the zone isn't an object and must be skipped without using up any audio, which
        // is why exactly one zone is expected.
        const auto manifest = String ("{") + c.instrumentKeys + (String (c.instrumentKeys).isEmpty() ? "" : ",")
                              + R"("zones":[3,)" + c.zone + "]}";
        String error;
        const auto inst = InstrumentContainer::read (withManifest (manifest), error);
        ASSERT_NE (inst, nullptr) << error;
        ASSERT_EQ (inst->zones.size(), 1u);
        // Calling withManifest again writes identical bytes, so the size is that of the file just
        // read. The zone is the first to take audio and so starts where the 64 audio bytes start,
        // although it uses only 8 of them.
        EXPECT_EQ (inst->zones[0].containerOffset, withManifest (manifest).getSize() - 64);
        c.check (*inst, inst->zones[0]);
    }
}

TEST_F (InstrumentContainerTest, NameComesFromTheNameBlockOrElseTheManifest)
{
    // The manifest holds a different name from every block below, so the result tells which of the
    // two was used.
    const auto manifest = enciphered (R"({"name":"From manifest","zones":[{"sampleLength":8}]})");
    struct Case { const char* what; MemoryBlock nameBlock; const char* expected; };

    // An empty block and one that deciphers to nothing both fall back to the manifest. "Plain" is
    // 5 bytes, not a multiple of 8, so it can't be cipher text and is taken as it stands. In
    // damaged UTF-8 each bad byte becomes its own replacement character: the cut-off pair e2 82
    // gives two, and so does c0 af.
    for (const auto& c : { Case { "empty block", MemoryBlock(), "From manifest" },
                           Case { "padding only", enciphered (""), "From manifest" },
                           Case { "stored plain (not whole blocks)", bytesOf ("Plain"), "Plain" },
                           Case { "enciphered", enciphered ("Block"), "Block" },
                           Case { "damaged UTF-8", encipheredBytes ("\xff" "AB\xe2\x82" "C\xf0"), "\xef\xbf\xbd" "AB\xef\xbf\xbd\xef\xbf\xbd" "C\xef\xbf\xbd" },
                           // An overlong form is no character either, not the "/" it would spell.
                           Case { "an overlong slash", encipheredBytes ("A\xc0\xaf" "B"), "A\xef\xbf\xbd\xef\xbf\xbd" "B" } })
    {
        SCOPED_TRACE (c.what);
        // Bytes after the last audio block don't disturb reading.
        const auto file = writeBytes (scratch.file ("n.vin"), instrumentBytes (c.nameBlock, manifest, MemoryBlock (8 + 1000, true)));
        String error;
        const auto inst = InstrumentContainer::read (file, error);
        ASSERT_NE (inst, nullptr) << error;
        const auto expected = String::fromUTF8 (c.expected);
        EXPECT_EQ (inst->name, expected);
        // readName looks at the name block alone, so it returns an empty string in the cases where
        // read falls back to the manifest.
        EXPECT_EQ (InstrumentContainer::readName (file), expected == "From manifest" ? String() : expected);
    }
}

//==============================================================================
TEST_F (InstrumentContainerTest, ConverterRatioScalesLoopPointsHalvesToEven)
{
    const auto sample = scratch.file ("s.wav");
    sample.replaceWithText ("not read: the converter gives the bytes");

    struct Case { double ratio; juce::int64 start, end, expectedStart, expectedEnd; };

    // Loop points are multiplied by the converter's ratio and rounded, with exact halves going to
    // the even neighbour. 1000 * 0.91875 = 918.75 gives 919. At ratio 0.5, 3 gives 1.5 and then 2,
    // while 5 gives 2.5 and also 2; rounding halves up would give 3 there. Likewise 7 and 9 both
    // end at 4.
    for (const auto& c : { Case { 44100.0 / 48000.0, 1000, 48000, 919, 44100 },
                           Case { 0.5, 3, 5, 2, 2 },
                           Case { 0.5, 7, 9, 4, 4 },
                           Case { 1.0, 1001, 48001, 1001, 48001 } })
    {
        SCOPED_TRACE (c.ratio);
        Instrument inst;
        Zone z;
        z.sampleFile = sample;
        z.loopEnabled = true;
        z.loopStart = c.start;
        z.loopEnd = c.end;
        inst.zones.push_back (z);

        // The converter supplies the bytes to store and may change the ratio, which must arrive as
        // 1.0 so that a converter that leaves it alone keeps the loop points as they are.
        const auto converter = [&] (const Zone& zone, MemoryBlock& bytes, double& ratio, String&)
        {
            EXPECT_EQ (ratio, 1.0);
            EXPECT_EQ (zone.sampleFile, sample);
            bytes = bytesOf ("converted bytes that no audio format reads");
            ratio = c.ratio;
            return true;
        };

        const auto vin = scratch.file ("conv.vin");
        String error;
        ASSERT_TRUE (InstrumentContainer::write (inst, vin, error, converter)) << error;
        EXPECT_EQ (inst.zones[0].loopStart, c.start); // the caller's instrument is not changed

        const auto read = InstrumentContainer::read (vin, error);
        ASSERT_NE (read, nullptr) << error;
        EXPECT_EQ (read->zones[0].loopStart, c.expectedStart);
        EXPECT_EQ (read->zones[0].loopEnd, c.expectedEnd);
    }
}

// Whatever goes wrong, write returns false, gives a message and leaves an existing target
// untouched. That rules out opening the target for writing before all the audio has been gathered
// and written.
TEST_F (InstrumentContainerTest, FailedWritesReportAndLeaveTheOldFileWhole)
{
    const auto good = soxSynth (scratch.file ("good.wav"), { "-r", "44100", "-c", "1", "-b", "16" }, { "0.01", "sine", "440" });
    const auto target = scratch.file ("keep.vin");
    const String oldContent ("the instrument that was here before");

    Zone fromFile;
    fromFile.sampleFile = good;
    Zone missing;
    missing.sampleFile = scratch.file ("gone.wav");
    Zone stored;                                  // a zone read from an instrument file has no sample file
    stored.containerFile = target;
    stored.containerLength = 16;

    Instrument empty;
    Instrument missingSample;
    missingSample.zones = { fromFile, missing };
    Instrument storedZone;
    storedZone.zones = { stored };
    Instrument fine;
    fine.zones = { fromFile, fromFile };

    int calls = 0;
    // Accepts the first zone and fails on the second, so the failure comes when part of the
    // instrument has already been handled. The count is captured by reference because the function
    // object is copied into the case. It is never reset, so it suits a single write.
    const InstrumentContainer::Converter failsOnSecond = [&calls] (const Zone&, MemoryBlock& bytes, double&, String& error)
    {
        bytes = bytesOf ("audio");
        if (++calls < 2)
            return true;
        error = "the converter's own message";
        return false;
    };

    // inst is a reference, so the instruments above must outlive the table. An empty converter
    // makes write take the bytes from the sample file.
    struct Case { const char* what; const Instrument& inst; InstrumentContainer::Converter converter; String expected; };

    // The zone held in a container has an empty sampleFile, so its message ends after the colon.
    // The converter's message comes through exactly as set, with nothing put in front.
    for (const auto& c : { Case { "no zones", empty, {}, "Instrument has no zones to write." },
                           Case { "missing sample", missingSample, {}, "Couldn't read sample: " + missing.sampleFile.getFullPathName() },
                           Case { "zone held in an instrument file", storedZone, {}, "Couldn't read sample: " },
                           Case { "converter fails", fine, failsOnSecond, "the converter's own message" } })
    {
        SCOPED_TRACE (c.what);
        // Restored for each case, so damage done by one can't hide or cause a failure in the next.
        ASSERT_TRUE (target.replaceWithText (oldContent));
        String error;
        EXPECT_FALSE (InstrumentContainer::write (c.inst, target, error, c.converter));
        EXPECT_EQ (error, c.expected);
        EXPECT_EQ (target.loadFileAsString(), oldContent);
    }

    const auto blocker = scratch.file ("not-a-folder");
    blocker.replaceWithText ("x");

    // A missing parent folder, a parent that is an ordinary file, and a target that is itself a
    // folder. None of these depends on permissions, so they fail for root as well.
    for (const auto& unwritable : { scratch.file ("no/such/folder.vin"), blocker.getChildFile ("a.vin"), scratch.get() })
    {
        SCOPED_TRACE (unwritable.getFullPathName().toStdString());
        String error;
        EXPECT_FALSE (InstrumentContainer::write (fine, unwritable, error));
        EXPECT_EQ (error, "Couldn't create: " + unwritable.getFullPathName());
    }

    // The last target was the scratch folder itself; a write that cleared its target first would
    // have deleted or replaced it.
    EXPECT_TRUE (scratch.get().isDirectory());
}

TEST_F (InstrumentContainerTest, ShortWriteReportsAndKeepsTheOldInstrument)
{
    // The stored sample is bigger than the file-size limit, so the write stops part-way, as on a full disk.
    const auto big = soxSynth (scratch.file ("big.wav"), { "-r", "44100", "-c", "2", "-b", "16" }, { "2", "whitenoise" });
    const auto small = soxSynth (scratch.file ("small.wav"), { "-r", "44100", "-c", "1", "-b", "16" }, { "0.01", "sine", "440" });
    const auto target = scratch.file ("song.vin");

    Instrument before;
    before.name = "Before";
    before.zones.push_back (Zone());
    before.zones[0].sampleFile = small;
    String error;
    ASSERT_TRUE (InstrumentContainer::write (before, target, error)) << error;
    MemoryBlock beforeBytes;
    ASSERT_TRUE (target.loadFileAsData (beforeBytes));

    // A copy of the first instrument with a new name and a larger sample. Two seconds of 16-bit
    // stereo at 44100 Hz are about 352800 bytes, far above the 65536 allowed below.
    Instrument after = before;
    after.name = "After";
    after.zones[0].sampleFile = big;

    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write goes over the limit. Ignored, it lets the
    // write fail with an error that the container can report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process can raise it again
    // afterwards without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto ok = InstrumentContainer::write (after, target, error);

    // Limit and handler are put back before any check runs, because a failed ASSERT returns at
    // once and would leave every later test with the 64 KB limit.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (ok);
    EXPECT_EQ (error, "Couldn't create: " + target.getFullPathName());
    MemoryBlock afterBytes;
    ASSERT_TRUE (target.loadFileAsData (afterBytes));
    EXPECT_TRUE (afterBytes == beforeBytes);
    EXPECT_EQ (InstrumentContainer::readName (target), "Before");

    // Neither a failed nor a successful write leaves a temporary file behind.
    ASSERT_TRUE (InstrumentContainer::write (after, target, error)) << error;
    EXPECT_EQ (InstrumentContainer::readName (target), "After");
    // The three visible files are big.wav, small.wav and song.vin. Hidden files are left out here
    // and counted separately below, so a temporary file is noticed under either kind of name.
    EXPECT_EQ (scratch.get().findChildFiles (File::findFiles | File::ignoreHiddenFiles, false, "*").size(), 3);
    EXPECT_EQ (scratch.get().findChildFiles (File::findFiles, false, ".*").size(), 0);
}

// A save to a disk that fills up says so. The disk is a tmpfs of 128 KB mounted for the test,
// which needs root; elsewhere the test is skipped.
TEST_F (InstrumentContainerTest, AFullDiskIsNamedAsTheReason)
{
    // Skipping counts as neither pass nor failure, so an ordinary user's run stays green without
    // claiming that this was tested.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";

    const auto disk = scratch.file ("disk");
    ASSERT_TRUE (disk.createDirectory());
    // Root alone isn't always enough: a container, for example, may refuse the mount.
    if (runTool ({ "mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", disk.getFullPathName() }).exitCode != 0)
        GTEST_SKIP() << "this system doesn't let the test mount a tmpfs";
    // Unmounts when the test body ends, also after a failed ASSERT. That comes before the
    // fixture's scratch folder is destroyed, so the mount point is free again by then.
    struct Unmount { File at; ~Unmount() { runTool ({ "umount", at.getFullPathName() }); } } unmount { disk };

    // Lies outside the small disk, so only the container has to fit there: about 352800 bytes of
    // audio against 131072 of space.
    const auto big = soxSynth (scratch.file ("big.wav"), { "-r", "44100", "-c", "2", "-b", "16" }, { "2", "whitenoise" });
    Instrument instrument;
    instrument.name = "Too big";
    instrument.zones.push_back (Zone());
    instrument.zones[0].sampleFile = big;

    const auto target = disk.getChildFile ("song.vin");
    String error;
    EXPECT_FALSE (InstrumentContainer::write (instrument, target, error));
    EXPECT_EQ (error, "Couldn't create: " + target.getFullPathName() + " (the disk is full)");
    // The target didn't exist before, so a failed write must leave nothing under its name. The
    // next check also includes hidden files, which would reveal a leftover temporary file.
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (disk.findChildFiles (File::findFiles, false, "*").size(), 0);
}

//==============================================================================
TEST_F (InstrumentContainerTest, NamesAndListingReadOnlyTheHeadOfEachFile)
{
    // Each instrument carries 4 MB of audio; reading names must not touch it.
    const auto bulk = scratch.file ("bulk.bin");
    // A fixed seed makes the audio the same on every run.
    juce::Random random (1);
    MemoryBlock noise (4 * 1024 * 1024);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    bulk.replaceWithData (noise.getData(), noise.getSize());

    const auto library = scratch.file ("library");
    library.createDirectory();
    String error;

    // Created out of alphabetical order, so the sorted list can't come from creation order. The
    // empty name produces x.vin, a valid instrument file that the listing is expected to leave
    // out.
    for (const auto* name : { "beta", "Alpha", "gamma", "" })
    {
        Instrument inst;
        inst.name = name;
        inst.zones.push_back (Zone());
        inst.zones[0].sampleFile = bulk;
        ASSERT_TRUE (InstrumentContainer::write (inst, library.getChildFile (String (name) + "x.vin"), error)) << error;
    }

    // Three things the listing must pass over: a file with another extension, a .vin with the
    // wrong tag, and an instrument inside a subfolder, which shows that the search doesn't
    // descend.
    library.getChildFile ("notes.txt").replaceWithText ("not an instrument");
    library.getChildFile ("wrong.vin").replaceWithText ("VESKTPL1 not an instrument");
    library.getChildFile ("sub").createDirectory();
    Instrument nested;
    nested.name = "nested";
    nested.zones = { Zone() };
    nested.zones[0].sampleFile = bulk;
    ASSERT_TRUE (InstrumentContainer::write (nested, library.getChildFile ("sub/nested.vin"), error)) << error;

    // The counter covers the whole process, so nothing but the three calls being measured may
    // stand between the two readings. A negative reading would make the difference meaningless.
    const auto before = bytesReadByProcess();
    ASSERT_GE (before, 0);
    const auto list = InstrumentContainer::listAvailable (library);
    const auto name = InstrumentContainer::readName (library.getChildFile ("betax.vin"));
    // Even a full read is part of the measurement: it records where each zone's audio lies and
    // doesn't load it.
    const auto inst = InstrumentContainer::read (library.getChildFile ("gammax.vin"), error);
    const auto readBytes = bytesReadByProcess() - before;

    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].name, "Alpha");
    EXPECT_EQ (list[1].name, "beta");
    EXPECT_EQ (list[2].name, "gamma");
    EXPECT_EQ (list[0].file, library.getChildFile ("Alphax.vin"));
    EXPECT_EQ (name, "beta");
    ASSERT_NE (inst, nullptr) << error;
    // One sample is 4 MB, 64 times this limit, so loading the audio of a single instrument would
    // fail the check.
    EXPECT_LT (readBytes, 64 * 1024);

    // A folder that doesn't exist and a path that is a file both give an empty list, not an error.
    EXPECT_TRUE (InstrumentContainer::listAvailable (scratch.file ("absent")).empty());
    EXPECT_TRUE (InstrumentContainer::listAvailable (bulk).empty());
}

TEST_F (InstrumentContainerTest, InstrumentFilesAreKnownByExtensionAndTag)
{
    // The manifest has no zones, so read would reject this file. It still counts as an instrument
    // file because only the extension, in either case, and the 8-byte tag are looked at.
    const auto bytes = instrumentBytes (enciphered ("x"), enciphered ("{}"));
    EXPECT_TRUE (InstrumentContainer::isInstrumentFile (writeBytes (scratch.file ("a.vin"), bytes)));
    EXPECT_TRUE (InstrumentContainer::isInstrumentFile (writeBytes (scratch.file ("b.VIN"), bytes)));
    EXPECT_FALSE (InstrumentContainer::isInstrumentFile (writeBytes (scratch.file ("c.vtp"), bytes)));
    EXPECT_FALSE (InstrumentContainer::isInstrumentFile (writeBytes (scratch.file ("d.vin"), bytesOf ("VESKGIN"))));
    EXPECT_FALSE (InstrumentContainer::isInstrumentFile (writeBytes (scratch.file ("e.vin"), bytesOf ("VESKSMP1xxxxxxxx"))));
    EXPECT_FALSE (InstrumentContainer::isInstrumentFile (scratch.file ("missing.vin")));

    auto stream = InstrumentContainer::openAndCheckMagic (scratch.file ("a.vin"));
    ASSERT_NE (stream, nullptr);
    // The stream is left just past the tag, which is where the length of the name block begins, so
    // the blocks can be read from it in order.
    EXPECT_EQ (stream->getPosition(), 8);

    // Filled beforehand to show that reading replaces the old contents: the 8 bytes are the
    // enciphered name alone, not added to the 4 already there.
    MemoryBlock block ("junk", 4);
    ASSERT_TRUE (InstrumentContainer::readLengthPrefixedBlock (*stream, block));
    EXPECT_EQ (block.getSize(), 8u);

    // The stream has to keep its own copy, since the temporary block is gone after this statement.
    // A length of 0 is a success that empties the block, which callers can tell apart from a
    // truncated one.
    juce::MemoryInputStream zeroLength (littleEndian32 (0), true);
    EXPECT_TRUE (InstrumentContainer::readLengthPrefixedBlock (zeroLength, block));
    EXPECT_EQ (block.getSize(), 0u);
}
}
