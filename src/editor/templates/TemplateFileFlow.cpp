/*
 * Handles the template menu, the guard for unsaved changes, New and Reset, and gives the load and
 * save flows their dialogs. A menu pick comes in as an id and is sent to a flow; loads and New
 * pass through the guard first. Dialogs answer later through callbacks, so the code after a call
 * that asks something runs before the answer. The wrappers here drop an answer once the flow is
 * gone, which is why the callbacks handed to them may capture plain this.
 */
#include "editor/templates/TemplateFileFlow.h"

#include "editor/templates/TemplateMenu.h"
#include "library/VeskLibrary.h"
#include "processor/VeskSamplerAudioProcessor.h"

// The callback runs when a waited change is done. Clearing the name comes before the title update,
// so the host no longer finds a pending template when it asks.
TemplateFileFlow::TemplateFileFlow (VeskSamplerAudioProcessor& p, TemplateFlowHost& h, vesk::DialogSeam& s)
    : processor (p), host (h), seam (s), templateFadeWaiter (p, s, [this]
      {
          pendingTemplateName.clear();
          host.updateWindowTitle();
          host.updateTempoBlink();
      })
{
}

TemplateFileFlow::~TemplateFileFlow()
{
    // Answers that arrive from here on find the flow gone.
    masterReference.clear();
    // cancel() drops the waiting action and doesn't call the finished callback, so the host isn't
    // called from here.
    templateFadeWaiter.cancel();
    for (auto& alert : openAlerts)
        seam.dismissAlert (alert);
    fileChooser.reset();
}

//==================================================================================================
void TemplateFileFlow::keep (TemplateQuestions::AlertPointer alert)
{
    // Entries that have turned null are swept out before each new one goes in, so the list doesn't
    // grow with every question asked.
    openAlerts.erase (std::remove_if (openAlerts.begin(), openAlerts.end(),
                                      [] (const TemplateQuestions::AlertPointer& a) { return a == nullptr; }),
                      openAlerts.end());
    openAlerts.push_back (alert);
}

// The request is copied to give it the host's parent component. Callers may pass an empty done
// when the answer doesn't matter, as showWarning() does.
void TemplateFileFlow::showAlert (const vesk::AlertRequest& request, vesk::DialogSeam::ResultDone done)
{
    auto withParent = request;
    withParent.associatedComponent = host.dialogParent();
    keep (seam.showAlert (vesk::makeAlertWindow (withParent), withParent,
                          [weak = Weak (this), done = std::move (done)] (int result)
    {
        if (weak != nullptr && done)
            done (result);
    }));
}

void TemplateFileFlow::showWarning (const juce::String& title, const juce::String& message)
{
    showAlert ({ title, message, juce::MessageBoxIconType::WarningIcon, { vesk::returnButton ("OK", 1) } }, {});
}

// The callers here read the result as 0 for cancelled, 1 for Sampler and 2 for Core.
void TemplateFileFlow::askTemplateType (const juce::String& title, const juce::String& question, bool coreNow,
                                        std::function<void (int)> done)
{
    keep (TemplateQuestions::askTemplateType (seam, host.dialogParent(), title, question, coreNow,
                                              [weak = Weak (this), done = std::move (done)] (int result)
    {
        if (weak != nullptr && done)
            done (result);
    }));
}

void TemplateFileFlow::showMoodsDialog (const juce::String& title, const juce::String& message,
                                        const std::vector<TemplateQuestions::Button>& buttons,
                                        TemplateQuestions::MoodsDone done, bool askGameAudio)
{
    keep (TemplateQuestions::showMoodsDialog (seam, host.dialogParent(), processor, title, message, buttons,
                                              [weak = Weak (this), done = std::move (done)] (int result, std::vector<juce::String> moods,
                                                                                             StateSaveChoice choice)
    {
        if (weak != nullptr && done)
            done (result, std::move (moods), choice);
    }, askGameAudio));
}

//==================================================================================================
void TemplateFileFlow::showTemplateMenu()
{
    if (! host.requireVeskLibrary())
        return;

    TemplateMenu::Inputs inputs;
    inputs.partCount = processor.getPartCount();
    inputs.recentTemplates = processor.getRecentTemplates();
    if (VeskLibrary::hasValidRoot())
        inputs.templatesFolder = VeskLibrary::templatesFolder();

    auto built = TemplateMenu::build (inputs);
    // The ids are only offsets into the file lists built for this menu, so those lists travel with
    // the callback. A pick then still means the file that was shown, even if the recent list
    // changes while the menu is open.
    seam.showMenu (built.menu, juce::PopupMenu::Options().withTargetComponent (host.templateMenuTarget()),
                   [weak = Weak (this), moodFiles = std::move (built.moodMenuFiles),
                    recentFiles = std::move (built.recentFiles)] (int id)
    {
        if (weak != nullptr)
            weak->handleTemplateMenuResult (id, moodFiles, recentFiles);
    });
}

void TemplateFileFlow::handleTemplateMenuResult (int id, const std::vector<juce::String>& moodMenuFiles,
                                                 const juce::StringArray& recentFiles)
{
    using namespace TemplateMenu;
    // Asks about unsaved changes first, then loads with a preload. The path is captured by value
    // because the answer can come long after this function has returned.
    const auto loadLater = [this] (const juce::String& path)
    {
        confirmDiscardUnsavedChangesThen ([weak = Weak (this), path]
        {
            if (weak != nullptr)
                weak->loadTemplateFile (juce::File (path), true);
        });
    };

    // Fixed commands are matched first and return from the switch; an id that isn't one of them
    // falls through to the file ranges below.
    switch (id)
    {
        case newTemplate:
            confirmDiscardUnsavedChangesThen ([weak = Weak (this)]
            {
                if (weak != nullptr)
                    weak->askNewTemplateKind();
            });
            return;
        case loadTemplate:   chooseGenerativeTemplate(); return;
        case saveTemplate:   saveTemplateShortcut(); return;
        case clearRecents:   processor.clearRecentTemplates(); return;
        case resetTemplate:  resetGenerativeTemplate(); return;
        case exportToPlayer: host.exportToVeskPlayer(); return;
        case loudness:       host.showLoudnessWindow(); return;
        case states:         host.showStatesDialog(); return;
        case checkTemplate:  host.showCheckTemplateWindow(); return;
        case saveTemplateAs: chooseSaveTemplateLocation (true); return;
        default: break;
    }

    // The id firstRecent + 2 opens recentFiles[2]. An id inside the range but past the end of the
    // list does nothing.
    if (id >= firstRecent && id <= lastRecent)
    {
        if (id - firstRecent < recentFiles.size())
            loadLater (recentFiles[id - firstRecent]);
    }
    else if (id >= firstMood && (size_t) (id - firstMood) < moodMenuFiles.size())
    {
        // Moods have no last id of their own; the length of the list is the upper bound.
        loadLater (moodMenuFiles[(size_t) (id - firstMood)]);
    }
}

//==================================================================================================
void TemplateFileFlow::confirmDiscardUnsavedChangesThen (std::function<void()> action)
{
    // With nothing to lose the action runs at once, inside this call. Otherwise it runs from the
    // alert's answer, so callers put everything that depends on it into the action.
    if (! processor.isTemplateModified())
    {
        if (action)
            action();
        return;
    }

    showAlert ({ "Unsaved changes", "This template has unsaved changes. Continuing will discard them. Continue?",
                 juce::MessageBoxIconType::WarningIcon,
                 { vesk::returnButton ("Discard Changes", 1), vesk::escapeButton ("Cancel", 0) } },
               [action = std::move (action)] (int result) mutable
    {
        // The action is taken out of the lambda before it runs, so it can't run twice. Cancel
        // gives 0 and leaves it unused.
        if (result != 0 && action)
            std::exchange (action, nullptr)();
    });
}

void TemplateFileFlow::askNewTemplateKind()
{
    askTemplateType ("New Template", "What are you making?", false, [this] (int result)
    {
        if (result != 0)
            startNewTemplate (result == 2);
    });
}

void TemplateFileFlow::cancelWaitingChange()
{
    // A change still waiting would open over the new work without asking: it is dropped.
    if (! templateFadeWaiter.isTimerRunning())
        return;
    templateFadeWaiter.cancel();
    // cancel() doesn't run the finished callback, so the name and the tempo blink are put right
    // here.
    pendingTemplateName.clear();
    host.updateTempoBlink();
}

// A waiting load is dropped before the new template is made, or it would replace it a moment
// later. The kind is set on the new template, and the host's views are refreshed last so that they
// show the finished result.
void TemplateFileFlow::startNewTemplate (bool coreKind)
{
    cancelWaitingChange();
    processor.newTemplate();
    // Either branch settles the kind, so a first save of this template needn't ask for it:
    // launchSaveTemplateChooser() looks at both flags.
    if (coreKind)
        processor.setTemplateGameAudio (true);
    else
        processor.setTemplateKindSettled (true);
    host.clearMidiKeyTaken();
    processor.commitEdit();
    host.syncPlayStopButton();
    host.setPartView (0);
    host.setGenerativeSection (0);
    host.refreshTabButtons();
    host.updateInstrumentStatusLabel();
    host.updateWindowTitle();
}

void TemplateFileFlow::resetGenerativeTemplate()
{
    showAlert ({ "Reset Template?",
                 "This reverts the template to how it was when it was last loaded or saved. Any changes since then "
                 "will be lost. Continue?",
                 juce::MessageBoxIconType::WarningIcon, { vesk::returnButton ("Reset", 1), vesk::escapeButton ("Cancel", 0) } },
               [this] (int result)
    {
        if (result == 0)
            return;
        // Done only after the user has agreed, so Cancel leaves a waiting load going.
        cancelWaitingChange();
        juce::String error;
        // On failure the error is shown and the views aren't switched to the first part.
        if (! processor.resetTemplate (error))
        {
            showWarning ("Couldn't reset template", error);
            return;
        }
        host.clearMidiKeyTaken();
        // The reloaded template's tempo is held over the DAW's when they differ by half a BPM.
        processor.holdTemplateTempoIfDifferent();
        host.updateInstrumentStatusLabel();
        host.updateWindowTitle();
        showPartZero();
    });
}

// View 1 is for a MIDI part, 2 for a drum part and 0 for the rest. MIDI is tested first and wins
// if both were true.
void TemplateFileFlow::showPartZero()
{
    host.setPartView (processor.isMidiPart (0) ? 1 : processor.isDrumPart (0) ? 2 : 0);
    host.refreshTabButtons();
}
