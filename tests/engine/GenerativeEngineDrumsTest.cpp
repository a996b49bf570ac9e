// Drum parts: the grid, ratchets, swing, Euclidean lanes, chance, velocity and timing over long runs.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <set>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// 4/4 at 120 BPM and 48 kHz: a beat is 24000 samples, a 1/16 step 6000.
constexpr int64 measure = 96000;

// Steps not listed keep the lane's default velocity and stay silent. The indices are not checked,
// so they must lie within the lane's velocity array.
DrumLane gridLane (int key, std::initializer_list<int> onSteps, int velocity = 100)
{
    DrumLane lane;
    lane.key = key;
    for (auto s : onSteps)
        lane.velocities[(size_t) s] = (std::uint8_t) velocity;
    return lane;
}

DrumLane everyStep (int key, int velocity = 100)
{
    DrumLane lane;
    lane.key = key;
    // Fills the whole array, not just the steps in use, so the lane sounds on each step for parts
    // of 8, 16 or 32 steps alike.
    lane.velocities.fill ((std::uint8_t) velocity);
    return lane;
}

// The defaults give sixteen 1/16 steps, one 4/4 measure. In these tests resolution 0 is a beat, 1
// is 1/8, 2 is 1/16, 3 is 1/32, and 4 and 5 are 1/8 and 1/16 triplets. The velocity range 1 to 127
// maps a step's velocity onto itself.
GenerativePart drumPart (int index, std::vector<DrumLane> lanes, int resolution = 2, int steps = 16)
{
    auto p = melodyPart (index);
    p.kind = PartKind::Drum;
    p.drumLanes = std::move (lanes);
    p.drumResolution = resolution;
    p.drumSteps = steps;
    p.velocityMin = 1;
    p.velocityMax = 127;
    return p;
}

// Note-on times of one key.
std::vector<int64> hitsOf (const EngineHarness& h, int key)
{
    std::vector<int64> times;
    for (const auto& e : h.events)
        if (e.on && e.note == key)
            times.push_back (e.time);
    return times;
}
} // namespace

TEST (GenerativeEngineDrums, EuclideanPatterns)
{
    struct Case
    {
        int steps, pulses, rotation;
        const char* hits;
    };
    // The unrotated rows fit the rule that step i hits when i x pulses modulo steps is below
    // pulses: for 8 and 3, steps 0, 3 and 6 give 0, 1 and 2. A positive rotation moves the hits
    // later and wraps, so 9 acts as 1 on 8 steps. The smallest int has no positive counterpart;
    // modulo 3 it leaves 1, which turns x.x into xx. in the last row.
    const Case cases[] = {
        { 8, 3, 0, "x..x..x." },
        { 8, 3, 1, ".x..x..x" },
        { 8, 3, -1, "..x..x.x" },
        { 8, 3, 9, ".x..x..x" },
        { 16, 4, 0, "x...x...x...x..." },
        { 16, 4, 1, ".x...x...x...x.." },
        { 5, 0, 0, "....." },
        { 4, 9, 0, "xxxx" },
        { 0, 1, 0, "x" },
        { 3, 2, std::numeric_limits<int>::min(), "xx." }, // the rotation counts as 1
    };
    for (const auto& c : cases)
    {
        juce::String hits;
        for (int i = 0; i < (int) std::strlen (c.hits); ++i)
            hits << (GenerativeEngine::euclideanHit (c.steps, c.pulses, c.rotation, (std::uint64_t) i) ? "x" : ".");
        EXPECT_EQ (hits, juce::String (c.hits)) << c.steps << "/" << c.pulses << " r" << c.rotation;
    }
    // Step 31 tells the two apart: with 32 pulses on 32 steps each step hits, whereas on 40 steps
    // 31 x 32 modulo 40 is 32, not below 32, and would be silent.
    EXPECT_EQ (GenerativeEngine::euclideanHit (40, 32, 0, 31), true); // 40 steps count as 32

    // Played: an 8-step, 3-pulse lane on a 1/16 grid of 16 steps fills steps 0, 3, 6, 8, 11, 14.
    DrumLane lane;
    lane.key = 40;
    lane.euclidean = true;
    lane.euclideanSteps = 8;
    lane.euclideanPulses = 3;
    lane.euclideanVelocity = 90;
    EngineHarness h;
    h.load (templateInC ({ drumPart (0, { lane }) }));
    h.renderMeasures (1);
    std::vector<int64> expected, played;
    for (auto s : { 0, 3, 6, 8, 11, 14 })
        expected.push_back (s * 6000);
    // The 8-step lane runs twice within the 16-step grid, hence the hits at 8, 11 and 14. Hits
    // from the next measure on are left out of the comparison.
    for (auto t : hitsOf (h, 40))
        if (t < measure)
            played.push_back (t);
    EXPECT_EQ (played, expected);
}

TEST (GenerativeEngineDrums, PatternStartsOnABarLine)
{
    EngineHarness h;
    h.load (templateInC ({ drumPart (0, { everyStep (36) }) }));
    // 30000 is itself a 1/16 grid point, 5 x 6000, so a first hit at 96000 shows that the part
    // waits for the bar line and not merely for the next step.
    h.engine.playStates[0].nextEventTime = 30000; // as after a reset in the middle of a measure
    h.renderMeasures (2);

    const auto hits = hitsOf (h, 36);
    ASSERT_FALSE (hits.empty());
    EXPECT_EQ (hits.front(), measure);
    EXPECT_EQ (hits[1], measure + 6000);
}

TEST (GenerativeEngineDrums, GridRatchetsAndSwing)
{
    struct Case
    {
        const char* name;
        std::function<void (GenerativePart&)> setUp;
        std::vector<int64> hits; // in the first measure
    };
    // A ratchet divides its step evenly: 6000 / 4 puts the repeats 1500 apart. Swing delays every
    // second group of drumSwingUnit steps by swing x half the group's length: at 0.5 with pairs of
    // 1/16, steps 2 and 3 move by 0.5 x 6000 = 3000, from 12000 to 15000 and from 18000 to 21000.
    // Six 1/16 triplets of 4000 samples fill one beat, so that pattern repeats every 24000.
    const Case cases[] = {
        { "ratchet of 4 on a 1/16 step", [] (GenerativePart& p) { p.drumLanes = { gridLane (36, { 0, 8 }) }; p.drumLanes[0].ratchets[8] = 4; },
          { 0, 48000, 49500, 51000, 52500 } },
        { "ratchet 0 counts as 1, 9 as 4", [] (GenerativePart& p) { p.drumLanes = { gridLane (36, { 0, 4 }) }; p.drumLanes[0].ratchets[0] = 0; p.drumLanes[0].ratchets[4] = 9; },
          { 0, 24000, 25500, 27000, 28500 } },
        { "swing 1 at 1/8 delays odd steps by a quarter beat", [] (GenerativePart& p) { p.drumResolution = 1; p.drumSteps = 8; p.drumSwing = 1.0f; p.drumLanes = { everyStep (36) }; },
          { 0, 18000, 24000, 42000, 48000, 66000, 72000, 90000 } },
        { "swing 0.5 in pairs of 1/16 steps", [] (GenerativePart& p) { p.drumSwing = 0.5f; p.drumSwingUnit = 2; p.drumLanes = { gridLane (36, { 0, 1, 2, 3, 4 }) }; },
          { 0, 6000, 15000, 21000, 24000 } },
        { "a swing unit of 5 counts as 2", [] (GenerativePart& p) { p.drumSwing = 0.5f; p.drumSwingUnit = 5; p.drumLanes = { gridLane (36, { 0, 1, 2, 3, 4 }) }; },
          { 0, 6000, 15000, 21000, 24000 } },
        { "no swing", [] (GenerativePart& p) { p.drumSwing = 0.0f; p.drumSwingUnit = 1; p.drumLanes = { gridLane (36, { 1, 3 }) }; },
          { 6000, 18000 } },
        { "0 steps play a 1-step grid", [] (GenerativePart& p) { p.drumSteps = 0; p.drumResolution = 0; p.drumLanes = { gridLane (36, { 0 }) }; },
          { 0, 24000, 48000, 72000 } },
        { "40 steps play a 32-step grid", [] (GenerativePart& p) { p.drumSteps = 40; p.drumResolution = 3; p.drumLanes = { gridLane (36, { 31 }) }; },
          { 93000 } },
        { "1/16 triplets", [] (GenerativePart& p) { p.drumResolution = 5; p.drumSteps = 6; p.drumLanes = { gridLane (36, { 0, 5 }) }; },
          { 0, 20000, 24000, 44000, 48000, 68000, 72000, 92000 } },
    };

    for (const auto& c : cases)
    {
        auto p = drumPart (0, {});
        // The case changes the part before it is loaded, starting from sixteen 1/16 steps with no
        // lanes; anything it leaves alone keeps those values.
        c.setUp (p);
        EngineHarness h;
        h.load (templateInC ({ p }));
        h.renderUntil (measure);

        std::vector<int64> firstMeasure;
        for (auto t : hitsOf (h, 36))
            if (t < measure)
                firstMeasure.push_back (t);
        EXPECT_EQ (firstMeasure, c.hits) << c.name;
    }
}

TEST (GenerativeEngineDrums, ChanceVelocityAndLanesOverManyBars)
{
    // Lanes on every 1/16 step: 36 always (at full velocity), 38 at chance 50, 40 at chance 0,
    // 42 at velocity level 64 and volume 0.5, 44 muted.
    auto always = everyStep (36, 127);
    auto half = everyStep (38);
    half.probabilities.fill (50);
    auto never = everyStep (40);
    never.probabilities.fill (0);
    auto scaled = everyStep (42, 100);
    scaled.velocityLevel = 64;
    scaled.volume = 0.5f;
    auto muted = everyStep (44);
    muted.muted = true;

    auto p = drumPart (0, { always, half, never, scaled, muted });
    p.velocityMin = 60;
    p.velocityMax = 99;
    EngineHarness h;
    h.load (templateInC ({ p }));
    h.renderMeasures (256);

    const auto steps = 256 * 16;
    EXPECT_EQ ((int) hitsOf (h, 36).size(), steps);
    const auto halves = (int) hitsOf (h, 38).size();
    // Over 4096 steps the share has a standard deviation of about 0.008, so the tolerance is
    // roughly five of them.
    EXPECT_NEAR ((double) halves / steps, 0.5, 0.04);
    EXPECT_TRUE (hitsOf (h, 40).empty());
    EXPECT_TRUE (hitsOf (h, 44).empty());

    // Step velocity 100 at level 64 is 50; the part's range maps 1..127 onto 60..99, and the
    // lane's volume halves that: nearest ((39 x 49 / 126 + 60) x 0.5) = 38. Velocity 127: 99.
    std::map<int, std::set<int>> velocities;
    // Collecting the distinct velocities of each key shows that hits do not vary: a single
    // differing hit would add a second element.
    for (const auto& e : h.events)
        if (e.on)
            velocities[e.note].insert (e.velocity);
    EXPECT_EQ (velocities[42], (std::set<int> { 38 }));
    EXPECT_EQ (velocities[36], (std::set<int> { 99 }));

    // Soloing one lane silences the others; a soloed lane at volume 0 stays silent.
    auto soloed = everyStep (46);
    // Two lanes are soloed at once, and both keep their solo: 46 is silent through its volume
    // alone, while 48 still plays.
    soloed.solo = true;
    soloed.volume = 0.0f;
    auto other = everyStep (48);
    other.solo = true;
    auto q = drumPart (0, { always, soloed, other });
    q.restProbability = 0.25;
    EngineHarness s;
    s.load (templateInC ({ q }));
    s.renderMeasures (64);
    EXPECT_TRUE (hitsOf (s, 36).empty());
    EXPECT_TRUE (hitsOf (s, 46).empty());
    EXPECT_NEAR ((double) hitsOf (s, 48).size() / (64 * 16), 0.75, 0.04); // the part's rests
}

TEST (GenerativeEngineDrums, FullChanceDrawsNoRandomNumber)
{
    auto p = drumPart (0, { everyStep (36), gridLane (38, { 0, 4, 8 }) });
    // Three repeats on each of 256 steps make 768 hits from key 36 alone, so the count below is
    // exceeded only if key 38 has sounded too.
    p.drumLanes[0].ratchets.fill (3);
    EngineHarness h (48000.0, 512, 77);
    h.load (templateInC ({ p }));
    h.renderMeasures (16);

    ASSERT_GT (h.countNoteOns(), 16 * 16 * 3);
    // A new generator with the harness's seed stands where the engine's began. Equal next values
    // mean that chance, ratchets and velocity drew nothing on the way, as one draw would have
    // moved the engine's generator on.
    juce::Random fresh (77);
    EXPECT_EQ (h.engine.random.nextInt(), fresh.nextInt());
}

TEST (GenerativeEngineDrums, FractionalStepsDoNotDriftOverTenThousandSteps)
{
    // 97 BPM at 44.1 kHz: a beat is 27278.35 samples, so a 1/8 triplet step is 9092.78 and a 1/16
    // triplet 4546.39.
    for (const auto resolution : { 4, 5 })
    {
        // 32 triplet steps do not fill whole measures, so the pattern must run on across its own
        // end without waiting for a bar line.
        auto p = drumPart (0, { everyStep (36) }, resolution, 32);
        auto t = templateInC ({ p });
        t.tempoBpm = 97.0;
        EngineHarness h (44100.0, 4096, 1);
        h.load (t);
        const auto step = h.engine.drumStepLength (h.engine.tmpl->parts[0]);
        // One step more than the 10000 checked is rendered, so a last hit that rounds late is
        // still recorded.
        h.renderUntil ((int64) (step * 10001.0));

        const auto hits = hitsOf (h, 36);
        ASSERT_GE (hits.size(), 10000u);
        // Each hit is compared with its ideal time m x step, so errors cannot hide by adding up
        // slowly. Rounding a time to whole samples stays within 1, but stepping by a truncated
        // 9092 instead of 9092.78 would be some 7800 samples early by the end.
        for (size_t m = 0; m < 10000; ++m)
            ASSERT_LE (std::abs ((double) hits[m] - (double) m * step), 1.0) << "step " << m;
    }
}
