#include "sampler/effects/ModulationUnit.h"

#include "EffectTestSignals.h"
#include "SilentSkipCheck.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
void prepareUnit (ModulationUnit& unit, int type, float rate, float depth, float mix, double sampleRate = 48000.0)
{
    unit.prepare (stereoSpec (sampleRate));
    unit.setParameters (true, type, rate, depth, mix);
}
} // namespace

TEST (ModulationUnit, MixZeroPassesTheInputUnchangedForEveryType)
{
    for (int type : { 0, 1, 2, 3, 9 })
    {
        ModulationUnit unit;
        prepareUnit (unit, type, 3.0f, 1.0f, 0.0f);

        const auto input = TestSignal::noise (2, 4096);
        auto output = input;
        runInBlocks (unit, output, 256);

        EXPECT_EQ (output.channels, input.channels) << "type " << type;
    }
}

// At depth 0 the swept types are plain delays of their base time, so an impulse shows the table.
TEST (ModulationUnit, SweptTypesDelayByTheirBaseTime)
{
    struct Case
    {
        int type;
        int delaySamples; // at 48 kHz
        bool recirculates;
    };

    const Case cases[] = {
        { ModulationUnit::chorus, 720, false },  // 15 ms
        { ModulationUnit::flanger, 144, true },  // 3 ms
        { ModulationUnit::vibrato, 384, false }, // 8 ms
        { 11, 720, false },                      // anything else is a chorus
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type));
        ModulationUnit unit;
        prepareUnit (unit, c.type, 1.0f, 0.0f, 1.0f);

        auto s = TestSignal::impulse (1, 2048);
        runInBlocks (unit, s);

        EXPECT_NEAR (s.at (0, c.delaySamples), 1.0f, 1.0e-6f);
        EXPECT_EQ (s.peak (0, c.delaySamples), 0.0f);

        // The flanger feeds 2 tanh (0.35 x wet) back in: about 0.7 of each pass for small signals.
        const auto second = s.at (0, 2 * c.delaySamples);
        if (c.recirculates)
            EXPECT_NEAR (second, 2.0f * std::tanh (0.35f), 1.0e-5f);
        else
            EXPECT_EQ (s.peak (c.delaySamples + 1), 0.0f);
    }
}

TEST (ModulationUnit, BowingShapeRisesOverSixtyFivePercentAndFallsOverTheRest)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 0.325f, 0.5f }, { 0.65f, 1.0f }, { 0.825f, 0.5f }, { 1.0f, 0.0f },
    };

    for (const auto& [phase, level] : cases)
        EXPECT_NEAR (ModulationUnit::bowingShape (phase), level, 1.0e-6f) << phase;

    // Slow rise, quicker fall: a tenth of a cycle moves the level more after the peak.
    EXPECT_LT (1.0f - ModulationUnit::bowingShape (0.55f), 1.0f - ModulationUnit::bowingShape (0.75f));
}

// Depth 1 and mix 1 on a steady level of 1: the output is the bow shape itself, the right
// channel a quarter cycle ahead of the left.
TEST (ModulationUnit, TremoloFollowsTheBowShapeWithTheRightLfoAQuarterAhead)
{
    constexpr double rate = 48000.0;
    const float lfoHz = 2.0f; // a cycle is 24000 samples
    const int cycle = 24000;

    ModulationUnit unit;
    prepareUnit (unit, ModulationUnit::tremoloBowing, lfoHz, 1.0f, 1.0f, rate);
    EXPECT_EQ (unit.getLfoPhase (0), 0.0f);
    EXPECT_EQ (unit.getLfoPhase (1), 0.25f);

    auto s = TestSignal::constant (2, 2 * cycle, 1.0f);
    runInBlocks (unit, s);

    const int peakAt = (int) (0.65 * cycle);
    EXPECT_NEAR (s.at (0, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (s.at (0, peakAt), 1.0f, 1.0e-4f);
    EXPECT_NEAR (s.at (0, cycle), 0.0f, 1.0e-4f);

    for (int i = 0; i < cycle; i += 101)
    {
        // The phase is a float sum of 24000 steps; its rounding drifts by a few parts in 10^4.
        EXPECT_NEAR (s.at (0, i), ModulationUnit::bowingShape ((float) i / (float) cycle), 1.0e-3f) << i;
        EXPECT_NEAR (s.at (1, i), s.at (0, i + cycle / 4), 2.0e-4f) << i;
    }
}

TEST (ModulationUnit, SettingsAreClampedIntoTheirRanges)
{
    struct Case
    {
        float rate, depth, mix;
        float storedRate, storedDepth, storedMix;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.0f, 0.25f, 0.5f, 0.01f, 0.25f, 0.5f },
        { 50.0f, 2.0f, 1.5f, 20.0f, 1.0f, 1.0f },
        { -3.0f, -1.0f, -1.0f, 0.01f, 0.0f, 0.0f },
        { nan, nan, nan, 0.01f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        ModulationUnit unit;
        unit.setParameters (true, 0, c.rate, c.depth, c.mix);
        EXPECT_EQ (unit.getRate(), c.storedRate);
        EXPECT_EQ (unit.getDepth(), c.storedDepth);
        EXPECT_EQ (unit.getMix(), c.storedMix);
    }
}

TEST (ModulationUnit, ChangingTheTypeRestartsTheWetSignalFromSilence)
{
    ModulationUnit unit;
    prepareUnit (unit, ModulationUnit::chorus, 0.5f, 0.5f, 1.0f);

    auto s = TestSignal::constant (2, 9600, 1.0f);
    runInBlocks (unit, s);
    ASSERT_NEAR (s.at (0, 9599), 1.0f, 1.0e-4f);

    unit.setParameters (true, ModulationUnit::flanger, 0.5f, 0.5f, 1.0f);
    EXPECT_NEAR (unit.getLfoPhase (0), 0.1f, 1.0e-4f) << "nothing restarts before the audio thread's next block";

    auto after = TestSignal::constant (2, 64, 1.0f);
    runInBlocks (unit, after);
    EXPECT_EQ (after.at (0, 0), 0.0f);
    EXPECT_EQ (after.at (1, 0), 0.0f);
    EXPECT_NEAR (unit.getLfoPhase (0), 64.0f * 0.5f / 48000.0f, 1.0e-6f);
    EXPECT_NEAR (unit.getLfoPhase (1), 0.25f + 64.0f * 0.5f / 48000.0f, 1.0e-6f);
}

TEST (ModulationUnit, IsSilentOnlyOnceNothingAudibleIsLeftInTheLines)
{
    ModulationUnit unit;
    prepareUnit (unit, ModulationUnit::chorus, 1.0f, 0.5f, 1.0f);
    EXPECT_TRUE (unit.isSilent()) << "just prepared";

    // 5 ms in, the impulse is still on its way: the chorus delays by 10 to 20 ms.
    auto s = TestSignal::impulse (2, 240);
    runInBlocks (unit, s);
    EXPECT_EQ (s.peak (1), 0.0f);
    EXPECT_FALSE (unit.isSilent());

    const auto took = zerosUntilSilent (unit, 48000);
    EXPECT_GT (took, 0);
    EXPECT_LE (took, 2400 + 512) << "the 50 ms line is quiet once it has taken in its length of zeros";

    // The flanger's feedback keeps writing its echoes back.
    prepareUnit (unit, ModulationUnit::flanger, 1.0f, 0.5f, 1.0f);
    auto loud = TestSignal::constant (2, 512, 1.0f);
    runInBlocks (unit, loud);
    TestSignal zeros (2, 4800);
    runInBlocks (unit, zeros);
    EXPECT_FALSE (unit.isSilent());

    unit.setParameters (false, ModulationUnit::flanger, 1.0f, 0.5f, 1.0f);
    EXPECT_TRUE (unit.isSilent()) << "switched off";
}

// Skipped blocks move the LFOs on as processed ones do, and carry out a requested reset.
TEST (ModulationUnit, SkippingSilentBlocksLeavesItAsProcessingThemWould)
{
    struct Case
    {
        const char* what;
        int type, newType;
    };

    const Case cases[] = {
        { "chorus LFO running on", ModulationUnit::chorus, ModulationUnit::chorus },
        { "flanger LFO running on", ModulationUnit::flanger, ModulationUnit::flanger },
        { "tremolo LFO running on", ModulationUnit::tremoloBowing, ModulationUnit::tremoloBowing },
        { "a type change waiting", ModulationUnit::flanger, ModulationUnit::vibrato },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto difference = skippingVersusProcessing<ModulationUnit> (
            [&] (ModulationUnit& u) { prepareUnit (u, c.type, 3.0f, 0.8f, 0.5f); },
            [&] (ModulationUnit& u) { u.setParameters (true, c.newType, 3.0f, 0.8f, 0.5f); },
            7, 9600);
        EXPECT_LT (difference, 1.0e-6f);
    }
}
