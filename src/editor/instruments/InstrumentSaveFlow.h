#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"
#include "editor/product/InstrumentNaming.h"
#include "sampler/InstrumentContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;

// The texts the save shows.
namespace InstrumentSaveTexts
{
juce::String progressMessage (const juce::String& name);
juce::String overwriteTitle (const juce::String& oldName);
juce::String overwriteQuestion (const juce::String& oldName);
} // namespace InstrumentSaveTexts

/*  Saving the auto-mapped instrument into the library: the menu (a new instrument, or over one
    already there), the overwrite picker, the name dialog, the overwrite question, the processor's
    save behind the modal "Saving Instrument" window, and the failure alert. When the failure
    alert closes while the processor still holds the import, the host brings back whichever of
    the results window and the banner started the save.

    The editor owns one and forwards its named methods to it. Every menu and alert goes through
    the dialog seam; closeAll (also run when the flow goes) dismisses what is still open, and an
    answer or a save that finishes afterwards reaches nothing. Message thread only.
*/
class InstrumentSaveFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        // The instrument menu button: the overwrite picker opens at it.
        virtual juce::Component* menuAnchor() = 0;
        // The open results window (null when none) and the banner: the save menu's places.
        virtual juce::Component* openImportResultsWindow() = 0;
        virtual juce::Component& importBannerComponent() = 0;
        virtual juce::Component* alertParent() = 0;
        virtual void askInstrumentNameThen (const juce::String& title, const juce::String& proposedName,
                                            NameInstrumentContinuation continuation) = 0;
        virtual void closeImportResultsWindow() = 0;
        virtual void updateInstrumentStatusLabel() = 0;
        virtual void restoreImportAfterFailedSave (const juce::File& folder, bool fromResultsWindow) = 0;
    };

    using Instruments = std::vector<InstrumentContainer::AvailableInstrument>;

    InstrumentSaveFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host);
    ~InstrumentSaveFlow();

    // The library's instruments are read once, here: none without a valid library root.
    void showAutoMapSaveOrOverwriteMenu (const juce::File& folder, juce::Component* anchor);
    void showOverwriteInstrumentPicker (const Instruments& instruments);
    void showSavingInstrumentProgress (const juce::String& message);
    void closeSavingInstrumentProgress();

    // Dismisses the progress window and every alert still open; their answers do nothing.
    void closeAll();

    juce::AlertWindow* getProgressWindow() const { return progressWindow.getComponent(); }

private:
    void saveAsNew (const juce::String& name, const juce::String& about, bool convert);
    void confirmOverwrite (const InstrumentContainer::AvailableInstrument& entry, const juce::String& name,
                           const juce::String& about, bool convert);
    std::function<void (bool, juce::String)> resultCallback();
    NameInstrumentContinuation whileAlive (NameInstrumentContinuation continuation);
    std::function<void (int)> whileAlive (std::function<void (int)> action);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    juce::File folder;
    bool fromResultsWindow = false;
    juce::Component::SafePointer<juce::AlertWindow> progressWindow;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (InstrumentSaveFlow)
};
