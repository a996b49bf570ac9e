/*
 * Checks the template menu as a value built from its inputs, without showing it: which items are
 * enabled, how recent files are listed, and how the library is sorted into moods. The built menu
 * is turned into text and compared as a whole, so order, ids and enabled state are tested
 * together. The build also returns file lists that run parallel to the ids, so an id minus the
 * first of its range is the index of the file. The later tests cover the mood reader behind it,
 * its cache by modification time and its handling of odd files.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/TemplateMenu.h"

#include <sys/stat.h>

using namespace TemplateFlowTest;

namespace
{
// One line per item: "id text" with "(off)" when disabled, a submenu's items indented under it.
juce::String describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    // Gives, for example, "3 Save Template (off) [key]" for a disabled item with a shortcut. A
    // submenu has ">" in place of its id and is described by a recursive call with two more spaces
    // of indent. An empty submenu leaves just its heading.
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "--");
            continue;
        }
        auto line = indent + (item.subMenu != nullptr ? juce::String (">") : juce::String (item.itemID)) + " " + item.text;
        if (! item.isEnabled)
            line << " (off)";
        if (item.shortcutKeyDescription.isNotEmpty())
            line << " [" << item.shortcutKeyDescription << "]";
        lines.add (line);
        if (item.subMenu != nullptr && item.subMenu->getNumItems() > 0)
            lines.add (describe (*item.subMenu, indent + "  "));
    }
    return lines.joinIntoString ("\n");
}

juce::String submenu (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == name)
            return describe (*it.getItem().subMenu);
    return "<none>";
}

// Asked from JUCE instead of written out, because the command modifier and its text differ between
// platforms.
const juce::String saveKey = juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0).getTextDescription();
} // namespace

// Without parts the items that need a template's content are off, while New, Load, Save As and
// Reset stay on. The shortcut text is removed before the comparison so that the expected strings
// hold on every platform, and is checked separately afterwards.
TEST (TemplateMenu, EnablesWhatThePartsAllow)
{
    const struct
    {
        int parts;
        const char* actions;
    } cases[] = {
        { 0, "1 New Template|2 Load Template...|--|3 Save Template (off)|10 Save Template As...|6 Export to VESK Player... (off)|"
             "7 Loudness... (off)|8 States... (off)|9 Check Template... (off)|--|5 Reset Template|--|"
             "> Browse by Mood (off)|> Recent (off)" },
        { 2, "1 New Template|2 Load Template...|--|3 Save Template|10 Save Template As...|6 Export to VESK Player...|"
             "7 Loudness...|8 States...|9 Check Template...|--|5 Reset Template|--|> Browse by Mood (off)|> Recent (off)" },
    };
    for (const auto& c : cases)
    {
        TemplateMenu::Inputs inputs;
        inputs.partCount = c.parts;
        const auto built = TemplateMenu::build (inputs);
        EXPECT_EQ (describe (built.menu).replace (" [" + saveKey + "]", "").replace ("\n", "|"), c.actions);
        EXPECT_TRUE (describe (built.menu).contains ("Save Template" + juce::String (c.parts == 0 ? " (off)" : "") + " [" + saveKey + "]"));
    }
}

// Entry ids are 1000 plus the position in the list, and the text is the file name without folder
// or extension, for a Windows path as well. The separator and Clear Recents follow the entries.
TEST (TemplateMenu, ListsRecentTemplatesWithClearRecents)
{
    TemplateMenu::Inputs inputs;
    inputs.recentTemplates = { "/tmp/a/Dawn/Dawn.vtp", "/tmp/b/Night.vtp", "C:\\Songs\\Noon.vtp" };
    const auto built = TemplateMenu::build (inputs);
    EXPECT_EQ (submenu (built.menu, "Recent"), "1000 Dawn\n1001 Night\n1002 Noon\n--\n4 Clear Recents");
    EXPECT_EQ (built.recentFiles, inputs.recentTemplates);
}

// Moods appear in a fixed order, Calm, Tense, Horror, which is not alphabetical, and the templates
// in each go by name regardless of case, apple before Dawn. "calm" and "Calm" in one file count
// once, "Sleepy" gets no submenu, and a template without moods is left out.
TEST (TemplateMenu, BrowsesTheLibraryByMoodInCanonicalAndNameOrder)
{
    ScratchLibrary library;
    library.add ("Dawn/Dawn.vtp", 1, { "calm", "Sleepy", "Tense", "Calm" });
    library.add ("apple.vtp", 1, { "Calm" });
    library.add ("Deep/Folder/Zed.vtp", 1, { "Horror" });
    library.add ("None/None.vtp", 1, {});
    library.templates.getChildFile ("Notes/readme.txt").create();

    TemplateMenu::Inputs inputs;
    inputs.templatesFolder = library.templates;
    const auto built = TemplateMenu::build (inputs);
    EXPECT_EQ (submenu (built.menu, "Browse by Mood"),
               "> Calm\n  5000 apple\n  5001 Dawn\n> Tense\n  5002 Dawn\n> Horror\n  5003 Zed");
    ASSERT_EQ (built.moodMenuFiles.size(), 4u);
    EXPECT_EQ (built.moodMenuFiles[1], library.templates.getChildFile ("Dawn/Dawn.vtp").getFullPathName());
    // Ids go on counting across moods, so a template with two moods takes two places: 5001 and
    // 5002 both lead to Dawn.
    EXPECT_EQ (built.moodMenuFiles[2], built.moodMenuFiles[1]);
    EXPECT_EQ (built.moodMenuFiles[3], library.templates.getChildFile ("Deep/Folder/Zed.vtp").getFullPathName());
}

// Building the menu doesn't parse a template again while its modification time is the one last
// seen. A change of content alone therefore stays unnoticed until the time changes too.
TEST (TemplateMenu, ReadsATemplateAgainOnlyWhenItsTimeChanged)
{
    ScratchLibrary library;
    const auto file = library.add ("Dawn/Dawn.vtp", 1, { "Calm" });
    const auto moodsNow = [&library]
    {
        // Exactly one entry is expected; any other count gives "?", which matches none of the
        // moods compared below.
        const auto entries = TemplateMenu::moodBrowserEntries (library.templates);
        return entries.size() == 1 ? juce::StringArray (entries[0].moods.data(), (int) entries[0].moods.size()).joinIntoString (",")
                                   : juce::String ("?");
    };
    EXPECT_EQ (moodsNow(), "Calm");

    // New moods written with the old time put back: the cached reading stands.
    const auto time = file.getLastModificationTime();
    library.add ("Dawn/Dawn.vtp", 1, { "Action" });
    ASSERT_EQ (TestSupport::runProcess ({ "touch", "-d", time.toISO8601 (true), file.getFullPathName() }).exitCode, 0);
    // The test depends on the time being restored exactly, as a small difference would cause a
    // fresh read and prove nothing about the cache.
    ASSERT_EQ (file.getLastModificationTime(), time);
    EXPECT_EQ (moodsNow(), "Calm");

    // A new time shows them.
    ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::seconds (5)));
    EXPECT_EQ (moodsNow(), "Action");
}

// Fills the library with things that end in .vtp but can't be read like a template, next to one
// good file. The build has to come back in reasonable time and list what is readable.
TEST (TemplateMenu, OpensOverFilesThatAreNoTemplates)
{
    ScratchLibrary library;
    const auto t = library.templates;
    library.add ("Good/Good.vtp", 1, { "Calm" });
    // A link to the folder itself, so a walk that follows links without keeping track would never
    // end.
    ASSERT_EQ (symlink (t.getFullPathName().toRawUTF8(), t.getChildFile ("Loop").getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading waits for a writer, and none will come; the link to /dev/zero
    // below is the reverse, data without an end.
    ASSERT_EQ (mkfifo (t.getChildFile ("fifo.vtp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", t.getChildFile ("zero.vtp").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (t.getChildFile ("folder.vtp").createDirectory());
    {
        // The stream must be closed before the file is extended, so that its 18 bytes are on disk.
        juce::FileOutputStream big (t.getChildFile ("big.vtp"));
        ASSERT_TRUE (big.openedOk());
        big.write ("{\"moods\":[\"Calm\"]}", 18);
    }
    // Stretches the file to 1 GiB of zeros after a beginning that looks like a Calm template; its
    // size alone has to keep it out.
    ASSERT_EQ (truncate (t.getChildFile ("big.vtp").getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);
    const auto locked = t.getChildFile ("locked.vtp");
    ASSERT_TRUE (locked.replaceWithText ("{\"moods\":[\"Calm\"]}"));
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    const auto readable = locked.loadFileAsString().isNotEmpty();   // root reads it anyway

    TemplateMenu::Inputs inputs;
    inputs.templatesFolder = t;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto built = TemplateMenu::build (inputs);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
    const auto calm = submenu (built.menu, "Browse by Mood");
    EXPECT_TRUE (calm.contains ("Good"));
    // The space in front ties the match to the start of the item's text, right after its id.
    for (const auto* name : { "fifo", "zero", "folder", "big" })
        EXPECT_FALSE (calm.contains (juce::String (" ") + name)) << name;
    EXPECT_EQ (calm.contains (" locked"), readable);
    // The cycle is walked once: the good template is listed once, not once per turn of the loop.
    EXPECT_EQ (built.moodMenuFiles.size(), readable ? 2u : 1u);
    chmod (locked.getFullPathName().toRawUTF8(), 0600);
}
