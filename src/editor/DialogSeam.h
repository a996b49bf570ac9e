#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vesk
{

// What a file chooser is asked to show. The editor keeps the chooser itself (one at a time), so the seam
// builds it into the holder it is given.
struct ChooserRequest
{
    juce::String title;
    juce::File startFile;
    juce::String patterns;
    int flags = 0;                 // juce::FileBrowserComponent flags
    bool useNativeDialog = true;   // on Linux the framework's own dialog stands in when no native one exists
    juce::FilePreviewComponent* previewComponent = nullptr; // shown beside the list; only the framework's dialog shows it
};

// What an alert shows; `makeAlertWindow` builds it. Flows that need fields or custom components add them to
// the built window before handing it to the seam.
struct AlertRequest
{
    struct Button
    {
        juce::String text;
        int result = 0;
        juce::KeyPress key1 {}, key2 {};
    };

    juce::String title, message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<Button> buttons;
    juce::Component* associatedComponent = nullptr;   // the alert centres on it
};

// The usual two-button and one-button shapes: Return presses the first, Escape the last.
AlertRequest::Button returnButton (const juce::String& text, int result);
AlertRequest::Button escapeButton (const juce::String& text, int result);

std::unique_ptr<juce::AlertWindow> makeAlertWindow (const AlertRequest& request);

// Every chooser, alert, menu and delayed call of the editor's flows goes through one of these, so that a test
// can see each request and answer it when it likes, and nothing waits on a real clock. The real seam is
// `realDialogSeam`; tests use their own recording one.
class DialogSeam
{
public:
    virtual ~DialogSeam() = default;

    using ChooserDone = std::function<void (const juce::Array<juce::File>& results)>;   // empty on cancel
    using ResultDone = std::function<void (int result)>;

    // Builds the chooser into `holder` (replacing one still open) and launches it.
    virtual void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const ChooserRequest& request,
                                ChooserDone done) = 0;

    // Shows the alert modally; it is deleted when dismissed, after `done` got the pressed button's result
    // (0 for Escape or a close without a button). The returned pointer lets an owner dismiss it early.
    virtual juce::Component::SafePointer<juce::AlertWindow> showAlert (std::unique_ptr<juce::AlertWindow> alert,
                                                                       const AlertRequest& request,
                                                                       ResultDone done) = 0;

    // Ends an alert still open as if it had been closed without a button: its `done` runs with 0 (later, on
    // the message loop, for a real one), then it is deleted. An owner calls it before it goes.
    virtual void dismissAlert (juce::Component::SafePointer<juce::AlertWindow>& alert) = 0;

    // Shows the menu; `done` gets the chosen item's id, 0 when dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, ResultDone done) = 0;

    // Shows the file in the system's file browser (on Linux its folder opens).
    virtual void revealFile (const juce::File& file) = 0;

    // The clock the flows' waits and pulses read, and a call after a delay on the message thread.
    virtual double nowMilliseconds() = 0;
    virtual void callAfter (int milliseconds, std::function<void()> call) = 0;
};

DialogSeam& realDialogSeam();

// Builds a chooser from a request, not launched.
std::unique_ptr<juce::FileChooser> makeFileChooser (const ChooserRequest& request);

} // namespace vesk
