// Runs the standalone program's application object with a modal dialog open and asks it to quit,
// as the desktop does when the window's close button or the session ends. Prints what happened
// and exits with 0 when the quit went as it should: the state saved on each attempt, the dialog
// dismissed by the first, and the quit completed by the next, on a later turn of the loop.
#include "standalone/VeskStandaloneApp.h"

#include <iostream>

class QuitCheckApp : public VeskStandaloneApp
{
public:
    void initialise (const juce::String& commandLine) override
    {
        VeskStandaloneApp::initialise (commandLine);

        dialog = new juce::AlertWindow ("Still open", "A dialog left open when the quit comes.", juce::MessageBoxIconType::NoIcon);
        dialog->addButton ("OK", 1);
        dialog->enterModalState (true, nullptr, true);

        juce::Timer::callAfterDelay (500, [this]
        {
            dialogWasModal = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
            firstAttempt = juce::Time::getMillisecondCounterHiRes();
            systemRequestedQuit();
        });
        // A quit that never comes ends the check as a failure (a bound that only catches a hang).
        juce::Timer::callAfterDelay (60000, [this] { report (false); });
    }

    void saveState() override
    {
        saves.push_back (juce::Time::getMillisecondCounterHiRes());
        VeskStandaloneApp::saveState();
    }

    void finishQuit() override
    {
        report (true);
        VeskStandaloneApp::finishQuit();
    }

private:
    void report (bool quitCame)
    {
        if (reported)
            return;
        reported = true;

        const auto delay = quitCame ? juce::Time::getMillisecondCounterHiRes() - firstAttempt : -1.0;
        std::cout << "dialog modal before the quit: " << (dialogWasModal ? "yes" : "no") << "\n"
                  << "dialog gone: " << (dialog == nullptr ? "yes" : "no") << "\n"
                  << "state saves: " << saves.size() << "\n"
                  << "quit after: " << juce::roundToInt (delay) << " ms\n";

        // Two attempts, each saving first: the first dismissed the dialog, the quit came with the
        // second, on a later turn of the loop. (The retry waits about 100 ms, but the framework's
        // timers may run a little early or, on a busy machine, much later: no time is asked of it.)
        const auto savedBeforeEachAttempt = saves.size() == 2 && saves[0] >= firstAttempt && saves[1] > saves[0];
        const auto ok = quitCame && dialogWasModal && dialog == nullptr && savedBeforeEachAttempt;
        std::cout << (ok ? "ok" : "FAILED") << std::endl;
        setApplicationReturnValue (ok ? 0 : 1);
        if (! quitCame)
            quit();
    }

    juce::Component::SafePointer<juce::AlertWindow> dialog;
    std::vector<double> saves;
    double firstAttempt = 0.0;
    bool dialogWasModal = false, reported = false;
};

START_JUCE_APPLICATION (QuitCheckApp)
