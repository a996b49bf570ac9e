#include "editor/instruments/LibraryLocationFlow.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "library/LibraryTestSupport.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <unistd.h>

using juce::File;
using juce::String;
using juce::StringArray;
using vesk::LibraryLocationFlow;

namespace
{
File operator/ (const File& folder, const String& name)
{
    return folder.getChildFile (name);
}

const String promptMessage =
    "VESK keeps its templates and instruments together in one folder, the VESK Library.\n\n"
    "Choose where it should live (your Documents folder is a good place). VESK cannot load or save a template or "
    "an instrument until you do.";

String readyMessage (const File& root)
{
    return "Created at:\n\n" + root.getFullPathName()
         + "\n\nLoad Instrument/Auto-Map Folder and Load Template now start browsing here.";
}

// What the editor will be to the flow: it owns the chooser holder and the flow, gives its own window for
// the alerts to centre on, and keeps the logo's tooltip. Opening one schedules the check, as the editor's
// constructor does.
struct StandInEditor : juce::Component, LibraryLocationFlow::Host
{
    explicit StandInEditor (vesk::DialogSeam& seam) : flow (seam, fileChooser, *this)
    {
        setSize (400, 300);
        flow.scheduleLibraryCheck();
    }

    juce::Component* alertParent() override { return this; }
    void showLibraryRoot (const String& fullPath) override { logoTooltip = fullPath; ++tooltipsSet; }

    std::unique_ptr<juce::FileChooser> fileChooser;
    String logoTooltip;
    int tooltipsSet = 0;
    LibraryLocationFlow flow;   // after the holder: it goes first
};

// The seeding job that a set-up starts, held at its first item until released, so that what the
// set-up itself copied can be seen before the job adds to it.
struct HeldSeeding
{
    HeldSeeding()
    {
        VeskLibrary::setBeforeEachSeedingItem ([this] (const File&, const File&)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [this] { return released; });
        });
    }

    ~HeldSeeding()
    {
        release();
        VeskLibrary::setBeforeEachSeedingItem (nullptr);
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            released = true;
        }
        changed.notify_all();
        VeskLibrary::waitForSeeding (false);
    }

    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
};

struct LibraryLocationFlowTest : ::testing::Test
{
    LibraryTest::ScratchSettings settings;
    TestSupport::ScopedEnvironment home { "HOME", (settings.scratch / "home").getFullPathName().toStdString() };
    File starter = VeskLibrary::starterContentFolder();
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<StandInEditor> editor;

    void SetUp() override
    {
        ASSERT_TRUE ((settings.scratch / "home").createDirectory());
        processor = std::make_unique<VeskSamplerAudioProcessor>();
        VeskLibrary::waitForSeeding (false);
    }

    void TearDown() override
    {
        editor = nullptr;
        processor = nullptr;
        VeskLibrary::waitForSeeding (false);
    }

    StandInEditor& open()
    {
        editor = std::make_unique<StandInEditor> (seam);
        return *editor;
    }

    File folder (const String& name) const
    {
        const auto f = settings.scratch / name;
        f.createDirectory();
        return f;
    }

    // A library made with the set-up itself, outside the flow.
    File setUpLibrary (const String& parentName)
    {
        String error;
        EXPECT_TRUE (VeskLibrary::setRoot (folder (parentName), error)) << error;
        VeskLibrary::waitForSeeding (false);
        return VeskLibrary::getRoot();
    }

    // The stored root as the system's Python reads the settings file; empty without one.
    static String storedRoot()
    {
        if (! VeskLibrary::settingsFile().existsAsFile())
            return {};
        const auto script = "import sys, xml.etree.ElementTree as E\n"
                            "for v in E.parse(sys.argv[1]).getroot().iter('VALUE'):\n"
                            "    if v.get('name') == 'veskLibraryRoot': print(v.get('val'))\n";
        return TestSupport::runProcess ({ VESK_SYSTEM_PYTHON, "-c", script, VeskLibrary::settingsFile().getFullPathName() })
            .output.trimEnd();
    }

    // Every file under starter/sub has a byte-equal copy under the same relative path in target.
    bool holdsStarter (const String& sub, const File& target) const
    {
        const auto from = starter.getChildFile (sub);
        const auto files = from.findChildFiles (File::findFiles, true);
        if (files.isEmpty())
            return false;
        for (const auto& f : files)
        {
            const auto copy = target.getChildFile (f.getRelativePathFrom (from));
            if (TestSupport::runProcess ({ "cmp", f.getFullPathName(), copy.getFullPathName() }).exitCode != 0)
                return false;
        }
        return true;
    }

    static StringArray namesIn (const File& dir)
    {
        StringArray names;
        for (const auto& f : dir.findChildFiles (File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    static bool hasButton (juce::AlertWindow& w, const String& text)
    {
        for (auto* child : w.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return true;
        return false;
    }
};
} // namespace

// The check: a valid library passes without a word; none opens one question at a time, and each way of
// closing it clears the way for the next; choosing a location opens the folder chooser where it should.
TEST_F (LibraryLocationFlowTest, TheCheckPromptsOnceAtATimeAndLeadsToTheChooser)
{
    auto& flow = open().flow;
    seam.advance (1000);   // the opening check, answered below like any other
    ASSERT_EQ (seam.alerts.size(), 1u);

    auto& prompt = seam.lastAlert();
    EXPECT_EQ (prompt.request.title, "Choose your VESK Library");
    EXPECT_EQ (prompt.request.message, promptMessage);
    EXPECT_EQ (prompt.request.icon, juce::MessageBoxIconType::QuestionIcon);
    ASSERT_EQ (prompt.request.buttons.size(), 2u);
    EXPECT_EQ (prompt.request.buttons[0].text, "Choose Location...");
    EXPECT_EQ (prompt.request.buttons[0].result, 1);
    EXPECT_EQ (prompt.request.buttons[1].text, "Not Now");
    EXPECT_NE (prompt.request.buttons[1].result, 1);
    EXPECT_EQ (prompt.request.associatedComponent, editor.get());
    EXPECT_EQ (prompt.window->getNumButtons(), 2);
    EXPECT_TRUE (hasButton (*prompt.window, "Choose Location...") && hasButton (*prompt.window, "Not Now"));
    EXPECT_TRUE (flow.libraryPromptOpen());

    // While it is open, every check says no and shows nothing more.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (flow.requireVeskLibrary());
    EXPECT_EQ (seam.alerts.size(), 1u);

    // "Not Now", Escape or a close without a button: the flag clears, nothing else happens, and the next
    // check asks again.
    struct Closing { const char* how; int result; bool dismiss; };
    for (const auto& c : { Closing { "Not Now", 0, false }, Closing { "another result", -1, false }, Closing { "closed", 0, true } })
    {
        SCOPED_TRACE (c.how);
        if (c.dismiss)
        {
            auto shown = juce::Component::SafePointer<juce::AlertWindow> (seam.lastAlert().window.get());
            seam.dismissAlert (shown);
        }
        else
        {
            seam.answerAlert (seam.alerts.size() - 1, c.result);
        }
        EXPECT_FALSE (flow.libraryPromptOpen());
        EXPECT_TRUE (seam.choosers.empty());
        const auto before = seam.alerts.size();
        EXPECT_FALSE (flow.requireVeskLibrary());
        EXPECT_EQ (seam.alerts.size(), before + 1);
    }

    // "Choose Location...": the chooser for folders only, starting in Documents, in the editor's holder in
    // place of the one before.
    editor->fileChooser = std::make_unique<juce::FileChooser> ("an earlier chooser");
    const auto* earlier = editor->fileChooser.get();
    seam.answerAlert (seam.alerts.size() - 1, 1);
    EXPECT_FALSE (flow.libraryPromptOpen());
    ASSERT_EQ (seam.choosers.size(), 1u);
    const auto& request = seam.lastChooser().request;
    EXPECT_EQ (request.title, "Choose a location for your VESK Library");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    EXPECT_EQ (request.patterns, "");
    EXPECT_EQ (request.startFile, settings.scratch / "home/Documents");
    EXPECT_NE (editor->fileChooser, nullptr);
    EXPECT_NE (editor->fileChooser.get(), earlier);   // both lived at once: the new one replaced it

    // A cancel leaves things as they were; the next check asks again.
    seam.answerChooser (0, {});
    EXPECT_FALSE (VeskLibrary::hasValidRoot());
    EXPECT_FALSE (flow.requireVeskLibrary());
    EXPECT_TRUE (flow.libraryPromptOpen());
}

// Where the chooser starts: the user's documents folder as the desktop names it, else ~/Documents; with a
// library, the folder it was made in. The settings menu's item opens it with no prompt.
TEST_F (LibraryLocationFlowTest, TheChooserStartsInDocumentsOrBesideTheLibrary)
{
    auto& flow = open().flow;
    const auto documents = folder ("home/Mes documents");
    const auto userDirs = settings.scratch / "home/.config/user-dirs.dirs";

    struct Case { const char* what; std::function<void()> arrange; File expected; };
    const Case cases[] = {
        { "no desktop folders", [] {}, settings.scratch / "home/Documents" },
        { "the desktop's documents folder",
          [&] { userDirs.getParentDirectory().createDirectory(); userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n"); },
          documents },
        { "a library", [&] { setUpLibrary ("Music"); }, settings.scratch / "Music" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        flow.chooseVeskLibraryLocation();
        EXPECT_EQ (seam.lastChooser().request.startFile, c.expected);
    }
    EXPECT_EQ (seam.choosers.size(), 3u);
    EXPECT_TRUE (seam.alerts.empty());
}

// A library that is set is passed at once; a stored root that names no folder, or no absolute path, is
// no library: the check prompts and nothing is written or made.
TEST_F (LibraryLocationFlowTest, OnlyAnExistingFolderCountsAsALibrary)
{
    auto& flow = open().flow;
    const auto root = setUpLibrary ("Here");
    EXPECT_TRUE (flow.requireVeskLibrary());
    EXPECT_TRUE (seam.alerts.empty());

    const auto plainFile = settings.scratch / "a file";
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));
    const auto gone = setUpLibrary ("Gone");
    ASSERT_TRUE (gone.getParentDirectory().deleteRecursively());

    for (const auto& stored : { plainFile.getFullPathName(), String ("relative/VESK"), gone.getFullPathName() })
    {
        SCOPED_TRACE (stored);
        {
            auto file = VeskLibrary::openSettings();
            file->setValue ("veskLibraryRoot", stored);
            ASSERT_TRUE (file->saveIfNeeded());
        }
        const auto before = VeskLibrary::settingsFile().loadFileAsString();
        const auto alerts = seam.alerts.size();
        EXPECT_FALSE (flow.requireVeskLibrary());
        EXPECT_EQ (seam.alerts.size(), alerts + 1);
        seam.answerAlert (seam.alerts.size() - 1, 0);
        EXPECT_EQ (VeskLibrary::settingsFile().loadFileAsString(), before);
        EXPECT_FALSE (gone.exists());
        EXPECT_TRUE (plainFile.existsAsFile());
    }
    EXPECT_TRUE (seam.choosers.empty());
    EXPECT_TRUE (root.isDirectory());
}

// The picked folder becomes the library's parent: what the set-up makes and copies, what it stores, the
// logo's tooltip and the report; a cancel or a picked file does nothing at all.
TEST_F (LibraryLocationFlowTest, APickedFolderIsSetUpAndReported)
{
    const auto templatesOf = [] (const File& root) { return root.getChildFile ("Templates"); };
    const auto instrumentsOf = [] (const File& root) { return root.getChildFile ("VESK Sample Libraries/Instruments"); };

    // A library that has everything already: the user's own versions of every starter item and one more.
    const auto complete = folder ("complete");
    const auto fillWithOwn = [&] (const File& root)
    {
        for (const auto& f : starter.getChildFile ("Instruments").findChildFiles (File::findFiles, false))
            instrumentsOf (root).getChildFile (f.getFileName()).replaceWithText ("the user's " + f.getFileName());
        for (const auto& f : starter.getChildFile ("Extra Instruments").findChildFiles (File::findFiles, false))
            instrumentsOf (root).getChildFile (f.getFileName()).replaceWithText ("the user's " + f.getFileName());
        instrumentsOf (root).getChildFile ("Mine.vin").replaceWithText ("mine");
        for (const auto& f : starter.getChildFile ("Templates").findChildFiles (File::findDirectories, false))
            templatesOf (root).getChildFile (f.getFileName()).getChildFile ("own.vtp").create();
    };
    instrumentsOf (complete / "VESK").createDirectory();
    templatesOf (complete / "VESK").createDirectory();
    fillWithOwn (complete / "VESK");

    struct Case
    {
        const char* what;
        std::function<juce::Array<File>()> pick;   // what the chooser answers
        File root;                                  // the library it should make; none: nothing happens
        bool templatesCopied, instrumentsCopied;
    };
    const auto fresh = settings.scratch / "fresh";
    const auto nested = folder ("lib/VESK");
    const auto halfEmpty = folder ("half");
    const Case cases[] = {
        { "a fresh folder", [&] { fresh.createDirectory(); return juce::Array<File> { fresh }; }, fresh / "VESK", true, true },
        { "a complete library", [&] { return juce::Array<File> { complete }; }, complete / "VESK", false, false },
        { "the VESK folder itself", [&] { return juce::Array<File> { nested }; }, nested / "VESK", true, true },
        { "empty Templates beside filled Instruments",
          [&] {
              templatesOf (halfEmpty / "VESK").createDirectory();
              instrumentsOf (halfEmpty / "VESK").createDirectory();
              instrumentsOf (halfEmpty / "VESK").getChildFile ("Mine.vin").replaceWithText ("mine");
              return juce::Array<File> { halfEmpty };
          },
          halfEmpty / "VESK", true, false },
        { "a cancel", [] { return juce::Array<File>(); }, {}, false, false },
        { "a picked file", [&] { auto f = settings.scratch / "picked.txt"; f.replaceWithText ("x"); return juce::Array<File> { f }; }, {}, false, false },
        { "a folder gone by the answer", [&] { return juce::Array<File> { settings.scratch / "never made" }; }, {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open();
        const auto previous = VeskLibrary::getRoot();
        const auto previousTooltip = editor->logoTooltip;
        const auto alerts = seam.alerts.size();
        editor->flow.chooseVeskLibraryLocation();
        auto picked = c.pick();
        const auto settingsBefore = VeskLibrary::settingsFile().loadFileAsString();

        {
            HeldSeeding held;   // what the set-up does itself, before the job that it starts adds to it
            seam.answerChooser (seam.choosers.size() - 1, picked);

            if (c.root == File())
            {
                EXPECT_EQ (seam.alerts.size(), alerts);
                EXPECT_EQ (VeskLibrary::getRoot(), previous);
                EXPECT_EQ (VeskLibrary::settingsFile().loadFileAsString(), settingsBefore);
                EXPECT_EQ (editor->logoTooltip, previousTooltip);
                EXPECT_FALSE ((settings.scratch / "picked.txt/VESK").exists());
                EXPECT_FALSE ((settings.scratch / "never made").exists());
                continue;
            }

            EXPECT_TRUE (templatesOf (c.root).isDirectory());
            EXPECT_TRUE (instrumentsOf (c.root).isDirectory());
            EXPECT_EQ (holdsStarter ("Templates", templatesOf (c.root)), c.templatesCopied);
            EXPECT_EQ (holdsStarter ("Instruments", instrumentsOf (c.root)), c.instrumentsCopied);
            if (! c.instrumentsCopied)
                EXPECT_TRUE (instrumentsOf (c.root).getChildFile ("Mine.vin").existsAsFile());
        }

        EXPECT_EQ (storedRoot(), c.root.getFullPathName());
        EXPECT_EQ (VeskLibrary::getRoot(), c.root);
        EXPECT_EQ (editor->logoTooltip, c.root.getFullPathName());
        ASSERT_EQ (seam.alerts.size(), alerts + 1);
        const auto& report = seam.lastAlert().request;
        EXPECT_EQ (report.title, "VESK Library ready");
        EXPECT_EQ (report.message, readyMessage (c.root));
        EXPECT_EQ (report.icon, juce::MessageBoxIconType::InfoIcon);
        ASSERT_EQ (report.buttons.size(), 1u);
        EXPECT_EQ (report.buttons[0].text, "OK");
        EXPECT_EQ (report.associatedComponent, editor.get());
    }

    // The seeding job kept every file of the complete library as the user had it.
    EXPECT_EQ (instrumentsOf (complete / "VESK").getChildFile ("Demo Bell.vin").loadFileAsString(), "the user's Demo Bell.vin");
    EXPECT_EQ (namesIn (templatesOf (complete / "VESK") / "VESK Starter"), StringArray ("own.vtp"));
    // A library chosen freshly is seeded in full by the job, extra instruments included.
    EXPECT_TRUE (holdsStarter ("Extra Instruments", instrumentsOf (fresh / "VESK")));
}

// A folder that can't be made: the warning with the folder and the system's reason, and the library that
// was set stays set.
TEST_F (LibraryLocationFlowTest, AFolderThatCannotBeMadeIsReportedAndTheOldLibraryStays)
{
    const auto old = setUpLibrary ("old");
    auto& shown = open();
    ASSERT_EQ (shown.logoTooltip, old.getFullPathName());

    const auto blocked = folder ("blocked");
    ASSERT_TRUE ((blocked / "VESK").replaceWithText ("a plain file in the way"));

    struct Case { const char* what; File parent; };
    for (const auto& c : { Case { "a file named VESK", blocked }, Case { "a system folder", File ("/sys") } })
    {
        SCOPED_TRACE (c.what);
        const auto alerts = seam.alerts.size();
        shown.flow.chooseVeskLibraryLocation();
        seam.answerChooser (seam.choosers.size() - 1, { c.parent });

        ASSERT_EQ (seam.alerts.size(), alerts + 1);
        const auto& report = seam.lastAlert().request;
        EXPECT_EQ (report.title, "Couldn't set up the VESK Library");
        const auto start = "Couldn't create " + c.parent.getChildFile ("VESK").getFullPathName() + ": ";
        EXPECT_TRUE (report.message.startsWith (start)) << report.message;
        EXPECT_GT (report.message.length(), start.length()) << "no reason given";
        EXPECT_EQ (report.icon, juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ (report.buttons.size(), 1u);
        EXPECT_EQ (report.buttons[0].text, "OK");
        EXPECT_EQ (VeskLibrary::getRoot(), old);
        EXPECT_EQ (storedRoot(), old.getFullPathName());
        EXPECT_EQ (shown.logoTooltip, old.getFullPathName());
    }
    EXPECT_TRUE ((blocked / "VESK").existsAsFile());
}

// Awkward picks: each is set up or refused with the "Couldn't create" report, and nothing breaks.
TEST_F (LibraryLocationFlowTest, AwkwardFoldersAreSetUpOrRefused)
{
    auto& shown = open();
    const auto target = folder ("target");
    const auto link = settings.scratch / "link to target";
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto dangling = folder ("dangling");
    ASSERT_EQ (symlink ("/nonexistent/nowhere", (dangling / "VESK").getFullPathName().toRawUTF8()), 0);

    String longPath = settings.scratch.dir.getFullPathName();
    while (longPath.length() < 4000)
    {
        longPath << "/";
        longPath << String::repeatedString ("d", std::min (200, 4000 - longPath.length()));
    }
    const File deep (longPath);
    ASSERT_EQ (TestSupport::runProcess ({ "mkdir", "-p", longPath }).exitCode, 0);
    ASSERT_EQ (deep.getFullPathName().length(), 4000);

    struct Case { const char* what; File picked; File root; bool mayFail; };
    const Case cases[] = {
        { "non-ASCII letters", folder (String::fromUTF8 (u8"Bibliothèque ♫ 音楽")), {}, false },
        { "spaces", folder ("  my   music  "), {}, false },
        { "a trailing slash", File (folder ("slashed").getFullPathName() + "/"), settings.scratch / "slashed/VESK", false },
        { "a link to a folder", link, link / "VESK", false },
        { "a 4,000-character path", deep, deep / "VESK", true },
        { "a dangling link named VESK inside", dangling, dangling / "VESK", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = c.root == File() ? c.picked.getChildFile ("VESK") : c.root;
        shown.flow.chooseVeskLibraryLocation();
        seam.answerChooser (seam.choosers.size() - 1, { c.picked });
        VeskLibrary::waitForSeeding (false);

        const auto& report = seam.lastAlert().request;
        if (report.title == "VESK Library ready")
        {
            EXPECT_EQ (report.message, readyMessage (root));
            EXPECT_EQ (VeskLibrary::getRoot(), root);
            EXPECT_EQ (storedRoot(), root.getFullPathName());
            EXPECT_TRUE (root.getChildFile ("VESK Sample Libraries/Instruments").isDirectory());
        }
        else
        {
            EXPECT_TRUE (c.mayFail) << report.message;
            EXPECT_EQ (report.title, "Couldn't set up the VESK Library");
            EXPECT_TRUE (report.message.startsWith ("Couldn't create ")) << report.message;
        }
    }
    EXPECT_TRUE ((target / "VESK/Templates").isDirectory());
    EXPECT_EQ (seam.alerts.size(), std::size (cases));
}

// The check an editor makes when it opens: after 700 ms, once, only while it still exists, and only
// without a library; with one, the logo shows the library at once.
TEST_F (LibraryLocationFlowTest, AnEditorOpenedWithoutALibraryAsksOnceAfterItsDelay)
{
    open();
    EXPECT_EQ (editor->tooltipsSet, 0);
    seam.advance (LibraryLocationFlow::checkDelayMilliseconds - 1);
    EXPECT_TRUE (seam.alerts.empty());
    seam.advance (1);
    EXPECT_EQ (seam.alerts.size(), 1u);
    seam.advance (5000);
    EXPECT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.pendingCalls(), 0);

    // One gone before the delay is up asks nothing.
    open();   // replaces the first, whose prompt goes with it
    EXPECT_TRUE (seam.alerts[0].dismissed);
    editor = nullptr;
    seam.advance (5000);
    EXPECT_EQ (seam.alerts.size(), 1u);

    // With a library: the tooltip names it, and nothing asks.
    const auto root = setUpLibrary ("lib");
    open();
    EXPECT_EQ (editor->logoTooltip, root.getFullPathName());
    seam.advance (5000);
    EXPECT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.pendingCalls(), 0);
}

// Closing the editor takes the flow's prompt, chooser and pending check with it: nothing of them runs
// afterwards (the sanitizer build watches for a touch of the freed flow), and no alert is left.
TEST_F (LibraryLocationFlowTest, NothingOfTheFlowOutlivesItsEditor)
{
    struct Case { const char* what; std::function<void()> before; };
    const Case cases[] = {
        { "with the prompt open", [&] { seam.advance (700); ASSERT_EQ (seam.alerts.size(), 1u); } },
        { "with the chooser open", [&] { editor->flow.chooseVeskLibraryLocation(); } },
        { "during the wait", [] {} },
        { "with the report open", [&] { editor->flow.chooseVeskLibraryLocation(); seam.answerChooser (0, { folder ("picked") }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        seam.alerts.clear();
        seam.choosers.clear();
        VeskLibrary::openSettings()->removeValue ("veskLibraryRoot");
        open();
        c.before();
        const auto hadLibrary = VeskLibrary::hasValidRoot();
        editor = nullptr;

        for (auto& alert : seam.alerts)
        {
            EXPECT_TRUE (alert.answered);
            EXPECT_EQ (alert.window, nullptr);
        }
        // Late answers and the clock running on reach nothing.
        for (size_t i = 0; i < seam.choosers.size(); ++i)
            if (! seam.choosers[i].answered)
                seam.answerChooser (i, { folder ("late") });
        seam.advance (5000);
        EXPECT_FALSE ((settings.scratch / "late/VESK").exists());
        EXPECT_EQ (VeskLibrary::hasValidRoot(), hadLibrary);
        EXPECT_EQ (seam.pendingCalls(), 0);
    }
}

// The same with the real dialogs on the screen: closing the editor with the prompt, or the chooser it led
// to, leaves no window behind.
TEST_F (LibraryLocationFlowTest, ClosingTheEditorClosesItsRealPromptAndChooser)
{
    using ToolWindowTest::countDesktopWindows;
    for (const bool toChooser : { false, true })
    {
        SCOPED_TRACE (toChooser ? "the chooser" : "the prompt");
        editor = std::make_unique<StandInEditor> (vesk::realDialogSeam());
        editor->addToDesktop (0);
        editor->setVisible (true);
        for (int i = 0; i < 200 && countDesktopWindows<juce::AlertWindow>() == 0; ++i)
            ToolWindowTest::pumpFor (10);
        ASSERT_EQ (countDesktopWindows<juce::AlertWindow> ("Choose your VESK Library"), 1);

        if (toChooser)
        {
            auto* prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (prompt, nullptr);
            prompt->triggerButtonClick ("Choose Location...");
            for (int i = 0; i < 200 && countDesktopWindows<juce::FileChooserDialogBox>() == 0; ++i)
                ToolWindowTest::pumpFor (10);
            EXPECT_EQ (countDesktopWindows<juce::AlertWindow>(), 0);
            ASSERT_EQ (countDesktopWindows<juce::FileChooserDialogBox>(), 1);
        }

        editor = nullptr;
        for (int i = 0; i < 100 && countDesktopWindows<juce::Component>() > 0; ++i)
            ToolWindowTest::pumpFor (10);
        EXPECT_EQ (countDesktopWindows<juce::AlertWindow>(), 0);
        EXPECT_EQ (countDesktopWindows<juce::FileChooserDialogBox>(), 0);
        EXPECT_FALSE (VeskLibrary::hasValidRoot());
    }
}
