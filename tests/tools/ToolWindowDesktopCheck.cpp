// The editor with its States window on a real desktop, for tool_window_desktop.sh to drive with
// xdotool and wmctrl. Runs as the standalone program or as a plug-in inside a host, as its
// argument says ("standalone" or "vst3"). The editor is the window "VESK Editor"; "States..."
// opens at the start and again each time the file "open" appears in the folder named by the
// second argument. When the file "quit" appears, the program prints the template's state names
// and whether a States window is still open, and ends.
#include "TestApplication.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "library/VeskLibrary.h"

#include <iostream>

namespace
{
class DesktopCheckApp : public TestApplication, private juce::Timer
{
public:
    DesktopCheckApp() : TestApplication ("Tool Window Desktop Check") {}

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = args[0] == "standalone"
                                                                       ? juce::AudioProcessor::wrapperType_Standalone
                                                                       : juce::AudioProcessor::wrapperType_VST3;
        control = juce::File (args[1]);

        processor = std::make_unique<VeskSamplerAudioProcessor>();
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
            processor->getEngine().addPart();
            processor->getEngine().addPart();
        }
        editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor);
        editor->setName ("VESK Editor");
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
        editor->setVisible (true);
        editor->showStatesDialog();
        startTimer (100);
    }

    void shutdown() override
    {
        editor = nullptr;
        processor = nullptr;
        VeskLibrary::waitForSeeding (true);
    }

private:
    void timerCallback() override
    {
        const auto open = control.getChildFile ("open");
        if (open.existsAsFile())
        {
            open.deleteFile();
            editor->showStatesDialog();
            control.getChildFile ("opened").create();
        }

        if (control.getChildFile ("quit").exists())
        {
            stopTimer();
            juce::StringArray names;
            for (const auto& state : processor->getEngine().tmpl->states)
                names.add (state.name);
            int windows = 0;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                windows += dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
            std::cout << "states: " << names.joinIntoString (",") << "\n"
                      << "tool windows open: " << windows << std::endl;
            quit();
        }
    }

    juce::File control;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;
};
} // namespace

START_JUCE_APPLICATION (DesktopCheckApp)
