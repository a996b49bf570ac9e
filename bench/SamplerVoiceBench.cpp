#include <benchmark/benchmark.h>

#include "sampler/SamplerVoice.h"

#include <cmath>
#include <memory>
#include <vector>

// N voices at once, each looping a stereo 16-bit sample with interpolation (pitched off the
// root), a moving envelope, the low-pass and the smoothed gains, at 48 kHz in 512-sample blocks.
// The "ns_per_voice_sample" counter is the figure to compare with the 20 ns target.
namespace
{
constexpr double outputRate = 48000.0;
constexpr int blockSize = 512;

juce::File makeSample()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-voice-bench.wav");

    if (file.existsAsFile())
        return file;

    juce::AudioBuffer<float> data (2, 88200);

    for (int k = 0; k < data.getNumSamples(); ++k)
    {
        data.setSample (0, k, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) k / 44100.0f));
        data.setSample (1, k, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 330.0f * (float) k / 44100.0f));
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}

void voices (benchmark::State& state)
{
    const auto count = (int) state.range (0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    Zone zone;
    zone.sampleFile = makeSample();
    zone.rootNote = 60;
    zone.loopEnabled = true;
    zone.loopStart = 1000;
    zone.loopEnd = 80000;
    juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formats, 1, false));

    std::vector<std::unique_ptr<SamplerVoice>> voiceList;

    for (int i = 0; i < count; ++i)
    {
        auto voice = std::make_unique<SamplerVoice>();
        voice->setCurrentPlaybackSampleRate (outputRate);
        // A long attack keeps the envelope moving; a cutoff well inside the band keeps the filter busy.
        voice->envelopeParameters = { 5.0f, 0.5f, 0.7f, 0.3f };
        voice->filterCutoff = 3000.0f + 10.0f * (float) i;
        voice->filterResonance = 1.2f;
        voice->startNote (48 + i % 25, 0.8f, sound.get(), 8192 + 37 * (i % 50));
        voiceList.push_back (std::move (voice));
    }

    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        output.clear();

        for (auto& v : voiceList)
            v->renderNextBlock (output, 0, blockSize);

        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    const auto voiceSamples = (double) state.iterations() * count * blockSize;
    state.counters["ns_per_voice_sample"] = benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed ((int64_t) voiceSamples);
}
} // namespace

BENCHMARK (voices)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
