#include <benchmark/benchmark.h>

#include "FullDemo.h"

#include "clap/ClapPlugin.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Read from the voice list without the synthesiser's lock, so the count costs the timed loop
// next to nothing; the benchmark's own thread is the only one rendering.
int activeVoices (VeskSamplerAudioProcessor& p)
{
    int active = 0;
    for (const auto* voice : p.getSampler().getSynth().getSamplerVoices())
        active += voice->isVoiceActive() ? 1 : 0;
    return active;
}

// One 512-sample stereo block of the whole processor at 48 kHz: the generative engine writing
// the notes of 15 parts, the sampler rendering them through the part strips, the master strip
// and the output stage. realtime_x is audio seconds rendered per second of processor time, so
// 20 means the block takes a twentieth of its own length on one core.
void processorBlockFifteenParts (benchmark::State& state)
{
    // The processor and the sampler post their completions to the message thread.
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;
    if (! loadFullDemo (*p, (Effects) state.range (0), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    p->prepareToPlay (sampleRate, blockSize);
    p->setPlaying (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);

    // Long enough for every part to be playing and the pad and reverb tails to build up.
    for (int i = 0; i < 400; ++i)
    {
        midi.clear();
        p->processBlock (buffer, midi);
    }

    if (p->getSampler().nonFiniteSeen.load())
    {
        state.SkipWithError ("the sampler produced a non-finite sample while warming up");
        return;
    }

    int64_t voices = 0;
    int64_t notes = 0;
    for (auto _ : state)
    {
        midi.clear();
        p->processBlock (buffer, midi);
        notes += midi.getNumEvents();
        voices += activeVoices (*p);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto iterations = (double) state.iterations();
    state.counters["realtime_x"] = benchmark::Counter (blockSize / sampleRate * iterations, benchmark::Counter::kIsRate);
    state.counters["voices"] = (double) voices / iterations;
    state.counters["events/block"] = (double) notes / iterations;
    state.counters["parts"] = (double) p->getEngine().tmpl->parts.size();
}
} // namespace

BENCHMARK (processorBlockFifteenParts)->Name ("ProcessorBlock/fifteenParts")
    ->ArgNames ({ "effects" }) // 0 all, 1 no part reverb, 2 no part effects, 3 none
    ->DenseRange (allEffects, noEffects)
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (3.0);

//==============================================================================================
// The same 15-part block through the CLAP plug-in's process call, against the processor's own
// processBlock in the same run, each block with the same events: a note-on, its note-off and a
// master gain value. The wrapper's cost is the difference between the two rows.

namespace
{
enum Through
{
    directProcessBlock,
    clapProcess
};

struct BenchEvents
{
    clap_event_note on {}, off {};
    clap_event_param_value gain {};
    const clap_event_header* list[3] { &on.header, &off.header, &gain.header };
    clap_input_events in { this, [] (const clap_input_events*) -> uint32_t { return 3; },
                           [] (const clap_input_events* l, uint32_t i) { return static_cast<BenchEvents*> (l->ctx)->list[i]; } };
    clap_output_events out { this, [] (const clap_output_events*, const clap_event_header*) { return true; } };

    void set (int block)
    {
        on.header = { sizeof (on), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0 };
        on.note_id = -1;
        on.key = (int16_t) (48 + block % 24);
        on.velocity = 0.8;
        off = on;
        off.header.type = CLAP_EVENT_NOTE_OFF;
        off.header.time = blockSize / 2;
        gain.header = { sizeof (gain), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        gain.param_id = ClapParams::idFor ("masterGain");
        gain.value = (block & 1) != 0 ? -1.0 : -1.5;
    }
};

void processorBlockThroughClap (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    clap_host host {};
    host.clap_version = { 1, 2, 10 };
    host.name = "vesk_bench";
    host.get_extension = [] (const clap_host*, const char*) -> const void* { return nullptr; };
    ClapPlugin plugin (&host, nullptr, [] { return std::make_unique<VeskSamplerAudioProcessor>(); });
    if (! plugin.init())
    {
        state.SkipWithError ("the plug-in did not initialise");
        return;
    }
    auto& p = static_cast<VeskSamplerAudioProcessor&> (*plugin.getProcessor());
    juce::String error;
    if (! loadFullDemo (p, allEffects, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    if (! plugin.activate (sampleRate, 1, blockSize) || ! plugin.startProcessing())
    {
        state.SkipWithError ("the plug-in did not activate");
        return;
    }
    p.setPlaying (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    auto* gain = p.parameters.getParameter ("masterGain");
    float* channels[2] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    clap_audio_buffer output {};
    output.data32 = channels;
    output.channel_count = 2;
    BenchEvents events;
    clap_process process {};
    process.frames_count = blockSize;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &events.in;
    process.out_events = &events.out;

    int block = 0;
    const auto render = [&]
    {
        events.set (block++);
        if (state.range (0) == clapProcess)
        {
            plugin.process (&process);
            return;
        }
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, events.on.key, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, events.off.key, 0.8f), blockSize / 2);
        gain->setValueNotifyingHost (gain->convertTo0to1 ((float) events.gain.value));
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    for (int i = 0; i < 400; ++i)
        render();

    for (auto _ : state)
    {
        render();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto iterations = (double) state.iterations();
    state.counters["realtime_x"] = benchmark::Counter (blockSize / sampleRate * iterations, benchmark::Counter::kIsRate);
    state.counters["voices"] = (double) activeVoices (p);
}
} // namespace

BENCHMARK (processorBlockThroughClap)->Name ("ProcessorBlock/fifteenPartsWithEvents")
    ->ArgNames ({ "through" }) // 0 the processor's processBlock, 1 the CLAP plug-in's process
    ->DenseRange (directProcessBlock, clapProcess)
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (3.0);
