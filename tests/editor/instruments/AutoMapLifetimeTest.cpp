// Closing the window in the middle of an Auto-Map or a save: whatever is answered or finishes
// afterwards runs nothing of the window, and no dialog of it stays.

#include "AutoMapTestSupport.h"

using AutoMapTest::tone;

namespace
{
// How far the import or the save has come when the window is closed. All stages share one path
// through reach, which stops as soon as the wanted one is there.
enum class Stage { chooser, runningImport, banner, resultsWindow, nameDialog, overwriteQuestion, runningSave };

struct Case
{
    const char* name;
    Stage stage;
};

// Takes the window to the stage; true when it got there.
bool reach (AutoMapTest::Window& w, Stage stage, const juce::File& folder)
{
    if (! w.openChooser())
        return false;
    if (stage == Stage::chooser)
        return true;

    // The folder is chosen but no message is pumped, so the import's result cannot have been
    // delivered when the text is read.
    if (stage == Stage::runningImport)
    {
        w.seam.answerChooser (w.seam.choosers.size() - 1, { folder });
        return w.statusLabel().getText().startsWith ("Auto-Mapping");
    }

    // From here on the import runs to its end. "Misnamed" holds a file called C4 that sounds at
    // 62, and this disagreement is what opens the results window.
    w.choose (stage == Stage::resultsWindow ? folder.getSiblingFile ("Misnamed") : folder);
    if (stage == Stage::resultsWindow)
        return w.resultsWindow() != nullptr;
    if (stage == Stage::banner)
        return w.banner().isVisible();

    w.click ("Confirm & Save");
    // Entry 1 saves as a new instrument. Entry 2 opens a second menu of existing ones, and its
    // first entry is then picked.
    w.seam.answerMenu (w.seam.menus.size() - 1, stage == Stage::overwriteQuestion ? 2 : 1);
    if (stage == Stage::overwriteQuestion)
        w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    // lastAlert needs an alert to exist, so a dialog that never came is reported as a stage not
    // reached.
    if (w.seam.alerts.empty())
        return false;
    if (stage == Stage::nameDialog)
        return w.seam.lastAlert().window != nullptr;

    w.seam.lastAlert().window->getTextEditor ("instrumentName")->setText ("Kept");
    w.seam.answerAlert (w.seam.alerts.size() - 1, 1);
    if (stage == Stage::overwriteQuestion)
        return w.seam.lastAlert().request.title == "Overwrite Instrument?";
    // The save counts as running only while its own alert still has a window.
    return w.seam.lastAlert().request.title == "Saving Instrument" && w.seam.lastAlert().window != nullptr;
}
} // namespace

TEST (AutoMapLifetime, ClosingTheWindowMidwayLeavesNothingOfItRunning)
{
    const Case cases[] {
        { "chooser", Stage::chooser },
        { "running import", Stage::runningImport },
        { "banner", Stage::banner },
        { "results window", Stage::resultsWindow },
        { "name dialog", Stage::nameDialog },
        { "overwrite question", Stage::overwriteQuestion },
        { "running save", Stage::runningSave },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AutoMapTest::Window w;
        // Gives the overwrite menu an instrument to offer, and is also the first of the two files
        // counted after the running save.
        w.library.addInstrument ("Old", "old");
        const auto folder = w.library.scratch / "Piano";
        tone (folder, "Piano_C4.wav", 60);
        tone (folder.getSiblingFile ("Misnamed"), "Lead_C4.wav", 62);
        ASSERT_TRUE (reach (w, c.stage, folder));

        // Taken before closing, so that an alert shown by the closing itself would be noticed as
        // well.
        const auto alertsBefore = w.seam.alerts.size();
        // Only the editor goes. The processor, the library and the seam with its recorded dialogs
        // stay, so the test can still answer them.
        w.closeEditor();

        // No dialog of the window stays: every alert it showed is answered and gone.
        for (auto& a : w.seam.alerts)
        {
            EXPECT_TRUE (a.answered) << a.request.title;
            EXPECT_EQ (a.window, nullptr) << a.request.title;
        }
        EXPECT_EQ (AutoMapTest::Window::resultsWindow(), nullptr);

        // Whatever is answered or finishes now reaches nothing.
        for (size_t i = 0; i < w.seam.choosers.size(); ++i)
            if (! w.seam.choosers[i].answered)
                w.seam.answerChooser (i, { folder });
        for (size_t i = 0; i < w.seam.menus.size(); ++i)
            if (! w.seam.menus[i].answered)
                w.seam.answerMenu (i, 1);
        // The import belongs to the processor and not to the window, so it must still finish and
        // deliver the instrument.
        if (c.stage == Stage::runningImport)
            EXPECT_TRUE (InstrumentTest::pumpUntil ([&] { return w.processor->getSampler().getAutoMapped() != nullptr; }));
        // The save is not cut off either: "Old" and the new "Kept" make two files.
        if (c.stage == Stage::runningSave)
            EXPECT_TRUE (InstrumentTest::pumpUntil ([&] { return w.library.instruments.getNumberOfChildFiles (juce::File::findFiles) == 2; }));
        // Leaves time for callbacks queued by the late answers or the finished jobs. One that
        // still reached the flow could raise an alert, which the count below would show.
        InstrumentTest::pumpFor (100);
        EXPECT_EQ (w.seam.alerts.size(), alertsBefore);
        if (c.stage == Stage::chooser)
            EXPECT_EQ (w.processor->getSampler().getAutoMapped(), nullptr) << "a chooser answered late starts nothing";
    }
}
