/*
 * Covers what replaces or restores the current template: New, Reset, the guard for unsaved
 * changes, and the menu that leads to them. Each case drives the flow as a user would, by picking
 * a menu id and answering the alerts in turn, then compares the titles shown, the part count and
 * the calls that reached the host. Alerts, menus and choosers are held by the seam until the test
 * answers them, so the state between question and answer can be checked too.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/GameAudioQuestion.h"
#include "editor/templates/TemplateMenu.h"
#include "processor/HostTransport.h"

using namespace TemplateFlowTest;

namespace
{
// The DAW reports this tempo, as the last block read it.
void hostAt (VeskSamplerAudioProcessor& p, ProcessorTest::ScriptedPlayHead& head, double bpm)
{
    // Feeds the tempo through a play head and a block read, the same way as in processing, and
    // makes sure it counts as valid; otherwise the tempo decisions below would not be reached.
    head.set (bpm, 0.0, false);
    p.getHostTransport().readHostTransport (&head, 512, 48000.0);
    ASSERT_TRUE (p.getHostTransport().isHostTempoValid());
}

// Makes an unsaved change by adding a part inside an edit scope, so both the modified state and
// the part count show it.
void edit (VeskSamplerAudioProcessor& p)
{
    const VeskSamplerAudioProcessor::EngineEditScope scope (p);
    p.getEngine().addPart();
}

// A flow on a processor with two parts, plus helpers that play the user. Two is neither the 0 of a
// new template nor the 3 or 4 of the files used below, so the count tells which template is in
// place.
struct Scripted
{
    ScratchLibrary lib;
    FlowFixture f { 2 };

    // The titles of the alerts shown so far, and answers the newest open one.
    juce::String titles() const
    {
        juce::StringArray t;
        for (const auto& a : f.seam.alerts)
            t.add (a.request.title);
        return t.joinIntoString ("|");
    }

    void answer (int result)
    {
        // Counts down from the last alert; the test comes before the decrement, so the unsigned
        // index stops at 0 and an empty list skips the loop. With two alerts it looks at 1, then
        // 0.
        for (size_t i = f.seam.alerts.size(); i-- > 0;)
            if (! f.seam.alerts[i].answered)
            {
                f.seam.answerAlert (i, result);
                return;
            }
        ADD_FAILURE() << "no alert open";
    }

    // Opens the menu first, because the choice is answered on the menu just shown. Id 0 is what a
    // menu closed without a choice gives.
    void menu (int id)
    {
        f.flow->showTemplateMenu();
        ASSERT_FALSE (f.seam.menus.empty());
        f.seam.answerMenu (f.seam.menus.size() - 1, id);
    }
};
} // namespace

// The guard comes first and only with unsaved changes; the question about the kind follows.
// Cancelling either one keeps the old template, its parts and its unsettled kind.
TEST (TemplateNewFlow, AsksTheKindAfterTheGuard)
{
    const struct
    {
        const char* name;
        bool modified;
        std::vector<int> answers;
        const char* titles;
        bool replaced;   // false: the old template stayed
        bool gameAudio, settled;
    } cases[] = {
        { "unchanged: straight to the kind", false, { 1 }, "New Template", true, false, true },
        { "the Core answer", false, { 2 }, "New Template", true, true, true },
        { "cancel in the kind question", false, { 0 }, "New Template", false, false, false },
        { "changes discarded", true, { 1, 2 }, "Unsaved changes|New Template", true, true, true },
        { "cancel in the guard", true, { 0 }, "Unsaved changes", false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scripted s;
        auto& p = *s.f.processor;
        // Commits the starting parts, so that the modified state depends on the case alone.
        p.commitEdit();
        if (c.modified)
            edit (p);
        // Counted after the optional edit: 2 parts for an unchanged template, 3 for a changed one.
        const auto partsBefore = p.getPartCount();
        s.menu (TemplateMenu::newTemplate);
        for (auto a : c.answers)
            s.answer (a);
        EXPECT_EQ (s.titles(), c.titles);
        EXPECT_EQ (p.getPartCount(), c.replaced ? 0 : partsBefore);
        EXPECT_EQ (p.getEngine().tmpl->gameAudio, c.gameAudio);
        EXPECT_EQ (p.isTemplateKindSettled(), c.settled);
        if (c.replaced)
        {
            EXPECT_FALSE (p.isTemplateModified());
            // A new template also puts the editor back to its first part and section, gives up the
            // taken MIDI key and brings the play button in line once.
            EXPECT_EQ (s.f.host.partView, 0);
            EXPECT_EQ (s.f.host.generativeSection, 0);
            EXPECT_FALSE (s.f.host.midiKeyTaken);
            EXPECT_EQ (s.f.host.playButtonSyncs, 1);
        }
        // Every question has been answered and no further one was raised.
        EXPECT_EQ (s.f.openAlerts(), 0u);
    }
}

// Starting a new template settles its kind, for either answer, so the window for saving must not
// contain that question again.
TEST (TemplateNewFlow, ASamplerTemplateIsNotAskedItsKindAgainOnSave)
{
    for (const auto answer : { 1, 2 })
    {
        Scripted s;
        s.f.flow->startNewTemplate (answer == 2);
        edit (*s.f.processor);
        s.f.flow->chooseSaveTemplateLocation (true);
        // The window for saving appears after the location has been chosen, which is why the
        // chooser is answered before the window is looked at.
        s.f.seam.answerChooser (0, { s.lib.templates.getChildFile ("Dawn") });
        auto& window = *s.f.seam.lastAlert().window;
        bool asked = false;
        // The question would be one of the window's custom components, so all of them are searched
        // by type.
        for (int i = 0; i < window.getNumCustomComponents(); ++i)
            asked = asked || dynamic_cast<GameAudioQuestion*> (window.getCustomComponent (i)) != nullptr;
        EXPECT_FALSE (asked) << answer;
    }
}

TEST (TemplateResetFlow, GoesBackToTheBaselineOrSaysThereIsNone)
{
    {
        // The fixture has neither opened nor started a template, so there is no baseline. The
        // confirmation is still asked first, and the parts are left alone after the failure.
        Scripted s;
        s.f.flow->resetGenerativeTemplate();
        s.answer (1);
        EXPECT_EQ (s.titles(), "Reset Template?|Couldn't reset template");
        EXPECT_EQ (s.f.seam.lastAlert().request.message, "Nothing to reset to.");
        EXPECT_EQ (s.f.processor->getPartCount(), 2);
    }
    {
        Scripted s;
        // Starting a new template makes its empty state the baseline: two added parts survive a
        // cancel, and a confirmed reset brings the count back to 0.
        s.f.flow->startNewTemplate (false);
        edit (*s.f.processor);
        edit (*s.f.processor);
        s.f.flow->resetGenerativeTemplate();
        s.answer (0);
        EXPECT_EQ (s.f.processor->getPartCount(), 2) << "cancel keeps the edits";
        s.f.flow->resetGenerativeTemplate();
        s.answer (1);
        EXPECT_EQ (s.titles(), "Reset Template?|Reset Template?");
        EXPECT_EQ (s.f.processor->getPartCount(), 0);
        EXPECT_FALSE (s.f.processor->isTemplateModified());
    }
}

// Reset opens the saved file again but must not repeat what the first load reported. It settles
// the tempo by itself: 90 against the DAW's 120 keeps the template's tempo, 120.3 is near enough
// to follow the DAW.
TEST (TemplateResetFlow, ReopensWithoutTheReportsOfALoadAndHoldsTheSavedTempo)
{
    const struct
    {
        double savedTempo;
        bool useTemplateTempo;
    } cases[] = { { 90.0, true }, { 120.3, false } };
    for (const auto& c : cases)
    {
        Scripted s;
        auto& p = *s.f.processor;
        ProcessorTest::ScriptedPlayHead head;
        const auto file = s.lib.add ("Slow/Slow.vtp", 3, {}, {}, c.savedTempo);
        {
            // Three parts whose instruments are nowhere.
            juce::String error;
            auto t = GenerativeTemplate::loadFromFile (file, error);
            ASSERT_TRUE (t.has_value()) << error;
            for (int i = 0; i < 3; ++i)
                t->parts[(size_t) i].instrument = s.lib.root.getChildFile ("gone" + juce::String (i) + ".vin");
            ASSERT_TRUE (t->saveToFile (file, error)) << error;
        }
        hostAt (p, head, 120.0);
        s.f.flow->loadTemplateFile (file, false);
        // Kept as a variable because the list depends on the case: the tempo question belongs to
        // the 90 BPM template and not to the one at 120.3.
        const auto loadTitles = s.titles();
        EXPECT_TRUE (loadTitles.contains ("Instrument(s) not found")) << loadTitles;
        // Answering 0 cancels the tempo question as well, which follows the DAW. The template's
        // tempo expected at the end for 90 BPM must therefore come from the reset.
        while (s.f.openAlerts() > 0)
            s.answer (0);
        // A fourth part, so that the return to three proves the file was opened again.
        edit (p);

        s.f.flow->resetGenerativeTemplate();
        s.answer (1);
        EXPECT_EQ (s.titles(), loadTitles + "|Reset Template?") << "no reports and no tempo question";
        EXPECT_EQ (p.getPartCount(), 3);
        EXPECT_EQ (p.getHostTransport().getUseTemplateTempo(), c.useTemplateTempo) << c.savedTempo;
        EXPECT_EQ (p.getHostTransport().getTempoAtChoice(), 120.0);
    }
}

// Without unsaved changes the action runs within the call and no alert is shown; with them it
// waits for the answer.
TEST (TemplateGuard, RunsTheActionOnceAfterDiscard)
{
    Scripted s;
    auto& p = *s.f.processor;
    p.commitEdit();
    int runs = 0;
    s.f.flow->confirmDiscardUnsavedChangesThen ([&runs] { ++runs; });
    EXPECT_EQ (runs, 1) << "nothing to lose: at once";
    EXPECT_TRUE (s.f.seam.alerts.empty());

    edit (p);
    s.f.flow->confirmDiscardUnsavedChangesThen ([&runs] { ++runs; });
    ASSERT_EQ (s.f.seam.alerts.size(), 1u);
    const auto& alert = s.f.seam.lastAlert();
    EXPECT_EQ (alert.request.message, "This template has unsaved changes. Continuing will discard them. Continue?");
    EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (FlowFixture::buttonsOf (alert), "Discard Changes=1, Cancel=0");
    s.answer (1);
    // The same alert is answered a second time, and the count must stay at 2: one run from the
    // first call, one from the discard.
    s.f.seam.answerAlert (0, 1);
    EXPECT_EQ (runs, 2);
}

// Each id must reach its own target and nothing else: a call to the host, an alert or a chooser. A
// menu closed without a choice, unknown ids and ids beyond the recent or mood lists must do
// nothing.
TEST (TemplateMenuFlow, DispatchesEachItem)
{
    const struct
    {
        int id;
        const char* hostCalls;
        const char* titles;
        size_t choosers;
    } cases[] = {
        { 0, "", "", 0 },
        { TemplateMenu::loadTemplate, "", "", 1 },
        { TemplateMenu::saveTemplate, "", "", 1 },   // never saved: the chooser
        { TemplateMenu::saveTemplateAs, "", "", 1 },
        { TemplateMenu::resetTemplate, "", "Reset Template?", 0 },
        { TemplateMenu::exportToPlayer, "export", "", 0 },
        { TemplateMenu::loudness, "loudness", "", 0 },
        { TemplateMenu::states, "states", "", 0 },
        { TemplateMenu::checkTemplate, "check", "", 0 },
        { 11, "", "", 0 },
        { 999, "", "", 0 },
        { TemplateMenu::firstRecent + 5, "", "", 0 },   // past the list
        { TemplateMenu::firstMood + 3, "", "", 0 },
    };
    for (const auto& c : cases)
    {
        Scripted s;
        // Clears the modified state so that the guard's alert doesn't get among the titles.
        s.f.processor->commitEdit();
        s.menu (c.id);
        EXPECT_EQ (s.f.host.calls.joinIntoString (","), c.hostCalls) << c.id;
        EXPECT_EQ (s.titles(), c.titles) << c.id;
        EXPECT_EQ (s.f.seam.choosers.size(), c.choosers) << c.id;
    }
}

// A choice is resolved against the lists the menu was built with, even if the processor's own list
// has changed since.
TEST (TemplateMenuFlow, OpensTheRecentAndMoodEntriesItShowed)
{
    Scripted s;
    auto& p = *s.f.processor;
    const auto dawn = s.lib.add ("Dawn/Dawn.vtp", 3, { "Calm" });
    const auto dusk = s.lib.add ("Dusk/Dusk.vtp", 4, { "Calm" });
    juce::String error;
    // The newest file comes first in the recent list, so opening Dusk and then Dawn puts Dawn at
    // position 0 and Dusk at 1.
    ASSERT_TRUE (p.openTemplateFile (dusk, error, true));
    ASSERT_TRUE (p.openTemplateFile (dawn, error, true));
    p.commitEdit();

    // The recent list changes between the menu and the choice: the entry opens what it showed.
    s.f.flow->showTemplateMenu();
    p.clearRecentTemplates();
    s.f.seam.answerMenu (0, TemplateMenu::firstRecent + 1);
    EXPECT_EQ (p.getCurrentTemplateFile(), dusk);

    s.f.flow->showTemplateMenu();
    s.f.seam.answerMenu (1, TemplateMenu::clearRecents);
    EXPECT_TRUE (p.getRecentTemplates().isEmpty());
    // A menu without a Recent item counts as enabled, so the check for a disabled one can't pass
    // merely because the item is absent.
    const auto recentEnabled = [&s] (size_t menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (s.f.seam.menus.at (menu).menu); it.next();)
            if (it.getItem().text == "Recent")
                return it.getItem().isEnabled;
        return true;
    };
    // Menu 1 was built before its own Clear Recents was chosen, when Dusk had just gone back into
    // the list.
    EXPECT_TRUE (recentEnabled (1));

    // Calm lists Dawn (5000) and Dusk (5001); with changes the guard asks first.
    edit (p);
    s.f.flow->showTemplateMenu();
    EXPECT_FALSE (recentEnabled (2)) << "the next opening after Clear Recents";
    s.f.seam.answerMenu (2, TemplateMenu::firstMood);
    EXPECT_EQ (s.titles(), "Unsaved changes");
    // The template stays as it was until the guard is answered, and then the chosen mood entry
    // opens.
    EXPECT_EQ (p.getCurrentTemplateFile(), dusk);
    s.answer (1);
    EXPECT_EQ (p.getCurrentTemplateFile(), dawn);
    EXPECT_EQ (p.getPartCount(), 3);
}

// Without a library folder the menu, the open chooser and the save chooser each ask the host to
// check the library, once per call, and stop there.
TEST (TemplateMenuFlow, DoesNotOpenWithoutALibrary)
{
    LibraryTest::ScratchSettings settings;   // no root set
    FlowFixture f;
    f.flow->showTemplateMenu();
    f.flow->chooseGenerativeTemplate();
    f.flow->chooseSaveTemplateLocation (true);
    EXPECT_EQ (f.host.libraryChecks, 3);
    EXPECT_TRUE (f.seam.menus.empty());
    EXPECT_TRUE (f.seam.choosers.empty());
}
