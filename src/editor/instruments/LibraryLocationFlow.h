#pragma once

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vesk
{

/*  Where the library lives: the check that every flow reading or writing the library makes first,
    the "Choose your VESK Library" prompt it shows when there is none, the folder chooser, and the
    set-up of the picked location with its report.

    The editor owns one and forwards to it; the chooser goes into the editor's one chooser holder,
    replacing whatever chooser was there. Every chooser and alert goes through the dialog seam, and
    nothing the flow started runs once it is gone: its destructor closes its alerts and a chooser of
    its own still open.
*/
class LibraryLocationFlow
{
public:
    // What the flow needs of the window it belongs to.
    class Host
    {
    public:
        virtual ~Host() = default;

        // The component the alerts centre on (the editor); may be null.
        virtual juce::Component* alertParent() = 0;

        // Shows the library root's full path as the logo's tooltip.
        virtual void showLibraryRoot (const juce::String& fullPath) = 0;
    };

    LibraryLocationFlow (DialogSeam& seam, std::unique_ptr<juce::FileChooser>& fileChooser, Host& host);
    ~LibraryLocationFlow();

    // True when the library is valid. Otherwise it shows the prompt (unless it is open already) and
    // returns false at once; the caller ends silently and the user starts again after choosing.
    bool requireVeskLibrary();

    // Opens the folder chooser and returns at once; a picked folder becomes the library's parent.
    void chooseVeskLibraryLocation();

    // For a newly opened window: with a valid library the logo shows its root at once; without one
    // the check runs 700 ms later, and not at all when the flow is gone by then.
    void scheduleLibraryCheck();

    // The prompt is open: a check now shows no second one.
    bool libraryPromptOpen() const { return libraryPromptShowing; }

    static constexpr int checkDelayMilliseconds = 700;

private:
    void libraryFolderChosen (const juce::Array<juce::File>& results);
    void report (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);
    juce::Component::SafePointer<juce::AlertWindow> show (const AlertRequest& request, DialogSeam::ResultDone done);

    DialogSeam& seam;
    std::unique_ptr<juce::FileChooser>& fileChooser;
    Host& host;

    bool libraryPromptShowing = false;
    juce::Component::SafePointer<juce::AlertWindow> prompt;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> reports;
    const juce::FileChooser* ownChooser = nullptr;   // the chooser this flow put in the holder

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryLocationFlow)
    JUCE_DECLARE_NON_COPYABLE (LibraryLocationFlow)
};

} // namespace vesk
