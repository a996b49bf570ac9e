#include "sampler/effects/ChannelStrip.h"

#include "AllocationCounter.h"
#include "EffectTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The settings of one stage each, on top of what the settings held (a default struct: every
// stage off).
ChannelStripSettings withModulation (ChannelStripSettings s, bool enabled, int type, float rateHz, float depth, float mix)
{
    s.chorusEnabled = enabled;
    s.chorusType = type;
    s.chorusRate = rateHz;
    s.chorusDepth = depth;
    s.chorusMix = mix;
    return s;
}

ChannelStripSettings withDelay (ChannelStripSettings s, bool enabled, int type, float timeMs, float feedback, float mix)
{
    s.delayEnabled = enabled;
    s.delayType = type;
    s.delayTimeMs = timeMs;
    s.delayFeedback = feedback;
    s.delayMix = mix;
    return s;
}

ChannelStripSettings withReverb (ChannelStripSettings s, bool enabled, int type, float roomSize, float damping, float mix,
                                 bool sharp, bool freeze)
{
    s.reverbEnabled = enabled;
    s.reverbType = type;
    s.reverbRoomSize = roomSize;
    s.reverbDamping = damping;
    s.reverbMix = mix;
    s.reverbDiffuseSharp = sharp;
    s.reverbFreeze = freeze;
    return s;
}

ChannelStripSettings allStagesOn (int modulationType = 1, int delayType = 2, int reverbType = 2)
{
    return withReverb (withDelay (withModulation ({}, true, modulationType, 0.8f, 0.6f, 0.5f),
                                  true, delayType, 250.0f, 0.6f, 0.4f),
                       true, reverbType, 0.7f, 0.4f, 0.35f, false, false);
}
} // namespace

TEST (ChannelStrip, WithEveryStageOffTheBlockPassesUnchanged)
{
    const auto input = TestSignal::noise (2, 2048);

    ChannelStrip unprepared;
    auto s = input;
    runInBlocks (unprepared, s);
    EXPECT_EQ (s.channels, input.channels);

    ChannelStrip strip;
    strip.prepare (stereoSpec());
    s = input;
    std::vector<float*> pointers { s.channels[0].data(), s.channels[1].data() };
    EXPECT_EQ (strip.process (pointers.data(), 2, 2048), -1);
    EXPECT_EQ (s.channels, input.channels);
    EXPECT_EQ (strip.getNonFiniteStage(), -1);
}

TEST (ChannelStrip, StagesSwitchedOnBeforePrepareDoNothing)
{
    const auto input = TestSignal::noise (2, 1024);
    ChannelStrip strip;
    strip.apply (allStagesOn());

    auto s = input;
    runInBlocks (strip, s);
    EXPECT_EQ (s.channels, input.channels);
}

// The strip's result equals the stages run one after another in the chosen order.
TEST (ChannelStrip, RunsModulationThenDelayAndReverbInTheChosenOrder)
{
    const auto input = TestSignal::noise (2, 24000);

    for (bool reverbFirst : { false, true })
    {
        SCOPED_TRACE (reverbFirst ? "Rev > Delay" : "Delay > Rev");
        ChannelStrip strip, modulationOnly, delayOnly, reverbOnly;
        for (auto* s : { &strip, &modulationOnly, &delayOnly, &reverbOnly })
            s->prepare (stereoSpec());

        auto all = allStagesOn();
        all.reverbBeforeDelay = reverbFirst;
        strip.apply (all);
        modulationOnly.apply (withModulation ({}, true, 1, 0.8f, 0.6f, 0.5f));
        delayOnly.apply (withDelay ({}, true, 2, 250.0f, 0.6f, 0.4f));
        reverbOnly.apply (withReverb ({}, true, 2, 0.7f, 0.4f, 0.35f, false, false));

        auto chained = input;
        runInBlocks (strip, chained);

        auto stepwise = input;
        runInBlocks (modulationOnly, stepwise);
        runInBlocks (reverbFirst ? reverbOnly : delayOnly, stepwise);
        runInBlocks (reverbFirst ? delayOnly : reverbOnly, stepwise);

        EXPECT_EQ (chained.channels, stepwise.channels);
    }
}

TEST (ChannelStrip, RecordsTheFirstStageThatProducedANonFiniteSample)
{
    struct Case
    {
        const char* what;
        bool reverbFirst;
        bool nanEntersRight; // a NaN in the right channel of the input block
        bool delayMixIsNaN;  // the delay makes NaN out of a clean block
        bool hugeInput;      // finite samples near the float limit overflow inside the reverb
        bool delayOn;
        int stage;
        int channel;
    };

    const Case cases[] = {
        { "NaN entering the strip", false, true, false, false, true, ChannelStrip::afterModulation, 1 },
        { "delay after reverb", true, false, true, false, true, ChannelStrip::afterDelay, 0 },
        { "reverb before delay", true, false, false, true, true, ChannelStrip::afterReverb, 0 },
        // A huge input would overflow in the delay's feedback first; off, the delay passes it.
        { "reverb after a disabled delay", false, false, false, true, false, ChannelStrip::afterReverb, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChannelStrip strip;
        strip.prepare (stereoSpec());
        ChannelStripSettings settings;
        settings.reverbBeforeDelay = c.reverbFirst;
        // With a huge input the echoes stay out of the short test, so only the reverb can overflow.
        settings = withDelay (settings, c.delayOn, DelayStage::digital, c.hugeInput ? 2000.0f : 20.0f, 0.2f,
                              c.delayMixIsNaN ? notANumber : 0.3f);
        strip.apply (withReverb (settings, true, ReverbUnit::hall, 0.5f, 0.5f, 0.5f, false, false));

        // A huge input keeps coming, so that the sums inside the reverb overflow however its
        // tail happens to line up.
        for (int block = 0; block < 20 && strip.getNonFiniteStage() < 0; ++block)
        {
            auto s = TestSignal::noise (2, 512, c.hugeInput ? 3.0e38f : 0.5f, block + 1);
            if (c.nanEntersRight)
                s.at (1, 100) = notANumber;

            std::vector<float*> pointers { s.channels[0].data(), s.channels[1].data() };
            strip.process (pointers.data(), 2, 512);
        }

        EXPECT_EQ (strip.getNonFiniteStage(), c.stage);
        EXPECT_EQ (strip.getNonFiniteChannel(), c.channel);

        // Only the first failure stays; clean blocks afterwards report it again.
        auto clean = TestSignal::noise (2, 512, 0.1f);
        std::vector<float*> cleanPointers { clean.channels[0].data(), clean.channels[1].data() };
        EXPECT_EQ (strip.process (cleanPointers.data(), 2, 512), c.stage);
        EXPECT_EQ (strip.getNonFiniteStage(), c.stage);
    }

    EXPECT_STREQ (ChannelStrip::nonFiniteStageName (0), "After Modulation");
    EXPECT_STREQ (ChannelStrip::nonFiniteStageName (1), "After Delay");
    EXPECT_STREQ (ChannelStrip::nonFiniteStageName (2), "After Reverb");
    EXPECT_STREQ (ChannelStrip::nonFiniteStageName (-1), "");
}

TEST (ChannelStrip, CheckFiniteReportsOnlyAfterTheFirstRecord)
{
    ChannelStrip strip;
    TestSignal s (3, 64);
    s.at (2, 63) = std::numeric_limits<float>::infinity();
    const float* pointers[] = { s.channels[0].data(), s.channels[1].data(), s.channels[2].data() };

    EXPECT_EQ (strip.checkFinite (pointers, 3, 63, ChannelStrip::afterDelay), -1); // sample 63 not scanned
    EXPECT_EQ (strip.getNonFiniteStage(), -1);
    EXPECT_EQ (strip.checkFinite (pointers, 3, 64, ChannelStrip::afterDelay), -1); // this call records
    EXPECT_EQ (strip.getNonFiniteChannel(), 2);
    EXPECT_EQ (strip.checkFinite (pointers, 3, 64, ChannelStrip::afterReverb), ChannelStrip::afterDelay);
}

// Steady state with every stage on, including the requests the settings hand over (switching,
// type changes, the freeze capture): nothing allocates.
TEST (ChannelStrip, ProcessingAndSettingsChangesDoNotAllocate)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    ChannelStrip strip;
    strip.prepare (stereoSpec (48000.0, 512));
    strip.apply (allStagesOn());

    auto s = TestSignal::noise (2, 512);
    std::vector<float*> pointers { s.channels[0].data(), s.channels[1].data() };
    strip.process (pointers.data(), 2, 512);

    AllocationCounter allocations;

    for (int block = 0; block < 200; ++block)
    {
        const bool odd = (block % 2) != 0;
        ChannelStripSettings settings;
        settings.reverbBeforeDelay = block % 17 == 0;
        settings = withModulation (settings, block % 7 != 0, block % 4, 0.5f + (float) block * 0.01f, 0.5f, 0.5f);
        settings = withDelay (settings, block % 5 != 0, block % 3, odd ? 120.0f : 480.0f, 0.5f, 0.3f);
        strip.apply (withReverb (settings, block % 11 != 0, block % 3, odd ? 0.2f : 0.9f, 0.5f, 0.3f, block % 13 == 0,
                                 (block / 10) % 2 == 0));
        strip.process (pointers.data(), 2, 512);
    }

    EXPECT_EQ (allocations.count(), 0);
}

// Settings written from a second thread while blocks are processed: the output stays finite and
// bounded. (Under a thread sanitizer this also shows that apply shares only atomics with the
// audio thread.)
TEST (ChannelStrip, SettingsFromAnotherThreadWhileProcessing)
{
    ChannelStrip strip;
    strip.prepare (stereoSpec (48000.0, 256));
    strip.apply (allStagesOn (0, 0, 1));

    std::atomic<bool> done { false };
    std::thread messageThread ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            auto settings = withModulation ({}, (i % 3) != 0, i % 4, 1.0f, 0.5f, 0.5f);
            settings = withDelay (settings, (i % 5) != 0, i % 3, (i % 2) ? 90.0f : 300.0f, 0.99f, 0.5f);
            strip.apply (withReverb (settings, (i % 7) != 0, i % 3, (float) (i % 10) / 10.0f, 0.5f, 0.5f, (i % 9) == 0, (i % 4) < 2));
            std::this_thread::yield();
        }
    });

    float peak = 0.0f;
    for (int block = 0; block < 3000; ++block)
    {
        auto s = TestSignal::noise (2, 256, 0.5f, block + 1);
        std::vector<float*> pointers { s.channels[0].data(), s.channels[1].data() };
        strip.process (pointers.data(), 2, 256);
        peak = std::max (peak, s.peak());
    }

    done.store (true);
    messageThread.join();

    EXPECT_EQ (strip.getNonFiniteStage(), -1);
    EXPECT_LT (peak, 50.0f);
}

// A channel that falls silent is skipped once nothing can come out of its strip: a burst, then
// silence run the way the sampler runs it (skip when it can, process otherwise) sounds the same
// as processing every block, the 1 s echoes and the reverb tail included, and the strip does end
// up skipped.
TEST (ChannelStrip, SilentBlocksAreSkippedOnlyOnceEveryTailHasDied)
{
    struct Case { const char* what; int modulationType, delayType, reverbType; };

    for (const auto& c : { Case { "flanger, tape, cathedral", 1, 2, 2 }, Case { "chorus, digital, room", 0, 1, 0 } })
    {
        SCOPED_TRACE (c.what);
        ChannelStrip always, skipping;
        for (auto* strip : { &always, &skipping })
        {
            strip->prepare (stereoSpec());
            const auto settings = withModulation ({}, true, c.modulationType, 0.8f, 0.6f, 0.5f);
            strip->apply (withReverb (withDelay (settings, true, c.delayType, 1000.0f, 0.1f, 0.5f),
                                      true, c.reverbType, 0.5f, 0.4f, 0.35f, false, false));
        }

        constexpr int block = 512, blocks = 48000 * 40 / block;
        const auto burst = TestSignal::noise (2, block, 0.5f);
        int skipped = 0, firstSkipped = -1;
        double worst = 0.0, echo = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            auto a = b == 0 ? burst : TestSignal (2, block);
            auto s = a;
            std::vector<float*> pa { a.channels[0].data(), a.channels[1].data() };
            std::vector<float*> ps { s.channels[0].data(), s.channels[1].data() };
            always.process (pa.data(), 2, block);

            if (b > 0 && skipping.skipIfSilent (block))
            {
                ++skipped;
                firstSkipped = firstSkipped < 0 ? b : firstSkipped;
            }
            else
            {
                skipping.process (ps.data(), 2, block);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    worst = std::max (worst, (double) std::abs (a.at (ch, i) - s.at (ch, i)));
            if (b >= 48000 * 2 / block && b < 48000 * 5 / 2 / block)
                echo = std::max (echo, (double) s.peak());
        }

        EXPECT_LT (worst, 1.0e-6);
        EXPECT_GT (echo, 0.001) << "the second echo, at 2 s, still sounds";
        EXPECT_GT (firstSkipped, 48000 * 6 / block) << "not before the echoes are gone";
        EXPECT_GT (skipped, blocks / 4);
    }
}
