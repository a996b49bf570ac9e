// The export to the companion player on a real processor, with a Desktop in the scratch home:
// the refusal of a Game Audio template, the save dialog's suggestion and the file names it leads
// to, the real progress window (no buttons, deaf to Escape, its bar moving on a large export of
// sox-made sounds), the exact result texts and "Show in File Manager" ("Show in Finder" on macOS),
// the package as tests/tools/inspect_package.py reads it, and the job's life when the editor
// closes or the modal state ends while it writes.

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/PlayerExportFlow.h"
#include "editor/tools/PlayerExportJob.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/TemplateSession.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace ToolWindowTest;

namespace
{
const juce::String sendText = "\n\nSend it to your iPhone with AirDrop, Messages, email or Files, then open it in VESK Player.";

juce::File desktop()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    folder.createDirectory();
    return folder;
}

// A file the package takes for a saved instrument: the instrument tag, then the body (sox's
// noise, for the large exports).
juce::File instrumentFile (const juce::File& file, const juce::MemoryBlock& body = {})
{
    file.getParentDirectory().createDirectory();
    juce::MemoryOutputStream bytes;
    bytes.write ("VESKGIN1", 8);
    bytes << (body.getSize() > 0 ? body : juce::MemoryBlock ("zones", 5));
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
    return file;
}

// Seconds of stereo noise at 48 kHz as sox writes it.
juce::MemoryBlock soxNoise (const TestSupport::TempFolder& temp, int seconds, int seed)
{
    const auto wav = temp / ("noise" + juce::String (seed) + ".wav");
    const auto made = TestSupport::runProcess ({ "sox", "-R", "-n", "-r", "48000", "-b", "16", "-c", "2", wav.getFullPathName(),
                                                 "synth", juce::String (seconds), "whitenoise", "vol", "0.3" });
    EXPECT_EQ (made.exitCode, 0) << made.output;
    juce::MemoryBlock data;
    wav.loadFileAsData (data);
    data.append (&seed, sizeof (seed)); // no two alike
    return data;
}

struct ExportSetup
{
    // A processor whose parts play the instruments given.
    explicit ExportSetup (const juce::Array<juce::File>& instruments, const juce::String& name = {})
        : processor (ProcessorTest::withParts (instruments.size()))
    {
        for (int i = 0; i < instruments.size(); ++i)
            processor->getTemplateSession().setChannelInstrumentPath (ProcessorTest::part (*processor, i).midiChannel,
                                                                      instruments[i].getFullPathName());
        processor->getEngine().setTemplateName (name);
        flow = std::make_unique<PlayerExportFlow> (*processor, seam);
    }

    ~ExportSetup()
    {
        flow = nullptr;
        waitForJobs();
    }

    // Runs the loop until every job has finished (or a minute went by).
    static void waitForJobs()
    {
        for (int i = 0; i < 6000 && PlayerExportJob::runningJobs() > 0; ++i)
            pumpFor (10);
        EXPECT_EQ (PlayerExportJob::runningJobs(), 0);
    }

    // The menu's entry, then the dialog answered with the file.
    void exportAs (const juce::File& chosen)
    {
        flow->exportToVeskPlayer();
        ASSERT_FALSE (seam.choosers.empty());
        seam.answerChooser (seam.choosers.size() - 1, { chosen });
    }

    static juce::AlertWindow* progressWindow()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<PlayerExportFlow> flow;
};
} // namespace

// An unnamed template suggests "My Template" on the desktop, a named one its name; a name with
// separators or dots never leads out of the folder.
TEST (PlayerExportFlow, TheSaveDialogSuggestsAFileOnTheDesktop)
{
    TestSupport::TempFolder temp;
    const auto piano = instrumentFile (temp / "Piano.vin");
    desktop();
    for (const auto& [name, suggested] : { std::pair<const char*, const char*> { "", "My Template.veskpack" },
                                           { "Night Drive", "Night Drive.veskpack" } })
    {
        ExportSetup setup ({ piano }, name);
        setup.flow->exportToVeskPlayer();
        ASSERT_EQ (setup.seam.choosers.size(), 1u);
        const auto& request = setup.seam.lastChooser().request;
        EXPECT_EQ (request.title, "Export to VESK Player as...");
        EXPECT_EQ (request.startFile.getFullPathName(), desktop().getChildFile (suggested).getFullPathName());
        EXPECT_EQ (request.patterns, "*.veskpack");
        EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
        EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
        EXPECT_TRUE (setup.seam.alerts.empty());
    }

    // A home without a desktop folder gets the suggestion in the home folder itself.
    {
        ExportSetup setup ({ piano }, "Night Drive");
        setup.flow = std::make_unique<PlayerExportFlow> (*setup.processor, setup.seam,
                                                         [&temp] { return temp / "no desktop here"; });
        setup.flow->exportToVeskPlayer();
        ASSERT_EQ (setup.seam.choosers.size(), 1u);
        EXPECT_EQ (setup.seam.lastChooser().request.startFile.getFullPathName(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Night Drive.veskpack").getFullPathName());
    }

    const auto folder = desktop();
    const std::pair<const char*, const char*> names[] {
        { "Song", "Song.veskpack" },       { "../../Song", "..-..-Song.veskpack" }, { "a\\b", "a-b.veskpack" },
        { "..", "...veskpack" },           { "/", "-.veskpack" },                   { "  ", "My Template.veskpack" },
        { "Intro: Part 1", "Intro: Part 1.veskpack" },
    };
    for (const auto& [name, file] : names)
    {
        const auto suggested = PlayerExportFlow::suggestedFile (folder, name);
        EXPECT_EQ (suggested, folder.getChildFile (file)) << name;
        EXPECT_EQ (suggested.getParentDirectory(), folder) << name;
    }
}

TEST (PlayerExportFlow, AGameAudioTemplateNeverOpensTheDialog)
{
    TestSupport::TempFolder temp;
    ExportSetup setup ({ instrumentFile (temp / "Piano.vin") }, "Level 1");
    setup.processor->setTemplateGameAudio (true);
    setup.flow->exportToVeskPlayer();
    EXPECT_TRUE (setup.seam.choosers.empty());
    ASSERT_EQ (setup.seam.alerts.size(), 1u);
    const auto& alert = setup.seam.lastAlert().request;
    EXPECT_EQ (alert.title, "Game Audio template");
    EXPECT_EQ (alert.message, "This is a Game Audio template, made for a game. Game Audio templates never go to VESK Player. "
                              "(If it is an ordinary template, save it again and answer No to the Game Audio question.)");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ (alert.buttons.size(), 1u);
    EXPECT_EQ (alert.buttons[0].text, "OK");

    // The flow goes with the editor: its alert is dismissed.
    setup.flow = nullptr;
    EXPECT_TRUE (setup.seam.lastAlert().dismissed);
}

// Each typed name ends in ".veskpack"; the package reads back with the inspector; the result
// alert's text is exact, and "Show in File Manager" shows the file. A cancelled dialog does nothing.
TEST (PlayerExportFlow, WritesThePackageUnderTheChosenNameAndTellsIt)
{
    TestSupport::TempFolder temp;
    const auto piano = instrumentFile (temp / "lib/Piano.vin");
    const auto folder = desktop();
    for (const auto& [typed, written] : { std::pair<const char*, const char*> { "Song", "Song.veskpack" },
                                          { "Song.zip", "Song.veskpack" }, { "Song.veskpack", "Song.veskpack" } })
    {
        SCOPED_TRACE (typed);
        const auto target = folder.getChildFile (written);
        target.deleteFile();
        ExportSetup setup ({ piano, piano }, "Song");
        setup.exportAs (folder.getChildFile (typed));
        ExportSetup::waitForJobs();

        ASSERT_TRUE (target.existsAsFile());
        EXPECT_FALSE (target.getSiblingFile (target.getFileName() + ".partial").exists());
        if (juce::String (typed) == "Song.zip")
            EXPECT_FALSE (folder.getChildFile ("Song.zip").exists());

        ASSERT_EQ (setup.seam.alerts.size(), 1u);
        auto& alert = setup.seam.lastAlert();
        EXPECT_EQ (alert.request.title, "Exported to VESK Player");
        EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (alert.request.message,
                   "\"Song.veskpack\" is ready (" + juce::File::descriptionOfSizeInBytes (target.getSize()) + ")." + sendText);
        ASSERT_EQ (alert.request.buttons.size(), 2u);
       #if JUCE_MAC
        EXPECT_EQ (alert.request.buttons[0].text, "Show in Finder");
       #else
        EXPECT_EQ (alert.request.buttons[0].text, "Show in File Manager");
       #endif
        EXPECT_EQ (alert.request.buttons[0].result, 1);
        EXPECT_EQ (alert.request.buttons[1].text, "OK");
        setup.seam.answerAlert (0, 1);
        EXPECT_EQ (setup.seam.revealed, juce::Array<juce::File> { target });

        const auto inspected = TestSupport::runPythonTool ("inspect_package.py", { target.getFullPathName(),
                                                                                   (temp / "unpacked").getFullPathName() });
        ASSERT_EQ (inspected.exitCode, 0) << inspected.output;
        const auto info = juce::JSON::parse (inspected.output);
        juce::StringArray names;
        for (const auto& e : *info["entries"].getArray())
            names.add (e["name"].toString());
        EXPECT_EQ (names, (juce::StringArray { "manifest.json", "Templates/Song/Song.vtp",
                                               "VESK Sample Libraries/Instruments/Piano.vin" }));
    }

    // "OK" shows nothing; a cancelled dialog starts nothing.
    {
        ExportSetup setup ({ piano }, "Song");
        setup.exportAs (folder.getChildFile ("Other"));
        ExportSetup::waitForJobs();
        setup.seam.answerAlert (0, 0);
        EXPECT_TRUE (setup.seam.revealed.isEmpty());

        setup.flow->exportToVeskPlayer();
        setup.seam.answerChooser (1, {});
        pumpFor (50);
        EXPECT_EQ (PlayerExportJob::runningJobs(), 0);
        EXPECT_EQ (setup.seam.alerts.size(), 1u);
    }
}

// The writer's refusal comes back as its own text under "Couldn't export".
TEST (PlayerExportFlow, AFailedExportShowsTheWritersText)
{
    TestSupport::TempFolder temp;
    const auto notAnInstrument = temp / "Piano.sfz";
    ASSERT_TRUE (notAnInstrument.replaceWithText ("<region> sample=a.wav"));
    ExportSetup setup ({ notAnInstrument }, "Song");
    const auto target = desktop().getChildFile ("Refused.veskpack");
    setup.exportAs (target);
    ExportSetup::waitForJobs();

    ASSERT_EQ (setup.seam.alerts.size(), 1u);
    const auto& alert = setup.seam.lastAlert().request;
    EXPECT_EQ (alert.title, "Couldn't export");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert.message, "Part 1's instrument isn't a saved VESK instrument, so it can't be sent to VESK Player. "
                              "Save it to your VESK Library first, then export again.");
    ASSERT_EQ (alert.buttons.size(), 1u);
    EXPECT_EQ (alert.buttons[0].text, "OK");
    EXPECT_FALSE (target.exists());
}

// A large export: the progress window is the top modal alert, has no buttons, stays on Escape
// and shows a bar that fills while it writes; it closes by itself. The flow (the editor) gone
// meanwhile, the result alert still comes.
TEST (PlayerExportFlow, TheProgressWindowAndALargeExport)
{
    TestSupport::TempFolder temp;
    juce::Array<juce::File> instruments;
    for (int i = 0; i < 8; ++i)
        instruments.add (instrumentFile (temp / ("Noise " + juce::String (i) + ".vin"), soxNoise (temp, 60, i)));
    ExportSetup setup (instruments, "Large");
    const auto target = desktop().getChildFile ("Large.veskpack");
    target.deleteFile();
    setup.exportAs (target);

    auto* window = ExportSetup::progressWindow();
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<juce::AlertWindow> progress (window);
    EXPECT_EQ (window->getName(), "Exporting to VESK Player...");
    EXPECT_EQ (window->getNumButtons(), 0);
    EXPECT_TRUE (window->isCurrentlyModal());
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (window->isCurrentlyModal());

    setup.flow = nullptr; // the editor closes

    auto* bar = findChildOfType<juce::ProgressBar> (*window);
    ASSERT_NE (bar, nullptr);
    std::vector<int> filled;
    while (progress != nullptr && progress->isCurrentlyModal())
    {
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f);
        const auto y = image.getHeight() / 2;
        const auto empty = image.getPixelAt (image.getWidth() - 4, y);
        // The filled run from the left: the percentage text drawn over the middle would otherwise
        // count too, and a figure with fewer lit pixels than the one before looked like a bar
        // going back.
        int columns = 0;
        for (int x = 4; x < image.getWidth() - 4 && image.getPixelAt (x, y) != empty; ++x)
            ++columns;
        filled.push_back (columns);
        pumpFor (30);
    }
    ExportSetup::waitForJobs();
    ASSERT_GE (filled.size(), 3u);
    juce::String seen;
    for (auto f : filled)
        seen << f << " ";
    // The bar fills up to its end, where the framework draws a finished bar as a moving pattern.
    const auto peak = std::max_element (filled.begin(), filled.end());
    EXPECT_TRUE (std::is_sorted (filled.begin(), peak + 1)) << seen;
    EXPECT_GE (std::set<int> (filled.begin(), peak + 1).size(), 3u) << "the bar should move in steps: " << seen;

    ASSERT_EQ (setup.seam.alerts.size(), 1u);
    EXPECT_EQ (setup.seam.lastAlert().request.title, "Exported to VESK Player");
    EXPECT_TRUE (target.getSize() > 8 * 11'000'000);
}

// The modal state ended while the package is written, as the standalone program's quit does:
// the writer stops, leaves neither package nor ".partial", and the cancel is told.
TEST (PlayerExportFlow, EndingTheModalStateCancelsTheExport)
{
    TestSupport::TempFolder temp;
    juce::Array<juce::File> instruments;
    for (int i = 0; i < 8; ++i)
        instruments.add (instrumentFile (temp / ("Noise " + juce::String (i) + ".vin"), soxNoise (temp, 60, 20 + i)));
    ExportSetup setup (instruments, "Cancelled");
    const auto target = desktop().getChildFile ("Cancelled.veskpack");
    target.deleteFile();
    setup.exportAs (target);
    ASSERT_NE (ExportSetup::progressWindow(), nullptr);

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ExportSetup::waitForJobs();

    ASSERT_EQ (setup.seam.alerts.size(), 1u);
    EXPECT_EQ (setup.seam.lastAlert().request.title, "Couldn't export");
    EXPECT_EQ (setup.seam.lastAlert().request.message, "The export was cancelled.");
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (target.getSiblingFile ("Cancelled.veskpack.partial").exists());
}

// The editor (and its flow) gone while the save dialog is open: its answer starts nothing.
TEST (PlayerExportFlow, AnAnswerAfterTheFlowIsGoneStartsNothing)
{
    TestSupport::TempFolder temp;
    ExportSetup setup ({ instrumentFile (temp / "Piano.vin") }, "Song");
    const auto target = desktop().getChildFile ("Orphan.veskpack");
    setup.flow->exportToVeskPlayer();
    setup.flow = nullptr;
    setup.seam.answerChooser (0, { target });
    pumpFor (50);
    EXPECT_EQ (PlayerExportJob::runningJobs(), 0);
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (setup.seam.alerts.empty());
}
