/*
 * Checks that the limiter holds peaks near 0.6, leaves quieter audio bit for bit unchanged and
 * keeps a separate gain for each of the first two channels. The helpers build test tones, pass
 * them through in place and measure the highest absolute sample. A limiter carries its gain from
 * one call to the next, so each test starts with a fresh one, and the recovery check reuses one on
 * purpose.
 */
#include "processor/SafetyLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

std::vector<float> sine (double amplitude, double hertz, int numSamples)
{
    std::vector<float> s ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * hertz * i / rate));
    return s;
}

// Runs the channels through the limiter in 512-sample blocks.
void limit (SafetyLimiter& limiter, std::vector<std::vector<float>>& channels)
{
    // The first channel sets the length for all, so there must be at least one channel and none
    // may be shorter. The last block takes the remainder: 44100 samples make 86 full blocks and
    // one of 68.
    const auto n = (int) channels.front().size();
    std::vector<float*> pointers (channels.size());

    for (int start = 0; start < n; start += 512)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        limiter.process (pointers.data(), (int) channels.size(), std::min (512, n - start));
    }
}

float peak (const std::vector<float>& s, int from, int to)
{
    float p = 0.0f;
    for (int i = from; i < to; ++i)
        p = std::max (p, std::abs (s[(size_t) i]));
    return p;
}
} // namespace

TEST (SafetyLimiter, HoldsLoudChannelsNearTheThresholdAndLeavesFurtherChannelsAlone)
{
    struct Case
    {
        const char* what;
        double amplitude;
        double hertz;
    };

    const Case cases[] = {
        { "full-scale 440 Hz", 1.0, 440.0 },
        { "full-scale 100 Hz", 1.0, 100.0 },
        { "full-scale 5 kHz", 1.0, 5000.0 },
        { "four times full scale", 4.0, 440.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto loud = sine (c.amplitude, c.hertz, (int) rate * 2);
        // Loud, silent, loud: the third channel gets the same tone as the first, so its unchanged
        // samples show that limiting stops after two channels.
        std::vector<std::vector<float>> channels { loud, std::vector<float> (loud.size(), 0.0f), loud };

        SafetyLimiter limiter;
        limit (limiter, channels);

        // The gain falls fast but not at once, so each peak overshoots 0.6 a little.
        const auto settled = peak (channels[0], (int) rate, (int) rate * 2);
        EXPECT_GT (settled, 0.6f);
        // Only the second second is measured, after the initial attack. The louder tone is allowed
        // more overshoot.
        EXPECT_LT (settled, c.amplitude > 1.0 ? 0.64f : 0.615f);
        EXPECT_LT (limiter.getGain (0), 1.0);
        EXPECT_EQ (channels[2], loud);
        EXPECT_EQ (limiter.getGain (2), 1.0);
        // The silent channel's gain never moved.
        EXPECT_EQ (limiter.getGain (1), 1.0);
    }
}

TEST (SafetyLimiter, CatchesAStepWithinAFewSamples)
{
    std::vector<std::vector<float>> channels { std::vector<float> (200, 0.0f) };
    std::fill (channels[0].begin() + 100, channels[0].end(), 1.0f);

    SafetyLimiter limiter;
    limit (limiter, channels);

    // Sample 122 comes 22 samples after the step, about 0.5 ms at 44.1 kHz; by sample 199 the gain
    // must have settled.
    EXPECT_LT (channels[0][122], 0.64f);
    EXPECT_NEAR (channels[0][199], 0.6f, 0.001f);
}

TEST (SafetyLimiter, QuietSignalsPassUnchangedAndTheGainRecoversAfterALoudOne)
{
    const auto quiet = sine (0.59, 440.0, (int) rate);

    SafetyLimiter fresh;
    std::vector<std::vector<float>> channels { quiet, quiet };
    limit (fresh, channels);
    EXPECT_EQ (channels[0], quiet);
    EXPECT_EQ (channels[1], quiet);

    // After a loud second the gain rises back slowly, then lets quiet audio through again.
    SafetyLimiter recovering;
    std::vector<std::vector<float>> loud { sine (1.0, 440.0, (int) rate) };
    limit (recovering, loud);
    EXPECT_LT (recovering.getGain (0), 0.7);

    std::vector<std::vector<float>> after { quiet };
    limit (recovering, after);
    // Sample 25 lies about a quarter cycle into the 440 Hz tone, near its crest, so the division
    // gives the gain there without nearing zero.
    EXPECT_LT (after[0][25] / quiet[25], 0.9f);
    EXPECT_GT (recovering.getGain (0), 0.999);
    EXPECT_NEAR (peak (after[0], (int) rate - 2000, (int) rate), 0.59f, 0.001f);
}

TEST (SafetyLimiter, ChannelsKeepTheirOwnGain)
{
    std::vector<std::vector<float>> channels { sine (1.0, 440.0, 4410), sine (0.3, 440.0, 4410) };
    const auto quietBefore = channels[1];

    SafetyLimiter limiter;
    // The temporary pointer array lives until the end of this statement, long enough for the call.
    // With one gain shared by both channels, the 0.3 tone would be turned down too.
    limiter.process (std::vector<float*> { channels[0].data(), channels[1].data() }.data(), 2, 4410);

    EXPECT_LT (limiter.getGain (0), 0.7);
    EXPECT_EQ (limiter.getGain (1), 1.0);
    EXPECT_EQ (channels[1], quietBefore);
}
