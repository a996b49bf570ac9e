#include "sampler/effects/DelayStage.h"

#include "EffectTestSignals.h"
#include "SilentSkipCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A prepared delay with the given settings and nothing pending.
void prepareDelay (DelayStage& delay, double rate, int type, float timeMs, float feedback, float mix, int channels = 1)
{
    delay.prepare (stereoSpec (rate, 512, channels));
    delay.setParameters (true, type, timeMs, feedback, mix);
}

// Indices of the samples whose magnitude is above the threshold.
std::vector<int> nonZeroSamples (const TestSignal& s, int channel, float threshold = 1.0e-6f)
{
    std::vector<int> at;
    for (int i = 0; i < s.numSamples(); ++i)
        if (std::abs (s.at (channel, i)) > threshold)
            at.push_back (i);
    return at;
}
} // namespace

TEST (DelayStage, ImpulseComesBackOnceOnTheExactSampleOfItsTime)
{
    struct Case
    {
        double rate;
        int type;
        float timeMs;
        int expectedSample;
    };

    const Case cases[] = {
        { 44100.0, DelayStage::digital, 300.0f, 13230 },
        { 48000.0, DelayStage::digital, 300.0f, 14400 },
        { 44100.0, DelayStage::analog, 300.0f, 13230 }, // the first Analog repeat is clean
        { 96000.0, DelayStage::digital, 300.0f, 28800 },
        { 48000.0, DelayStage::digital, 8000.0f, 192000 }, // longer than the line: an octave down
        { 48000.0, DelayStage::digital, 5960.0f, 286080 },
        { 48000.0, DelayStage::digital, 5961.0f, 143064 }, // 2980.5 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, type " + juce::String (c.type) + ", " + juce::String (c.timeMs) + " ms");
        DelayStage delay;
        prepareDelay (delay, c.rate, c.type, c.timeMs, 0.0f, 1.0f);

        auto signal = TestSignal::impulse (1, c.expectedSample + 2000);
        runInBlocks (delay, signal);

        ASSERT_EQ (nonZeroSamples (signal, 0), std::vector<int> { c.expectedSample });
        EXPECT_NEAR (signal.at (0, c.expectedSample), 1.0f, 1.0e-6f);
    }
}

TEST (DelayStage, PlayableTimeDropsByOctavesUntilItFits)
{
    const std::pair<float, float> cases[] = {
        { 300.0f, 300.0f },   { 5960.0f, 5960.0f }, { 5961.0f, 2980.5f }, { 7000.0f, 3500.0f },
        { 8000.0f, 4000.0f }, { 12000.0f, 3000.0f },
        // Times no control produces must not hang the audio thread or reach the line.
        { std::numeric_limits<float>::infinity(), 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& [given, plays] : cases)
        EXPECT_FLOAT_EQ (DelayStage::playableTimeMs (given), plays) << given;

    const auto huge = DelayStage::playableTimeMs (std::numeric_limits<float>::max());
    EXPECT_GT (huge, DelayStage::maxPlayableMs / 2.0f);
    EXPECT_LE (huge, DelayStage::maxPlayableMs);
}

// Feeding a ramp x[n] = n with feedback 0 and mix 1 makes the output n - d(n): linear
// interpolation is exact on a ramp, so the output reads the delay off sample by sample.
TEST (DelayStage, TimeGlidesOverTheLengthOfItsType)
{
    struct Case
    {
        int type;
        double glideSeconds;
        double wobbleMs; // tape wow and flutter ride on top of the glide
    };

    const Case cases[] = {
        { DelayStage::digital, 0.015, 0.0 },
        { DelayStage::analog, 0.12, 0.0 },
        { DelayStage::tape, 0.5, 0.35 + 0.12 },
        { 7, 0.015, 0.0 }, // an unknown type glides as Digital
    };

    constexpr double rate = 48000.0;
    const int changeAt = 48000;
    const int total = 48000 * 2;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type));
        EXPECT_FLOAT_EQ (delayGlideSecondsForType (c.type), (float) c.glideSeconds);

        DelayStage delay;
        prepareDelay (delay, rate, c.type, 300.0f, 0.0f, 1.0f);

        TestSignal ramp (1, total);
        for (int i = 0; i < total; ++i)
            ramp.at (0, i) = (float) i;

        runInBlocks (delay, ramp, 512, 0, changeAt);
        delay.setParameters (true, c.type, 600.0f, 0.0f, 1.0f);
        runInBlocks (delay, ramp, 512, changeAt, total);

        const auto glideSamples = (int) std::floor (c.glideSeconds * rate);
        // The glide sums float steps of milliseconds, which drift by up to a few samples (a
        // few hundredths of a millisecond) before the last step lands on the target.
        const auto tolerance = c.wobbleMs * rate / 1000.0 + 4.0;
        auto measuredAt = [&] (int k) { return (double) (changeAt + k - 1) - (double) ramp.at (0, changeAt + k - 1); };

        for (int k = 1; k <= total - changeAt; k += 7)
        {
            const auto expectedMs = k >= glideSamples ? 600.0 : 300.0 + 300.0 * k / glideSamples;
            ASSERT_NEAR (measuredAt (k), expectedMs * rate / 1000.0, tolerance) << "sample " << k << " of the glide";
        }

        if (c.wobbleMs == 0.0)
        {
            // One step short of the end it is still a step below; on the last step it lands.
            EXPECT_NEAR (measuredAt (glideSamples - 1), 28800.0 - 14400.0 / glideSamples, 0.5);
            EXPECT_NEAR (measuredAt (glideSamples), 28800.0, 0.02);
        }
    }
}

TEST (DelayStage, AnalogRepeatsDarkenWhileDigitalRepeatsKeepTheirShape)
{
    constexpr double rate = 48000.0;
    const int period = 4800; // 100 ms
    const int repeats = 5;

    // Share of an echo's energy in its sample-to-sample differences: falls as the echo dulls.
    auto brightness = [&] (const TestSignal& s, int k)
    {
        double energy = 0.0, difference = 0.0;
        for (int i = k * period - 1; i < k * period + period / 2; ++i)
        {
            energy += (double) s.at (0, i) * s.at (0, i);
            const auto d = (double) s.at (0, i) - s.at (0, i - 1);
            difference += d * d;
        }
        return difference / energy;
    };

    auto run = [&] (int type)
    {
        DelayStage delay;
        prepareDelay (delay, rate, type, 100.0f, 0.5f, 1.0f);
        auto s = TestSignal::impulse (1, period * (repeats + 1));
        runInBlocks (delay, s);
        return s;
    };

    const auto analog = run (DelayStage::analog);
    EXPECT_NEAR (analog.at (0, period), 1.0f, 1.0e-6f);
    EXPECT_LT (analog.at (0, 2 * period), 0.5f * analog.at (0, period));

    for (int k = 2; k <= repeats; ++k)
        EXPECT_LT (brightness (analog, k), brightness (analog, k - 1)) << "repeat " << k;

    const auto digital = run (DelayStage::digital);
    for (int k = 1; k <= repeats; ++k)
    {
        EXPECT_NEAR (digital.at (0, k * period), std::pow (0.5f, (float) (k - 1)), 1.0e-6f);
        EXPECT_NEAR (brightness (digital, k), 2.0, 1.0e-9) << "repeat " << k;
    }
}

// Feedback is limited to the range of its control where it enters the stage: a value of 1 or
// more read from a file would make Digital echoes grow without bound.
TEST (DelayStage, FeedbackIsLimitedToItsControlRange)
{
    const std::pair<float, float> cases[] = {
        { 0.35f, 0.35f }, { 1.0f, 1.0f }, { 1.5f, 1.0f }, { 40.0f, 1.0f },
        { -0.5f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& [given, stored] : cases)
    {
        DelayStage delay;
        prepareDelay (delay, 48000.0, DelayStage::digital, 10.0f, given, 1.0f);
        EXPECT_EQ (delay.getFeedback(), stored) << given;

        auto s = TestSignal::impulse (1, 48000);
        runInBlocks (delay, s);
        EXPECT_LE (s.peak(), 1.0f + 1.0e-6f) << given;
    }
}

// A minute of a steady tone at full feedback, for every type at the ends of its time range and
// of the mix: the output settles instead of growing with every pass. The 200 Hz tone fits a
// whole number of periods in the times, so every pass adds to the last in step.
TEST (DelayStage, FullFeedbackStaysBoundedAtTheEndsOfEveryRange)
{
    constexpr double rate = 44100.0;
    constexpr int seconds = 60;
    for (const auto type : { DelayStage::analog, DelayStage::digital, DelayStage::tape })
    {
        const auto range = delayTimeRangeForType (type);
        for (const auto timeMs : { range.getStart(), 300.0f, range.getEnd() })
            for (const auto mix : { 0.5f, 1.0f })
            {
                DelayStage delay;
                prepareDelay (delay, rate, type, timeMs, 1.0f, mix);
                TestSignal s (1, (int) rate * seconds);
                for (int i = 0; i < s.numSamples(); ++i)
                    s.at (0, i) = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / rate);
                runInBlocks (delay, s);

                const auto second = (int) rate;
                const auto early = s.peak (10 * second, 20 * second);
                const auto late = s.peak ((seconds - 10) * second, seconds * second);
                const auto where = "type " + std::to_string (type) + ", " + std::to_string (timeMs) + " ms, mix " + std::to_string (mix);
                EXPECT_TRUE (std::isfinite (late)) << where;
                EXPECT_LT (s.peak(), 2.0f) << where;
                EXPECT_LE (late, early * 1.01f) << where;
            }
    }
}

TEST (DelayStage, SwitchingOffAndOnForgetsRingingEchoes)
{
    DelayStage delay;
    prepareDelay (delay, 48000.0, DelayStage::analog, 50.0f, 0.9f, 0.5f, 2);

    auto s = TestSignal::impulse (2, 9600);
    runInBlocks (delay, s);
    ASSERT_GT (s.peak (4800), 0.01f);

    // Both changes reach the stage before it processes again; the line must still be emptied.
    delay.setParameters (false, DelayStage::analog, 50.0f, 0.9f, 0.5f);
    delay.setParameters (true, DelayStage::analog, 50.0f, 0.9f, 0.5f);

    TestSignal after (2, 48000);
    runInBlocks (delay, after);
    EXPECT_EQ (after.peak(), 0.0f);
}

TEST (DelayStage, ControlRangesOfTheTypes)
{
    EXPECT_EQ (delayTimeRangeForType (DelayStage::analog), juce::Range<float> (20.0f, 800.0f));
    EXPECT_EQ (delayTimeRangeForType (DelayStage::digital), juce::Range<float> (12.0f, 2000.0f));
    EXPECT_EQ (delayTimeRangeForType (DelayStage::tape), juce::Range<float> (50.0f, 1200.0f));
    EXPECT_EQ (delayTimeRangeForType (-3), juce::Range<float> (12.0f, 2000.0f));
}

// Silence is judged by what is still written into the line, not by what comes out: an echo on
// its way, or echoes that keep recirculating, keep the stage from being skipped.
TEST (DelayStage, IsSilentOnlyOnceNothingAudibleIsLeftInTheLine)
{
    struct Case
    {
        const char* what;
        int type;
        float feedback;
        int notSilentAfter; // samples of zeros after the impulse, at 48 kHz
    };

    const Case cases[] = {
        { "an echo still to come", DelayStage::digital, 0.0f, 19200 }, // 400 ms, the echo is due at 500
        { "echoes gone by, still in the line", DelayStage::digital, 0.0f, 48000 * 5 },
        { "echoes recirculating", DelayStage::digital, 0.5f, 48000 * 7 },
        { "tape echoes recirculating", DelayStage::tape, 0.5f, 48000 * 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DelayStage delay;
        prepareDelay (delay, 48000.0, c.type, 500.0f, c.feedback, 1.0f, 2);
        EXPECT_TRUE (delay.isSilent()) << "just prepared";

        auto s = TestSignal::impulse (2, c.notSilentAfter);
        runInBlocks (delay, s);
        if (c.notSilentAfter < 24000)
        {
            EXPECT_EQ (s.peak(), 0.0f) << "nothing has come out yet";
        }
        EXPECT_FALSE (delay.isSilent());
    }

    // Without feedback the line is quiet once it has taken in its own length of zeros, 6 s.
    DelayStage delay;
    prepareDelay (delay, 48000.0, DelayStage::digital, 500.0f, 0.0f, 1.0f, 2);
    auto s = TestSignal::impulse (2, 512);
    runInBlocks (delay, s);
    const auto took = zerosUntilSilent (delay, 48000 * 10);
    EXPECT_GE (took, 48000 * 6 - 512);
    EXPECT_LE (took, 48000 * 6 + 512);

    // Switched off, the stage plays nothing, whatever its line holds.
    auto again = TestSignal::impulse (2, 512);
    runInBlocks (delay, again);
    ASSERT_FALSE (delay.isSilent());
    delay.setParameters (false, DelayStage::digital, 500.0f, 0.0f, 1.0f);
    EXPECT_TRUE (delay.isSilent());
}

// Skipped blocks move the stage on as processed ones do: the glide, the tape's wow and flutter and
// requests made before them all come out the same afterwards.
TEST (DelayStage, SkippingSilentBlocksLeavesItAsProcessingThemWould)
{
    struct Case
    {
        const char* what;
        int type, newType;
        float timeMs, newTimeMs;
        bool switchedOffAndOn;
    };

    const Case cases[] = {
        { "a tape glide under way, wow and flutter", DelayStage::tape, DelayStage::tape, 300.0f, 700.0f, false },
        { "steady tape", DelayStage::tape, DelayStage::tape, 250.0f, 250.0f, false },
        { "a type change waiting", DelayStage::analog, DelayStage::digital, 200.0f, 450.0f, false },
        { "an analog glide", DelayStage::analog, DelayStage::analog, 600.0f, 150.0f, false },
        { "a reset waiting, which restarts wow and flutter", DelayStage::tape, DelayStage::tape, 300.0f, 300.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto difference = skippingVersusProcessing<DelayStage> (
            [&] (DelayStage& d) { prepareDelay (d, 48000.0, c.type, c.timeMs, 0.45f, 0.5f, 2); },
            [&] (DelayStage& d)
            {
                if (c.switchedOffAndOn)
                    d.setParameters (false, c.newType, c.newTimeMs, 0.45f, 0.5f);
                d.setParameters (true, c.newType, c.newTimeMs, 0.45f, 0.5f);
            },
            10, 48000);
        EXPECT_LT (difference, 1.0e-6f);
    }
}

// The two sides of a stereo stage go through their runs together. Each must still come out as the
// same stage gives it on one channel, sample for sample: steady and gliding, through the runs a
// glide reads sample by sample, and with the tone filter of Analog and Tape. (The right side of
// Tape starts its flutter a quarter cycle on, so only its left side has a one-channel equal.)
TEST (DelayStage, EachSideOfAStereoStageSoundsAsOnOneChannel)
{
    struct Case { int type; float timeMs, newTimeMs; int blockSize; };
    for (const auto& c : { Case { DelayStage::analog, 180.0f, 23.0f, 512 }, Case { DelayStage::digital, 40.0f, 300.0f, 100 },
                           Case { DelayStage::tape, 120.0f, 60.0f, 512 }, Case { DelayStage::analog, 5.0f, 5.0f, 512 },
                           Case { DelayStage::tape, 55.0f, 55.0f, 37 } })
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", " + std::to_string (c.timeMs) + " to "
                      + std::to_string (c.newTimeMs) + " ms");

        auto render = [&] (TestSignal s)
        {
            DelayStage delay;
            prepareDelay (delay, 48000.0, c.type, c.timeMs, 0.7f, 0.5f, s.numChannels());
            runInBlocks (delay, s, c.blockSize, 0, 9000);
            delay.setParameters (true, c.type, c.newTimeMs, 0.7f, 0.5f);
            runInBlocks (delay, s, c.blockSize, 9000, s.numSamples());
            return s;
        };

        const auto input = TestSignal::noise (2, 48000, 0.6f);
        const auto stereo = render (input);

        for (int side = 0; side < (c.type == DelayStage::tape ? 1 : 2); ++side)
        {
            TestSignal one (1, input.numSamples());
            one.channels[0] = input.channels[(size_t) side];
            const auto alone = render (one);

            int differing = 0;
            for (int i = 0; i < input.numSamples(); ++i)
                differing += stereo.at (side, i) != alone.at (0, i) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "side " << side;
        }
    }
}
