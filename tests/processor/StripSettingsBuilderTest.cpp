/*
 * Checks that StripSettingsBuilder turns the effect fields of a part or of the master into one
 * ChannelStripSettings, and that it does so without allocating. A Block holds the switches and
 * divisions of a case, and one of the two fill overloads writes it, with the shared constants,
 * into a part or a template. The builder then reads that owner together with a tempo and a freeze
 * flag, and the result is compared member by member. The allocation test reuses the same fill
 * functions, but finishes its set-up before counting starts.
 */
#include "processor/StripSettingsBuilder.h"

#include "AllocationCounter.h"
#include "engine/GenerativeTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What a case puts into the effect block. Every number differs from every other and from the
// defaults, so a member taken from the wrong place shows.
struct Block
{
    // The tables below fill this struct by position, so the order is part of their meaning: {
    // true, false, false, true, ... } reads reverb on, not sharp, not before the delay, delay on.
    // Swapping two flags here would still compile and would silently change the cases.
    bool reverbOn, sharp, beforeDelay, delayOn, delaySync, chorusOn, chorusSync;
    int delayDivision, chorusDivision;
};

constexpr int reverbType = 2, delayType = 1, chorusType = 3;
constexpr float roomSize = 0.61f, damping = 0.42f, reverbMix = 0.23f;
constexpr float delayTimeMs = 432.0f, feedback = 0.57f, delayMix = 0.18f;
constexpr float chorusRate = 2.7f, chorusDepth = 0.66f, chorusMix = 0.44f;

// Both owners are filled by name here, not through the visitor the builder uses.
void fill (GenerativePart& p, const Block& b)
{
    p.reverbEnabled = b.reverbOn;
    p.reverbType = reverbType;
    p.reverbRoomSize = roomSize;
    p.reverbDamping = damping;
    p.reverbMix = reverbMix;
    p.reverbDiffuseSharp = b.sharp;
    p.reverbBeforeDelay = b.beforeDelay;
    p.delayEnabled = b.delayOn;
    p.delayType = delayType;
    p.delayTimeMs = delayTimeMs;
    p.delayFeedback = feedback;
    p.delayMix = delayMix;
    p.delaySyncEnabled = b.delaySync;
    p.delaySyncDivision = b.delayDivision;
    p.chorusEnabled = b.chorusOn;
    p.chorusType = chorusType;
    p.chorusRate = chorusRate;
    p.chorusDepth = chorusDepth;
    p.chorusMix = chorusMix;
    p.chorusSyncEnabled = b.chorusSync;
    p.chorusSyncDivision = b.chorusDivision;
}

void fill (GenerativeTemplate& t, const Block& b)
{
    t.masterReverbEnabled = b.reverbOn;
    t.masterReverbType = reverbType;
    t.masterReverbRoomSize = roomSize;
    t.masterReverbDamping = damping;
    t.masterReverbMix = reverbMix;
    t.masterReverbDiffuseSharp = b.sharp;
    t.masterReverbBeforeDelay = b.beforeDelay;
    t.masterDelayEnabled = b.delayOn;
    t.masterDelayType = delayType;
    t.masterDelayTimeMs = delayTimeMs;
    t.masterDelayFeedback = feedback;
    t.masterDelayMix = delayMix;
    t.masterDelaySyncEnabled = b.delaySync;
    t.masterDelaySyncDivision = b.delayDivision;
    t.masterChorusEnabled = b.chorusOn;
    t.masterChorusType = chorusType;
    t.masterChorusRate = chorusRate;
    t.masterChorusDepth = chorusDepth;
    t.masterChorusMix = chorusMix;
    t.masterChorusSyncEnabled = b.chorusSync;
    t.masterChorusSyncDivision = b.chorusDivision;
}
} // namespace

// Each case gives the delay time and modulation rate the strip must get, worked out by hand:
// a synced delay lasts the division's beats at the tempo, a synced modulation cycles once per
// division. Divisions used: 0 "1/32" (1/8 beat), 7 "1/8." (3/4 beat), 8 "1/4", 12 "1/1" (4 beats).
TEST (StripSettingsBuilder, TakesTheWholeBlockAndConvertsTheSyncedTimes)
{
    struct Case
    {
        const char* what;
        bool master;
        double tempo;
        bool freeze;
        Block block;
        // The plain constant when the effect is not synced, otherwise the value converted from
        // division and tempo.
        float delayMs, rateHz;
    };

    // At 120 BPM a beat is 500 ms, so division 7 gives 0.75 x 500 = 375 ms. At 150 BPM a beat is
    // 0.4 s, so division 0 lasts 0.05 s and the chorus runs at 20 Hz. At 90 BPM four beats last 4
    // x 60000 / 90 = 8000 / 3 ms. Some cases switch an effect off and still expect its settings to
    // arrive.
    const Case cases[] = {
        { "part, nothing synced", false, 120.0, false, { true, false, false, true, false, true, false, 7, 8 }, delayTimeMs, chorusRate },
        { "part, delay synced", false, 120.0, false, { false, true, false, true, true, false, false, 7, 8 }, 375.0f, chorusRate },
        { "part, chorus synced", false, 150.0, true, { true, false, true, false, false, true, true, 7, 0 }, delayTimeMs, 20.0f },
        { "part, both synced at a fast tempo", false, 240.0, false,
          { true, true, true, true, true, true, true, 12, 8 }, 1000.0f, 4.0f },
        { "part, frozen, reverb before delay", false, 90.0, true, { true, false, true, true, false, false, false, 8, 8 }, delayTimeMs, chorusRate },
        { "master, nothing synced", true, 120.0, false, { true, true, false, false, false, true, false, 7, 8 }, delayTimeMs, chorusRate },
        { "master, delay synced", true, 90.0, true, { false, false, true, true, true, true, false, 12, 8 }, 8000.0f / 3.0f, chorusRate },
        { "master, chorus synced", true, 120.0, false, { true, true, true, false, false, true, true, 7, 8 }, delayTimeMs, 2.0f },
        { "master, both synced, frozen", true, 60.0, true, { true, false, false, true, true, true, true, 0, 12 }, 125.0f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChannelStripSettings s;
        if (c.master)
        {
            GenerativeTemplate t;
            t.parts.emplace_back(); // a part's block is not the master's
            fill (t, c.block);
            s = StripSettingsBuilder::fromMaster (t, c.tempo, c.freeze);
        }
        else
        {
            GenerativePart p;
            fill (p, c.block);
            s = StripSettingsBuilder::fromPart (p, c.tempo, c.freeze);
        }

        const auto& b = c.block;
        // Copied numbers must match bit for bit, so they use EXPECT_EQ even for floats; the two
        // that may be computed from the tempo get the rounding tolerance of EXPECT_FLOAT_EQ.
        EXPECT_EQ (s.reverbEnabled, b.reverbOn);
        EXPECT_EQ (s.reverbType, reverbType);
        EXPECT_EQ (s.reverbRoomSize, roomSize);
        EXPECT_EQ (s.reverbDamping, damping);
        EXPECT_EQ (s.reverbMix, reverbMix);
        EXPECT_EQ (s.reverbDiffuseSharp, b.sharp);
        EXPECT_EQ (s.reverbBeforeDelay, b.beforeDelay);
        EXPECT_EQ (s.reverbFreeze, c.freeze);
        EXPECT_EQ (s.delayEnabled, b.delayOn);
        EXPECT_EQ (s.delayType, delayType);
        EXPECT_FLOAT_EQ (s.delayTimeMs, c.delayMs);
        EXPECT_EQ (s.delayFeedback, feedback);
        EXPECT_EQ (s.delayMix, delayMix);
        EXPECT_EQ (s.chorusEnabled, b.chorusOn);
        EXPECT_EQ (s.chorusType, chorusType);
        EXPECT_FLOAT_EQ (s.chorusRate, c.rateHz);
        EXPECT_EQ (s.chorusDepth, chorusDepth);
        EXPECT_EQ (s.chorusMix, chorusMix);
    }
}

// The builder runs for 16 parts and the master in every block on the audio thread.
TEST (StripSettingsBuilder, BuildingEveryStripOfABlockDoesNotAllocate)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    GenerativeTemplate t;
    fill (t, { true, true, true, true, true, true, true, 7, 8 });
    std::vector<GenerativePart> parts (16);
    // The remainders spread the 16 parts over divisions 0 to 12 for the delay and 12 down to 0 for
    // the chorus, with varying sync switches, so converted and unconverted times both occur.
    for (size_t i = 0; i < parts.size(); ++i)
        fill (parts[i], { true, false, i % 2 == 0, true, i % 3 != 0, true, i % 4 != 0, (int) i % 13, 12 - (int) i % 13 });

    // The vector and the template are built before the counter exists, because building them
    // allocates and would spoil the count.
    float sum = 0.0f;
    AllocationCounter allocations;
    for (int block = 0; block < 100; ++block)
    {
        // The tempo runs from 100 to 199 BPM and freeze alternates, so no two consecutive blocks
        // ask for the same settings.
        for (size_t i = 0; i < parts.size(); ++i)
            sum += StripSettingsBuilder::fromPart (parts[i], 100.0 + block, block % 2 == 0).delayTimeMs;
        sum += StripSettingsBuilder::fromMaster (t, 100.0 + block, false).chorusRate;
    }
    EXPECT_EQ (allocations.count(), 0);
    // Using the sum makes the builder's results matter to the test, so the calls cannot be dropped
    // as having no effect.
    EXPECT_GT (sum, 0.0f);
}
