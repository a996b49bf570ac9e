#include <benchmark/benchmark.h>

#include "editor/tools/ArrangementGridContent.h"
#include "processor/VeskSamplerAudioProcessor.h"

// The Arrangement Grid repaints every 33 ms: one paint of the largest window (2400 x 900) with 15
// drum parts dense enough for 4000 preview notes each and a key/scale schedule of 500 changes with
// an inner loop, at the narrowest, the first and the widest zoom, near the start, 2,000 measures in
// and 40,000 measures in (a day of play). Arguments: pixels per measure, the measure in the middle,
// 1 to rebuild the preview at every paint (the view moved) or 0 to paint the same view again, and
// the parts' arrangement: 0 for the whole song, 1 for one measure on and one off (the most runs).
namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> denseTemplate (bool everyOtherMeasure)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        auto& engine = p->getEngine();
        for (int i = 0; i < 15; ++i)
        {
            engine.addPart();
            engine.setPartKind (i, PartKind::Drum, {});
            auto& part = engine.tmpl->parts[(size_t) i];
            if (everyOtherMeasure)
            {
                part.arrangeLengthMeasures = 1;
                part.arrangeRestMeasures = 1;
            }
            part.drumLanes.clear();
            for (int k = 0; k < 16; ++k)
            {
                DrumLane lane;
                lane.key = 36 + k;
                lane.velocities.fill (100);
                part.drumLanes.push_back (lane);
            }
        }
    }
    p->selectPart (0);

    KeyScaleList schedule;
    schedule.enabled = true;
    schedule.end = 1;
    schedule.innerLoop = true;
    schedule.loopBackMeasure = 3;
    schedule.loopRepeat = 2;
    for (int i = 0; i < 500; ++i)
    {
        KeyScaleChange change;
        KeyScaleChange::init (change);
        change.measure = 1 + i * 2;
        change.root = i % 12;
        change.mode = i % 32;
        change.section = 1 + i % 6;
        change.sectionNumber = i % 3;
        schedule.changes.push_back (change);
    }
    p->setKeyScaleSchedule (schedule);
    return p;
}

void arrangementGridPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = denseTemplate (state.range (3) != 0);
    ArrangementGridContent grid (*p);
    grid.setSize (2400, 900);
    grid.setMeasureWidth ((float) state.range (0));
    grid.setCursorMeasure ((int) state.range (1));
    grid.centreOnCursor();
    const auto rebuild = state.range (2) != 0;
    const auto start = grid.getScrollMeasures();

    juce::Image image (juce::Image::ARGB, 2400, 900, true);
    int paints = 0;
    for (auto _ : state)
    {
        if (rebuild)
            grid.setScrollMeasures (start + (float) (++paints % 2) * 0.01f);
        juce::Graphics g (image);
        grid.paint (g);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (arrangementGridPaint)
    ->ArgsProduct ({ { 6, 26, 400 }, { 1, 2000, 40000 }, { 1, 0 }, { 0, 1 } })
    ->ArgNames ({ "px", "measure", "rebuild", "runs" })
    ->Unit (benchmark::kMillisecond);
