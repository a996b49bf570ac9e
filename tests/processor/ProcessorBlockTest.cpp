#include "ProcessorTestSupport.h"

#include "AllocationCounter.h"
#include "SineInstruments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace ProcessorTest;

namespace
{
struct Block
{
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::int64 engineStart = 0; // the engine's position before the block
};

Block render (VeskSamplerAudioProcessor& p, int n, const juce::MidiBuffer& input = {})
{
    Block b;
    b.audio.setSize (2, n);
    b.midi = input;
    b.engineStart = p.getEngine().position;
    p.processBlock (b.audio, b.midi);
    return b;
}

// The absolute engine time of the first note-on, rendering up to maxBlocks blocks.
juce::int64 firstNoteOn (VeskSamplerAudioProcessor& p, int n, int maxBlocks)
{
    for (int i = 0; i < maxBlocks; ++i)
    {
        const auto b = render (p, n);
        for (const auto m : b.midi)
            if (m.getMessage().isNoteOn())
                return b.engineStart + m.samplePosition;
    }
    return -1;
}

int countZeroCrossings (const float* x, int n)
{
    int count = 0;
    for (int i = 1; i < n; ++i)
        count += (x[i - 1] < 0.0f) != (x[i] < 0.0f) ? 1 : 0;
    return count;
}
} // namespace

TEST (ProcessorLifetime, SampleRateChangeWhilePlayingKeepsTheMusicInPlace)
{
    // The part enters two measures of 120 BPM 4/4 in: at 176400 at 44.1 kHz, at 192000 at 48 kHz.
    auto playing = [] (bool changeRate)
    {
        auto p = withParts (1);
        part (*p, 0).arrangeEnterMeasure = 3;
        p->selectPart (0);
        p->getEngine().random.setSeed (7);
        p->prepareToPlay (changeRate ? 44100.0 : 48000.0, 512);
        p->setPlaying (true);
        render (*p, 512);
        render (*p, 512);
        if (changeRate)
        {
            // A note-on due exactly two measures in.
            PendingNoteOn due;
            due.start = 176400;
            due.end = 176400 + 22050;
            due.note = 60;
            due.velocity = 90;
            p->getEngine().pendingNoteOns.push_back (due);

            p->prepareToPlay (48000.0, 512);
            EXPECT_EQ (p->getEngine().sampleRate, 48000.0);
            EXPECT_EQ (p->getEngine().pendingNoteOns.back().start, 192000);
            p->getEngine().pendingNoteOns.pop_back();
        }
        return firstNoteOn (*p, 512, 1000);
    };
    const auto rescaled = playing (true);
    EXPECT_GE (rescaled, 192000);
    EXPECT_EQ (rescaled, playing (false));
}

TEST (ProcessorLifetime, PrepareWhileStoppedStartsAfresh)
{
    auto p = withParts (1);
    p->prepareToPlay (44100.0, 256);
    render (*p, 256);
    p->prepareToPlay (96000.0, 1024);
    EXPECT_EQ (p->getEngine().sampleRate, 96000.0);
    EXPECT_EQ (p->getEngine().position, 0);
    EXPECT_EQ (p->getMetronome().getCounter(), 0);
}

TEST (ProcessorTransport, PlayStopAndThePlayhead)
{
    auto p = withParts (1);
    p->prepareToPlay (48000.0, 480);
    EXPECT_EQ (p->getCurrentMeasure(), 0.0);

    p->setPlaying (true);
    for (int i = 0; i < 10; ++i)
        render (*p, 480);
    p->setPlaying (true); // already playing: no second restart
    render (*p, 480);
    EXPECT_EQ (p->getEngine().position, 11 * 480);

    // 120 BPM 4/4 at 48 kHz: a block starting at sample 144000 is halfway through measure 2.
    p->startFromMeasure (2);
    render (*p, 480);
    EXPECT_EQ (p->getEngine().position, 96000 + 480);
    while (p->getEngine().position < 144000 + 480)
        render (*p, 480);
    EXPECT_DOUBLE_EQ (p->getCurrentMeasure(), 2.5);

    p->setPlaying (false);
    render (*p, 480);
    const auto stoppedAt = p->getEngine().position;
    render (*p, 480);
    EXPECT_EQ (p->getEngine().position, stoppedAt); // the engine no longer runs
    EXPECT_EQ (p->getCurrentMeasure(), 0.0);
}

TEST (ProcessorTransport, RestartAtMeasureThreeLandsOnItsSample)
{
    auto p = withParts (2);
    p->prepareToPlay (48000.0, 512);
    p->startFromMeasure (3);
    render (*p, 512);
    EXPECT_EQ (p->getEngine().position, 192000 + 512);
    EXPECT_EQ (p->getMetronome().getCounter(), 192000 + 512);
}

TEST (ProcessorTransport, HostTempoAndMeterAreFollowedWithinLimits)
{
    struct Case { double bpm; double engineTempo; };
    const Case cases[] = { { 10.0, 20.0 }, { 400.0, 300.0 }, { 97.5, 97.5 } };
    for (const auto& c : cases)
    {
        auto p = withParts (1);
        ScriptedPlayHead head;
        head.set (c.bpm, 0.0, false, std::nullopt, 6, 8);
        p->setPlayHead (&head);
        p->prepareToPlay (48000.0, 480);
        render (*p, 480);
        EXPECT_EQ (p->getEngine().tmpl->tempoBpm, c.engineTempo) << c.bpm;
        EXPECT_EQ (p->getEngine().tmpl->meterNumerator, 6);
        EXPECT_EQ (p->getEngine().tmpl->meterDenominator, 8);
        p->setPlayHead (nullptr);
    }

    // Without a play head the parameters rule.
    auto p = withParts (1);
    setPlain (*p, ParamIds::tempo, 88.0f);
    p->prepareToPlay (48000.0, 480);
    render (*p, 480);
    EXPECT_EQ (p->getEngine().tmpl->tempoBpm, 88.0);
}

TEST (ProcessorTransport, StartWithTheHostAtItsNextBar)
{
    // 120 BPM at 48 kHz: a 4800-sample block is 0.2 quarter notes.
    struct Case { double ppq; std::optional<double> lastBar; bool playing; bool starts; };
    const Case cases[] = {
        { 7.9, std::nullopt, true, true },   // 7.9 mod 4 = 3.9, and 3.9 + 0.2 reaches the bar line
        { 7.5, std::nullopt, true, false },  // waits
        { 8.0, std::nullopt, true, true },   // on the bar line
        { 5.0, 4.0, true, false },
        { 7.85, 4.0, true, true },
        { 7.9, std::nullopt, false, false }, // the processor is not playing
    };
    for (const auto& c : cases)
    {
        auto p = withParts (1);
        setPlain (*p, ParamIds::syncToHostTransport, 1.0f);
        ScriptedPlayHead head;
        head.set (120.0, c.ppq, true, c.lastBar);
        p->setPlayHead (&head);
        p->prepareToPlay (48000.0, 4800);
        if (c.playing)
            p->setPlaying (true);
        render (*p, 4800);
        EXPECT_EQ (p->getEngine().position, c.starts ? 4800 : 0) << c.ppq << " " << c.lastBar.value_or (-1.0);
        p->setPlayHead (nullptr);
    }
}

TEST (ProcessorTransport, HostLoopAndStop)
{
    auto p = withParts (1);
    setPlain (*p, ParamIds::syncToHostTransport, 1.0f);
    ScriptedPlayHead head;
    p->setPlayHead (&head);
    p->prepareToPlay (48000.0, 4800);
    p->setPlaying (true);

    head.set (120.0, 0.0, true);
    render (*p, 4800);
    head.set (120.0, 16.0, true);
    render (*p, 4800);
    EXPECT_EQ (p->getEngine().position, 9600);

    // The host loops back to its start: the engine starts again at that bar line.
    head.set (120.0, 0.0, true);
    render (*p, 4800);
    EXPECT_EQ (p->getEngine().position, 4800);

    // The host stops: the engine halts, the processor stays armed for the host's next start.
    head.set (120.0, 0.2, false);
    render (*p, 4800);
    EXPECT_EQ (p->getEngine().position, 4800);
    EXPECT_TRUE (p->isPlaying());
    head.set (120.0, 4.0, true);
    render (*p, 4800);
    EXPECT_EQ (p->getEngine().position, 4800);
    p->setPlayHead (nullptr);
}

TEST (ProcessorOutput, ChannelSixteenTestToneNeverReachesTheSampler)
{
    for (const auto mode : { 0, 2 })
    {
        auto p = withParts (1);
        p->prepareToPlay (48000.0, 480);
        p->getTestVoice().setMode (mode);
        juce::MidiBuffer input;
        input.addEvent (juce::MidiMessage::noteOn (16, 69, (juce::uint8) 100), 0);
        input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        const auto b = render (*p, 480, input);

        int channel16Notes = 0, channel1Notes = 0;
        for (const auto m : b.midi)
        {
            channel16Notes += m.getMessage().isNoteOn() && m.getMessage().getChannel() == 16 ? 1 : 0;
            channel1Notes += m.getMessage().isNoteOn() && m.getMessage().getChannel() == 1 ? 1 : 0;
        }
        EXPECT_EQ (channel1Notes, 1) << mode;
        EXPECT_EQ (channel16Notes, mode == 0 ? 1 : 0) << mode;

        // The square tone is heard (no instrument is loaded, so nothing else sounds).
        const auto later = render (*p, 480);
        const auto rms = later.audio.getRMSLevel (0, 0, 480);
        if (mode == 2)
            EXPECT_NEAR (rms, 0.3f * 0.6f, 0.02f);
        else
            EXPECT_EQ (rms, 0.0f);
    }
}

TEST (ProcessorOutput, MetronomeClicksOnTheMetersBeats)
{
    struct Case { int meter; int spacing; int accentEvery; };
    const Case cases[] = { { 2, 24000, 4 }, { 4, 12000, 6 } }; // 4/4 and 6/8 at 120 BPM, 48 kHz
    for (const auto& c : cases)
    {
        auto p = withParts (1);
        setPlain (*p, ParamIds::metronomeEnabled, 1.0f);
        setPlain (*p, ParamIds::meter, (float) c.meter);
        p->prepareToPlay (48000.0, 480);

        std::vector<float> out;
        for (int i = 0; i < 200; ++i) // 2 s, stopped: the metronome also clicks while stopped
        {
            const auto b = render (*p, 480);
            out.insert (out.end(), b.audio.getReadPointer (0), b.audio.getReadPointer (0) + 480);
        }

        std::vector<int> onsets;
        for (int i = 0; i < (int) out.size(); ++i)
            if (out[(size_t) i] != 0.0f && (i == 0 || out[(size_t) i - 1] == 0.0f) && (onsets.empty() || i - onsets.back() > 1000))
                onsets.push_back (i);

        ASSERT_EQ ((int) onsets.size(), 96000 / c.spacing) << c.meter;
        for (size_t k = 0; k < onsets.size(); ++k)
        {
            EXPECT_NEAR (onsets[k], (int) k * c.spacing, 1) << k;
            // 10 ms of the click: 1500 Hz gives 30 zero crossings, 1000 Hz gives 20.
            const auto crossings = countZeroCrossings (out.data() + onsets[k], 480);
            EXPECT_NEAR (crossings, k % (size_t) c.accentEvery == 0 ? 30 : 20, 2) << k;
        }
    }
}

TEST (ProcessorOutput, TemplateFadeTakesItsNumberOfBlocks)
{
    auto p = withParts (1);
    p->prepareToPlay (48000.0, 480);
    p->getSampler().fadeSeconds = 0.5f;
    p->getSampler().fadeTarget = 0.0f;
    for (int i = 0; i < 49; ++i)
        render (*p, 480);
    EXPECT_NEAR (p->getSampler().fadeLevel.load(), 0.02f, 1.0e-4f);
    render (*p, 480);
    EXPECT_EQ (p->getSampler().fadeLevel.load(), 0.0f);
}

TEST (ProcessorOutput, SteadyBlocksAllocateNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    auto p = withParts (15);
    for (int i = 0; i < 15; ++i)
    {
        auto& pt = part (*p, i);
        pt.gainDb = -6.0f;
        pt.reverbEnabled = pt.delayEnabled = pt.chorusEnabled = true;
        pt.delaySyncEnabled = true;
        pt.chordMode = i % 3 == 0;
    }
    auto& t = *p->getEngine().tmpl;
    t.masterReverbEnabled = t.masterDelayEnabled = t.masterChorusEnabled = true;
    p->selectPart (3);
    setPlain (*p, ParamIds::metronomeEnabled, 1.0f);
    p->getTestVoice().setMode (1);
    p->prepareToPlay (48000.0, 512);
    p->setPlaying (true);

    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (16, 64, (juce::uint8) 100), 0);
    for (int i = 0; i < 200; ++i)
        render (*p, 512, i == 0 ? notes : juce::MidiBuffer {});

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    std::int64_t allocations = 0;
    for (int i = 0; i < 2000; ++i)
    {
        midi.clear();
        if (i == 100)
            p->startFromMeasure (3);
        if (i % 50 == 0)
            setPlain (*p, ParamIds::partGain, (float) -(i % 20)); // the block copies it into part 4
        AllocationCounter counter;
        p->processBlock (audio, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

// Stopped, once every tail has died out the output is exact silence (the effects are not run on
// it), and playing again sounds as the first start did: what the skipped blocks leave in the
// effects is below -120 dBFS. The chorus is off, as its sweep moves on while stopped.
TEST (ProcessorOutput, StoppedOutputIsExactSilenceOnceTheTailsEnd)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, false)) << error;
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        auto& t = *p->getEngine().tmpl;
        for (auto& pt : t.parts)
            pt.chorusEnabled = false;
        t.masterChorusEnabled = false;
        t.masterReverbEnabled = t.masterDelayEnabled = true;
    }
    p->pushSelectedPartToParameters();
    constexpr int n = 512;
    p->prepareToPlay (48000.0, n);

    const auto play = [&]
    {
        p->getEngine().random.setSeed (5);
        p->setPlaying (true);
        juce::AudioBuffer<float> out (2, 94 * n); // 1 s
        for (int b = 0; b < 94; ++b)
        {
            const auto block = render (*p, n);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * n, block.audio, c, 0, n);
        }
        return out;
    };

    const auto first = play();
    ASSERT_GT (first.getRMSLevel (0, 0, first.getNumSamples()), 1.0e-3f);
    p->setPlaying (false);

    // A minute at most for the tails (the demo's longest is some seconds).
    int blocks = 0;
    const auto silent = [] (const juce::AudioBuffer<float>& a)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != 0.0f)
                    return false;
        return true;
    };
    while (! silent (render (*p, n).audio) && blocks < 94 * 60)
        ++blocks;
    ASSERT_LT (blocks, 94 * 60) << "still sounding a minute after stop";
    for (int b = 0; b < 94 * 3; ++b)
        ASSERT_TRUE (silent (render (*p, n).audio)) << "block " << b << " after the first silent one";

    // Sound comes back at once after the silent stretch. (A restart does not replay the first start
    // sample for sample: round robins and the effects' modulation have moved on.)
    const auto again = play();
    EXPECT_GT (again.getRMSLevel (0, 0, again.getNumSamples()), 1.0e-3f);
}

// Stopped with the output silent, a block gives the sampler and the strips only what moved since
// the last one. Notes played while stopped after moves of every kind sound sample for sample as
// they do when every block gives them everything.
TEST (ProcessorOutput, StoppedBlocksSoundAsIfEveryBlockGaveEverything)
{
    SineInstruments instruments (1);
    using Move = std::function<void (VeskSamplerAudioProcessor&)>;
    const std::vector<Move> moves {
        [] (VeskSamplerAudioProcessor&) {},
        [] (VeskSamplerAudioProcessor& p) { setPlain (p, ParamIds::partGain, -9.0f); },
        [] (VeskSamplerAudioProcessor& p) { setPlain (p, ParamIds::filterCutoff, 800.0f); },
        [] (VeskSamplerAudioProcessor& p)
        {
            setPlain (p, ParamIds::reverbEnabled, 1.0f);
            setPlain (p, ParamIds::reverbMix, 0.6f);
        },
        [] (VeskSamplerAudioProcessor& p)
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (p);
            part (p, 0).pan = -0.5f;
            p.getEngine().tmpl->masterChorusEnabled = true;
        },
        [] (VeskSamplerAudioProcessor& p) { setPlain (p, ParamIds::masterGain, -6.0f); },
        [] (VeskSamplerAudioProcessor& p)
        {
            setPlain (p, ParamIds::reverbEnabled, 0.0f);
            setPlain (p, ParamIds::delayEnabled, 1.0f);
            setPlain (p, ParamIds::delaySyncEnabled, 1.0f);
        },
        [] (VeskSamplerAudioProcessor& p) { setPlain (p, ParamIds::tempo, 70.0f); },
    };

    const auto run = [&] (bool everythingEachBlock)
    {
        auto p = withParts (1);
        EXPECT_TRUE (p->loadInstrumentPathOnChannel (instruments.paths[0], 1));
        p->prepareToPlay (48000.0, 512);
        std::vector<float> out;
        const auto block = [&] (const juce::MidiBuffer& midi)
        {
            if (everythingEachBlock)
                p->applyParametersToEngine();
            const auto b = render (*p, 512, midi);
            bool silent = true;
            for (int i = 0; i < 512; ++i)
            {
                out.push_back (b.audio.getSample (0, i));
                out.push_back (b.audio.getSample (1, i));
                silent = silent && b.audio.getSample (0, i) == 0.0f && b.audio.getSample (1, i) == 0.0f;
            }
            return silent;
        };
        for (const auto& move : moves)
        {
            move (*p);
            juce::MidiBuffer on, off;
            on.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
            off.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
            block (on);
            for (int i = 0; i < 8; ++i)
                block ({});
            block (off);
            // The tails die out: three seconds of silence (longer than any echo's gap), within a minute.
            int silentBlocks = 0;
            for (int i = 0; i < 94 * 60 && silentBlocks < 3 * 94; ++i)
                silentBlocks = block ({}) ? silentBlocks + 1 : 0;
            EXPECT_EQ (silentBlocks, 3 * 94);
        }
        return out;
    };

    const auto skipping = run (false), everything = run (true);
    ASSERT_GT (skipping.size(), (size_t) 8 * 12 * 1024);
    const auto difference = std::mismatch (skipping.begin(), skipping.end(), everything.begin(), everything.end());
    EXPECT_TRUE (difference.first == skipping.end() && difference.second == everything.end())
        << "first difference at sample " << (difference.first - skipping.begin()) / 2 << " of " << skipping.size() / 2;
}
