// Runs the standalone program's application object with the command line it is given, waits for
// the first alert to show and prints its title and message ("no alert" when none comes within
// 30 seconds), then quits. The command-line script compares what it prints.
#include "standalone/VeskStandaloneApp.h"

#include <iostream>

class NoticeCheckApp : public VeskStandaloneApp, private juce::Timer
{
public:
    void initialise (const juce::String& commandLine) override
    {
        VeskStandaloneApp::initialise (commandLine);
        startTimer (100);
    }

private:
    void timerCallback() override
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (alert->isShowing())
                    return finish (alert->getDescription());

        if (++ticks >= 300)
            finish ("no alert");
    }

    void finish (const juce::String& seen)
    {
        stopTimer();
        std::cout << seen << std::endl;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::Timer::callAfterDelay (200, [this] { finishQuit(); });
    }

    int ticks = 0;
};

START_JUCE_APPLICATION (NoticeCheckApp)
