#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"
#include "sampler/AutoMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ImportConfirmationBanner;
class VeskKeyboardComponent;
class VeskSamplerAudioProcessor;

// The texts and the one decision of an Auto-Map's outcome.
namespace AutoMapImportTexts
{
// A melodic import needs the results window when any file's name and audio disagree and the user
// has not placed it, or has placed it off the keyboard.
bool needsReview (const AutoMapping::Results& results);

// The banner's report: what was imported, the velocity layers a melodic import found (above one),
// and how many files were listed.
juce::String composeReport (const juce::String& folderName, bool drumKit, int velocityLayers, int listedFiles);

// The report with the note of the banner's pitch shift (none at 0).
juce::String withShift (const juce::String& report, int shift);

juce::String skippedFilesMessage (const juce::StringArray& files);
} // namespace AutoMapImportTexts

/*  Auto-Map from the editor: the folder chooser with its options panel, the start of the import
    on the processor, and what its outcome shows: the failure alert, the results window for a
    melodic import worth a look, or the confirmation banner with its report and pitch buttons.

    The editor owns one and forwards its named methods to it; the banner, the keyboard, the
    chooser holder, the options holder and the results window's pointer stay the editor's. Every
    chooser and alert goes through the dialog seam, and an answer or an import that finishes
    after the flow is gone reaches nothing. Message thread only.
*/
class AutoMapImportFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        // Makes sure the library has a location, prompting for one; false ends the flow silently.
        virtual bool requireVeskLibrary() = 0;
        virtual std::unique_ptr<juce::FileChooser>& chooserHolder() = 0;
        virtual void setInstrumentStatusText (const juce::String& text, juce::Colour colour) = 0;
        virtual void updateInstrumentStatusLabel() = 0;
        virtual void syncKeyboardToSelectedPart() = 0;
        virtual void keepImportWindowInFront() = 0;
        // The save menu at the anchor (null: the results window, else the banner).
        virtual void showAutoMapSaveOrOverwriteMenu (const juce::File& folder, juce::Component* anchor) = 0;
        // The component alerts and the results window centre on.
        virtual juce::Component* alertParent() = 0;
    };

    // What of the editor the flow works on.
    struct Parts
    {
        ImportConfirmationBanner& banner;
        VeskKeyboardComponent& keyboard;
        std::unique_ptr<juce::Component>& optionsHolder;
        juce::Component::SafePointer<juce::Component>& resultsWindow;
    };

    AutoMapImportFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host, Parts parts);
    ~AutoMapImportFlow();

    // The parent of the folder chosen last, shared by every editor of the process; empty at start.
    static juce::File& lastAutoMapFolder();

    void chooseInstrumentFolder();
    void finishAutoMapImport (const juce::File& folder, bool drumKit, bool ok, const juce::StringArray& skippedFiles,
                              const juce::StringArray& listedFiles, const juce::String& error);
    void updateImportBannerText (const juce::String& report);
    void adjustAutoMappedPitch (int semitones);
    void showImportResultsWindow (const juce::File& folder);
    void closeImportResultsWindow();
    void reportSkippedAutoMapFiles (const juce::StringArray& files);

    // After a save failed: while the processor still holds the import, the results window opens
    // again (for a save started there) or the banner comes back with its report and shift.
    void restoreAfterFailedSave (const juce::File& folder, bool fromResultsWindow);

    int getPitchShift() const noexcept { return pitchShift; }
    const juce::String& getReport() const noexcept { return report; }

private:
    void showBanner();
    void showAdjustPitchError (const juce::String& error);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    Parts parts;
    int pitchShift = 0;
    juce::String report;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (AutoMapImportFlow)
};
