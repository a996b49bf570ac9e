// Recording through the processor's block: the demo plays with the metronome on and a sample
// preview sounding, in host blocks shorter than the prepared size, and the take is compared with
// what a second processor, playing the same music without them, puts out.

#include "AllocationCounter.h"
#include "AudioFiles.h"
#include "ProcessorTestSupport.h"
#include "TestSupport.h"
#include "processor/AudioRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int fade = 2400; // 50 ms at 48 kHz
constexpr double step24 = 1.0 / 8388608.0;

struct DemoSetup
{
    bool metronome = false;
    bool preview = false;  // a loud tone from the sample preview on top
    bool dry = false;      // every part and master effect off and no loudness trim: the output is the parts' dry sum
    bool reverb = false;   // the master reverb on and the template 6 dB down
};

std::unique_ptr<VeskSamplerAudioProcessor> playDemo (const DemoSetup& setup)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;
    if (! p->openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, false))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }

    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        auto& t = *p->getEngine().tmpl;
        if (setup.dry)
        {
            for (auto& part : t.parts)
                part.reverbEnabled = part.delayEnabled = part.chorusEnabled = false;
            t.masterReverbEnabled = t.masterDelayEnabled = t.masterChorusEnabled = false;
            t.loudnessTrimDb = 0.0f;
        }
        if (setup.reverb)
        {
            t.masterReverbEnabled = true;
            t.loudnessTrimDb = -6.0f;
        }
    }
    p->pushSelectedPartToParameters();
    setPlain (*p, ParamIds::metronomeEnabled, setup.metronome ? 1.0f : 0.0f);

    if (setup.preview)
    {
        juce::AudioBuffer<float> tone (1, (int) rate * 10);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 300.0 * i / rate)));
        p->getPreview().start (std::move (tone), rate, "tone");
    }

    p->getEngine().random.setSeed (11);
    p->prepareToPlay (rate, preparedBlock);
    p->setPlaying (true);
    return p;
}

// Renders in host blocks of varying size, none longer than the prepared one; returns the output.
// The blocks come at most eight times faster than real time: an audio thread gives the writing
// thread all the time the music takes, and a test that rendered flat out could outrun it.
juce::AudioBuffer<float> render (VeskSamplerAudioProcessor& p, int total)
{
    const auto began = juce::Time::getMillisecondCounterHiRes();
    static constexpr int sizes[] = { 512, 100, 333, 512, 7, 480 };
    juce::AudioBuffer<float> out (2, total);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    juce::AudioBuffer<float> block (2, preparedBlock);

    for (int done = 0, i = 0; done < total; ++i)
    {
        const auto n = std::min (sizes[i % 6], total - done);
        block.setSize (2, n, false, false, true);
        midi.clear();
        p.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, done, block, c, 0, n);
        done += n;

        const auto due = began + done * 1000.0 / rate / 8.0;
        while (juce::Time::getMillisecondCounterHiRes() < due)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return out;
}

// The largest difference between the take and the reference with the take's fades.
double worstDifference (const juce::AudioBuffer<float>& take, const juce::AudioBuffer<float>& reference)
{
    double worst = 0.0;
    const auto n = reference.getNumSamples();
    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
        {
            auto expected = (double) reference.getSample (c, i);
            if (i < fade)
                expected *= (double) i / fade;
            if (i >= n - fade)
                expected *= (double) (n - 1 - i) / fade;
            worst = std::max (worst, std::abs (take.getSample (c, i) - expected));
        }
    return worst;
}

// The largest difference over the middle of two buffers, away from the fades.
double worstInTheMiddle (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = fade; i < b.getNumSamples() - fade; ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

float peak (const juce::AudioBuffer<float>& x)
{
    return std::max (x.getMagnitude (0, 0, x.getNumSamples()), x.getMagnitude (1, 0, x.getNumSamples()));
}
} // namespace

// The post-FX take is the output before the metronome, the limiter and the preview: it equals
// the output of a processor that plays the same without them (which never reaches the limiter's
// ceiling, so its limiter changes nothing). Stopping the take and destroying the processor during
// it both leave that take, complete and faded.
TEST (ProcessorRecording, PostFxTakeIsTheOutputBeforeMetronomeLimiterAndPreview)
{
    const auto total = (int) rate * 4;
    auto reference = playDemo ({});
    ASSERT_NE (reference, nullptr);
    const auto expected = render (*reference, total);
    ASSERT_LT (peak (expected), 0.6f);
    ASSERT_GT (expected.getRMSLevel (0, 0, total), 0.01f);

    for (const auto destroy : { false, true })
    {
        const TestSupport::TempFolder folder;
        const auto file = folder / "take.wav";
        auto p = playDemo ({ true, true, false, false });
        ASSERT_NE (p, nullptr);
        juce::String error;
        p->setRecordPreFx (false);
        ASSERT_TRUE (p->getRecorder().start (file, AudioRecorder::wav, rate, 2, error)) << error;

        const auto output = render (*p, total);
        EXPECT_EQ (p->getRecorder().getSkippedBlocks(), 0);
        if (destroy)
            p.reset();
        else
            p->getRecorder().stop();

        const auto take = TestSupport::readAudioFile (file);
        ASSERT_EQ (take.getNumSamples(), total) << destroy;
        EXPECT_LE (worstDifference (take, expected), step24) << destroy;
        EXPECT_EQ (take.getSample (0, total - 1), 0.0f);

        // The output itself carries the clicks, the tone and the limiter's work.
        EXPECT_GT (worstInTheMiddle (output, take), 0.3) << destroy;
        EXPECT_GT (peak (output), 0.6f);
    }
}

// The pre-FX take is the sum of the parts before any effect, fade or gain: it equals the output
// of a processor playing the demo with every effect off and no trim, whatever this one's effects.
TEST (ProcessorRecording, PreFxTakeIsTheSamplersDrySum)
{
    const auto total = (int) rate * 3;
    auto reference = playDemo ({ false, false, true, false });
    ASSERT_NE (reference, nullptr);
    const auto drySum = render (*reference, total);
    ASSERT_LT (peak (drySum), 0.6f);
    ASSERT_GT (drySum.getRMSLevel (0, 0, total), 0.01f);

    const TestSupport::TempFolder folder;
    const auto file = folder / "dry.flac";
    auto p = playDemo ({ true, false, false, true });
    ASSERT_NE (p, nullptr);
    juce::String error;
    p->setRecordPreFx (true);
    ASSERT_TRUE (p->getRecorder().start (file, AudioRecorder::flac, rate, 2, error)) << error;
    const auto output = render (*p, total);
    p->getRecorder().stop();
    EXPECT_EQ (p->getRecorder().getSkippedBlocks(), 0);

    // Every short host block recorded its own samples only: the take has the rendered length and
    // nothing stale from the longer buffer.
    const auto take = TestSupport::readAudioFile (file);
    ASSERT_EQ (take.getNumSamples(), total);
    EXPECT_LE (worstDifference (take, drySum), step24);
    EXPECT_GT (worstInTheMiddle (output, take), 0.05);
}

TEST (ProcessorRecording, BlocksWhileRecordingAllocateNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    for (const auto dry : { false, true })
    {
        const TestSupport::TempFolder folder;
        auto p = playDemo ({ true, false, false, false });
        ASSERT_NE (p, nullptr);
        juce::String error;
        p->setRecordPreFx (dry);
        ASSERT_TRUE (p->getRecorder().start (folder / "take.ogg", AudioRecorder::oggVorbis, rate, 2, error)) << error;
        render (*p, (int) rate); // past the first blocks, which may size things

        juce::AudioBuffer<float> block (2, preparedBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        std::int64_t allocations = 0;
        for (int i = 0; i < 500; ++i)
        {
            block.setSize (2, i % 2 == 0 ? preparedBlock : 300, false, false, true);
            midi.clear();
            AllocationCounter counter;
            p->processBlock (block, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0) << dry;
        p->getRecorder().stop();
    }
}
