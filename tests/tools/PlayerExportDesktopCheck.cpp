// The export to the companion player on a real desktop, for player_export_desktop.sh to drive
// with xdotool: at the start the export of a one-part template named "Desk Song" opens the
// framework's save dialog; the script answers it with Return, sees the progress window go and the
// result alert come, and closes it. When the file "quit" appears in the folder named by the
// argument, the program prints whether the package is on the desktop and ends.
#include "TestApplication.h"
#include "editor/tools/PlayerExportFlow.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <iostream>

namespace
{
class ExportCheckApp : public TestApplication, private juce::Timer
{
public:
    ExportCheckApp() : TestApplication ("Player Export Desktop Check") {}

    void initialise (const juce::String&) override
    {
        control = juce::File (getCommandLineParameterArray()[0]);
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).createDirectory();

        // An instrument as far as the package cares: the tag, then a body.
        const auto instrument = control.getChildFile ("Piano.vin");
        instrument.replaceWithText ("VESKGIN1zones");

        processor = std::make_unique<VeskSamplerAudioProcessor>();
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
            processor->getEngine().addPart();
            processor->getEngine().setTemplateName ("Desk Song");
        }
        processor->getTemplateSession().setChannelInstrumentPath (processor->getEngine().tmpl->parts[0].midiChannel,
                                                                  instrument.getFullPathName());
        flow = std::make_unique<PlayerExportFlow> (*processor, vesk::realDialogSeam());
        flow->exportToVeskPlayer();
        startTimer (100);
    }

    void shutdown() override
    {
        flow = nullptr;
        processor = nullptr;
        VeskLibrary::waitForSeeding (true);
    }

private:
    void timerCallback() override
    {
        if (! control.getChildFile ("quit").exists())
            return;
        stopTimer();
        const auto package = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Desk Song.veskpack");
        std::cout << "package on the desktop: " << (package.getSize() > 0 ? "yes" : "no") << std::endl;
        quit();
    }

    juce::File control;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<PlayerExportFlow> flow;
};
} // namespace

START_JUCE_APPLICATION (ExportCheckApp)
