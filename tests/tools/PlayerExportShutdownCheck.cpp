// Starts a large export to the companion player the way the editor does, then deletes the flow
// (the editor) and the processor and shuts the framework down while the package is still being
// written, as a host does when it releases the last plug-in instance. The job must be stopped and
// waited for at the shutdown: no result is told, no package and no ".partial" file are left.
// Prints what happened and exits with 0 when it went so.
#include "editor/RecordingDialogSeam.h"
#include "editor/tools/PlayerExportFlow.h"
#include "editor/tools/PlayerExportJob.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <iostream>

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("export-check");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto target = folder.getChildFile ("Late.veskpack");

    // Instruments as far as the package cares: the tag, then random bytes that do not compress.
    juce::Random random (5);
    juce::Array<juce::File> instruments;
    for (int i = 0; i < 6; ++i)
    {
        juce::MemoryBlock body (16 * 1024 * 1024);
        random.fillBitsRandomly (body.getData(), body.getSize());
        juce::MemoryOutputStream bytes;
        bytes.write ("VESKGIN1", 8);
        bytes << body;
        const auto file = folder.getChildFile ("Noise " + juce::String (i) + ".vin");
        file.replaceWithData (bytes.getData(), bytes.getDataSize());
        instruments.add (file);
    }

    TestSupport::RecordingDialogSeam seam; // outlives the framework, as the real seam does
    bool runningAtShutdown = false;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        {
            auto processor = std::make_unique<VeskSamplerAudioProcessor>();
            {
                const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
                for (int i = 0; i < instruments.size(); ++i)
                    processor->getEngine().addPart();
            }
            for (int i = 0; i < instruments.size(); ++i)
                processor->getTemplateSession().setChannelInstrumentPath (processor->getEngine().tmpl->parts[(size_t) i].midiChannel,
                                                                          instruments[i].getFullPathName());

            auto flow = std::make_unique<PlayerExportFlow> (*processor, seam);
            flow->exportToVeskPlayer();
            if (! seam.choosers.empty())
                seam.answerChooser (0, { target });
            ToolWindowTest::pumpPending();

            flow = nullptr;
            processor = nullptr;
            ToolWindowTest::pumpPending();
            runningAtShutdown = PlayerExportJob::runningJobs() == 1;
        }
        VeskLibrary::waitForSeeding (true);
    }

    const auto noReport = seam.alerts.empty();
    const auto nothingLeft = ! target.exists() && ! target.getSiblingFile ("Late.veskpack.partial").exists();
    std::cout << "Export running at shutdown: " << (runningAtShutdown ? "yes" : "no") << "\n"
              << "No result told: " << (noReport ? "yes" : "no") << "\n"
              << "No package or partial file left: " << (nothingLeft ? "yes" : "no") << "\n";
    folder.deleteRecursively();
    const bool ok = runningAtShutdown && noReport && nothingLeft;
    std::cout << (ok ? "ok" : "FAILED") << std::endl;
    return ok ? 0 : 1;
}
