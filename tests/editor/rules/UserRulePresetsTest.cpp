/*
 * Checks how user rule presets pass from a JSON file into a list of entries and back. Python
 * stands at the other end, making input files and reading written ones, so a mistake shared by
 * load and write can't hide. Loading drops a bad entry alone but gives nothing for a file that is
 * bad as a whole, and a store that can't write leaves the list as it was. Files live in scratch
 * folders; the location test instead edits the stored library root and removes it again, and the
 * kill test runs a separate saving program against one file.
 */
#include "editor/rules/UserRulePresets.h"

#include "TestSupport.h"
#include "library/VeskLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <sys/stat.h>

namespace
{
using UserRulePresets::Entry;

// The arguments follow the script, so a script finds the first one in sys.argv[1]. A failed assert
// in a script gives a non-zero exit code, which fails the test here with the script's output. The
// check is an EXPECT because a fatal one can't be used in a function that returns a value.
juce::String python (const juce::String& script, const juce::StringArray& arguments = {})
{
    juce::StringArray args { VESK_SYSTEM_PYTHON, "-c", script };
    args.addArray (arguments);
    const auto result = TestSupport::runProcess (args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // Trimming drops the line end of the last print, so expected texts must end without one.
    return result.output.trim();
}

// Gives each table its own run of numbers, so a table saved under another's key shows up. The
// values stay between 0 and 100 (scale up to 33, nextNote 100 down to 89, harmony up to 77, rhythm
// 10 to 18): clamping on load leaves them alone and a round trip can be compared for equality.
PartRules sampleRules()
{
    PartRules r;
    for (int i = 0; i < 12; ++i)
    {
        r.scale[(size_t) i] = i * 3;
        r.nextNote[(size_t) i] = 100 - i;
        r.harmony[(size_t) i] = i * 7;
    }
    for (int i = 0; i < 9; ++i)
        r.rhythm[(size_t) i] = 10 + i;
    // With this flag set, a voice entry made from these rules would carry no scale.
    r.scaleIsDefault = false;
    return r;
}

// What python's json module writes: one element per case, each read or skipped as the loading
// rules say.
TEST (UserRulePresets, LoadsWhatPythonWritesAsTheRulesSay)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "my_rule_presets.json";
    // BIG is swapped for 1e400 in the finished text, because json.dumps would write an infinite
    // float as the word Infinity and not as a number. 1e400 is valid JSON but too large for a
    // double.
    python (R"PY(
import json, sys
t12 = list(range(0, 120, 10)); t9 = [5] * 9
presets = [
  {"kind": "scale", "name": "  Tab\tbed  ", "description": "d1", "scale": t12},
  {"kind": "Scale", "name": "capital kind", "scale": t12},
  {"kind": "nextNote", "name": "eleven", "nextNote": t12[:11]},
  {"kind": "harmony", "name": "\t\t", "harmony": t12},
  {"kind": "rhythm", "name": "clamped", "description": {"an": "object"}, "rhythm": [150, -3, "BIG", 4294967346, "4294967346", "7x", True, 2.9, {"o": 1}]},
  {"kind": "voice", "name": "no scale", "description": "v", "nextNote": t12, "harmony": t12, "rhythm": t9},
  {"kind": "voice", "name": "with scale", "scale": t12, "nextNote": t12, "harmony": t12, "rhythm": t9},
  {"kind": "voice", "name": "missing rhythm", "nextNote": t12, "harmony": t12},
  {"kind": "scale", "name": "TABBED", "scale": [1] * 12},
  {"kind": "nextNote", "name": "tabbed", "nextNote": t12},
  {"kind": "harmony", "name": {"an": "object"}, "harmony": t12},
  {"kind": "scale", "name": "x" * 50, "scale": t12},
]
open(sys.argv[1], "w").write(json.dumps({"version": 7, "presets": presets}).replace('"BIG"', "1e400"))
)PY", juce::StringArray { file.getFullPathName() });

    const auto entries = UserRulePresets::load (file);
    // Six of the twelve are skipped: the capital kind, the list of eleven, the name that is empty
    // once its tabs go, the voice without rhythm, the second scale called tabbed in other letters,
    // and the name that is an object.
    ASSERT_EQ (entries.size(), 6u);

    EXPECT_EQ (entries[0].kind, RulePresetKind::scale);
    EXPECT_EQ (entries[0].name, "Tabbed");
    EXPECT_EQ (entries[0].description, "d1");
    EXPECT_TRUE (entries[0].hasScale);
    EXPECT_EQ (entries[0].scale[11], 100); // 110 clamped

    EXPECT_EQ (entries[1].name, "clamped");
    // A description of the wrong type costs only the description, while a name of the wrong type
    // costs the whole entry.
    EXPECT_EQ (entries[1].description, "");
    // 4294967346 is 2 to the power 32 plus 50, so narrowing it to 32 bits before clamping would
    // give 50 and not 100. Text is read by its leading digits ("7x" gives 7), true counts as 1,
    // 2.9 loses its fraction and an object counts as 0.
    EXPECT_EQ (entries[1].rhythm, (RhythmWeights { 100, 0, 100, 100, 100, 7, 1, 2, 0 }));

    EXPECT_EQ (entries[2].name, "no scale");
    // A voice may leave out its scale and still load, but not its other tables, as the skipped one
    // without rhythm shows.
    EXPECT_FALSE (entries[2].hasScale);
    EXPECT_EQ (entries[3].name, "with scale");
    EXPECT_TRUE (entries[3].hasScale);

    // The first of a kind and name wins; another kind of the same name is another preset.
    EXPECT_EQ (entries[4].kind, RulePresetKind::nextNote);
    EXPECT_EQ (entries[4].name, "tabbed");

    // Fifty characters are cut to the limit of 40; a long name doesn't cost the entry.
    EXPECT_EQ (entries[5].name, juce::String::repeatedString ("x", 40));
}

TEST (UserRulePresets, LoadsOnlyTheFirstHundredAndNothingFromDamagedFiles)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "p.json";
    python ("import json,sys; json.dump({'presets': [{'kind': 'harmony', 'name': 'n%d' % i, 'harmony': [1]*12} for i in range(130)]}, open(sys.argv[1], 'w'))",
            juce::StringArray { file.getFullPathName() });
    const auto entries = UserRulePresets::load (file);
    ASSERT_EQ (entries.size(), 100u);
    // Of n0 to n129 the first hundred stay in file order; the surplus is ignored and doesn't make
    // the load fail.
    EXPECT_EQ (entries.back().name, "n99");

    const char* const damaged[] { "", "not json", "{\"presets\": {}}", "[1, 2]", "{\"presets\": [", "\xff\xfe\x00\xd8 bad",
                                  "{\"presets\": [{\"kind\": \"scale\", \"name\": \"\xc3\x28\", \"scale\": [1,1,1,1,1,1,1,1,1,1,1,1]}]}" };
    for (const auto* text : damaged)
    {
        ASSERT_TRUE (file.replaceWithData (text, strlen (text)));
        // Only the last text holds a preset at all, so one entry is the most that could come back.
        EXPECT_LE (UserRulePresets::load (file).size(), 1u) << text;
    }

    // Brackets nested past any real file are refused before the parser sees them.
    const auto deep = "{\"presets\": " + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}";
    // The text goes straight to parse, so no limit on the size of a file plays a part in the
    // refusal.
    EXPECT_TRUE (UserRulePresets::parse (deep).empty());
}

// A preset file with one byte that isn't UTF-8 gives nothing, not the presets around it: the
// framework's reader would walk past a stray lead byte.
TEST (UserRulePresets, FilesThatAreNotUtf8GiveTheEmptyList)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "p.json";
    const std::string good = "{\"presets\": [{\"kind\": \"harmony\", \"name\": \"Warm\", \"harmony\": [1,1,1,1,1,1,1,1,1,1,1,1]}]}";
    ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
    // The undamaged text must load first, or the empty results below could come from a mistake in
    // the text itself.
    ASSERT_EQ (UserRulePresets::load (file).size(), 1u);

    struct Case { const char* what; std::string bytes; };
    // C3 opens a two-byte sequence and 28 can't continue it; E2 opens a three-byte sequence that
    // the end of the file cuts off; FF and FE occur nowhere in UTF-8. The second case has complete
    // JSON before the bad byte, so the check must cover the bytes after the closing brace too.
    for (const auto& c : { Case { "a cut-off sequence in a name", std::string (good).replace (good.find ("Warm"), 4, "Wa\xc3\x28m") },
                           Case { "a lone lead byte after the end", good + "\xe2" },
                           Case { "FF FE before the text", "\xff\xfe" + good } })
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (UserRulePresets::load (file).empty());
    }
}

TEST (UserRulePresets, SpecialFilesGiveTheEmptyListWithoutBlocking)
{
    const TestSupport::TempFolder dir;
    const auto fifo = dir / "fifo.json";
    // Opening a fifo for reading normally waits until a writer opens it, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto big = dir / "big.json";
    {
        // The stream is closed at the end of this block, so the file exists and nothing holds it
        // when it is stretched.
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
    }
    // Sets the length to 1 GiB without writing data, so the file is large by its size while the
    // test stays quick.
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);
    // The link has an ordinary name but leads to a device that never ends, so looking at the path
    // alone isn't enough.
    const auto link = dir / "link.json";
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));

    for (const auto& f : { fifo, juce::File ("/dev/zero"), link, dir.dir, big, dir / "missing.json" })
        EXPECT_TRUE (UserRulePresets::load (f).empty()) << f.getFullPathName();
}

TEST (UserRulePresets, WrittenFilesAreJsonPythonReads)
{
    const TestSupport::TempFolder dir;
    // The folder doesn't exist yet, so write has to create it.
    const auto file = (dir / "new folder").getChildFile ("my_rule_presets.json");
    const auto r = sampleRules();
    auto following = r;
    // This voice follows the default scale, so its entry must be written without a scale key; the
    // fifth entry, from the same numbers, has one.
    following.scaleIsDefault = true;
    const std::vector<Entry> entries {
        UserRulePresets::makeEntry (0, "S", "saved from part 1, C Major", r),
        UserRulePresets::makeEntry (1, "N", "d", r),
        UserRulePresets::makeEntry (2, "H", juce::String::fromUTF8 ("caf\xc3\xa9 \"q\""), r),
        UserRulePresets::makeEntry (3, "R", "d", r),
        UserRulePresets::makeVoiceEntry ("V", "d", r),
        UserRulePresets::makeVoiceEntry ("../x", "d", following),
    };
    ASSERT_TRUE (UserRulePresets::write (entries, file));

    // The script reads raw bytes first, since decoding could hide a byte order mark or mixed line
    // ends. Each line feed must belong to a CR LF pair and each CR too. Key order is checked
    // through the printed lists, as Python keeps the order of the file.
    const auto out = python (R"PY(
import json, sys
raw = open(sys.argv[1], "rb").read()
assert not raw.startswith(b"\xef\xbb\xbf"), "BOM"
assert raw.count(b"\n") == raw.count(b"\r\n") and raw.count(b"\r") == raw.count(b"\r\n"), "line ends"
d = json.loads(raw.decode("utf-8"))
print(d["version"], list(d.keys()))
for p in d["presets"]:
    print(list(p.keys()), p["name"], p["description"])
print(d["presets"][4]["rhythm"], d["presets"][0]["scale"][3])
)PY", juce::StringArray { file.getFullPathName() });
    EXPECT_EQ (out, juce::String::fromUTF8 (
        "1 ['version', 'presets']\n"
        "['kind', 'name', 'description', 'scale'] S saved from part 1, C Major\n"
        "['kind', 'name', 'description', 'nextNote'] N d\n"
        "['kind', 'name', 'description', 'harmony'] H caf\xc3\xa9 \"q\"\n"
        "['kind', 'name', 'description', 'rhythm'] R d\n"
        "['kind', 'name', 'description', 'scale', 'nextNote', 'harmony', 'rhythm'] V d\n"
        "['kind', 'name', 'description', 'nextNote', 'harmony', 'rhythm'] ../x d\n"
        "[10, 11, 12, 13, 14, 15, 16, 17, 18] 9"));

    // And it loads back as written; no file of that name appeared anywhere else.
    EXPECT_EQ (UserRulePresets::load (file), entries);
    // Used as a path from the preset's folder, the name "../x" would land here, one level up.
    EXPECT_FALSE ((dir / "x").exists());
}

TEST (UserRulePresets, NamesAreCleaned)
{
    // Tabs and line ends are removed, not turned into spaces. The third case has 41 characters:
    // the cut to 40 leaves a space at the end, and the expected 39 show that trimming comes after
    // the cut. A slash stays, since a name is not used as a file name.
    const std::pair<juce::String, juce::String> cases[] {
        { "  My\tscale \r\n", "Myscale" },
        { " \t ", "" },
        { juce::String::repeatedString ("a", 39) + " b", juce::String::repeatedString ("a", 39) },
        { juce::String::repeatedString ("c", 45), juce::String::repeatedString ("c", 40) },
        { "/", "/" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (UserRulePresets::cleanName (in), out) << in;
}

TEST (UserRulePresets, StoreReplacesInPlaceAndStopsAtAHundred)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "p.json";
    const auto r = sampleRules();
    std::vector<Entry> list;
    ASSERT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (0, "Bright", "a", r), file), UserRulePresets::StoreResult::stored);
    ASSERT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (1, "Bright", "b", r), file), UserRulePresets::StoreResult::stored);
    // The same kind and name in other letters replaces the entry at its old index and takes over
    // the new spelling; the nextNote entry of that name is untouched.
    ASSERT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (0, "BRIGHT", "c", r), file), UserRulePresets::StoreResult::stored);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "BRIGHT");
    EXPECT_EQ (list[0].description, "c");
    EXPECT_EQ (UserRulePresets::load (file), list);
    // The name asked for is cleaned before the comparison, which also ignores case and looks at
    // one kind only.
    EXPECT_TRUE (UserRulePresets::containsName (list, 0, " bright\t"));
    EXPECT_FALSE (UserRulePresets::containsName (list, 2, "bright"));

    // Two entries are there, so these 98 fill the list to 100, and each "n" name sits at the index
    // in its number.
    for (int i = 2; i < 100; ++i)
        ASSERT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (3, "n" + juce::String (i), "", r), file),
                   UserRulePresets::StoreResult::stored);
    EXPECT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (3, "one more", "", r), file), UserRulePresets::StoreResult::full);
    // A full list still takes a replacement, because its length doesn't grow: N50 overwrites n50
    // at index 50.
    EXPECT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (3, "N50", "new", r), file), UserRulePresets::StoreResult::stored);
    EXPECT_EQ (list.size(), 100u);
    EXPECT_EQ (list[50].description, "new");

    // A file named like the folder in the way: nothing changes.
    const auto blocked = dir / "Rule Presets";
    ASSERT_TRUE (blocked.replaceWithText ("in the way"));
    const auto before = list;
    // N51 replaces an existing entry, so the limit can't be what stops it and the store gets as
    // far as the write.
    EXPECT_EQ (UserRulePresets::store (list, UserRulePresets::makeEntry (3, "N51", "", r), blocked.getChildFile ("my_rule_presets.json")),
               UserRulePresets::StoreResult::writeFailed);
    EXPECT_EQ (list, before);
}

TEST (UserRulePresets, TheFileLivesInTheLibraryElseInTheSettingsFolder)
{
    // Relies on the test run setting XDG_CONFIG_HOME and on no library root being stored when the
    // test starts.
    const auto fallback = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                              .getChildFile ("VESK Audio").getChildFile ("my_rule_presets.json");
    EXPECT_EQ (UserRulePresets::file(), fallback);

    const TestSupport::TempFolder dir;
    {
        // The root is saved and the settings let go before the location is asked again. The file's
        // place is looked up on each call, so the change counts at once.
        auto settings = VeskLibrary::openSettings();
        settings->setValue ("veskLibraryRoot", dir.dir.getFullPathName());
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    EXPECT_EQ (UserRulePresets::file(), dir.dir.getChildFile ("Rule Presets").getChildFile ("my_rule_presets.json"));
    {
        auto settings = VeskLibrary::openSettings();
        // Besides testing the way back to the fallback, this keeps later tests from being sent to
        // a scratch folder that is gone.
        settings->removeValue ("veskLibraryRoot");
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    EXPECT_EQ (UserRulePresets::file(), fallback);
}
} // namespace

namespace
{
// A program saving the file in a loop, killed at random moments: the file is always one of the two
// lists it writes, whole (or the list the test wrote first). Each kill comes after a counted number
// of finished saves, one to four: so both lists are seen however slow the machine is.
TEST (UserRulePresets, AKilledSaveLeavesTheOldOrTheNewList)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "my_rule_presets.json";
    // An empty list is on disk before the first saver starts, so a load has a whole file to find
    // from the beginning.
    ASSERT_TRUE (UserRulePresets::write ({}, file));
    // The fixed seed repeats the same counts and pauses on each run; only the machine's timing
    // varies.
    juce::Random random (52);
    std::set<size_t> seen;
    for (int round = 0; round < 25; ++round)
    {
        juce::ChildProcess saver;
        ASSERT_TRUE (saver.start (juce::StringArray { VESK_RULE_PRESET_SAVER, file.getFullPathName() }, juce::ChildProcess::wantStdOut));
        char ready[8] {};
        saver.readProcessOutput (ready, 7); // "saving" and its line end
        // The saver's output is read one byte per finished save, and the read waits for it.
        // Getting no byte means the program ended by itself.
        for (int saves = 1 + random.nextInt (4); saves > 0; --saves)
            ASSERT_EQ (saver.readProcessOutput (ready, 1), 1) << "the saver stopped";
        // Every other kill follows the counted save at once, so the list that save wrote is seen
        // however long the next one takes; the others land somewhere inside a save.
        if (round % 2 == 1)
            juce::Thread::sleep (random.nextInt (20));
        ASSERT_TRUE (saver.kill());
        // The file is read only after the saver has gone, so nothing can change it during the
        // checks.
        saver.waitForProcessToFinish (5000);

        const auto entries = UserRulePresets::load (file);
        // The size tells which list is on disk: 0 is the one written before the rounds, 5 and 100
        // are the saver's two.
        EXPECT_TRUE (entries.size() == 0 || entries.size() == 5 || entries.size() == 100) << entries.size();
        seen.insert (entries.size());
        const auto text = file.loadFileAsString();
        // The closing brace and line end are the last bytes written, so a file cut short would
        // lack them.
        EXPECT_TRUE (text.endsWith ("}\r\n")) << round;
    }
    juce::String sizes;
    for (auto n : seen)
        sizes << (int) n << " ";
    // Seeing a single size would mean the kills never caught the file changing between lists, and
    // the rounds would prove little.
    EXPECT_GE (seen.size(), 2u) << sizes;
}
} // namespace
