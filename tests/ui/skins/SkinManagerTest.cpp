/*
 * Runs a SkinManager against a throwaway skins folder and an in-memory setting, and checks which
 * skin is in use, what is written back to the setting and how often the change callback fires.
 * Each test builds a ScratchLibrary and hands its callbacks to the manager; they point back into
 * the library, so the library has to be declared before the manager and outlive it. The reload
 * test calls checkFolderNow and then timerCallback by hand, in that order, instead of waiting for
 * the watch thread. Versions of a skin are told apart by the width of their knob picture.
 */
#include "TestSupport.h"
#include "ui/skins/SkinManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// A failed ASSERT returns from this helper only; the calling test carries on with the failure
// recorded. The same goes for writePicture.
void writeText (const juce::File& file, const juce::String& text)
{
    // UTF-8 without a byte order mark, and line feeds kept as they are, so the bytes on disk are
    // the ones the test spells out.
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

void writePicture (const juce::File& file, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

// Splits the time into whole seconds and nanoseconds: 1700000000123 becomes 1700000000 s and
// 123000000 ns. A negative time with a remainder would give a negative nanosecond part, which
// utimensat rejects.
bool setModifiedMs (const juce::File& file, juce::int64 ms)
{
    // Entry 0 is the access time and entry 1 the modification time; both get the same value.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = (time_t) (ms / 1000);
    times[0].tv_nsec = times[1].tv_nsec = (long) (ms % 1000) * 1000000L;
    return utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
}

// A library of its own: a skins folder and the setting, with counts of what the manager did.
struct ScratchLibrary
{
    // Declared before skins, whose initialiser uses it: members are built in the order they are
    // declared.
    TestSupport::TempFolder dir;
    juce::File skins = dir / "Skins";
    bool hasRoot = true;
    juce::String selected;
    // Every write in order, so a test can catch a write that stores the value already there, which
    // selected alone wouldn't show.
    juce::StringArray writes;
    int installs = 0;

    ScratchLibrary() { skins.createDirectory(); }

    // The callbacks read the members when they are called, so a test can change hasRoot or
    // selected after taking the access object.
    SkinLibraryAccess access()
    {
        SkinLibraryAccess a;
        a.skinsRoot = [this] { return hasRoot ? skins : juce::File(); };
        a.getSelectedSkin = [this] { return selected; };
        a.setSelectedSkin = [this] (const juce::String& name) { selected = name; writes.add (name); };
        a.installBundledSkins = [this] { ++installs; };
        return a;
    }

    // The default json loads, but its unknown "x" setting yields one warning, which lets a test
    // see warnings arrive and later see them gone.
    juce::File makeSkin (const juce::String& name, const juce::String& json = "{\"knobs\": {\"default\": {\"body\": \"knob.png\"}}, \"x\": 1}")
    {
        // Not getChildFile, which reads "~" as the home folder.
        const juce::File folder (skins.getFullPathName() + "/" + name);
        folder.createDirectory();
        writeText (folder.getChildFile ("skin.json"), json);
        writePicture (folder.getChildFile ("knob.png"), 8, 8);
        // Both files get a fixed time in the past, so a later write in the test changes the
        // modification time even when it follows at once.
        setModifiedMs (folder.getChildFile ("skin.json"), 1700000000000);
        setModifiedMs (folder.getChildFile ("knob.png"), 1700000000000);
        return folder;
    }
};

// Returns 0 for no skin or no default knob, which can't be mistaken for the 8, 12 or 20 pixels the
// tests draw.
int knobWidth (const std::shared_ptr<const Skin>& skin)
{
    auto* knob = skin != nullptr ? skin->findKnob ("", "default") : nullptr;
    return knob != nullptr ? knob->body.normalScale.getWidth() : 0;
}
} // namespace

TEST (SkinManager, SelectingRemembersTheSkinAndStartsTheWatch)
{
    ScratchLibrary library;
    library.makeSkin ("My Skin");
    SkinManager manager (library.access());
    // Constructing the manager is enough to ask for the bundled skins, once, before anything is
    // selected.
    EXPECT_EQ (library.installs, 1);
    int changes = 0;
    manager.onSkinChanged = [&] { ++changes; };

    juce::String error;
    // Starts with an entry of its own to show that selectSkin adds its warnings to the list and
    // doesn't replace it.
    juce::StringArray warnings { "earlier" };
    ASSERT_TRUE (manager.selectSkin ("My Skin", error, &warnings)) << error;
    EXPECT_EQ (library.selected, "My Skin");
    EXPECT_TRUE (manager.isWatching());
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (warnings.joinIntoString ("|"), "earlier|Unknown setting \"x\" - ignored");
    EXPECT_EQ (knobWidth (manager.currentSkin()), 8);

    // Going back to the built-in look counts as a successful selection and as a change, and it is
    // stored like any other choice. A null warnings pointer is accepted.
    ASSERT_TRUE (manager.selectSkin ("", error, nullptr));
    EXPECT_EQ (manager.currentSkin(), nullptr);
    EXPECT_FALSE (manager.isWatching());
    EXPECT_EQ (library.selected, "");
    EXPECT_EQ (changes, 2);
}

TEST (SkinManager, RefusesNamesOutsideTheSkinsFolder)
{
    ScratchLibrary library;
    library.makeSkin ("Good");
    SkinManager manager (library.access());
    juce::String error;
    ASSERT_TRUE (manager.selectSkin ("Good", error, nullptr));
    // The count so far, one write for "Good" included, is the baseline for showing that refused
    // names write nothing.
    const auto writes = library.writes.size();

    // "~" and "~root" would be home folders and "." the skins folder itself to the framework.
    for (const auto* name : { "a/b", "C:", "..", "../Good", "a\\b", ".", "~", "~root" })
    {
        // Cleared each round, or the message left by the previous name could satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE (manager.selectSkin (name, error, nullptr)) << name;
        // Either message will do: what matters is that the name is refused with a reason and
        // "Good" stays selected.
        EXPECT_TRUE (error == "That isn't a valid skin name" || error == "The skin folder doesn't exist") << name << ": " << error;
        EXPECT_EQ (manager.getSelectedName(), "Good");
    }
    EXPECT_EQ (library.writes.size(), writes);

    // A real folder called "~" is a skin like any other.
    library.makeSkin ("~");
    EXPECT_TRUE (manager.selectSkin ("~", error, nullptr)) << error;

    // A folder that doesn't load leaves the skin in use.
    library.makeSkin ("Broken", "{ nope");
    EXPECT_FALSE (manager.selectSkin ("Broken", error, nullptr));
    EXPECT_TRUE (error.startsWith ("skin.json isn't valid JSON: "));
    EXPECT_EQ (manager.getSelectedName(), "~");
}

TEST (SkinManager, WithoutALibraryRootThereAreNoSkins)
{
    ScratchLibrary library;
    library.makeSkin ("Good");
    library.hasRoot = false;
    SkinManager manager (library.access());

    // "Good" is there on disk, so the empty list and the refusal below can only come from the
    // missing root.
    EXPECT_TRUE (manager.availableSkinNames().isEmpty());
    juce::String error;
    EXPECT_FALSE (manager.selectSkin ("Good", error, nullptr));
    EXPECT_EQ (error, "The skin folder doesn't exist");
    EXPECT_TRUE (library.writes.isEmpty());
}

TEST (SkinManager, ReloadsASavedSkinAndKeepsTheLastGoodOne)
{
    ScratchLibrary library;
    const auto folder = library.makeSkin ("Live");
    SkinManager manager (library.access());
    int changes = 0;
    manager.onSkinChanged = [&] { ++changes; };

    juce::String error;
    ASSERT_TRUE (manager.selectSkin ("Live", error, nullptr));
    // Holding this pointer keeps the first skin alive through the reloads, so its 8 pixel knob can
    // still be read after the manager has moved on to the 12 pixel one.
    const auto first = manager.currentSkin();
    changes = 0;

    // Unchanged: nothing happens.
    manager.checkFolderNow();
    manager.timerCallback();
    EXPECT_EQ (changes, 0);

    // A new knob picture: a new skin, and the old one still draws for whoever holds it.
    writePicture (folder.getChildFile ("knob.png"), 12, 12);
    manager.checkFolderNow();
    manager.timerCallback();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (knobWidth (manager.currentSkin()), 12);
    EXPECT_EQ (knobWidth (first), 8);

    // A broken skin.json: the last good skin stays, quietly, and is not retried until it changes.
    writeText (folder.getChildFile ("skin.json"), "{ broken");
    manager.checkFolderNow();
    manager.timerCallback();
    // A second tick with no new folder check in between must not report anything either.
    manager.timerCallback();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (knobWidth (manager.currentSkin()), 12);
    EXPECT_EQ (library.selected, "Live");

    // This version drops the unknown "x", so an empty warnings list proves that the new file was
    // loaded and not the old skin kept.
    writeText (folder.getChildFile ("skin.json"), "{\"knobs\": {\"default\": {\"body\": \"knob.png\"}}}");
    manager.checkFolderNow();
    manager.timerCallback();
    EXPECT_EQ (changes, 2);
    EXPECT_TRUE (manager.currentSkin()->warnings.isEmpty());

    // Deleted: the built-in look, the setting cleared, the watch stopped.
    ASSERT_TRUE (folder.deleteRecursively());
    // The deletion counts as a change like a reload does, hence the third callback.
    manager.checkFolderNow();
    manager.timerCallback();
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (manager.currentSkin(), nullptr);
    EXPECT_EQ (library.selected, "");
    EXPECT_FALSE (manager.isWatching());
}

TEST (SkinManager, TheWatchThreadNoticesASave)
{
    ScratchLibrary library;
    const auto folder = library.makeSkin ("Live");
    SkinManager manager (library.access());
    juce::String error;
    ASSERT_TRUE (manager.selectSkin ("Live", error, nullptr));

    writePicture (folder.getChildFile ("knob.png"), 20, 20);

    // The thread looks once a second; give it a generous while.
    for (int i = 0; i < 1200 && knobWidth (manager.currentSkin()) != 20; ++i)
    {
        // 1200 rounds of 50 ms give up after about a minute, and the loop ends as soon as the new
        // width shows. Sleeping dispatches no messages, so the timer callback is called by hand.
        juce::Thread::sleep (50);
        manager.timerCallback();
    }
    EXPECT_EQ (knobWidth (manager.currentSkin()), 20);
}

TEST (SkinManager, StartsWithTheStoredSkinOrClearsIt)
{
    ScratchLibrary library;
    library.makeSkin ("Kept");

    library.selected = "Kept";
    {
        // The inner scope destroys the manager before the setting is looked at again.
        SkinManager manager (library.access());
        EXPECT_EQ (manager.getSelectedName(), "Kept");
        EXPECT_NE (manager.currentSkin(), nullptr);
    }
    EXPECT_EQ (library.selected, "Kept");   // the destructor writes nothing

    // A stored skin that can't be used is dropped, and the manager says why, once.
    library.makeSkin ("Broken", "{ not json");
    // The problem texts are compared as prefixes, since the reason that follows differs from case
    // to case. "Deleted" was never created, "../Kept" is refused although the folder "Kept"
    // exists, and "Broken" has a skin.json that can't be parsed.
    struct Case { const char* stored; const char* problem; };
    for (const auto& c : { Case { "Deleted", "The skin 'Deleted' chosen earlier couldn't be used, so the default look is shown: " },
                           Case { "../Kept", "The skin '../Kept' chosen earlier couldn't be used, so the default look is shown" },
                           Case { "Broken", "The skin 'Broken' chosen earlier couldn't be used, so the default look is shown: " } })
    {
        SCOPED_TRACE (c.stored);
        library.selected = c.stored;
        SkinManager manager (library.access());
        EXPECT_EQ (manager.currentSkin(), nullptr);
        EXPECT_EQ (library.selected, "");
        EXPECT_FALSE (manager.isWatching());
        const auto problem = manager.takeStartProblem();
        EXPECT_TRUE (problem.startsWith (c.problem)) << problem;
        // Taking the problem empties it, so a second call has nothing to say.
        EXPECT_EQ (manager.takeStartProblem(), "");
    }

    library.selected = "Kept";
    EXPECT_EQ (SkinManager (library.access()).takeStartProblem(), "");
}

TEST (SkinManager, ListsSkinFoldersInNaturalOrder)
{
    ScratchLibrary library;
    for (const auto* name : { "B", "a", "Skin 10", "Skin 2" })
        library.makeSkin (name);
    // Three things that must stay off the list: a folder without skin.json, a folder whose
    // skin.json is itself a folder, and a loose skin.json in the root.
    library.skins.getChildFile ("No Json").createDirectory();
    library.skins.getChildFile ("Folder Json").getChildFile ("skin.json").createDirectory();
    writeText (library.skins.getChildFile ("skin.json"), "{}");

    SkinManager manager (library.access());
    // Case is ignored and numbers compare by value; a plain character sort would give B, Skin 10,
    // Skin 2, a.
    EXPECT_EQ (manager.availableSkinNames().joinIntoString ("|"), "a|B|Skin 2|Skin 10");
}
