// The import results window beside a main window on a real desktop, for import_window_front.sh
// to drive with xdotool: every 250 ms, as the editor's poll does, the results window is kept
// above the others exactly while this process owns the foreground window. The pending import is
// one file, the WAV named by the first argument, on C4. When the file "quit" appears in the folder
// named by the second argument, the program ends.
#include "TestApplication.h"
#include "editor/ForegroundWindow.h"
#include "editor/instruments/ImportResultsDialogContent.h"
#include "editor/tools/ModelessToolWindow.h"
#include "library/AutoMapper.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <iostream>

namespace
{
class ImportWindowFrontApp : public TestApplication, private juce::Timer
{
public:
    ImportWindowFrontApp() : TestApplication ("Import Window Front Check") {}

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        control = juce::File (args[1]);

        processor = std::make_unique<VeskSamplerAudioProcessor>();
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
            processor->getEngine().addPart();
        }
        processor->selectPart (0);

        AutoMapping::FileResult result;
        result.file = juce::File (args[0]);
        result.nameNote = result.detectedNote = result.placedNote = result.autoNote = 60;
        result.status = result.autoStatus = 0;
        std::vector<AutoMapping::FileResult> results { result };
        processor->getSampler().installAutoMapped (processor->getSelectedPartChannel(),
                                                   AutoMapper::buildInstrument ("Import", results), results);

        mainWindow.setName ("VESK Editor");
        mainWindow.setBounds (100, 100, 900, 600);
        mainWindow.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        mainWindow.setVisible (true);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Auto-Map Import Results";
        options.content.setOwned (new ImportResultsDialogContent (*processor));
        options.useNativeTitleBar = true;
        options.resizable = true;
        resultsWindow = ModelessToolWindow::launch (options);
        startTimer (250);
    }

    void shutdown() override
    {
        delete resultsWindow.getComponent();
        mainWindow.removeFromDesktop();
        processor = nullptr;
    }

private:
    void timerCallback() override
    {
        if (auto* window = resultsWindow.getComponent())
            vesk::keepAboveWhileOurs (*window, vesk::systemForegroundOwner());

        if (control.getChildFile ("quit").exists())
        {
            stopTimer();
            std::cout << "results window open: " << (resultsWindow != nullptr ? 1 : 0) << std::endl;
            quit();
        }
    }

    juce::File control;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    juce::Component mainWindow;
    juce::Component::SafePointer<juce::Component> resultsWindow;
};
} // namespace

START_JUCE_APPLICATION (ImportWindowFrontApp)
