/*
 * Destroys the editor while part requests are pending or an import is running, then delivers the
 * late answers and lets the message loop run. The processor and the recording seam outlive the
 * editor in the same test window, so they can still be answered and inspected. A late answer must
 * add, remove or rename no part and raise no new request, and a late import must not change the
 * key. The order matters throughout: open, count the requests, close, answer, pump, check.
 */
#include "PartsTestSupport.h"

#include "processor/CheckTestSupport.h"

// Closing the window with any of the part flows' menus, dialogs or choosers open, or with an
// import running: answering later, or the import's callback, runs nothing of the window.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;

namespace
{
constexpr int G = 0, M = 1;

void rightClick (PartsWindow& w, juce::Component& c)
{
    w.window().mouseDown (WidgetTest::mouseEvent (c, c.getLocalBounds().getCentre().toFloat(), WidgetTest::right));
}

void leftClick (PartsWindow& w, juce::Component& c)
{
    w.window().mouseDown (WidgetTest::mouseEvent (c, { 2.0f, 2.0f }, WidgetTest::left));
}

// Answers every request the seam still holds with something that would act.
void answerEverything (TestSupport::RecordingDialogSeam& seam, const juce::File& file)
{
    // Menus come first, then alerts, then choosers, so a dialog wrongly opened by an earlier
    // answer would itself be answered. The size is read again on each pass for the same reason.
    // Requests used up while opening a case are skipped. Item 1 would add or duplicate a part in
    // the part menus.
    for (size_t i = 0; i < seam.menus.size(); ++i)
        if (! seam.menus[i].answered)
            seam.answerMenu (i, 1);
    for (size_t i = 0; i < seam.alerts.size(); ++i)
        if (! seam.alerts[i].answered)
            seam.answerAlert (i, 1);
    for (size_t i = 0; i < seam.choosers.size(); ++i)
        if (! seam.choosers[i].answered)
            seam.answerChooser (i, { file });
}
} // namespace

TEST (PartFlowsLifetime, ClosingTheWindowWithAnythingOpenRunsNothingOfItLater)
{
    ProcessorTest::CheckFixtures fixtures;
    const auto file = fixtures.midi ("triad");
    // Some cases answer a first menu themselves to reach the request they are about, such as the
    // choosers. The MIDI file line is picked as the second italic label of height 13 directly
    // under the window, so changing that font or the order of the labels breaks its case.
    const struct
    {
        const char* what;
        std::function<void (PartsWindow&)> open;
    } cases[] = {
        { "add menu", [] (PartsWindow& w) { w.press ("+ Part"); } },
        { "part list menu", [] (PartsWindow& w) { leftClick (w, *w.readout()); } },
        { "mute menu", [] (PartsWindow& w) { w.setMuted (0, true); dynamic_cast<RightClickTextButton*> (w.button ("Mute"))->onRightClick(); } },
        { "solo menu", [] (PartsWindow& w) { w.setSoloed (0, true); dynamic_cast<RightClickTextButton*> (w.button ("Solo"))->onRightClick(); } },
        { "tab menu", [] (PartsWindow& w) { rightClick (w, *w.button ("Generative")); } },
        { "control menu", [] (PartsWindow& w) { rightClick (w, *w.view.slider ("generativeRest")); } },
        { "MIDI file line menu", [] (PartsWindow& w) { w.proc().selectPart (1); rightClick (w, *w.view.every<juce::Label> ([&w] (juce::Label& l) { return l.getParentComponent() == &w.window() && l.getFont().isItalic() && l.getFont().getHeight() == 13.0f; })[1]); } },
        { "rename dialog", [] (PartsWindow& w) { w.window().mouseDoubleClick (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left, 2)); } },
        { "remove dialog", [] (PartsWindow& w) { w.press ("- Part"); } },
        { "remove failure", [] (PartsWindow& w) { w.press ("Drums"); w.press ("- Part"); } },
        { "import chooser", [] (PartsWindow& w) { w.press ("+ Part"); w.seam.answerMenu (0, 2); } },
        { "replace chooser", [] (PartsWindow& w) { w.proc().selectPart (1); leftClick (w, *w.readout()); w.seam.answerMenu (0, 7); } },
    };
    for (const auto& c : cases)
    {
        // A new window for each case keeps the menu and alert indexes starting at 0. The second
        // part is MIDI because the file line and the replace item need one selected.
        PartsWindow w ({ { G, "a" }, { M, "b" } });
        c.open (w);
        const auto requests = w.seam.menus.size() + w.seam.alerts.size() + w.seam.choosers.size();
        // Without a pending request the rest of the case would pass without testing anything.
        ASSERT_GT (requests, 0u) << c.what;
        w.view.editor = nullptr;
        answerEverything (w.seam, file);
        // Gives callbacks that were posted to the message loop time to run before the checks.
        ProcessorTest::pumpFor (100);
        EXPECT_EQ (w.proc().getPartCount(), 2) << c.what;
        EXPECT_EQ (w.part (0).name, "a") << c.what;
        // An equal count shows that no answer led to a further menu, alert or chooser after the
        // window closed.
        EXPECT_EQ (w.seam.menus.size() + w.seam.alerts.size() + w.seam.choosers.size(), requests) << c.what;
        for (const auto& alert : w.seam.alerts)
            EXPECT_TRUE (alert.answered) << c.what;
    }
}

TEST (PartFlowsLifetime, AnImportFinishingAfterTheWindowClosedAsksNothing)
{
    ProcessorTest::CheckFixtures fixtures;
    for (const bool replace : { false, true })
    {
        // Replacing acts on the selected part and is offered only for MIDI, so that run selects
        // index 1.
        PartsWindow w ({ { G, "" }, { M, "" } }, replace ? 1 : 0);
        // A known key is set before the import, so the final check can show that the imported
        // file's key was not taken over.
        ProcessorTest::setPlain (w.proc(), "generativeKeyRoot", 4.0f);
        if (replace)
        {
            leftClick (w, *w.readout());
            w.seam.answerMenu (0, 7);
        }
        else
        {
            w.press ("+ Part");
            w.seam.answerMenu (0, 2);
        }
        w.seam.answerChooser (0, { fixtures.midi ("Theme in A Minor") });
        const auto alerts = w.seam.alerts.size();
        // The window closes right after the file is chosen, before the test pumps the message
        // loop, so the import finishes with no window left.
        w.view.editor = nullptr;
        ProcessorTest::pumpFor (400);
        EXPECT_EQ (w.seam.alerts.size(), alerts) << replace;
        EXPECT_EQ (juce::roundToInt (ProcessorTest::plain (w.proc(), "generativeKeyRoot")), 4) << replace;
    }
}

TEST (PartFlowsLifetime, KeyQuestionOpenWhenTheWindowClosesIsDismissed)
{
    ProcessorTest::CheckFixtures fixtures;
    PartsWindow w ({ { G, "" } });
    w.press ("+ Part");
    w.seam.answerMenu (0, 2);
    w.seam.answerChooser (0, { fixtures.midi ("long line") });
    // Waits until the first import has delivered its notes. The emptiness check has to come first,
    // since back() on an empty list is undefined.
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return ! w.proc().getEngine().midiSequences.empty() && ! w.proc().getEngine().midiSequences.back().notes.empty(); }));
    ProcessorTest::pumpFor (50);
    // Set after the first import has landed, so that import can't alter the value checked at the
    // end.
    ProcessorTest::setPlain (w.proc(), "generativeKeyRoot", 4.0f);
    w.press ("+ Part");
    // Index 1, because the first import already used menu 0 and chooser 0.
    w.seam.answerMenu (1, 2);
    w.seam.answerChooser (1, { fixtures.midi ("Theme in A Minor") });
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return ! w.seam.alerts.empty(); }));
    w.view.editor = nullptr;
    // Closing must itself answer the open question and mark it as dismissed, so nothing waits for
    // a reply that can no longer come.
    for (const auto& alert : w.seam.alerts)
    {
        EXPECT_TRUE (alert.answered);
        EXPECT_TRUE (alert.dismissed);
    }
    // Answered requests are skipped, so a question that was properly dismissed can't be accepted
    // here and change the key.
    answerEverything (w.seam, {});
    EXPECT_EQ (juce::roundToInt (ProcessorTest::plain (w.proc(), "generativeKeyRoot")), 4);
}
