#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

// An automation take belongs to the template it was started on: when another template replaced
// that one before the take's end (opened, new, reset to its file, restored from a host's state),
// the take writes no lane into the new one, even where the new template has a part of that index.
TEST (ProcessorAutomationTake, ATakeWhoseTemplateWasReplacedWritesNoLane)
{
    const auto demo = juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp");
    juce::MemoryBlock hostState;
    withParts (2)->getStateInformation (hostState);

    struct Case
    {
        const char* name;
        std::function<void (VeskSamplerAudioProcessor&)> replace;
    };
    const Case cases[] = {
        { "open", [&] (VeskSamplerAudioProcessor& p) { juce::String e; EXPECT_TRUE (p.openTemplateFile (demo, e, false)) << e; } },
        { "new", [] (VeskSamplerAudioProcessor& p)
          {
              p.newTemplate();
              const VeskSamplerAudioProcessor::EngineEditScope scope (p);
              p.getEngine().addPart();
          } },
        { "reset", [] (VeskSamplerAudioProcessor& p)
          {
              p.markTemplateSaved();
              juce::String e;
              EXPECT_TRUE (p.resetTemplate (e)) << e;
          } },
        { "host state", [&] (VeskSamplerAudioProcessor& p) { p.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
    };

    // A take on the demo's first part that moves the cutoff over 4 s of the wall clock; replace
    // runs before its end. True when the take changed the first part's cutoff lane.
    const auto takeChangesTheLane = [&] (const std::function<void (VeskSamplerAudioProcessor&)>& replace)
    {
        auto p = std::make_unique<VeskSamplerAudioProcessor>();
        juce::String error;
        EXPECT_TRUE (p->openTemplateFile (demo, error, false)) << error;
        p->selectPart (0);
        double now = 1000.0;
        p->setMillisecondClock ([&now] { return now; });

        p->startAutomationRecording();
        for (int i = 1; i <= 20; ++i)
        {
            now += 200.0;
            setPlain (*p, ParamIds::filterCutoff, 200.0f + 300.0f * (float) i);
        }
        if (replace)
            replace (*p);
        EXPECT_GT (p->getPartCount(), 0);
        const auto before = p->getAutomationLane (0, AutomationTarget::Cutoff);
        now += 200.0;
        p->stopAutomationRecording();
        EXPECT_FALSE (p->isRecordingAutomation());
        return p->getAutomationLane (0, AutomationTarget::Cutoff) != before;
    };

    for (const auto& c : cases)
        EXPECT_FALSE (takeChangesTheLane (c.replace)) << c.name;

    // The same take on a template left in place writes its lane.
    EXPECT_TRUE (takeChangesTheLane ({}));
}
