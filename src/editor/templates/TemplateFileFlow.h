#pragma once

#include "editor/DialogSeam.h"
#include "editor/templates/StateSavePicker.h"
#include "editor/templates/TemplateFadeWaiter.h"
#include "editor/templates/TemplateQuestions.h"

#include <functional>
#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;

// What the template flows need of the window that owns them.
class TemplateFlowHost
{
public:
    virtual ~TemplateFlowHost() = default;

    // The component alerts centre on, and the one the template menu opens under.
    virtual juce::Component* dialogParent() = 0;
    virtual juce::Component* templateMenuTarget() { return dialogParent(); }

    // False after it has asked the user to set the library up.
    virtual bool requireVeskLibrary() = 0;

    virtual void updateWindowTitle() {}
    virtual void updateTempoBlink() {}
    virtual void updateInstrumentStatusLabel() {}
    virtual void setPartView (int /*partView*/) {}
    virtual void setGenerativeSection (int /*section*/) {}
    virtual void refreshTabButtons() {}
    virtual void clearMidiKeyTaken() {}
    virtual void syncPlayStopButton() {}
    virtual void reportSkippedAutoMapFiles (const juce::StringArray& /*files*/) {}

    // The template menu's other windows and jobs.
    virtual void exportToVeskPlayer() {}
    virtual void showLoudnessWindow() {}
    virtual void showStatesDialog() {}
    virtual void showCheckTemplateWindow() {}
};

// The editor's whole-template flows: the template menu, loading (with the preload and the fade),
// saving, New Template, Reset and the guard before unsaved changes are thrown away. Every chooser,
// alert and menu goes through the seam; every answer that arrives after this flow is gone does
// nothing. The owner keeps it for as long as its window.
class TemplateFileFlow
{
public:
    TemplateFileFlow (VeskSamplerAudioProcessor& processor, TemplateFlowHost& host,
                      vesk::DialogSeam& seam = vesk::realDialogSeam());
    ~TemplateFileFlow();

    //==============================================================================================
    // The menu.
    void showTemplateMenu();
    void handleTemplateMenuResult (int id, const std::vector<juce::String>& moodMenuFiles,
                                   const juce::StringArray& recentFiles);

    //==============================================================================================
    // New, Reset and the guard.
    void confirmDiscardUnsavedChangesThen (std::function<void()> action);
    void askNewTemplateKind();
    void startNewTemplate (bool coreKind);
    void resetGenerativeTemplate();

    //==============================================================================================
    // Loading.
    void chooseGenerativeTemplate();
    void loadTemplateFile (const juce::File& file, bool preloadFirst);
    void loadTemplateNow (const juce::File& file);
    void askTempoChoiceIfNeeded();
    static juce::String formatBpm (double bpm);

    // Non-empty while a change waits: the name of the template it will open.
    const juce::String& getPendingTemplateName() const noexcept { return pendingTemplateName; }
    TemplateFadeWaiter& getTemplateFadeWaiter() noexcept { return templateFadeWaiter; }

    //==============================================================================================
    // Saving.
    void saveTemplateShortcut();
    void chooseSaveTemplateLocation (bool askQuestions);
    void launchSaveTemplateChooser (bool askQuestions);

    struct RenameResult
    {
        juce::File target;
        bool allowed = true;
    };
    RenameResult renameTemplateForKind (const juce::File& file, bool coreKind, bool samplerChosen);
    static juce::File coreTemplateFile (const juce::File& file);
    bool saveIntoChosenState (const StateSaveChoice& choice);
    void saveTemplateTo (const juce::File& file);

    //==============================================================================================
    // The questions, as the flows ask them (see TemplateQuestions).
    void askTemplateType (const juce::String& title, const juce::String& question, bool coreNow,
                          std::function<void (int)> done);
    void showMoodsDialog (const juce::String& title, const juce::String& message,
                          const std::vector<TemplateQuestions::Button>& buttons, TemplateQuestions::MoodsDone done,
                          bool askGameAudio);

private:
    using Weak = juce::WeakReference<TemplateFileFlow>;

    void showAlert (const vesk::AlertRequest& request, vesk::DialogSeam::ResultDone done);
    void showWarning (const juce::String& title, const juce::String& message);
    void keep (TemplateQuestions::AlertPointer alert);
    void saveAfterChooser (const juce::File& chosen, const juce::File& target);
    void showPartZero();
    void cancelWaitingChange();

    VeskSamplerAudioProcessor& processor;
    TemplateFlowHost& host;
    vesk::DialogSeam& seam;

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::vector<TemplateQuestions::AlertPointer> openAlerts;
    juce::String pendingTemplateName;
    TemplateFadeWaiter templateFadeWaiter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TemplateFileFlow)
    JUCE_DECLARE_NON_COPYABLE (TemplateFileFlow)
};
