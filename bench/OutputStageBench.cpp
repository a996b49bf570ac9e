#include <benchmark/benchmark.h>

#include "processor/ChannelSixteenTestVoice.h"
#include "processor/Metronome.h"
#include "processor/SafetyLimiter.h"

#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Processor time of the calling thread, so that other load on the machine does not count.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// One 512-sample stereo block through the end of the output chain: eight held test tones of
// the chosen waveform, the metronome clicking at 240 BPM (so a click is under way in most
// blocks) and the safety limiter, which the eight tones drive into limiting.
void outputStageBlock (benchmark::State& state)
{
    ChannelSixteenTestVoice voice;
    voice.prepare (sampleRate);
    voice.setMode ((int) state.range (0));

    Metronome metronome;
    metronome.setSampleRate (sampleRate);
    SafetyLimiter limiter;

    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    for (int note = 48; note < 48 + 8 * 3; note += 3)
        midi.addEvent (juce::MidiMessage::noteOn (16, note, (juce::uint8) 100), 0);
    voice.route (midi);

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    juce::MidiBuffer empty;
    empty.ensureSize (1024);

    const auto began = threadSeconds();

    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        voice.route (empty);
        voice.render (channels, 2, blockSize);
        metronome.process (channels, 2, blockSize, true, -6.0f, 240.0, 4, 4);
        limiter.process (channels, 2, blockSize);
        benchmark::ClobberMemory();
    }

    const auto blockSeconds = blockSize / sampleRate;
    const auto secondsPerBlock = (threadSeconds() - began) / (double) state.iterations();
    state.counters["blockMs"] = 1000.0 * blockSeconds;
    state.counters["percentOfBlock"] = 100.0 * secondsPerBlock / blockSeconds;
}
} // namespace

BENCHMARK (outputStageBlock)->ArgNames ({ "mode" })->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
