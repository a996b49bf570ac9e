/*
 * Drives the save flow from the file chooser through its questions to the written template, with
 * short scripts in place of a user. For a table row, the setup tokens prepare the processor and
 * the scratch library, SaveRun carries out the steps, and then the alert titles, the files, the
 * saved JSON and the processor are compared. Further tests look at the chooser's request, at the
 * sound stored in a picked state and at answers that arrive after the flow is gone. Steps act on
 * the last chooser or the newest unanswered alert, so they must follow the order in which the
 * questions open.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/GameAudioQuestion.h"
#include "editor/templates/MoodChecklist.h"

using namespace TemplateFlowTest;

namespace
{
// A scratch library, a processor with parts and the flow, driven by short scripts:
//   saveAs | save | saveAsAnswered    the three ways in
//   choose <path under Templates>     the chooser's answer ("choose" alone cancels)
//   tick <Mood> | core | new <name> | pick <state>   set the open save question
//   answer <result>                   presses a button of the newest open alert
struct SaveRun
{
    explicit SaveRun (int parts) : f (parts) {}

    // An ASSERT that fails in here leaves this function and not the test, so the caller's checks
    // still run after a step that could not be done.
    void run (const juce::StringArray& steps)
    {
        for (const auto& step : steps)
        {
            const auto verb = step.upToFirstOccurrenceOf (" ", false, false);
            // Splits at the first space and keeps the rest as it is, so "new  Boss " types " Boss
            // " with its spaces. Without a space the whole step is the verb and arg is empty.
            const auto arg = step.fromFirstOccurrenceOf (" ", false, false);
            if (verb == "saveAs")
                f.flow->chooseSaveTemplateLocation (true);
            else if (verb == "saveAsAnswered")
                f.flow->chooseSaveTemplateLocation (false);
            else if (verb == "save")
                f.flow->saveTemplateShortcut();
            else if (verb == "choose")
            {
                ASSERT_FALSE (f.seam.choosers.empty()) << step;
                juce::Array<juce::File> results;
                // With no path the list of results stays empty, which is how a cancelled chooser
                // answers.
                if (arg.isNotEmpty())
                    results.add (lib.templates.getChildFile (arg));
                f.seam.answerChooser (f.seam.choosers.size() - 1, results);
            }
            else if (verb == "answer")
            {
                auto* alert = newestOpen();
                ASSERT_NE (alert, nullptr) << step;
                f.seam.answerAlert (indexOf (alert), arg.getIntValue());
            }
            else
            {
                // The remaining verbs set parts of the open question and leave it open. A verb or
                // name that matches no part changes nothing and reports nothing, so check the
                // spelling when adding a row.
                auto* alert = newestOpen();
                ASSERT_NE (alert, nullptr) << step;
                auto& window = *alert->window;
                for (int i = 0; i < window.getNumCustomComponents(); ++i)
                {
                    auto* c = window.getCustomComponent (i);
                    // This flips the box: ticking a mood the template already has takes it off.
                    // The core step works the same way.
                    if (auto* list = dynamic_cast<MoodChecklist*> (c); list != nullptr && verb == "tick")
                        for (int m = 0; m < 6; ++m)
                            if (list->toggle (m).getButtonText() == arg)
                                list->toggle (m).setToggleState (! list->toggle (m).getToggleState(), juce::dontSendNotification);
                    if (auto* q = dynamic_cast<GameAudioQuestion*> (c); q != nullptr && verb == "core")
                        q->coreToggle.setToggleState (! q->coreToggle.getToggleState(), juce::dontSendNotification);
                    if (auto* picker = dynamic_cast<StateSavePicker*> (c))
                    {
                        if (verb == "new")
                            picker->newStateField.setText (arg);
                        // The list's ids start at 1, so the state at index s has the id s + 1.
                        if (verb == "pick")
                            for (size_t s = 0; s < picker->stateNames.size(); ++s)
                                if (picker->stateNames[s] == arg)
                                    picker->stateList.setSelectedId ((int) s + 1);
                    }
                }
            }
        }
    }

    // Goes backwards past answered alerts, so when a second question opens after the first was
    // answered, the next step reaches the second.
    TestSupport::RecordingDialogSeam::Alert* newestOpen()
    {
        for (auto a = f.seam.alerts.rbegin(); a != f.seam.alerts.rend(); ++a)
            if (! a->answered)
                return &*a;
        return nullptr;
    }

    // Turns the alert back into the index that answerAlert takes, by comparing addresses. The 0 at
    // the end is not reached from run(), which passes an alert that newestOpen() has just found.
    size_t indexOf (const TestSupport::RecordingDialogSeam::Alert* alert) const
    {
        for (size_t i = 0; i < f.seam.alerts.size(); ++i)
            if (&f.seam.alerts[i] == alert)
                return i;
        return 0;
    }

    // Answered alerts stay in the seam, so this is the whole history of the run and not just what
    // is open.
    juce::String titles() const
    {
        juce::StringArray t;
        for (const auto& a : f.seam.alerts)
            t.add (a.request.title);
        return t.joinIntoString ("|");
    }

    // Every template file under Templates, by its path there.
    juce::String templateFiles() const
    {
        juce::StringArray paths;
        for (const auto& file : lib.templates.findChildFiles (juce::File::findFiles, true, "*.vtp"))
            paths.add (file.getRelativePathFrom (lib.templates));
        // A directory search promises no order, so the paths are sorted, with case counted. "."
        // comes before "/", which puts Dawn.vtp ahead of Dawn/Dawn.vtp.
        paths.sort (false);
        return paths.joinIntoString (",");
    }

    // Declared before the fixture, the library exists when the processor and the flow are built
    // and is destroyed after them.
    ScratchLibrary lib;
    FlowFixture f;
};
} // namespace

TEST (TemplateSaveFlow, WritesWhatTheQuestionsAnswered)
{
    // The Other rows cover replacing a file. Choosing "Other" names no existing file, so the flow
    // asks before it overwrites the template in that folder. Choosing "Other/Other.vtp" gets no
    // second question, and neither does saving over the template that is open.
    const struct
    {
        const char* name;
        // With 0 parts Ctrl+S opens no alert and writes no file.
        int parts;
        const char* setup;   // "core", "settled", "open <path>", "folder <path>", "moods <m>", "state <s>", "existing <path>"
        // An answer's number means what the open question's buttons say. In the "Save As..." row
        // the first "answer 2" is Save As... and the second picks the Core kind, so Dusk is
        // written as VC-Dusk, with the mood Tense ticked in the first question.
        const char* steps;
        // The titles use the name as it was chosen, before the prefix is added or dropped: "Save
        // "Dawn"" can end in VC-Dawn.
        const char* titles;   // every alert shown, in order
        // The Core answer settles the name of both folder and file. When on, it adds VC- unless
        // the name has it; when off, it drops VC- unless nothing would be left. So Dawn becomes
        // VC-Dawn, VC-Dawn becomes Dawn, and a bare VC- stays.
        const char* files;    // the template files afterwards
        // A "-" stands for an empty field, so that splitting at spaces still gives five tokens. An
        // empty text means that no saved file is read back.
        const char* saved;    // the written file: "path name moods gameAudio states"
    } cases[] = {
        { "typed name makes its folder", 2, "", "saveAs|choose Dawn|tick Calm|answer 1",
          "Save \"Dawn\"", "Dawn/Dawn.vtp", "Dawn/Dawn.vtp Dawn Calm - -" },
        { "a Core template gets the prefix", 2, "core", "saveAs|choose Dawn|answer 1",
          "Save \"Dawn\"", "VC-Dawn/VC-Dawn.vtp", "VC-Dawn/VC-Dawn.vtp VC-Dawn - true -" },
        { "a Core name keeps its prefix", 2, "core", "saveAs|choose VC-Dawn.vtp|answer 1",
          "Save \"VC-Dawn\"", "VC-Dawn/VC-Dawn.vtp", "VC-Dawn/VC-Dawn.vtp VC-Dawn - true -" },
        { "ticking Core in the question", 2, "", "saveAs|choose Dawn|core|answer 1",
          "Save \"Dawn\"", "VC-Dawn/VC-Dawn.vtp", "VC-Dawn/VC-Dawn.vtp VC-Dawn - true -" },
        { "the sampler answer drops the prefix", 2, "", "saveAs|choose VC-Dawn|answer 1",
          "Save \"VC-Dawn\"", "Dawn/Dawn.vtp", "Dawn/Dawn.vtp Dawn - - -" },
        { "a name that is only the prefix", 2, "", "saveAs|choose VC-|answer 1",
          "Save \"VC-\"", "VC-/VC-.vtp", "VC-/VC-.vtp VC- - - -" },
        { "the renamed folder exists", 2, "core|folder VC-Dawn", "saveAs|choose Dawn|answer 1",
          "Save \"Dawn\"|That name is taken", "", "" },
        { "cancel in the question", 2, "moods Horror", "saveAs|choose Dawn|tick Calm|new Boss|core|answer 0",
          "Save \"Dawn\"", "", "" },
        { "cancel in the chooser", 2, "", "saveAs|choose", "", "", "" },
        { "named states start the Core answer on", 2, "state Calm|state Danger",
          "saveAs|choose Dawn|pick Calm|answer 1", "Save \"Dawn\"", "VC-Dawn/VC-Dawn.vtp",
          "VC-Dawn/VC-Dawn.vtp VC-Dawn - true Calm,Danger" },
        { "the typed name wins over the picked one", 2, "state Calm|settled",
          "saveAs|choose Dawn|pick Calm|new  Boss |answer 1", "Save \"Dawn\"", "Dawn/Dawn.vtp",
          "Dawn/Dawn.vtp Dawn - - Calm,Boss" },
        { "the 17th state is refused", 2, "state S1|state S2|state S3|state S4|state S5|state S6|state S7|state S8|state S9|"
                                          "state S10|state S11|state S12|state S13|state S14|state S15|state S16|settled",
          "saveAs|choose Dawn|new S17|answer 1", "Save \"Dawn\"|Couldn't save the state", "", "" },
        { "a name that is only the extension", 2, "settled", "saveAs|choose .vtp|answer 1",
          "Save \".vtp\"|Couldn't save template", "", "" },
        { "Ctrl+S without parts", 0, "", "save", "", "", "" },
        { "Ctrl+S on a template never saved", 2, "", "save|choose Night|answer 1", "Save \"Night\"", "Night/Night.vtp",
          "Night/Night.vtp Night - - -" },
        { "Ctrl+S in the template's own folder", 2, "open Dawn/Dawn.vtp", "save|tick Ambient|answer 1",
          "Overwrite \"Dawn\"?", "Dawn/Dawn.vtp", "Dawn/Dawn.vtp Dawn Ambient - -" },
        { "Ctrl+S on a template beside the others", 2, "open Dawn.vtp", "save|choose Dawn|answer 1",
          "Save \"Dawn\"", "Dawn.vtp,Dawn/Dawn.vtp", "Dawn/Dawn.vtp Dawn - - -" },
        { "Save As... from the overwrite question", 2, "open Dawn/Dawn.vtp", "save|tick Tense|answer 2|choose Dusk|answer 2",
          "Overwrite \"Dawn\"?|Save As", "Dawn/Dawn.vtp,VC-Dusk/VC-Dusk.vtp", "VC-Dusk/VC-Dusk.vtp VC-Dusk Tense true -" },
        { "Save As without questions once the kind is known", 2, "settled", "saveAsAnswered|choose Dusk",
          "", "Dusk/Dusk.vtp", "Dusk/Dusk.vtp Dusk - - -" },
        { "another template in the folder: cancel", 2, "settled|existing Other/Other.vtp", "saveAs|choose Other|answer 1|answer 0",
          "Save \"Other\"|Overwrite \"Other\"?", "Other/Other.vtp", "Other/Other.vtp Other Fantasy - -" },
        { "another template in the folder: overwrite", 2, "settled|existing Other/Other.vtp", "saveAs|choose Other|answer 1|answer 1",
          "Save \"Other\"|Overwrite \"Other\"?", "Other/Other.vtp", "Other/Other.vtp Other - - -" },
        { "the chooser warned about that very file", 2, "settled|existing Other/Other.vtp",
          "saveAs|choose Other/Other.vtp|answer 1", "Save \"Other\"", "Other/Other.vtp", "Other/Other.vtp Other - - -" },
        { "saving over the current template", 2, "open Dawn/Dawn.vtp", "saveAs|choose Dawn|answer 1",
          "Save \"Dawn\"", "Dawn/Dawn.vtp", "Dawn/Dawn.vtp Dawn - - -" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built anew for each row, so no row sees the files or states of another.
        SaveRun r (c.parts);
        auto& p = *r.f.processor;
        juce::MemoryBlock before;
        juce::File existing;
        for (const auto& s : juce::StringArray::fromTokens (c.setup, "|", ""))
        {
            const auto verb = s.upToFirstOccurrenceOf (" ", false, false);
            const auto arg = s.fromFirstOccurrenceOf (" ", false, false);
            juce::String error;
            if (verb == "core")
                p.setTemplateGameAudio (true);
            else if (verb == "settled")
                p.setTemplateKindSettled (true);
            else if (verb == "folder")
                ASSERT_TRUE (r.lib.templates.getChildFile (arg).createDirectory());
            else if (verb == "moods")
                p.setTemplateMoods ({ arg });
            else if (verb == "state")
                ASSERT_TRUE (p.storeState (arg, error)) << error;
            else if (verb == "open")
                ASSERT_TRUE (p.openTemplateFile (r.lib.add (arg, c.parts), error, true)) << error;
            else if (verb == "existing")
            {
                existing = r.lib.add (arg, 1, { "Fantasy" });
                existing.loadFileAsData (before);
            }
        }
        // Taken after the setup and before the steps, so a difference later on can only come from
        // the steps.
        const auto moodsBefore = p.getEngine().tmpl->moods.joinIntoString (",");
        const auto gameAudioBefore = p.getEngine().tmpl->gameAudio;
        const auto statesBefore = p.getEngine().tmpl->states.size();

        r.run (juce::StringArray::fromTokens (c.steps, "|", ""));
        EXPECT_EQ (r.titles(), c.titles);
        EXPECT_EQ (r.templateFiles(), c.files);
        // The scripts answer the questions they open, so what is still open at the end is an error
        // alert, recognised by "Couldn't" or "taken" in its title.
        EXPECT_EQ (r.f.openAlerts(), juce::String (c.titles).contains ("Couldn't") || juce::String (c.titles).contains ("taken") ? 1u : 0u);

        const auto saved = juce::StringArray::fromTokens (c.saved, " ", "");
        // The other template is added with the mood Fantasy. A row that still expects that mood
        // expects the file untouched, so it is compared byte for byte; the rows that replace it
        // expect no moods and go through the JSON checks.
        const auto keptOther = existing != juce::File() && saved.size() == 5 && saved[2] == "Fantasy";
        if (keptOther)
        {
            juce::MemoryBlock after;
            existing.loadFileAsData (after);
            EXPECT_EQ (after, before) << "the other template was replaced";
            // Nothing was saved, so the processor must not have taken the other file as its own.
            EXPECT_TRUE (p.getCurrentTemplateFile() == juce::File());
        }
        else if (saved.size() == 5)
        {
            const auto file = r.lib.templates.getChildFile (saved[0]);
            const auto json = readSaved (file);
            ASSERT_TRUE (json.isObject());
            EXPECT_EQ (json.getProperty ("name", {}).toString(), saved[1]);
            EXPECT_EQ (joinedArray (json.getProperty ("moods", {})), saved[2] == "-" ? "" : saved[2]);
            // A missing property reads as false, so a file without gameAudio matches "-".
            EXPECT_EQ ((bool) json.getProperty ("gameAudio", false), saved[3] == "true");
            EXPECT_EQ (savedStates (json), saved[4] == "-" ? "" : saved[4]);
            // Writing the file is not enough: the processor must now point at it, carry its final
            // name, prefix included, and count as unmodified.
            EXPECT_EQ (p.getCurrentTemplateFile(), file);
            EXPECT_EQ (p.getTemplateName(), saved[1]);
            EXPECT_FALSE (p.isTemplateModified());
        }
        // Compares the texts; == on the two char pointers would compare addresses.
        if (juce::StringRef (c.name) == juce::StringRef ("cancel in the question"))
        {
            // The row ticked a mood, typed a state and flipped Core before it cancelled. None of
            // that may reach the template.
            EXPECT_EQ (p.getEngine().tmpl->moods.joinIntoString (","), moodsBefore);
            EXPECT_EQ (p.getEngine().tmpl->gameAudio, gameAudioBefore);
            EXPECT_EQ (p.getEngine().tmpl->states.size(), statesBefore);
        }
    }
}

TEST (TemplateSaveFlow, AsksForTheFileInTheLibrary)
{
    SaveRun r (2);
    r.run ({ "saveAs" });
    ASSERT_EQ (r.f.seam.choosers.size(), 1u);
    const auto& request = r.f.seam.lastChooser().request;
    EXPECT_EQ (request.title, "Save Generative Template as...");
    EXPECT_EQ (request.patterns, "*.vtp");
    EXPECT_EQ (request.startFile, r.lib.templates);
    // Because the chooser warns about overwriting, the flow need not ask again for a file picked
    // there. A bare name such as Dawn passes that warning even if Dawn/Dawn.vtp exists.
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);
}

TEST (TemplateSaveFlow, PickedStateTakesTheCurrentSoundBeforeTheWrite)
{
    SaveRun r (2);
    auto& p = *r.f.processor;
    juce::String error;
    ASSERT_TRUE (p.storeState ("Calm", error)) << error;
    // A stored state would otherwise start the Core answer on, and the template would be written
    // as VC-Dawn/VC-Dawn.vtp, not at the path read below.
    p.setTemplateKindSettled (true);
    // The tempo changes after Calm was stored, so finding 97 in the file shows that picking Calm
    // stored the current sound into it again.
    ProcessorTest::setPlain (p, "generativeTempo", 97.0f);
    r.run ({ "saveAs", "choose Dawn", "pick Calm", "answer 1" });
    const auto json = readSaved (r.lib.templates.getChildFile ("Dawn/Dawn.vtp"));
    const auto* states = json.getProperty ("states", {}).getArray();
    ASSERT_TRUE (states != nullptr && states->size() == 1);
    EXPECT_NEAR ((double) (*states)[0].getProperty ("tempoBpm", 0.0), 97.0, 0.01) << juce::JSON::toString ((*states)[0]);
}

TEST (TemplateSaveFlow, AnswersAfterTheFlowWentDoNothing)
{
    // The scripts stop with something different open: the chooser, the save question, the
    // overwrite question and the error about a taken name.
    for (const auto* steps : { "saveAs", "saveAs|choose Dawn", "save", "saveAs|choose Dawn|answer 1" })
    {
        SCOPED_TRACE (steps);
        SaveRun r (2);
        juce::String error;
        // A template open from its own folder makes Ctrl+S ask about overwriting instead of
        // opening the chooser.
        if (juce::String (steps) == "save")
            ASSERT_TRUE (r.f.processor->openTemplateFile (r.lib.add ("Dawn/Dawn.vtp", 2), error, true));
        // Core turns Dawn into VC-Dawn, whose folder is already there, so answering 1 ends in the
        // error alert and not in a saved file.
        if (juce::String (steps).endsWith ("answer 1"))
            r.lib.templates.getChildFile ("VC-Dawn").createDirectory(), r.f.processor->setTemplateGameAudio (true);
        r.run (juce::StringArray::fromTokens (steps, "|", ""));
        const auto filesBefore = r.templateFiles();
        // Destroying the flow must also close its open alerts, which the seam then records as
        // answered.
        r.f.flow.reset();
        for (size_t i = 0; i < r.f.seam.alerts.size(); ++i)
        {
            EXPECT_TRUE (r.f.seam.alerts[i].answered) << "an alert was left open";
            // Answers once more with 1, the result that saves, as a callback arriving late would;
            // it must neither touch the destroyed flow nor write.
            r.f.seam.answerAlert (i, 1);
        }
        // The choosers get a late answer too, naming a new file. Had it been acted on, a template
        // called Late could turn up in the list compared below.
        for (size_t i = 0; i < r.f.seam.choosers.size(); ++i)
            r.f.seam.answerChooser (i, { r.lib.templates.getChildFile ("Late") });
        EXPECT_EQ (r.templateFiles(), filesBefore);
    }
}
