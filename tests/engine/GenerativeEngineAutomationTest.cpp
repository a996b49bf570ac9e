// Automation at run time: lane status, loop cycles and their chance, timeline lanes, overrides.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace EngineFixtures;
using juce::int64;

namespace
{
// 4/4 at 120 BPM and 48 kHz.
constexpr int64 measure = 96000;

AutomationLane lane (int mode, float length, std::vector<AutomationLane::Point> points, bool snapBack = true, float chance = 1.0f)
{
    AutomationLane l;
    l.mode = mode;
    l.length = length;
    l.points = std::move (points);
    l.snapBack = snapBack;
    l.chance = chance;
    return l;
}

// A MIDI part without a loop: it draws no random numbers, so every draw is the automation's.
GenerativeTemplate quietPart (int enter = 1)
{
    auto p = melodyPart (0);
    p.kind = PartKind::Midi;
    p.arrangeEnterMeasure = enter;
    return templateInC ({ p });
}

// Renders one sample-long block at a position in measures, so that the lanes are evaluated there.
void evaluateAt (EngineHarness& h, double measures)
{
    const auto t = (int64) std::llround (measures * (double) measure);
    if (t > h.engine.position)
        h.renderBlock ((int) (t - h.engine.position));
    h.renderBlock (1);
}
} // namespace

TEST (GenerativeEngineAutomation, LaneStatus)
{
    EngineHarness h;
    h.load (quietPart());
    auto& e = h.engine;
    const auto cutoff = (int) AutomationTarget::Cutoff;

    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 0); // off
    e.setAutomationLane (0, cutoff, lane (AutomationLane::loop, 1.0f, {}));
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 0); // no points
    e.setAutomationLane (0, cutoff, lane (AutomationLane::loop, 1.0f, { { 0.0f, 0.0f }, { 1.0f, 1.0f } }));
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 1); // not evaluated yet
    h.renderBlock (512);
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 2);
    EXPECT_TRUE (e.playStates[0].lanes[(size_t) cutoff].active);

    // The processor marks the lane overridden when the user moves the knob: it stands aside.
    e.playStates[0].lanes[(size_t) cutoff].overridden.exchange (true);
    const auto held = e.playStates[0].lanes[(size_t) cutoff].value;
    evaluateAt (h, 0.5);
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 3);
    EXPECT_FALSE (e.playStates[0].lanes[(size_t) cutoff].active);
    EXPECT_EQ (e.playStates[0].lanes[(size_t) cutoff].value, held);

    // Resuming (the processor clears the flag) drives the target again at the next block.
    e.playStates[0].lanes[(size_t) cutoff].overridden.exchange (false);
    evaluateAt (h, 0.75);
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 2);
    EXPECT_FLOAT_EQ (e.playStates[0].lanes[(size_t) cutoff].value, AutomationLane::fromNormalised (cutoff, 0.75f));

    // Storing the lane again ends an override too, and restarts the slot.
    e.playStates[0].lanes[(size_t) cutoff].overridden.exchange (true);
    e.setAutomationLane (0, cutoff, lane (AutomationLane::loop, 1.0f, { { 0.0f, 0.0f }, { 1.0f, 1.0f } }));
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 1);
    EXPECT_FALSE (e.playStates[0].lanes[(size_t) cutoff].overridden.load());

    // A lane whose points were all removed drives nothing.
    e.setAutomationLane (0, cutoff, lane (AutomationLane::timeline, 1.0f, {}));
    h.renderBlock (512);
    EXPECT_EQ (e.automationLaneStatus (0, cutoff), 0);
    EXPECT_FALSE (e.playStates[0].lanes[(size_t) cutoff].active);

    // Indices that name nothing.
    for (const auto& [part, target] : { std::pair { -1, 0 }, std::pair { 1, 0 }, std::pair { 0, 4 }, std::pair { 0, -1 } })
    {
        EXPECT_EQ (e.automationLaneStatus (part, target), 0);
        e.setAutomationLane (part, target, lane (AutomationLane::loop, 1.0f, { { 0.0f, 1.0f } }));
    }
    EXPECT_EQ (e.tmpl->parts.size(), 1u);
}

TEST (GenerativeEngineAutomation, RenderedValues)
{
    struct Case
    {
        const char* name;
        int target;
        AutomationLane lane;
        int enter;
        double at;         // measures from the start
        float normalised;  // the lane's level there
    };
    const std::vector<AutomationLane::Point> ramp { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    const Case cases[] = {
        { "loop, halfway", 2, lane (AutomationLane::loop, 1.0f, ramp), 1, 0.5, 0.5f },
        { "loop, second cycle", 2, lane (AutomationLane::loop, 1.0f, ramp), 1, 3.25, 0.25f },
        { "loop of 2 measures", 3, lane (AutomationLane::loop, 2.0f, { { 0.0f, 0.0f }, { 2.0f, 1.0f } }), 1, 1.0, 0.5f },
        { "gliding back", 0, lane (AutomationLane::loop, 1.0f, ramp, false), 1, 1.5, 0.5f },
        { "gliding back, nearly home", 0, lane (AutomationLane::loop, 1.0f, ramp, false), 1, 1.75, 0.25f },
        { "timeline from the entry", 0, lane (AutomationLane::timeline, 1.0f, { { 1.0f, 0.2f }, { 3.0f, 0.8f } }), 5, 4.0, 0.2f },
        { "timeline a measure later", 1, lane (AutomationLane::timeline, 1.0f, { { 1.0f, 0.2f }, { 3.0f, 0.8f } }), 5, 5.0, 0.5f },
        { "timeline before its first point", 1, lane (AutomationLane::timeline, 1.0f, { { 1.0f, 0.2f }, { 3.0f, 0.8f } }), 5, 1.0, 0.2f },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.load (quietPart (c.enter));
        h.engine.setAutomationLane (0, c.target, c.lane);
        evaluateAt (h, c.at);

        const auto& slot = h.engine.playStates[0].lanes[(size_t) c.target];
        EXPECT_TRUE (slot.active) << c.name;
        EXPECT_NEAR (slot.value, AutomationLane::fromNormalised (c.target, c.normalised),
                     1.0e-4f * std::abs (AutomationLane::fromNormalised (c.target, 1.0f))) << c.name;
    }
}

TEST (GenerativeEngineAutomation, LoopCyclesAndTheirChance)
{
    // Length 2 measures: cycles of 4 measures when gliding back, 2 with snap back. With chance
    // 0.5 each cycle plays (status 2) or stands aside (status 1) for the whole of it.
    for (const auto snapBack : { false, true })
    {
        EngineHarness h (48000.0, 512, 31);
        h.load (quietPart());
        h.engine.setAutomationLane (0, 2, lane (AutomationLane::loop, 2.0f, { { 0.0f, 0.3f }, { 2.0f, 0.9f } }, snapBack, 0.5f));

        const int64 cycle = (snapBack ? 2 : 4) * measure;
        std::map<int64, std::set<int>> statusByCycle;
        h.afterBlock = [&] { statusByCycle[h.engine.blockStart / cycle].insert (h.engine.automationLaneStatus (0, 2)); };
        h.renderUntil (200 * cycle);

        int playing = 0;
        for (const auto& [index, statuses] : statusByCycle)
        {
            if (index >= 200)
                continue;
            ASSERT_EQ (statuses.size(), 1u) << "cycle " << index;
            playing += *statuses.begin() == 2 ? 1 : 0;
        }
        EXPECT_NEAR (playing / 200.0, 0.5, 0.1) << snapBack;
    }

    // Chance 1 never draws a random number.
    EngineHarness h (48000.0, 512, 5);
    h.load (quietPart());
    h.engine.setAutomationLane (0, 1, lane (AutomationLane::loop, 0.5f, { { 0.0f, 0.3f } }));
    h.renderMeasures (40);
    EXPECT_EQ (h.engine.automationLaneStatus (0, 1), 2);
    juce::Random fresh (5);
    EXPECT_EQ (h.engine.random.nextInt(), fresh.nextInt());
}

TEST (GenerativeEngineAutomation, SlotsKeepTheirValuesWhileNothingRenders)
{
    EngineHarness h;
    h.load (quietPart());
    h.engine.setAutomationLane (0, 0, lane (AutomationLane::loop, 1.0f, { { 0.0f, 0.0f }, { 1.0f, 1.0f } }));
    evaluateAt (h, 0.25);
    const auto value = h.engine.playStates[0].lanes[0].value;

    h.engine.tmpl.reset();
    h.renderBlocks (100);
    EXPECT_EQ (h.engine.playStates[0].lanes[0].value, value);
    EXPECT_TRUE (h.engine.playStates[0].lanes[0].active);
}
