#include <benchmark/benchmark.h>

#include "sampler/SamplerVoiceGroup.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

// N voices at once, each looping a stereo 16-bit sample with interpolation (pitched off the
// root), a moving envelope, the low-pass and the smoothed gains, at 48 kHz in 512-sample blocks,
// rendered together as the engine renders the voices of one channel ("voices") and one by one
// ("voicesAlone"). "stockVoices" is the framework's own sampler voice in its own synthesiser
// playing the same notes of the same file (interpolation and envelope, no filter, no loop), so
// that each run shows what a voice costs against it: "vs_stock" on the other rows, when the stock
// row of the same count ran first. The "ns_per_voice_sample" counter is the figure to compare.
namespace
{
constexpr double outputRate = 48000.0;
constexpr int blockSize = 512;

std::map<int, double>& stockFigures()
{
    static std::map<int, double> figures;
    return figures;
}

// The time per voice and output sample, and how it compares with the stock voice's; seconds are
// those of the rendering alone, measured the same way on every row.
void report (benchmark::State& state, int count, double seconds, bool isStock)
{
    const auto voiceSamples = (double) state.iterations() * count * blockSize;
    state.counters["ns_per_voice_sample"] = benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed ((int64_t) voiceSamples);

    if (voiceSamples <= 0.0)
        return;

    const auto ns = seconds * 1.0e9 / voiceSamples;
    state.counters["ns_rendering"] = ns;

    if (isStock)
        stockFigures()[count] = ns;
    else if (const auto it = stockFigures().find (count); it != stockFigures().end())
        state.counters["vs_stock"] = ns / it->second;
}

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

std::vector<std::unique_ptr<SamplerVoice>> startVoices (int count, SamplerSound* sound)
{
    std::vector<std::unique_ptr<SamplerVoice>> voiceList;

    for (int i = 0; i < count; ++i)
    {
        auto voice = std::make_unique<SamplerVoice>();
        voice->setCurrentPlaybackSampleRate (outputRate);
        // A long attack keeps the envelope moving; a cutoff well inside the band keeps the filter busy.
        voice->envelopeParameters = { 5.0f, 0.5f, 0.7f, 0.3f };
        voice->filterCutoff = 3000.0f + 10.0f * (float) i;
        voice->filterResonance = 1.2f;
        voice->startNote (48 + i % 25, 0.8f, sound, 8192 + 37 * (i % 50));
        voiceList.push_back (std::move (voice));
    }

    return voiceList;
}

void voicesRendered (benchmark::State& state, bool together)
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

    auto voiceList = startVoices (count, sound.get());
    juce::AudioBuffer<float> output (2, blockSize);
    std::vector<SamplerVoiceGroup::Entry> playing;

    for (auto& v : voiceList)
        playing.push_back ({ v.get(), &output });

    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto blockStarted = std::chrono::steady_clock::now();
        output.clear();

        if (together)
        {
            SamplerVoiceGroup::render (playing.data(), count, 0, blockSize);
        }
        else
        {
            for (auto& v : voiceList)
                v->renderNextBlock (output, 0, blockSize);
        }

        benchmark::DoNotOptimize (output.getReadPointer (0));
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - blockStarted).count();
    }

    report (state, count, seconds, false);
}

void voices (benchmark::State& state)         { voicesRendered (state, true); }
void voicesAlone (benchmark::State& state)    { voicesRendered (state, false); }

// The framework's sampler voice: its sound holds the file as floats, its voice interpolates
// linearly and runs its envelope, and its synthesiser starts the same notes. Its notes do not
// loop, so whenever one has ended they all start again, outside the timing.
void stockVoices (benchmark::State& state)
{
    const auto count = (int) state.range (0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (makeSample()));

    juce::BigInteger allNotes;
    allNotes.setRange (0, 128, true);
    auto* stockSound = new juce::SamplerSound ("bench", *reader, allNotes, 60, 5.0, 0.3, 10.0);
    stockSound->setEnvelopeParameters ({ 5.0f, 0.5f, 0.7f, 0.3f });

    juce::Synthesiser synth;
    synth.addSound (stockSound);

    for (int i = 0; i < count; ++i)
        synth.addVoice (new juce::SamplerVoice());

    synth.setCurrentPlaybackSampleRate (outputRate);
    synth.setNoteStealingEnabled (false);

    // The same notes as the other rows; a note starts once per channel, so the channels spread them.
    const auto startAll = [&]
    {
        synth.allNotesOff (0, false);

        for (int i = 0; i < count; ++i)
            synth.noteOn (1 + (i / 25) % 16, 48 + i % 25, 0.8f);
    };

    startAll();

    juce::AudioBuffer<float> output (2, blockSize);
    juce::MidiBuffer noMidi;
    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto blockStarted = std::chrono::steady_clock::now();
        output.clear();
        synth.renderNextBlock (output, noMidi, 0, blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - blockStarted).count();

        auto active = 0;

        for (int i = 0; i < synth.getNumVoices(); ++i)
            active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;

        if (active < count)
        {
            state.PauseTiming();
            startAll();
            state.ResumeTiming();
        }
    }

    report (state, count, seconds, true);
}
} // namespace

BENCHMARK (stockVoices)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (voices)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (voicesAlone)->Arg (16)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
