/*
 * Turns plain request structs into JUCE alerts and file choosers, and implements the DialogSeam
 * interface that puts them on screen. A chooser is built and launched in one step, while an alert
 * is built first, so a caller can add fields to it before passing it to showAlert. Results come
 * back later through callbacks, which may be empty. The real seam holds no state: an open chooser
 * belongs to the caller's holder, and a shown alert to JUCE's modal handling.
 */
#include "DialogSeam.h"

#include "editor/WindowPlaceHints.h"

namespace vesk
{

AlertRequest::Button returnButton (const juce::String& text, int result)
{
    return { text, result, juce::KeyPress (juce::KeyPress::returnKey), {} };
}

AlertRequest::Button escapeButton (const juce::String& text, int result)
{
    return { text, result, juce::KeyPress (juce::KeyPress::escapeKey), {} };
}

std::unique_ptr<juce::AlertWindow> makeAlertWindow (const AlertRequest& request)
{
    auto alert = std::make_unique<juce::AlertWindow> (request.title, request.message, request.icon,
                                                      request.associatedComponent);
    for (const auto& button : request.buttons)
        alert->addButton (button.text, button.result, button.key1, button.key2);
    return alert;
}

std::unique_ptr<juce::FileChooser> makeFileChooser (const ChooserRequest& request)
{
    return std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns,
                                                request.useNativeDialog);
}

namespace
{
class RealDialogSeam final : public DialogSeam
{
public:
    void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const ChooserRequest& request,
                        ChooserDone done) override
    {
        // The assignment destroys a chooser still in the holder, which closes it. The new one has
        // to stay in the holder until it answers, since destroying it drops the callback.
        holder = makeFileChooser (request);
        // The chooser's owner deletes it to close it; the framework then calls nothing.
        holder->launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& chooser)
        {
            if (done)
                done (chooser.getResults());
        }, request.previewComponent);
    }

    juce::Component::SafePointer<juce::AlertWindow> showAlert (std::unique_ptr<juce::AlertWindow> alert,
                                                               const AlertRequest&, ResultDone done) override
    {
        // Taken before ownership is released. It turns null by itself when the alert is deleted,
        // so neither this method nor the caller is left with a dangling pointer.
        juce::Component::SafePointer<juce::AlertWindow> shown (alert.get());
        // Over a window kept above the others (the import results window), or it opens under it.
        // Asked for once the alert shows: setting the framework's own flag first would make the
        // window anew, without the place it was centred at, and the window manager would put it
        // where it liked.
        WindowPlaceHints::keepUntilManaged();
        const auto keepAbove = anyWindowKeptAbove();
        // From here the alert belongs to the modal manager: the last argument has it deleted on
        // dismissal, hence release() and the null check below.
        alert.release()->enterModalState (true, juce::ModalCallbackFunction::create ([done = std::move (done)] (int result)
        {
            if (done)
                done (result);
        }), true);
        if (keepAbove && shown != nullptr)
            keepAboveWhileOurs (*shown, ForegroundOwner::ours);
        return shown;
    }

    void dismissAlert (juce::Component::SafePointer<juce::AlertWindow>& alert) override
    {
        if (auto* shown = alert.getComponent())
        {
            // Passing false also counts an alert covered by another modal one. A modal alert is
            // ended with 0 and deleted by the modal manager, whereas one that is not modal has no
            // such owner and is deleted here.
            if (shown->isCurrentlyModal (false))
                shown->exitModalState (0);
            else
                delete shown;
        }
        // Clears the caller's pointer at once, although a modal alert is deleted later, so a
        // second dismissal does nothing.
        alert = nullptr;
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, ResultDone done) override
    {
        juce::PopupMenu shown (menu);
        shown.showMenuAsync (options, [done = std::move (done)] (int result)
        {
            if (done)
                done (result);
        });
    }

    void revealFile (const juce::File& file) override { file.revealToUser(); }

    double nowMilliseconds() override { return juce::Time::getMillisecondCounterHiRes(); }

    void callAfter (int milliseconds, std::function<void()> call) override
    {
        juce::Timer::callAfterDelay (milliseconds, std::move (call));
    }
};
} // namespace

DialogSeam& realDialogSeam()
{
    static RealDialogSeam seam;
    return seam;
}

} // namespace vesk
