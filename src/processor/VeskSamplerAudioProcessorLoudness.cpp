#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/LoudnessMeter.h"

#include <cmath>

// The loudness measurement's render: the audio block's engine, sampler and master steps, run as
// fast as the machine allows on the measuring thread, into a loudness meter.

VeskSamplerAudioProcessor::LoudnessRender VeskSamplerAudioProcessor::renderOfflineForLoudness (
    double seconds, int seed, double gainDb, std::function<bool (double)> progress,
    std::function<void (const juce::AudioBuffer<float>&)> sink)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    jassert (offlineMeasuring);

    LoudnessRender result;
    const juce::ScopedNoDenormals noDenormals;

    // A pass is repeatable: no voice or effect tail of an earlier pass, the engine at its start
    // with the pass's seed.
    sampler.getSynth().allNotesOff (0, false);
    prepareChannelStrips();
    engine.reset();
    engine.random.setSeed ((juce::int64) seed);

    const auto gain = (float) std::pow (10.0, gainDb / 20.0);
    const auto blocks = (juce::int64) std::floor (std::max (seconds, 0.0) * rate / block);

    LoudnessMeter meter;
    LoudnessMeter::Collector collector (meter, rate, 2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (juce::int64 i = 0; i < blocks; ++i)
    {
        if (progress && i % 64 == 0 && ! progress ((double) i / (double) blocks))
        {
            result.cancelled = true;
            break;
        }

        buffer.clear();
        midi.clear();
        applyParametersToEngine();
        engine.renderNextBlock (midi, block);
        sampler.renderNextBlock (buffer, midi, block, nullptr);
        masterStrip.process (buffer.getArrayOfWritePointers(), 2, block);

        buffer.applyGain (gain);
        result.peak = std::max ({ result.peak, buffer.getMagnitude (0, 0, block), buffer.getMagnitude (1, 0, block) });
        collector.process (buffer.getArrayOfReadPointers(), 2, block);
        if (sink)
            sink (buffer);
    }

    result.powers = meter.getSubBlockPowers();
    return result;
}
