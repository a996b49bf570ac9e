/*
 * Checks that destroying a template flow while its dialogs are open closes them and leaves later
 * answers without effect. The first test runs a table of ways to open something, records the state
 * of processor and host, destroys the flow, then answers what was open and compares. It uses a
 * recording seam, so answers can be sent after the flow has gone. The second test does the
 * destruction with real alert windows and needs the message loop pumped for them to open and
 * close.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/TemplateMenu.h"
#include "processor/HostTransport.h"

using namespace TemplateFlowTest;

// The window closes (the flow goes) with a menu, question or chooser of each flow open; the
// answers that come afterwards run nothing of it. Run under the address sanitizer this also shows
// that no alert or its highlighter is used after it went.
TEST (TemplateFlowLifetime, AnswersAfterTheWindowClosedRunNothing)
{
    const struct
    {
        const char* name;
        // Brings the flow to the point where a dialog is open. It gets the processor, library and
        // seam as well, because some dialogs appear only after an edit, a file or an earlier
        // answer.
        std::function<void (TemplateFileFlow&, VeskSamplerAudioProcessor&, ScratchLibrary&, TestSupport::RecordingDialogSeam&)> open;
    } cases[] = {
        { "template menu", [] (TemplateFileFlow& f, auto&, auto&, auto&) { f.showTemplateMenu(); } },
        { "kind question", [] (TemplateFileFlow& f, auto&, auto&, auto&) { f.askNewTemplateKind(); } },
        { "unsaved guard", [] (TemplateFileFlow& f, VeskSamplerAudioProcessor& p, auto&, auto&)
          {
              const VeskSamplerAudioProcessor::EngineEditScope scope (p);
              // The added part is an unsaved change, so choosing a new template has to ask before
              // it goes on.
              p.getEngine().addPart();
              f.handleTemplateMenuResult (TemplateMenu::newTemplate, {}, {});
          } },
        { "reset question", [] (TemplateFileFlow& f, auto&, auto&, auto&) { f.resetGenerativeTemplate(); } },
        { "open chooser", [] (TemplateFileFlow& f, auto&, auto&, auto&) { f.chooseGenerativeTemplate(); } },
        { "save chooser", [] (TemplateFileFlow& f, auto&, auto&, auto&) { f.chooseSaveTemplateLocation (true); } },
        { "save question", [] (TemplateFileFlow& f, auto&, ScratchLibrary& lib, TestSupport::RecordingDialogSeam& seam)
          {
              f.chooseSaveTemplateLocation (true);
              // Answering the chooser leads to the question that follows it, which is what stays
              // open here. Nothing may be saved yet.
              seam.answerChooser (0, { lib.templates.getChildFile ("Dawn") });
          } },
        { "overwrite question", [] (TemplateFileFlow& f, VeskSamplerAudioProcessor& p, ScratchLibrary& lib, auto&)
          {
              juce::String error;
              // The shortcut needs a current file that already exists, or there would be nothing
              // to overwrite and no question.
              p.openTemplateFile (lib.add ("Dawn/Dawn.vtp", 2), error, true);
              f.saveTemplateShortcut();
          } },
        { "tempo question", [] (TemplateFileFlow& f, VeskSamplerAudioProcessor& p, ScratchLibrary& lib, auto&)
          {
              ProcessorTest::ScriptedPlayHead head;
              head.set (120.0, 0.0, false);
              // The host's tempo of 120 must be read before the load, so that it can differ from
              // the template's 80 and raise the question.
              p.getHostTransport().readHostTransport (&head, 512, 48000.0);
              f.loadTemplateFile (lib.add ("Slow/Slow.vtp", 2, {}, {}, 80.0), false);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh library and flow for each case keep one case's files and dialogs out of the
        // next. The library comes first, so its root is stored before the processor and flow are
        // built.
        ScratchLibrary lib;
        FlowFixture f (2);
        f.processor->commitEdit();
        c.open (*f.flow, *f.processor, lib, f.seam);
        // A case that opened nothing would pass all the checks below without testing anything.
        ASSERT_FALSE (f.seam.alerts.empty() && f.seam.choosers.empty() && f.seam.menus.empty()) << "nothing opened";

        // Recorded after the dialog opened, since opening may itself change things: the unsaved
        // guard case starts with 2 parts and has 3 by now.
        const auto parts = f.processor->getPartCount();
        const auto file = f.processor->getCurrentTemplateFile();
        const auto useTemplateTempo = f.processor->getHostTransport().getUseTemplateTempo();
        // One sum covers these counters, as none of them can go down; a single late call makes it
        // differ.
        const auto hostCalls = f.host.titleUpdates + f.host.tabRefreshes + f.host.statusUpdates + f.host.calls.size();
        const auto alertsBefore = f.seam.alerts.size();

        f.flow.reset();
        // Closing must answer and dismiss the alerts itself, before the late answers below are
        // sent.
        for (const auto& a : f.seam.alerts)
            EXPECT_TRUE (a.answered && a.dismissed) << "an alert stayed open: " << a.request.title;

        for (size_t i = 0; i < f.seam.menus.size(); ++i)
            f.seam.answerMenu (i, TemplateMenu::newTemplate);
        // The file exists and has 5 parts, a count no case has at this point, so a load that still
        // ran would show in the part count.
        for (size_t i = 0; i < f.seam.choosers.size(); ++i)
            f.seam.answerChooser (i, { lib.add ("Late/Late.vtp", 5) });
        for (size_t i = 0; i < f.seam.alerts.size(); ++i)
            f.seam.answerAlert (i, 2);
        f.seam.advance (5000.0);

        EXPECT_EQ (f.seam.alerts.size(), alertsBefore);
        EXPECT_EQ (f.processor->getPartCount(), parts);
        EXPECT_EQ (f.processor->getCurrentTemplateFile(), file);
        EXPECT_EQ (f.processor->getHostTransport().getUseTemplateTempo(), useTemplateTempo);
        EXPECT_EQ (f.host.titleUpdates + f.host.tabRefreshes + f.host.statusUpdates + f.host.calls.size(), hostCalls);
        // Only this case named a place to save, so only here could a late answer leave this file
        // behind.
        if (juce::String (c.name) == "save question")
            EXPECT_FALSE (lib.templates.getChildFile ("Dawn/Dawn.vtp").existsAsFile());
    }
}

// The same with the framework's own modal alerts: closing dismisses them, and their answers and
// highlighters go with them.
TEST (TemplateFlowLifetime, RealAlertsGoWithTheFlow)
{
    ScratchLibrary lib;
    auto processor = ProcessorTest::withParts (2);
    FakeHost host;
    host.window.setBounds (0, 0, 400, 300);
    auto flow = std::make_unique<TemplateFileFlow> (*processor, host, vesk::realDialogSeam());
    flow->askNewTemplateKind();
    flow->resetGenerativeTemplate();
    // The two alerts become modal through pending messages, so counting before this would be too
    // early.
    ToolWindowTest::pumpPending();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    flow.reset();
    // Dismissed windows go through the message loop as well, so the count falls only after it has
    // run for a while.
    ToolWindowTest::pumpFor (100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // A window could leave the modal list and still exist on the desktop, so both are counted.
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<juce::AlertWindow>(), 0);
    EXPECT_EQ (processor->getPartCount(), 2);
    EXPECT_EQ (host.titleUpdates, 0);
}
