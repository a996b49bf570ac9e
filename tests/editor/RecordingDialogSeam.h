#pragma once

#include "editor/DialogSeam.h"

#include <algorithm>
#include <deque>

namespace TestSupport
{

// A dialog seam that shows nothing: it records each request and lets the test answer it later, and keeps a
// clock of its own that only moves when the test advances it.
class RecordingDialogSeam final : public vesk::DialogSeam
{
public:
    struct Chooser
    {
        vesk::ChooserRequest request;
        ChooserDone done;
        bool answered = false;
    };

    struct Alert
    {
        vesk::AlertRequest request;
        std::unique_ptr<juce::AlertWindow> window;   // built and kept, never shown: read its fields
        ResultDone done;
        bool answered = false, dismissed = false;
    };

    struct Menu
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        ResultDone done;
        bool answered = false;
    };

    std::deque<Chooser> choosers;
    std::deque<Alert> alerts;
    std::deque<Menu> menus;
    juce::Array<juce::File> revealed;

    void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const vesk::ChooserRequest& request,
                        ChooserDone done) override
    {
        holder = vesk::makeFileChooser (request);
        choosers.push_back ({ request, std::move (done) });
    }

    juce::Component::SafePointer<juce::AlertWindow> showAlert (std::unique_ptr<juce::AlertWindow> alert,
                                                               const vesk::AlertRequest& request,
                                                               ResultDone done) override
    {
        juce::Component::SafePointer<juce::AlertWindow> kept (alert.get());
        alerts.push_back ({ request, std::move (alert), std::move (done) });
        return kept;
    }

    void dismissAlert (juce::Component::SafePointer<juce::AlertWindow>& alert) override
    {
        for (auto& a : alerts)
            if (a.window != nullptr && a.window.get() == alert.getComponent())
            {
                a.dismissed = true;
                finish (a, 0);
            }
        alert = nullptr;
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, ResultDone done) override
    {
        menus.push_back ({ menu, options, std::move (done) });
    }

    void revealFile (const juce::File& file) override { revealed.add (file); }

    double nowMilliseconds() override { return now; }

    void callAfter (int milliseconds, std::function<void()> call) override
    {
        delayed.push_back ({ now + milliseconds, std::move (call) });
    }

    // Whose window a test says has the focus.
    vesk::ForegroundOwner foreground = vesk::ForegroundOwner::ours;
    vesk::ForegroundOwner foregroundOwner() override { return foreground; }

    // Moves the clock on and runs every delayed call that has come due, in time order.
    void advance (double milliseconds)
    {
        const auto end = now + milliseconds;
        for (;;)
        {
            auto due = std::min_element (delayed.begin(), delayed.end(),
                                         [] (const Delayed& a, const Delayed& b) { return a.at < b.at; });
            if (due == delayed.end() || due->at > end)
                break;
            now = std::max (now, due->at);
            auto call = std::move (due->call);
            delayed.erase (due);
            if (call)
                call();
        }
        now = end;
    }

    int pendingCalls() const { return (int) delayed.size(); }

    // Answers: the chosen files (none for a cancel), the pressed button's result, the chosen menu item's id.
    void answerChooser (size_t index, const juce::Array<juce::File>& results)
    {
        auto& c = choosers.at (index);
        c.answered = true;
        if (auto done = std::move (c.done))
            done (results);
    }

    void answerAlert (size_t index, int result) { finish (alerts.at (index), result); }

    void answerMenu (size_t index, int itemId)
    {
        auto& m = menus.at (index);
        m.answered = true;
        if (auto done = std::move (m.done))
            done (itemId);
    }

    Alert& lastAlert() { return alerts.back(); }
    Menu& lastMenu() { return menus.back(); }
    Chooser& lastChooser() { return choosers.back(); }

private:
    struct Delayed
    {
        double at;
        std::function<void()> call;
    };

    void finish (Alert& a, int result)
    {
        if (a.answered)
            return;
        a.answered = true;
        // As with a real modal alert, the answer runs while the window (and its fields) still exist, then
        // the window is deleted.
        if (auto done = std::move (a.done))
            done (result);
        a.window.reset();
    }

    double now = 0.0;
    std::vector<Delayed> delayed;
};

} // namespace TestSupport
