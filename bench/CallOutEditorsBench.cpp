#include <benchmark/benchmark.h>

#include "editor/DialogSeam.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/KeyScaleArrangementEditor.h"
#include "processor/VeskSamplerAudioProcessor.h"

// The call-out editors on the message thread: the key/scale editor rebuilds all its rows after
// every edit and on every change made elsewhere, and a lane editor paints its graph whenever the
// lane or the play position moves. A long schedule or a lane read from a file with very many
// points must not stall the window.
namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> withOnePart()
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().addPart();
    }
    p->selectPart (0);
    return p;
}

KeyScaleList longSchedule (int changes)
{
    KeyScaleList list;
    for (int i = 0; i < changes; ++i)
    {
        KeyScaleChange change;
        KeyScaleChange::init (change);
        change.measure = 1 + i * 2;
        change.root = i % 12;
        change.mode = i % 32;
        list.changes.push_back (change);
    }
    return list;
}

void keyScaleRebuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = withOnePart();
    p->setKeyScaleSchedule (longSchedule ((int) state.range (0)));
    KeyScaleArrangementEditor editor (*p);
    for (auto _ : state)
    {
        editor.rebuildRows();
        benchmark::ClobberMemory();
    }
}

// One row edit as the user makes it: the rows read back, the commit with its undo step, and the
// rebuild the commit posts.
void keyScaleRowEdit (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = withOnePart();
    p->setKeyScaleSchedule (longSchedule ((int) state.range (0)));
    KeyScaleArrangementEditor editor (*p);
    int key = 0;
    for (auto _ : state)
    {
        editor.rows.back()->key.setSelectedId (1 + (++key % 12), juce::dontSendNotification);
        editor.readRows();
        editor.rebuildRows();
        benchmark::ClobberMemory();
    }
}

AutomationLane laneOf (int points)
{
    AutomationLane lane;
    lane.mode = AutomationLane::timeline;
    for (int i = 0; i < points; ++i)
        lane.points.push_back ({ 1.0f + (float) i * 0.01f, (float) (i % 7) / 6.0f });
    return lane;
}

// Opening the editor (rows for the points in view) and painting the graph once.
void laneEditorOpenAndPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = withOnePart();
    p->setAutomationLane (0, AutomationTarget::Cutoff, laneOf ((int) state.range (0)));
    juce::Image image (juce::Image::ARGB, 372, 130, true);
    for (auto _ : state)
    {
        AutomationLaneEditor editor (*p, 0, AutomationTarget::Cutoff, vesk::realDialogSeam());
        juce::Graphics g (image);
        editor.graph.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

// A repaint alone, as the playhead moves.
void laneGraphPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = withOnePart();
    p->setAutomationLane (0, AutomationTarget::Cutoff, laneOf ((int) state.range (0)));
    AutomationLaneEditor editor (*p, 0, AutomationTarget::Cutoff, vesk::realDialogSeam());
    juce::Image image (juce::Image::ARGB, 372, 130, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.graph.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
// One typed level as the user makes it: every row read back, the lane stored, and the refresh the
// commit posts.
void laneRowEdit (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = withOnePart();
    p->setAutomationLane (0, AutomationTarget::Cutoff, laneOf ((int) state.range (0)));
    AutomationLaneEditor editor (*p, 0, AutomationTarget::Cutoff, vesk::realDialogSeam());
    int level = 0;
    for (auto _ : state)
    {
        auto& field = editor.rows.front()->level;
        field.setText (juce::String (200 + (++level % 100) * 10), false);
        field.edited = true;
        field.commitIfEdited();
        editor.refreshFromLane();
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (keyScaleRebuild)->Arg (500)->Unit (benchmark::kMillisecond);
BENCHMARK (keyScaleRowEdit)->Arg (500)->Unit (benchmark::kMillisecond);
BENCHMARK (laneEditorOpenAndPaint)->Arg (64)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (laneGraphPaint)->Arg (64)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (laneRowEdit)->Arg (64)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
