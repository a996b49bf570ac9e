#include "sampler/effects/ReverbUnit.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

namespace
{
void prepareReverb (ReverbUnit& reverb, int type, float size, double rate = 48000.0, float mix = 1.0f,
                    float damping = 0.5f, bool freeze = false)
{
    reverb.prepare (stereoSpec (rate));
    reverb.setParameters (true, type, size, damping, mix, false, freeze);
}

// Runs silence until the room-size glide has settled and the feedback has followed it.
void settle (ReverbUnit& reverb, double rate = 48000.0)
{
    TestSignal silence (2, (int) (0.2 * rate));
    runInBlocks (reverb, silence);
}
} // namespace

TEST (ReverbUnit, CombDelaysFollowTypeRoomSizeAndRate)
{
    struct Case
    {
        int type;
        float size;
        double rate;
        int comb;
        double left, right; // samples
    };

    const Case cases[] = {
        { ReverbUnit::room, 0.5f, 44100.0, 0, 1282.44, 1301.82 },
        // 130.9 ms x 48 x 1.5, spread by 0.9925 and 1.0075
        { ReverbUnit::cathedral, 1.0f, 48000.0, 5, 9354.114, 9495.486 },
        // 45.3 ms x 48 x 0.5
        { ReverbUnit::hall, 0.0f, 48000.0, 0, 1079.046, 1095.354 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type) + " size " + juce::String (c.size));
        ReverbUnit reverb;
        prepareReverb (reverb, c.type, c.size, c.rate);
        settle (reverb, c.rate);

        const auto& bank = reverb.getMainBank();
        EXPECT_NEAR (bank[0].combs[(size_t) c.comb].delay, c.left, 0.01);
        EXPECT_NEAR (bank[1].combs[(size_t) c.comb].delay, c.right, 0.01);
    }
}

TEST (ReverbUnit, TypeTablesSetFeedbackGainsAndActiveCombs)
{
    struct Case
    {
        int type;
        float size;
        float feedback, inputGain, makeupGain, damping;
        int combsUsed;
    };

    const Case cases[] = {
        { ReverbUnit::hall, 0.0f, 0.78f, 0.66f, 1.443f, 0.5f, 6 },
        { ReverbUnit::hall, 0.5f, 0.84f, 0.48f, 1.443f, 0.5f, 6 },
        { ReverbUnit::hall, 1.0f, 0.90f, 0.30f, 1.443f, 0.5f, 6 },
        { ReverbUnit::room, 0.5f, 0.55f, 1.0f, 1.0f, 0.5f, 4 },
        // Cathedral darkens small rooms: damping 0.88 at size 0, the setting from size 0.3 up.
        { ReverbUnit::cathedral, 0.0f, 0.54f, 1.0f, 1.0f, 0.88f, 6 },
        { ReverbUnit::cathedral, 0.5f, 0.60f, 1.0f, 1.0f, 0.5f, 6 },
        { 5, 0.5f, 0.55f, 1.0f, 1.0f, 0.5f, 4 }, // unknown types are rooms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type) + " size " + juce::String (c.size));
        ReverbUnit reverb;
        prepareReverb (reverb, c.type, c.size);
        settle (reverb);

        EXPECT_NEAR (reverb.getLastFeedback(), c.feedback, 1.0e-5f);
        EXPECT_NEAR (reverb.getLastInputGain(), c.inputGain, 1.0e-5f);
        EXPECT_NEAR (reverb.getLastMakeupGain(), c.makeupGain, 1.0e-3f);
        EXPECT_NEAR (reverb.getLastRoomSize(), c.size, 1.0e-6f);

        for (const auto& channel : reverb.getMainBank())
        {
            for (int k = 0; k < ReverbUnit::maxCombs; ++k)
            {
                EXPECT_EQ (channel.combs[(size_t) k].feedback > 0.0f, k < c.combsUsed) << "comb " << k;
                if (k < c.combsUsed)
                {
                    EXPECT_NEAR (channel.combs[(size_t) k].damping, c.damping, 1.0e-6f);
                }
            }
            for (const auto& allpass : channel.allpasses)
                EXPECT_EQ (allpass.gain, 0.5f);
        }
    }
}

TEST (ReverbUnit, RoomSizeGlidesOverAHundredAndFiftyMilliseconds)
{
    ReverbUnit reverb;
    prepareReverb (reverb, ReverbUnit::room, 0.5f);
    reverb.setParameters (true, ReverbUnit::room, 1.0f, 0.5f, 1.0f, false, false);

    TestSignal silence (2, 3600); // 75 ms
    runInBlocks (reverb, silence);
    EXPECT_NEAR (reverb.getCurrentRoomSize(), 0.75f, 1.0e-3f);
    EXPECT_NEAR (reverb.getMainBank()[0].combs[0].delay, 29.3 * 48.0 * 1.25 * 0.9925, 1.0);

    runInBlocks (reverb, silence);
    EXPECT_EQ (reverb.getCurrentRoomSize(), 1.0f);
    EXPECT_NEAR (reverb.getMainBank()[0].combs[0].delay, 29.3 * 48.0 * 1.5 * 0.9925, 0.01);
}

TEST (ReverbUnit, MixZeroPassesTheInputAndADisabledReverbLeavesItAlone)
{
    const auto input = TestSignal::noise (2, 4800);

    ReverbUnit dry;
    prepareReverb (dry, ReverbUnit::hall, 0.8f, 48000.0, 0.0f);
    auto s = input;
    runInBlocks (dry, s);
    EXPECT_EQ (s.channels, input.channels);

    ReverbUnit off;
    prepareReverb (off, ReverbUnit::hall, 0.8f);
    off.setParameters (false, ReverbUnit::hall, 0.8f, 0.5f, 1.0f, false, false);
    s = input;
    runInBlocks (off, s);
    EXPECT_EQ (s.channels, input.channels);
}

TEST (ReverbUnit, MonoBufferGetsTheLeftSide)
{
    const auto mono = TestSignal::noise (1, 9600);
    TestSignal stereo (2, 9600);
    stereo.channels[0] = mono.channels[0];
    stereo.channels[1] = mono.channels[0];

    ReverbUnit a, b;
    prepareReverb (a, ReverbUnit::cathedral, 0.7f, 48000.0, 0.5f);
    prepareReverb (b, ReverbUnit::cathedral, 0.7f, 48000.0, 0.5f);

    auto m = mono;
    runInBlocks (a, m);
    runInBlocks (b, stereo);
    EXPECT_EQ (m.channels[0], stereo.channels[0]);
    EXPECT_NE (stereo.channels[0], stereo.channels[1]); // the sides differ by their spread
}

// A noise burst, then freeze, then silence: the frozen tail holds while an unfrozen one dies.
TEST (ReverbUnit, FreezeSustainsTheTailUntilReleased)
{
    constexpr double rate = 48000.0;
    const int burst = 9600, second = 48000;

    auto run = [&] (bool freezeAfterBurst, float inputLevel)
    {
        ReverbUnit reverb;
        prepareReverb (reverb, ReverbUnit::hall, 0.9f, rate, 1.0f);
        settle (reverb);

        auto s = TestSignal::noise (2, burst + 6 * second, inputLevel);
        for (auto& c : s.channels)
            std::fill (c.begin() + burst, c.end(), 0.0f);

        runInBlocks (reverb, s, 512, 0, burst);
        reverb.setParameters (true, ReverbUnit::hall, 0.9f, 0.5f, 1.0f, false, freezeAfterBurst);
        EXPECT_FALSE (reverb.isFrozenBankActive()) << "the capture waits for the audio thread";
        runInBlocks (reverb, s, 512, burst, (int) s.numSamples());
        EXPECT_EQ (reverb.isFrozenBankActive(), freezeAfterBurst);
        return s;
    };

    const auto frozen = run (true, 0.5f);
    const auto firstSecond = frozen.rms (0, burst, burst + second);
    const auto sixthSecond = frozen.rms (0, burst + 5 * second, burst + 6 * second);
    ASSERT_GT (firstSecond, 0.01);
    EXPECT_GT (sixthSecond, 0.3 * firstSecond);

    const auto free = run (false, 0.5f);
    EXPECT_LT (free.rms (0, burst + 5 * second, burst + 6 * second), 1.0e-2 * free.rms (0, burst, burst + second));

    // A loud input into a frozen hall: the level guards and the output saturation keep the wet
    // signal within 2.
    const auto loud = run (true, 20.0f);
    EXPECT_LE (loud.peak (burst), 2.0f);
    EXPECT_GT (loud.peak (burst + 5 * second), 0.1f);
}

TEST (ReverbUnit, ReleasingFreezeLetsTheHeldTailDie)
{
    ReverbUnit reverb;
    prepareReverb (reverb, ReverbUnit::room, 0.5f);

    auto burst = TestSignal::noise (2, 4800);
    runInBlocks (reverb, burst);
    reverb.setParameters (true, ReverbUnit::room, 0.5f, 0.5f, 1.0f, false, true);

    TestSignal held (2, 48000);
    runInBlocks (reverb, held);
    ASSERT_GT (held.rms (0, 38400, 48000), 1.0e-3);

    reverb.setParameters (true, ReverbUnit::room, 0.5f, 0.5f, 1.0f, false, false);
    TestSignal released (2, 96000);
    runInBlocks (reverb, released);
    EXPECT_EQ (reverb.getCurrentFreezeAmount(), 0.0f);
    EXPECT_LT (released.rms (0, 86400, 96000), 1.0e-4 * held.rms (0, 38400, 48000));
}

TEST (ReverbUnit, FreezeLeftOnAcrossPrepareHoldsNothing)
{
    ReverbUnit reverb;
    prepareReverb (reverb, ReverbUnit::room, 0.5f, 48000.0, 1.0f, 0.5f, true);
    TestSignal first (2, 512);
    runInBlocks (reverb, first);
    ASSERT_TRUE (reverb.isFrozenBankActive());
    reverb.prepare (stereoSpec());
    reverb.setParameters (true, ReverbUnit::room, 0.5f, 0.5f, 1.0f, false, true);

    auto s = TestSignal::noise (2, 48000 * 4);
    for (auto& c : s.channels)
        std::fill (c.begin() + 4800, c.end(), 0.0f);
    runInBlocks (reverb, s);

    EXPECT_FALSE (reverb.isFrozenBankActive());
    EXPECT_LT (s.peak (48000 * 3), 1.0e-4f);
}

// A type change asked for from another thread leaves the bank alone; the audio thread's next
// block empties it.
TEST (ReverbUnit, ResetsWaitForTheAudioThread)
{
    ReverbUnit reverb;
    prepareReverb (reverb, ReverbUnit::hall, 0.5f);
    auto burst = TestSignal::noise (2, 4800);
    runInBlocks (reverb, burst);

    auto bankHoldsSound = [&]
    {
        for (const auto& channel : reverb.getMainBank())
            for (const auto& comb : channel.combs)
                for (int i = 0; i < comb.ring.capacity(); ++i)
                    if (comb.ring.data()[i] != 0.0f)
                        return true;
        return false;
    };

    reverb.setParameters (true, ReverbUnit::cathedral, 0.5f, 0.5f, 1.0f, false, false);
    EXPECT_TRUE (bankHoldsSound());

    TestSignal silence (2, 512);
    runInBlocks (reverb, silence);
    EXPECT_FALSE (bankHoldsSound());
    EXPECT_EQ (silence.peak(), 0.0f);
}

// The block form works in runs cut at each comb's delay and at the ends of the rings: however a
// signal is cut into blocks, also with a frozen tail and with Cathedral's modulated combs, the
// output is the same.
TEST (ReverbUnit, OutputDoesNotDependOnTheBlockSize)
{
    // The room at 8 kHz has combs shorter than a run of the block form. The room size stays at
    // its starting 0.5: while it glides, the feedback follows it once a block.
    struct Case { int type; bool freeze; double rate; };

    for (const auto& c : { Case { ReverbUnit::room, false, 48000.0 }, Case { ReverbUnit::hall, true, 48000.0 },
                           Case { ReverbUnit::cathedral, false, 48000.0 }, Case { ReverbUnit::cathedral, true, 48000.0 },
                           Case { ReverbUnit::room, false, 8000.0 } })
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + (c.freeze ? " frozen" : "") + " at " + std::to_string (c.rate));

        auto render = [&] (int blockSize)
        {
            ReverbUnit reverb;
            prepareReverb (reverb, c.type, 0.5f, c.rate, 0.7f);
            auto s = TestSignal::noise (2, 48000, 0.4f);
            runInBlocks (reverb, s, blockSize, 0, 9600);
            reverb.setParameters (true, c.type, 0.5f, 0.5f, 0.7f, false, c.freeze);
            runInBlocks (reverb, s, blockSize, 9600, 48000);
            return s;
        };

        const auto whole = render (512);
        for (const int blockSize : { 1, 37, 480 })
        {
            const auto cut = render (blockSize);
            double worst = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 48000; ++i)
                    worst = std::max (worst, (double) std::abs (cut.at (ch, i) - whole.at (ch, i)));
            EXPECT_LT (worst, 1.0e-5) << "blocks of " << blockSize;
        }
    }
}

// The block form against the one-sample definition of the reverb (processSample), over a second
// so that every comb and allpass ring wraps many times; also with an input loud enough for the
// combs' level guards to pull back, and in the largest room, where a comb's delay comes within a
// few samples of its ring's length and a run writes slots that its own reads use.
TEST (ReverbUnit, BlockFormFollowsTheSampleBySampleDefinition)
{
    struct Case { int type; float size; float level; };

    for (const auto& c : { Case { ReverbUnit::room, 0.5f, 0.4f }, Case { ReverbUnit::hall, 0.5f, 0.4f },
                           Case { ReverbUnit::room, 0.5f, 6.0f }, Case { ReverbUnit::hall, 1.0f, 0.4f },
                           Case { ReverbUnit::room, 1.0f, 6.0f } })
    {
        const auto type = c.type;
        SCOPED_TRACE ("type " + std::to_string (type) + " size " + std::to_string (c.size) + " level " + std::to_string (c.level));
        constexpr float mix = 0.6f;
        ReverbUnit reverb;
        prepareReverb (reverb, type, c.size, 48000.0, mix);
        settle (reverb);

        auto s = TestSignal::noise (2, 48000 + 512, c.level);
        runInBlocks (reverb, s, 512, 0, 512);
        auto reference = reverb.getMainBank();

        auto expected = s;
        for (int i = 512; i < s.numSamples(); ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto wet = reverb.processSample (reference, ch, s.at (ch, i), 0.0f, false);
                expected.at (ch, i) = (1.0f - mix) * s.at (ch, i) + mix * 2.0f * std::tanh (0.5f * wet);
            }
        }

        runInBlocks (reverb, s, 512, 512, s.numSamples());

        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 512; i < s.numSamples(); ++i)
                worst = std::max (worst, (double) std::abs (s.at (ch, i) - expected.at (ch, i)));
        EXPECT_LT (worst, 1.0e-3);
        EXPECT_GT (s.rms (0, 24000, 48000), 0.01);

        float lowestLevel = 1.0f;
        for (const auto& comb : reverb.getMainBank()[0].combs)
            lowestLevel = std::min (lowestLevel, comb.level);
        EXPECT_EQ (lowestLevel < 0.999f, c.level > 1.0f) << "the guards pull back only for the loud input";
    }
}

// A strip may skip a silent reverb. It counts as silent only once nothing above 1e-7 can come out
// of it, never while a frozen tail is held; and skipping a block of silence leaves it where
// processing that block would have (glides and modulation move on).
TEST (ReverbUnit, SilenceIsKnownAndSkippingItChangesNothing)
{
    ReverbUnit reverb;
    prepareReverb (reverb, ReverbUnit::hall, 0.5f);
    EXPECT_TRUE (reverb.isSilent()) << "empty after prepare";

    auto burst = TestSignal::noise (2, 512, 0.5f);
    runInBlocks (reverb, burst);
    EXPECT_FALSE (reverb.isSilent());

    // The hall dies below 1e-7 within a few seconds, then needs a quiet quarter second more.
    TestSignal silence (2, 512);
    int blocks = 0;
    while (! reverb.isSilent() && blocks < 2000)
    {
        silence = TestSignal (2, 512);
        runInBlocks (reverb, silence);
        ++blocks;
    }
    EXPECT_GT (blocks, 48000 / 512) << "not before a second of tail";
    EXPECT_LT (blocks, 20 * 48000 / 512);
    EXPECT_LT (silence.peak(), 1.0e-6f);

    reverb.setParameters (true, ReverbUnit::hall, 0.5f, 0.5f, 1.0f, false, true);
    runInBlocks (reverb, silence);
    EXPECT_FALSE (reverb.isSilent()) << "a frozen tail, even of silence, is held";
    reverb.setParameters (false, ReverbUnit::hall, 0.5f, 0.5f, 1.0f, false, false);
    EXPECT_TRUE (reverb.isSilent()) << "off";

    // Cathedral (modulated combs) with a room size gliding: skip 20 blocks or process them, then
    // the same input gives the same output (to the rounding of a glide taken in one step).
    auto run = [] (bool skip)
    {
        ReverbUnit r;
        prepareReverb (r, ReverbUnit::cathedral, 0.5f, 48000.0, 0.8f);
        r.setParameters (true, ReverbUnit::cathedral, 0.9f, 0.5f, 0.8f, false, false);
        for (int b = 0; b < 20; ++b)
        {
            EXPECT_TRUE (r.isSilent());
            TestSignal zeros (2, 512);
            if (skip)
                r.skipSilentBlock (512);
            else
                runInBlocks (r, zeros);
        }
        auto s = TestSignal::noise (2, 4800, 0.4f);
        runInBlocks (r, s);
        EXPECT_NEAR (r.getCurrentRoomSize(), 0.9f, 1.0e-6f);
        return s;
    };

    const auto processed = run (false);
    const auto skipped = run (true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_NEAR (skipped.channels[(size_t) ch][(size_t) i], processed.channels[(size_t) ch][(size_t) i], 1.0e-4f) << i;
}
