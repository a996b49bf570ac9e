#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;

/*  The instrument menu and what it leads to that puts an instrument on the selected part: the
    library picker, the mapping-file chooser, the recent instruments, unloading, and loading a file
    with feedback (the red loading text, an alert on failure, the status refreshed afterwards).

    The editor owns one and forwards its button's click to showInstrumentMenu. Every menu, chooser
    and alert goes through the dialog seam; each answer reaches the flow only while it lives, and
    the alerts still open when it goes are dismissed. Message thread only.
*/
class InstrumentMenuFlow
{
public:
    // What the flow needs of the editor.
    struct Host
    {
        virtual ~Host() = default;
        // The instrument menu button: the menus open at it.
        virtual juce::Component* menuAnchor() = 0;
        // The editor's one chooser holder; each chooser replaces the one before.
        virtual std::unique_ptr<juce::FileChooser>& chooserHolder() = 0;
        // Makes sure the library has a location, prompting for one; false ends the flow silently.
        virtual bool requireVeskLibrary() = 0;
        // Shows a text on the instrument status label in a colour, without notification.
        virtual void setInstrumentStatusText (const juce::String& text, juce::Colour colour) = 0;
        virtual void updateInstrumentStatusLabel() = 0;
        virtual void chooseInstrumentFolder() = 0;
        virtual void deleteInstrument() = 0;
    };

    InstrumentMenuFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host);
    ~InstrumentMenuFlow();

    void showInstrumentMenu();

    // Carries out an item of a menu that showed these recent paths (0 does nothing).
    void handleInstrumentMenuResult (int result, const juce::StringArray& shownRecents);

    void showInstrumentPicker();
    void chooseInstrumentFile();
    void loadInstrumentFileWithFeedback (const juce::File& file);

private:
    void loadRecentWithFeedback (const juce::String& path);
    juce::PopupMenu::Options menuOptions();
    std::function<void (int)> whileAlive (std::function<void (int)> action);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (InstrumentMenuFlow)
};
