#include <benchmark/benchmark.h>

#include "BenchProcessors.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"

// The window's two timers on the message thread, with 15 parts: one 250 ms poll pass and one 33 ms
// animation tick, idle (stopped, nothing changes) and with the selected part's Cutoff lane playing
// (one audio block rendered between passes, outside the timing). Both must stay far below a frame.
namespace
{
struct Playing
{
    explicit Playing (VeskSamplerAudioProcessor& p) : processor (p)
    {
        AutomationLane lane;
        lane.mode = AutomationLane::loop;
        lane.length = 1.0f;
        lane.points = { { 0.0f, 0.1f }, { 1.0f, 0.9f } };
        processor.setAutomationLane (0, AutomationTarget::Cutoff, lane);
        processor.prepareToPlay (48000.0, 512);
        processor.setPlaying (true);
        block();
    }

    void block()
    {
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    VeskSamplerAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

template <bool playing, bool poll>
void timerPass (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = benchProcessorWithParts (15);
    p->syncGlobalParametersFromTemplate();
    std::unique_ptr<Playing> audio;
    if (playing)
        audio = std::make_unique<Playing> (*p);
    VeskSamplerAudioProcessorEditor editor (*p);
    editor.runPollPass();
    editor.runAnimationTick();

    for (auto _ : state)
    {
        if (playing)
        {
            state.PauseTiming();
            audio->block();
            state.ResumeTiming();
        }
        if (poll)
            editor.runPollPass();
        else
            editor.runAnimationTick();
        benchmark::ClobberMemory();
    }
    if (playing)
        p->releaseResources();
}
} // namespace

BENCHMARK_TEMPLATE (timerPass, false, true)->Name ("EditorTimers/PollPass/Idle")->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (timerPass, true, true)->Name ("EditorTimers/PollPass/LanePlaying")->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (timerPass, false, false)->Name ("EditorTimers/AnimationTick/Idle")->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (timerPass, true, false)->Name ("EditorTimers/AnimationTick/LanePlaying")->Unit (benchmark::kMicrosecond);
