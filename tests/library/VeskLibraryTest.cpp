/*
 * Tests the library's settings file and the copying of starter content into a library folder,
 * using real files in a scratch settings folder. A root is chosen through setRoot or written into
 * the settings, a background job then copies the starter items, and the tests wait for it before
 * they look at the disk. What has been copied is recorded in the settings as "item@root" keys, and
 * many checks rest on these: a recorded item isn't copied again, even after the user deletes it.
 * The last test holds the job at its first item to show how requests queue.
 */
#include "LibraryTestSupport.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using juce::File;
using juce::String;
using juce::StringArray;

namespace
{
// Each test starts with no settings file and no library. The starter folder, however, belongs to
// the build and is shared by the tests.
struct LibraryFixture : ::testing::Test
{
    // On destruction it waits for the seeding job first, while the changed environment and the
    // scratch folder are still in place, so a late job can't write to the settings of another
    // test.
    LibraryTest::ScratchSettings settings;
    // The source that copies are compared with. A test that adds something here must remove it
    // again, or later runs will see it as starter content.
    File starter = VeskLibrary::starterContentFolder();

    // Only builds a path; nothing is created on disk.
    File parent (const String& name) const { return settings.scratch / name; }

    // Opens the settings anew on each call, so it sees what was saved and not an old copy. Entries
    // are split only at "|", since the names and paths in them may contain spaces.
    static StringArray list (const char* key)
    {
        return StringArray::fromTokens (VeskLibrary::openSettings()->getValue (key), "|", "");
    }

    // What the system's Python sees in the settings file.
    static String pythonView()
    {
        // Prints one name=val line per setting. A separate XML parser shows that the file on disk
        // is well formed and already saved; if it is missing or broken, the expected lines are
        // absent and the caller's check fails.
        const auto script = "import sys, xml.etree.ElementTree as E\n"
                            "for v in E.parse(sys.argv[1]).getroot().iter('VALUE'):\n"
                            "    print(v.get('name') + '=' + v.get('val'))\n";
        return TestSupport::runProcess ({ VESK_SYSTEM_PYTHON, "-c", script, VeskLibrary::settingsFile().getFullPathName() }).output;
    }

    // cmp exits with 0 only for equal content. A missing file gives another code, so this also
    // fails when a copy was never made.
    static bool sameBytes (const File& a, const File& b)
    {
        return TestSupport::runProcess ({ "cmp", a.getFullPathName(), b.getFullPathName() }).exitCode == 0;
    }

    // The order matters: first Instruments, then Extra Instruments. The recorded keys are compared
    // with lists built in this order.
    StringArray starterInstruments() const
    {
        StringArray names;
        for (const auto* sub : { "Instruments", "Extra Instruments" })
            for (const auto& f : starter.getChildFile (sub).findChildFiles (File::findFiles, false, "*.vin"))
                names.add (f.getFileName());
        return names;
    }
};
} // namespace

// Covers the defaults, saving without an explicit call, and setters that run at the same time on
// several threads.
TEST_F (LibraryFixture, SettingsReadDefaultsSaveAtOnceAndLoseNoKeyToAnotherThread)
{
    ASSERT_TRUE (starter.getChildFile ("Instruments").isDirectory()) << "the build puts the starter content beside the tests";
    // The path follows XDG_CONFIG_HOME. If this fails, the tests are working on the settings of
    // whoever runs them.
    EXPECT_EQ (VeskLibrary::settingsFile(), settings.scratch / "config/VESK Audio/VESK Library.settings");

    EXPECT_EQ (VeskLibrary::getRoot(), File());
    EXPECT_FALSE (VeskLibrary::hasValidRoot());
    EXPECT_TRUE (VeskLibrary::getShowControlHelp());
    EXPECT_FALSE (VeskLibrary::wasPrompted());
    EXPECT_EQ (VeskLibrary::getSelectedSkin(), "");
    // With no root set these are empty Files, not paths relative to the working folder.
    for (const auto& folder : { VeskLibrary::templatesFolder(), VeskLibrary::instrumentsFolder(), VeskLibrary::skinsFolder() })
        EXPECT_EQ (folder, File());

    VeskLibrary::setShowControlHelp (false);
    VeskLibrary::setPrompted();
    VeskLibrary::setSelectedSkin ("Dark");
    // Read straight after the setters with nothing saved or closed in between, so each setter must
    // write the file itself.
    const auto view = pythonView();
    EXPECT_TRUE (view.contains ("showControlHelp=0")) << view;
    EXPECT_TRUE (view.contains ("veskLibraryPrompted=1")) << view;
    EXPECT_TRUE (view.contains ("selectedSkin=Dark")) << view;
    EXPECT_FALSE (VeskLibrary::getShowControlHelp());
    EXPECT_TRUE (VeskLibrary::wasPrompted());
    VeskLibrary::setShowControlHelp (true);
    EXPECT_TRUE (pythonView().contains ("showControlHelp=1"));

    // Each thread flips its own key over and over; every last value is in the file.
    std::vector<std::thread> threads;
    // All keys share one file, so a setter that wrote back a copy read before another thread's
    // save would lose that thread's key. The fourth thread only reads, to mix loading with the
    // saving.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < 50; ++i)
            {
                if (t == 0) VeskLibrary::setSelectedSkin ("skin" + String (i));
                // The last round is i = 49, which is odd, so the final value is false; the skin
                // ends as "skin49".
                if (t == 1) VeskLibrary::setShowControlHelp (i % 2 == 0);
                if (t == 2) VeskLibrary::setPrompted();
                if (t == 3) VeskLibrary::getRoot();
            }
        });
    // The final values are settled only once every thread has finished.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (VeskLibrary::getSelectedSkin(), "skin49");
    EXPECT_FALSE (VeskLibrary::getShowControlHelp());
    EXPECT_TRUE (VeskLibrary::wasPrompted());
}

// Puts a series of unusable settings files in place and checks that each one means no library,
// that the getters still answer, and that asking for seeding does no harm.
TEST_F (LibraryFixture, BadSettingsFilesAndRelativeRootsMeanNoLibrary)
{
    const auto file = VeskLibrary::settingsFile();
    const auto writeSettings = [&] (const String& text)
    {
        // Recursive, because an earlier case may have left a folder or a FIFO at this path.
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    };
    // Also stores showControlHelp=0, the opposite of the default. Reading false back proves that
    // the file was parsed and only its root was rejected.
    const auto withRoot = [] (const String& root)
    {
        return "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"veskLibraryRoot\" val=\"" + root
               + "\"/><VALUE name=\"showControlHelp\" val=\"0\"/></PROPERTIES>";
    };

    struct Case
    {
        const char* what;
        std::function<void()> make;
        // The expected getShowControlHelp(): true is the default and means nothing could be read,
        // false means the file's own value was used.
        bool controlHelp;
    };
    // The order counts: the folder must come last, because the checks after the loop expect it
    // still to be there.
    const Case cases[] = {
        { "an empty file", [&] { writeSettings (""); }, true },
        { "garbage", [&] { writeSettings ("\x01<<<not xml"); }, true },
        { "a relative root", [&] { writeSettings (withRoot ("relative/VESK")); }, false },
        { "a root under a tilde", [&] { writeSettings (withRoot ("~/VESK")); }, false },
        { "a root that doesn't exist", [&] { writeSettings (withRoot ("/nonexistent/VESK")); }, false },
        { "a FIFO in the file's place", [&] { file.deleteRecursively(); mkfifo (file.getFullPathName().toRawUTF8(), 0600); }, true },
        { "a folder in the file's place", [&] { file.deleteRecursively(); file.createDirectory(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make();
        EXPECT_FALSE (VeskLibrary::hasValidRoot());
        // An absolute root is still reported when its folder is missing, while relative and tilde
        // roots give an empty File. The expected value comes from the case's title, so only that
        // one title may contain "exist".
        EXPECT_EQ (VeskLibrary::instrumentsFolder().getFullPathName().startsWith ("/nonexistent"), String (c.what).contains ("exist"));
        EXPECT_EQ (VeskLibrary::getShowControlHelp(), c.controlHelp);
        EXPECT_FALSE (VeskLibrary::wasPrompted());
        // Neither call may create anything here; the checks after the loop look for traces.
        VeskLibrary::installBundledInstrumentsInBackground();
        VeskLibrary::waitForSeeding (false);
        VeskLibrary::installBundledSkins();
    }

    // Nothing was made for the root that doesn't exist, and a folder in the file's place stays one.
    EXPECT_FALSE (File ("/nonexistent").exists());
    EXPECT_TRUE (file.isDirectory());
    // The value can't be stored while a folder has the file's name, and the folder must not be
    // removed to make room.
    VeskLibrary::setPrompted();
    EXPECT_TRUE (file.isDirectory());
}

// Follows two libraries through first use, deletion by the user, a location that already has
// content, and a switch back. The recorded keys decide what is copied, so they are compared at
// each stage.
TEST_F (LibraryFixture, SetRootAndSeedingPlaceEachStarterItemOncePerLibrary)
{
    const auto seededTemplate = [] (const File& root) { return root.getChildFile ("Templates/VESK Starter/VESK Starter.vtp"); };
    const auto instruments = [] (const File& root) { return root.getChildFile ("VESK Sample Libraries/Instruments"); };
    // The keys as the settings hold them, such as "Demo Pad.vin@" followed by the root's full
    // path. With the root in the key, each library has its own record.
    const auto keysFor = [this] (const File& root)
    {
        StringArray keys;
        for (const auto& name : starterInstruments())
            keys.add (name + "@" + root.getFullPathName());
        return keys;
    };

    // A fresh parent: the folders, the starter templates and instruments, and the job records
    // them and adds the extra instruments.
    String error;
    const auto first = parent ("first").getChildFile ("VESK");
    // setRoot takes the parent folder and adds "VESK" itself, which is why the parent is passed
    // here and first is expected back.
    ASSERT_TRUE (VeskLibrary::setRoot (first.getParentDirectory(), error)) << error;
    // The copying of the extras and the recording happen in the background, so the checks below
    // would race with the job without this wait.
    VeskLibrary::waitForSeeding (false);
    EXPECT_EQ (VeskLibrary::getRoot(), first);
    EXPECT_TRUE (VeskLibrary::hasValidRoot());
    EXPECT_EQ (VeskLibrary::templatesFolder(), first.getChildFile ("Templates"));
    EXPECT_EQ (VeskLibrary::instrumentsFolder(), instruments (first));
    EXPECT_EQ (VeskLibrary::skinsFolder(), first.getChildFile ("Skins"));
    for (const auto& name : starterInstruments())
    {
        // The starter's file name tells which folder it came from: names beginning with "Extra"
        // come from Extra Instruments.
        const auto from = starter.getChildFile (name.startsWith ("Extra") ? "Extra Instruments" : "Instruments").getChildFile (name);
        EXPECT_TRUE (sameBytes (from, instruments (first).getChildFile (name))) << name;
    }
    EXPECT_TRUE (sameBytes (starter.getChildFile ("Templates/VESK Starter/VESK Starter.vtp"), seededTemplate (first)));
    // Compares the whole list, so a duplicate key or a different order fails too.
    EXPECT_EQ (list ("seededInstruments"), keysFor (first));
    // A template is recorded under the name of its folder, without the .vtp ending.
    EXPECT_EQ (list ("seededTemplates"), StringArray ("VESK Starter@" + first.getFullPathName()));
    // The line break at the end pins the end of the value, so surplus entries after the last key
    // would be noticed.
    EXPECT_TRUE (pythonView().contains ("seededInstruments=" + keysFor (first).joinIntoString ("|") + "\n"));
    // No temporary files may be left among the instruments once the job is done.
    EXPECT_EQ (instruments (first).findChildFiles (File::findFiles, false, "*.tmp").size(), 0);

    // A deleted starter stays deleted in this library, whoever asks for seeding, however often.
    instruments (first).getChildFile ("Demo Pad.vin").deleteFile();
    seededTemplate (first).getParentDirectory().deleteRecursively();
    std::vector<std::thread> requests;
    // Twenty requests from four threads, to show that overlapping requests neither bring the files
    // back nor record a key twice.
    for (int i = 0; i < 4; ++i)
        requests.emplace_back ([] { for (int k = 0; k < 5; ++k) VeskLibrary::installBundledInstrumentsInBackground(); });
    for (auto& t : requests)
        t.join();
    VeskLibrary::waitForSeeding (false);
    EXPECT_FALSE (instruments (first).getChildFile ("Demo Pad.vin").exists());
    EXPECT_FALSE (seededTemplate (first).exists());
    // The key of the deleted Demo Pad stays. Without it the next run would take the item for a new
    // one and copy it again.
    EXPECT_EQ (list ("seededInstruments"), keysFor (first));

    // A new location: Templates already holds a file, Instruments a file with a starter's name
    // and an empty folder with another's. setRoot copies into neither; the job adds the
    // missing ones, keeps the user's file and records it.
    const auto second = parent ("second").getChildFile ("VESK");
    ASSERT_TRUE (instruments (second).createDirectory());
    ASSERT_TRUE (second.getChildFile ("Templates").createDirectory());
    ASSERT_TRUE (second.getChildFile ("Templates/mine.vtp").replaceWithText ("{}"));
    ASSERT_TRUE (instruments (second).getChildFile ("Demo Bell.vin").replaceWithText ("the user's own"));
    // An empty folder stands where a starter file belongs. Unlike the user's file above, it must
    // give way to the starter.
    ASSERT_TRUE (instruments (second).getChildFile ("Demo Kit.vin").createDirectory());
    ASSERT_TRUE (VeskLibrary::setRoot (second.getParentDirectory(), error)) << error;
    VeskLibrary::waitForSeeding (false);
    EXPECT_EQ (instruments (second).getChildFile ("Demo Bell.vin").loadFileAsString(), "the user's own");
    EXPECT_TRUE (sameBytes (starter.getChildFile ("Instruments/Demo Kit.vin"), instruments (second).getChildFile ("Demo Kit.vin")));
    EXPECT_TRUE (sameBytes (starter.getChildFile ("Instruments/Demo Pad.vin"), instruments (second).getChildFile ("Demo Pad.vin")));
    EXPECT_TRUE (instruments (second).getChildFile ("Extra Bell.vin").existsAsFile());
    EXPECT_TRUE (seededTemplate (second).existsAsFile());
    // Keys of the new library are added behind those of the first, which must survive the change
    // of root. The user's own Demo Bell is recorded like a copied one.
    auto both = keysFor (first);
    both.addArray (keysFor (second));
    EXPECT_EQ (list ("seededInstruments"), both);

    // Going back to the first library seeds nothing there again.
    ASSERT_TRUE (VeskLibrary::setRoot (first.getParentDirectory(), error)) << error;
    VeskLibrary::waitForSeeding (false);
    // The first library's keys were kept while the second was active, so the deletion still holds.
    EXPECT_FALSE (instruments (first).getChildFile ("Demo Pad.vin").exists());
    EXPECT_EQ (list ("seededInstruments"), both);
}

// Puts a plain file where setRoot needs a folder and checks the message and that the stored root
// survives.
TEST_F (LibraryFixture, SetRootReportsAFolderItCannotCreate)
{
    String error;
    // A working root is set first, so that a failed call has something it could wrongly overwrite.
    ASSERT_TRUE (VeskLibrary::setRoot (parent ("good"), error)) << error;
    VeskLibrary::waitForSeeding (false);
    const auto stored = VeskLibrary::getRoot();

    struct Case
    {
        const char* what;
        File parentFolder;
        // Where the blocking file is placed, relative to the parent folder.
        String inTheWay;
        // The folder the message must name. In the last case it differs from the blocking file:
        // the file replaces "VESK Sample Libraries", but the folder that can't be created is
        // Instruments below it.
        String reported;
    };
    const Case cases[] = {
        { "the root", parent ("a"), "VESK", "VESK" },
        { "Templates", parent ("b"), "VESK/Templates", "VESK/Templates" },
        { "the sample libraries", parent ("c"), "VESK/VESK Sample Libraries", "VESK/VESK Sample Libraries/Instruments" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = c.parentFolder.getChildFile (c.inTheWay);
        // Creates the folders above the blocking file, so only the intended one fails.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("a file in the way"));
        const auto start = "Couldn't create " + c.parentFolder.getChildFile (c.reported).getFullPathName() + ": ";
        EXPECT_FALSE (VeskLibrary::setRoot (c.parentFolder, error));
        EXPECT_TRUE (error.startsWith (start)) << error;
        // Text must follow the colon, but its wording is left open.
        EXPECT_GT (error.length(), start.length()) << "no reason given";
        EXPECT_EQ (VeskLibrary::getRoot(), stored);
    }
}

// Skins are copied by a direct call and not by the job, yet follow the same rule of one copy per
// library.
TEST_F (LibraryFixture, StarterSkinsAreCopiedOncePerLibraryAndInstrumentNamesListed)
{
    // Lists only the content of Instruments; "Extra Bell.vin" and its like must not appear. Sorted
    // because the order of a folder listing isn't fixed.
    auto names = VeskLibrary::bundledInstrumentNames();
    names.sort (false);
    EXPECT_EQ (names, StringArray ("Demo Bass.vin", "Demo Bell.vin", "Demo Kit.vin", "Demo Pad.vin"));

    // The build ships the starter skin; two more are planted beside it for this case.
    const auto skins = starter.getChildFile ("Skins");
    ASSERT_TRUE (skins.getChildFile ("VESK Starter/skin.json").existsAsFile()) << "the build puts the starter skin beside the tests";
    // Must come before the cleanup object, which deletes both folders and would otherwise remove
    // skins that were part of the build.
    ASSERT_FALSE (skins.getChildFile ("Dark").exists() || skins.getChildFile ("Light").exists());
    // Removes the planted skins from the shared starter folder, also when an ASSERT leaves the
    // test early. It is made before the folders, so a half-finished setup is cleaned up too.
    struct Remove { File a, b; ~Remove() { a.deleteRecursively(); b.deleteRecursively(); } } cleanup { skins.getChildFile ("Dark"), skins.getChildFile ("Light") };
    ASSERT_TRUE (skins.getChildFile ("Dark").createDirectory() && skins.getChildFile ("Light").createDirectory());
    ASSERT_TRUE (skins.getChildFile ("Dark/skin.json").replaceWithText ("{\"name\": \"Dark\"}"));
    ASSERT_TRUE (skins.getChildFile ("Light/skin.json").replaceWithText ("{\"name\": \"Light\"}"));

    VeskLibrary::installBundledSkins(); // no library: nothing
    EXPECT_TRUE (list ("seededSkins").isEmpty());

    // A root naming a folder that is missing is no library either: nothing is made under it.
    const auto missing = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("missing parent/VESK");
    ASSERT_TRUE (VeskLibrary::settingsFile().getParentDirectory().createDirectory());
    // Written by hand because setRoot would create the folders, and this case needs a root whose
    // parent is missing.
    ASSERT_TRUE (VeskLibrary::settingsFile().replaceWithText (
        "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"veskLibraryRoot\" val=\"" + missing.getFullPathName()
        + "\"/></PROPERTIES>"));
    VeskLibrary::installBundledSkins();
    EXPECT_FALSE (missing.getParentDirectory().exists());
    // Nothing may be recorded either, or the skins would count as already copied if that library
    // appeared later.
    EXPECT_TRUE (list ("seededSkins").isEmpty());

    String error;
    ASSERT_TRUE (VeskLibrary::setRoot (parent ("p"), error)) << error;
    VeskLibrary::waitForSeeding (false);
    const auto root = VeskLibrary::getRoot();
    ASSERT_TRUE (root.getChildFile ("Skins/Light").createDirectory()); // the user's own Light stays
    VeskLibrary::installBundledSkins();
    EXPECT_TRUE (sameBytes (skins.getChildFile ("Dark/skin.json"), root.getChildFile ("Skins/Dark/skin.json")));
    // An existing folder is left alone as a whole; the missing skin.json isn't added to it.
    EXPECT_FALSE (root.getChildFile ("Skins/Light/skin.json").exists());
    auto seeded = list ("seededSkins");
    seeded.sort (false);
    // Light is recorded although nothing was copied, so it isn't added later if the user removes
    // the folder.
    EXPECT_EQ (seeded, StringArray ("Dark@" + root.getFullPathName(), "Light@" + root.getFullPathName(),
                                    "VESK Starter@" + root.getFullPathName()));
    EXPECT_TRUE (sameBytes (skins.getChildFile ("VESK Starter/skin.json"), root.getChildFile ("Skins/VESK Starter/skin.json")));

    root.getChildFile ("Skins/Dark").deleteRecursively();
    VeskLibrary::installBundledSkins();
    // Dark is still recorded, so a second call doesn't restore it, and the number of keys stays at
    // three.
    EXPECT_FALSE (root.getChildFile ("Skins/Dark").exists());
    EXPECT_EQ (list ("seededSkins").size(), 3);
}

// A processor starts the seeding when it is made; a second one in the same process copies
// nothing again, not even what the user deleted after the first.
TEST_F (LibraryFixture, EachProcessorStartsTheSeedingAndASecondCopiesNothingAgain)
{
    // The folders are made by hand and setRoot isn't called, since it would seed the library
    // itself and hide whether the processor does.
    const auto root = parent ("made by hand").getChildFile ("VESK");
    const auto instruments = root.getChildFile ("VESK Sample Libraries/Instruments");
    ASSERT_TRUE (instruments.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Templates").createDirectory());
    {
        // The block closes the settings before a processor reads them. saveIfNeeded puts the root
        // on disk, where the library's own reads can find it.
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        ASSERT_TRUE (file->saveIfNeeded());
    }

    {
        // Waiting inside the block lets the job finish while the processor exists; the processor
        // is then gone before the second is made.
        VeskSamplerAudioProcessor first;
        VeskLibrary::waitForSeeding (false);
    }
    for (const auto& name : starterInstruments())
        EXPECT_TRUE (instruments.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (root.getChildFile ("Templates/VESK Starter/VESK Starter.vtp").existsAsFile());

    ASSERT_TRUE (instruments.getChildFile ("Demo Pad.vin").deleteFile());
    {
        VeskSamplerAudioProcessor second;
        VeskLibrary::waitForSeeding (false);
    }
    // Only the record in the settings tells the second processor's run that Demo Pad was already
    // placed.
    EXPECT_FALSE (instruments.getChildFile ("Demo Pad.vin").exists());
}

// A library chosen while the job still seeds the one before is seeded too, by the same job once it
// is done with the first: both end with every starter item, and no two runs ever overlap.
TEST_F (LibraryFixture, ANewRootChosenWhileSeedingIsSeededAfterTheRunningJob)
{
    // Guards all the variables below, which the hook changes on the job's thread while the test
    // reads them on its own.
    std::mutex lock;
    std::condition_variable changed;
    // heldOnce says that the job has stopped at its first item; released lets it go on.
    bool heldOnce = false, released = false;
    // inside counts hooks running at this moment and mostInside keeps the peak, so two jobs at
    // once would leave a 2.
    int inside = 0, mostInside = 0;
    StringArray itemRoots;   // the run's root at each item, in order

    // Set before the first setRoot, so that no item can pass unseen.
    VeskLibrary::setBeforeEachSeedingItem ([&] (const File& root, const File&)
    {
        std::unique_lock<std::mutex> guard (lock);
        mostInside = std::max (mostInside, ++inside);
        itemRoots.add (root.getFullPathName());
        if (! heldOnce)
        {
            heldOnce = true;
            changed.notify_all();
            // Waiting gives up the lock, so a second job could enter the hook and raise the count
            // while this one is held. The condition also covers wake-ups without a notification.
            changed.wait (guard, [&] { return released; });
        }
        --inside;
    });
    // The hook refers to the locals above. This object is declared after them and so destroyed
    // first, which removes the hook while they still exist.
    struct Unhook { ~Unhook() { VeskLibrary::setBeforeEachSeedingItem (nullptr); } } unhook;

    String error;
    const auto a = parent ("A").getChildFile ("VESK");
    const auto b = parent ("B").getChildFile ("VESK");
    ASSERT_TRUE (VeskLibrary::setRoot (a.getParentDirectory(), error)) << error;
    {
        std::unique_lock<std::mutex> guard (lock);
        // Only once the job is held is it certain that B is chosen during A's run. The time limit
        // turns a job that never starts into a failure instead of a hang.
        ASSERT_TRUE (changed.wait_for (guard, std::chrono::seconds (30), [&] { return heldOnce; })) << "the job never reached an item";
    }

    // The job waits on its first item of A; B is chosen now, and once more for good measure.
    ASSERT_TRUE (VeskLibrary::setRoot (b.getParentDirectory(), error)) << error;
    // B is already waiting, so this second request must not lead to another pass over it.
    VeskLibrary::installBundledInstrumentsInBackground();
    std::this_thread::sleep_for (std::chrono::milliseconds (100));   // room for a second job to show itself
    {
        // The flag changes under the lock, so the job can't miss the notification between its test
        // and its wait.
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }
    VeskLibrary::waitForSeeding (false);

    EXPECT_EQ (mostInside, 1) << "two seeding runs overlapped";
    // One pass over every starter item for A, then one for B.
    const auto itemsPerRun = starterInstruments().size() + starter.getChildFile ("Templates").findChildFiles (File::findDirectories, false).size();
    // Repeats each root once per item, so for A and B the list is a block of A followed by a block
    // of B. A mixed, repeated or cut-off run would give a different list.
    const auto runsOver = [&] (std::initializer_list<File> roots)
    {
        StringArray expected;
        for (const auto& root : roots)
            for (int i = 0; i < itemsPerRun; ++i)
                expected.add (root.getFullPathName());
        return expected;
    };
    EXPECT_EQ (itemRoots, runsOver ({ a, b }));
    // Finishing A's run late must not turn the stored root back to A.
    EXPECT_EQ (VeskLibrary::getRoot(), b);

    StringArray keys;
    for (const auto& root : { a, b })
    {
        for (const auto& name : starterInstruments())
        {
            const auto from = starter.getChildFile (name.startsWith ("Extra") ? "Extra Instruments" : "Instruments").getChildFile (name);
            EXPECT_TRUE (sameBytes (from, root.getChildFile ("VESK Sample Libraries/Instruments").getChildFile (name)))
                << name << " in " << root.getFullPathName();
            keys.add (name + "@" + root.getFullPathName());
        }
        EXPECT_TRUE (sameBytes (starter.getChildFile ("Templates/VESK Starter/VESK Starter.vtp"),
                                root.getChildFile ("Templates/VESK Starter/VESK Starter.vtp")));
    }
    // The keys were collected for A and then B, the order in which the job recorded them.
    EXPECT_EQ (list ("seededInstruments"), keys);
    EXPECT_EQ (list ("seededTemplates"), StringArray ("VESK Starter@" + a.getFullPathName(), "VESK Starter@" + b.getFullPathName()));

    // A request for the root the job already runs for adds no run.
    itemRoots.clear();
    // No lock is needed, since the job has ended. Clearing the flags makes the hook stop again at
    // the first item of the next run.
    heldOnce = released = false;
    const auto c = parent ("C").getChildFile ("VESK");
    ASSERT_TRUE (VeskLibrary::setRoot (c.getParentDirectory(), error)) << error;
    {
        std::unique_lock<std::mutex> guard (lock);
        ASSERT_TRUE (changed.wait_for (guard, std::chrono::seconds (30), [&] { return heldOnce; }));
    }
    // The job is held inside C's own run, so this asks for the root it is already working on.
    VeskLibrary::installBundledInstrumentsInBackground();
    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }
    VeskLibrary::waitForSeeding (false);
    // Exactly one pass over C: the extra request was neither run at once nor kept for later.
    EXPECT_EQ (itemRoots, runsOver ({ c }));
}
