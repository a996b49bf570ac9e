/*
 * Checks a log of the JSON lines that differ when a template turns unsaved. The tests move
 * outwards: first the entry text alone, then the file written under a temporary home folder, then
 * a whole processor that finds its home through the HOME variable. In that last test a committed
 * template is the saved form, a renamed part is the difference, and writeDirtyDiffLog compares the
 * two. A marker file in the home folder must exist before anything is written.
 */
#include "ProcessorTestSupport.h"
#include "TestSupport.h"
#include "library/LibraryTestSupport.h"
#include "processor/DirtyDiffLog.h"

#include <gtest/gtest.h>

#include <regex>

using namespace ProcessorTest;

namespace
{
// HOME points at a folder of the test's own while it lives.
struct ScopedHome
{
    juce::File marker() const  { return folder / ".vesk-log-dirty"; }
    juce::File logFile() const { return folder.dir.getChildFile ("Library/Logs/VESK/dirty-diff.txt"); }

    // Members are built in declaration order, so the folder has to stand above `home`, whose
    // initialiser reads its path.
    TestSupport::TempFolder folder;
    LibraryTest::ScopedEnvironment home { "HOME", folder.dir.getFullPathName().toStdString() };
};

juce::String jsonOfLines (const juce::StringArray& values)
{
    juce::Array<juce::var> items;
    for (const auto& v : values)
        items.add (v);
    return juce::JSON::toString (juce::var (items), false);
}

juce::StringArray numbered (int count, const juce::String& prefix)
{
    juce::StringArray values;
    for (int i = 0; i < count; ++i)
        values.add (prefix + juce::String (i));
    return values;
}

// Group 1 is am or pm and group 2 the template name. The raw string needs its own delimiter
// because the pattern itself contains a bracket followed by a quote.
const std::regex headerPattern (R"re(---- \d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2}(am|pm)  template "(.*)" turned unsaved)re");
} // namespace

TEST (DirtyDiffLog, AnEntryListsTheDifferingLinesInTheSameLayout)
{
    // juce::Time counts months from 0, so 11 is December, and hour 19 appears as 7pm in the
    // header.
    const auto when = juce::Time (2026, 11, 15, 19, 3, 9);

    struct Case
    {
        const char* what;
        juce::String saved, current;
        std::vector<juce::String> expected; // the lines after the header
    };
    const std::vector<Case> cases {
        { "one value", R"({"a": 1, "b": 2})", R"({"a": 1, "b": 3})", { "  line 2:  \"b\": 2   ->   \"b\": 3" } },
        { "layouts differ, values do not", R"({"a":1,"b":2})", "{\n  \"a\": 1,\n    \"b\": 2\n}", {} },
        { "added lines", jsonOfLines ({ "x" }), jsonOfLines ({ "x", "y", "z" }),
          { "  line 1:  \"x\"   ->   \"x\",", "  line 2:  ]   ->   \"y\",", "  line 3:  <missing>   ->   \"z\"", "  line 4:  <missing>   ->   ]" } },
    };

    for (const auto& c : cases)
    {
        // Without trimEnd a final line break would count as one more, empty line.
        const auto lines = juce::StringArray::fromLines (DirtyDiffLog::entryText (c.saved, c.current, "Night Drive", when).trimEnd());
        EXPECT_EQ (lines[0], "---- 15 Dec 2026 7:03:09pm  template \"Night Drive\" turned unsaved") << c.what;
        ASSERT_EQ (lines.size() - 1, (int) c.expected.size()) << c.what << "\n" << lines.joinIntoString ("\n");
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (lines[(int) i + 1], c.expected[i]) << c.what;
    }

    // More than 40 differing lines: the first 40.
    const auto many = juce::StringArray::fromLines (
        DirtyDiffLog::entryText (jsonOfLines (numbered (60, "old")), jsonOfLines (numbered (60, "new")), "T", when).trimEnd());
    ASSERT_EQ (many.size(), 41);
    EXPECT_EQ (many[1], "  line 1:  \"old0\",   ->   \"new0\",");
    EXPECT_EQ (many[40], "  line 40:  \"old39\",   ->   \"new39\",");
}

TEST (DirtyDiffLog, AppendsCrLfLinesInUtf8AtTheEnd)
{
    TestSupport::TempFolder home;
    const DirtyDiffLog log (home.dir);
    EXPECT_EQ (log.getMarker(), home / ".vesk-log-dirty");
    EXPECT_EQ (log.getLogFile(), home.dir.getChildFile ("Library/Logs/VESK/dirty-diff.txt"));

    log.append (juce::String::fromUTF8 ("first\nsecond \xc3\xa9\r\n"));
    log.append ("third\n");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.getLogFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("first\r\nsecond \xc3\xa9\r\nthird\r\n"));
    // 7 bytes for the first line, 11 for the second, whose accented letter takes two, and 7 for
    // the third.
    EXPECT_EQ (bytes.getSize(), 25u); // no byte-order mark
}

TEST (DirtyDiffLog, TheMarkerMustBeAFileAndFailuresAreSilent)
{
    TestSupport::TempFolder home;
    const DirtyDiffLog log (home.dir);
    EXPECT_FALSE (log.isMarkerSet());
    log.getMarker().createDirectory();
    EXPECT_FALSE (log.isMarkerSet());
    // The folder has to go first, or no file could be written under its name.
    log.getMarker().deleteRecursively();
    log.getMarker().replaceWithText ({});
    EXPECT_TRUE (log.isMarkerSet());

    // "Library" is a file, so the log's folder can't be made.
    (home / "Library").replaceWithText ("in the way");
    log.append ("entry\n");
    EXPECT_FALSE (log.getLogFile().exists());

    const DirtyDiffLog homeless ({});
    EXPECT_FALSE (homeless.isMarkerSet());
    homeless.append ("entry\n");
}

TEST (DirtyDiffLog, TheProcessorWritesOneEntryPerSavedForm)
{
    const ScopedHome home;
    auto p = withParts (2);
    p->commitEdit();

    // Without the marker nothing is ever written.
    part (*p, 1).name = "Changed";
    p->writeDirtyDiffLog();
    EXPECT_FALSE (home.logFile().exists());
    EXPECT_FALSE (home.logFile().getParentDirectory().exists());

    // The rename is still uncommitted, so this also shows that the call made without the marker
    // did not use up the entry.
    home.marker().replaceWithText ({});
    p->writeDirtyDiffLog();
    ASSERT_TRUE (home.logFile().existsAsFile());
    const auto first = home.logFile().loadFileAsString();
    const auto lines = juce::StringArray::fromLines (first.trimEnd());
    std::smatch match;
    // The match keeps iterators into this string, so it must be a named local that outlives them.
    const auto header = lines[0].toStdString();
    ASSERT_TRUE (std::regex_match (header, match, headerPattern)) << header;
    EXPECT_EQ (match[2].str(), p->getTemplateName().toStdString());
    ASSERT_EQ (lines.size(), 2) << first;
    EXPECT_TRUE (lines[1].startsWith ("  line ")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("\"Changed\"")) << lines[1];

    // Later edits add nothing until the template is committed again.
    part (*p, 0).name = "Also changed";
    p->writeDirtyDiffLog();
    EXPECT_EQ (home.logFile().loadFileAsString(), first);

    p->commitEdit();
    p->writeDirtyDiffLog(); // not modified
    EXPECT_EQ (home.logFile().loadFileAsString(), first);
    part (*p, 0).name = "Third";
    p->writeDirtyDiffLog();
    const auto both = home.logFile().loadFileAsString();
    EXPECT_TRUE (both.startsWith (first));
    // Two entries of a header and one line each, with no blank line between them.
    EXPECT_EQ (juce::StringArray::fromLines (both.trimEnd()).size(), 4);

    const auto bytes = TestSupport::runPythonTool ("check_crlf_text.py", { home.logFile().getFullPathName() });
    EXPECT_EQ (bytes.exitCode, 0) << bytes.output;
    EXPECT_EQ (bytes.output.trim(), "4");
}
