// The editor on a real desktop with its real dialogs, for auto_map_desktop.sh to drive with
// xdotool through an Auto-Map and the save into the library. The editor is the window
// "VESK Editor"; when the file "quit" appears in the folder named by the argument, the program
// prints whether the banner shows and each instrument of the library (file and name), and ends.
#include "TestApplication.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "library/VeskLibrary.h"
#include "sampler/InstrumentContainer.h"
#include "ui/widgets/SmallDisplays.h"

#include <iostream>

namespace
{
class DesktopCheckApp : public TestApplication, private juce::Timer
{
public:
    DesktopCheckApp() : TestApplication ("Auto-Map Desktop Check") {}

    void initialise (const juce::String&) override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        control = juce::File (getCommandLineParameterArray()[0]);

        processor = std::make_unique<VeskSamplerAudioProcessor>();
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
            processor->getEngine().addPart();
        }
        editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor);
        editor->setName ("VESK Editor");
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
        editor->setVisible (true);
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
        if (! control.getChildFile ("quit").exists())
            return;
        stopTimer();
        bool bannerShown = false;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* banner = dynamic_cast<ImportConfirmationBanner*> (child))
                    bannerShown = banner->isVisible();
                walk (*child);
            }
        };
        walk (*editor);
        std::cout << "banner shown: " << (bannerShown ? 1 : 0) << std::endl;
        for (const auto& entry : InstrumentContainer::listAvailable (VeskLibrary::instrumentsFolder()))
            std::cout << "saved: " << entry.file.getFileName() << " " << entry.name << std::endl;
        quit();
    }

    juce::File control;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;
};
} // namespace

START_JUCE_APPLICATION (DesktopCheckApp)
