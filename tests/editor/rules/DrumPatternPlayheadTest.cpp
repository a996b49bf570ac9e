#include "editor/rules/DrumPatternTestSupport.h"

#include "processor/ProcessorTestSupport.h"

#include <cmath>

namespace
{
using namespace DrumPatternTest;

// The step the panel draws its playhead column on: the first whose gap left of the cell is lit
// (a column rounded to whole pixels may also cover the next cell's gap, but no other).
int drawnPlayhead (Rig& rig)
{
    const auto image = rig.panel->createComponentSnapshot (rig.panel->getLocalBounds(), true);
    const auto g = rig.panel->grid();
    int found = -1;
    for (int i = 0; i < 16; ++i)
        if (image.getPixelAt (g.cellLeft (i), g.rowTop (0) + 10).getAlpha() > 0)
        {
            if (found < 0)
                found = i;
            else
                EXPECT_EQ (i, found + 1) << "two playhead columns";
        }
    return found;
}

// Blocks rendered on their own thread while the panel's timer runs: the playhead is the step the
// published position is in, at the part's step size and clock division.
TEST (DrumPatternPlayhead, FollowsThePublishedPositionAndGoesAfterStop)
{
    struct Case
    {
        const char* what;
        int resolution;
        float clockDivision; // the parameter's item: "/4", "/2 (Cut Time)", "x1", "x2", "x4"
        double beats;
        double multiplier;
    };
    const Case cases[] { { "1/16 at x1", 2, 2.0f, 0.25, 1.0 }, { "1/8 triplet at x2", 4, 3.0f, 1.0 / 3.0, 2.0 },
                         { "1/16 at /2", 2, 1.0f, 0.25, 0.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        rig.processor->setPartDrumSettings (drumPart, 16, c.resolution, 0.0f, 1);
        ProcessorTest::setPlain (*rig.processor, ParamIds::clockDiv, c.clockDivision);
        rig.panel->timerCallback();
        EXPECT_EQ (drawnPlayhead (rig), -1);

        rig.processor->setPlaying (true);
        {
            ProcessorTest::FakeAudioThread audio (*rig.processor, 256);
            for (int i = 0; i < 40; ++i)
            {
                audio.waitForBlocks (5);
                rig.panel->timerCallback();
            }
            audio.join();
        }

        const auto& engine = rig.processor->getEngine();
        rig.panel->timerCallback();
        const auto samplesPerStep = c.beats * 60.0 / (c.multiplier * engine.currentTempo()) * engine.sampleRate;
        const auto expected = (int) ((juce::int64) std::floor ((double) engine.playPosition() / samplesPerStep) % 16);
        EXPECT_GT (engine.playPosition(), 0);
        EXPECT_EQ (drawnPlayhead (rig), expected) << "position " << engine.playPosition();

        rig.processor->setPlaying (false);
        rig.panel->timerCallback();
        EXPECT_EQ (drawnPlayhead (rig), -1);
    }
}
} // namespace
