#include "ProcessorTestSupport.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorTest;

namespace
{
constexpr auto cutoff = AutomationTarget::Cutoff;
constexpr auto volume = AutomationTarget::Volume;

AutomationLane loopLane (float chance = 1.0f)
{
    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.length = 1.0f;
    lane.chance = chance;
    lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.8f } };
    return lane;
}

// Every part's lanes, read while no block runs (blocks write other fields of the parts).
std::vector<AutomationLaneSet> lanesOf (VeskSamplerAudioProcessor& p)
{
    const VeskSamplerAudioProcessor::EngineEditScope scope (p);
    std::vector<AutomationLaneSet> lanes;
    for (const auto& part : p.getEngine().tmpl->parts)
        lanes.push_back (part.automation);
    return lanes;
}

// A processor playing two parts whose Volume lanes drive their volume, with a clock of its own.
struct PlayingLanes
{
    PlayingLanes()
    {
        p->setMillisecondClock ([this] { return now; });
        p->setAutomationLane (0, volume, loopLane());
        p->setAutomationLane (1, volume, loopLane());
        p->prepareToPlay (48000.0, 512);
        p->setPlaying (true);
        blocks (4);
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            midi.clear();
            p->processBlock (audio, midi);
        }
    }

    int status (int part, AutomationTarget target) const { return p->getEngine().automationLaneStatus (part, (int) target); }

    std::unique_ptr<VeskSamplerAudioProcessor> p = withParts (2);
    double now = 1000.0;
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;
};
} // namespace

// A move of the user's takes a playing lane over, and a take running meanwhile records it; the
// processor's own writes (showing another part, recalling a state) do neither.
TEST (ProcessorAutomation, OnlyTheUsersMovesOverrideAPlayingLaneOrBecomeTakePoints)
{
    struct Case
    {
        const char* what;
        std::function<void (PlayingLanes&)> action;
        int firstVolume, secondVolume, firstCutoff; // lane status afterwards: 0 none, 2 plays, 3 overridden
        bool recorded;
    };
    const std::vector<Case> cases {
        { "a move of the volume", [] (PlayingLanes& f) { setPlain (*f.p, ParamIds::partGain, -3.0f); }, 3, 2, 0, true },
        { "choosing another part, whose values differ",
          [] (PlayingLanes& f)
          {
              part (*f.p, 1).gainDb = -20.0f;
              part (*f.p, 1).filterCutoff = 500.0f;
              f.p->selectPart (1);
              EXPECT_FLOAT_EQ (plain (*f.p, ParamIds::partGain), -20.0f);
          },
          2, 2, 0, false },
        { "another parameter", [] (PlayingLanes& f) { setPlain (*f.p, ParamIds::attack, 0.5f); }, 2, 2, 0, false },
        { "the cutoff, whose lane is off", [] (PlayingLanes& f) { setPlain (*f.p, ParamIds::filterCutoff, 900.0f); }, 2, 2, 0, true },
        { "recalling a state at once and with a ramp",
          [] (PlayingLanes& f)
          {
              auto state = f.p->captureState ("Softer");
              state.parts[0].volumeDb = -20.0f;
              f.p->getEngine().tmpl->states.push_back (state);
              EXPECT_EQ (f.p->recallState ("Softer", 0.0), juce::String());
              EXPECT_FLOAT_EQ (plain (*f.p, ParamIds::partGain), -20.0f);
              state.name = "In";
              state.parts[0].volumeDb = -5.0f;
              f.p->getEngine().tmpl->states.push_back (state);
              f.p->getEngine().partMuted[0] = true;
              EXPECT_EQ (f.p->recallState ("In", 2.0), juce::String()); // from -60 dB at once
              EXPECT_FLOAT_EQ (plain (*f.p, ParamIds::partGain), -60.0f);
          },
          2, 2, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            PlayingLanes f;
            ASSERT_EQ (f.status (0, volume), 2);
            c.action (f);
            f.blocks (1);
            EXPECT_EQ (f.status (0, volume), c.firstVolume);
            EXPECT_EQ (f.status (1, volume), c.secondVolume);
            EXPECT_EQ (f.status (0, cutoff), c.firstCutoff);

            // Without a take nothing was kept for the next one.
            const auto before = f.p->getEngine().tmpl->parts;
            f.p->startAutomationRecording();
            f.blocks (2);
            f.p->stopAutomationRecording();
            EXPECT_EQ (f.p->getEngine().tmpl->parts, before);
        }
        {
            PlayingLanes f;
            const auto before = f.p->getEngine().tmpl->parts;
            f.p->startAutomationRecording();
            c.action (f);
            f.blocks (2);
            f.p->stopAutomationRecording();
            const auto& parts = f.p->getEngine().tmpl->parts;
            EXPECT_EQ (parts[0].automation != before[0].automation || parts[1].automation != before[1].automation, c.recorded);
        }
    }
}

// Stopped, a take runs on the wall clock: 4.6 s at 120 BPM in 4/4 are 2.3 measures, which
// become a loop of 2.25 ending on the last value.
TEST (ProcessorAutomation, ATakeWithoutPlaybackRunsOnTheWallClock)
{
    auto p = withParts (1);
    double now = 1000.0;
    p->setMillisecondClock ([&now] { return now; });
    setPlain (*p, ParamIds::filterCutoff, 1000.0f);
    EXPECT_DOUBLE_EQ (p->getSongPositionMeasures(), 0.0);

    p->startAutomationRecording();
    EXPECT_TRUE (p->isRecordingAutomation());
    now += 2000.0;
    EXPECT_DOUBLE_EQ (p->getSongPositionMeasures(), 1.0);
    setPlain (*p, ParamIds::filterCutoff, 5000.0f);
    now += 2600.0;
    p->stopAutomationRecording();
    EXPECT_FALSE (p->isRecordingAutomation());
    EXPECT_FALSE (p->isSuspended());

    const auto lane = p->getAutomationLane (0, cutoff);
    EXPECT_EQ (lane.mode, AutomationLane::loop);
    EXPECT_FLOAT_EQ (lane.length, 2.25f);
    ASSERT_EQ (lane.points.size(), 3u);
    EXPECT_FLOAT_EQ (lane.points[0].y, AutomationLane::toNormalised ((int) cutoff, 1000.0f));
    EXPECT_NEAR (lane.points[1].x, 2.25f / 2.3f, 1.0e-5f);
    EXPECT_FLOAT_EQ (lane.points[2].x, 2.25f);
    EXPECT_NEAR (lane.points[2].y, AutomationLane::toNormalised ((int) cutoff, 5000.0f), 1.0e-5f);

    // The chance the new lane got is what the parameter shows.
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::filterCutoffAutomationChance), 1.0f);

    // Stopping again does nothing; a take of no length changes no lane.
    p->stopAutomationRecording();
    p->startAutomationRecording();
    setPlain (*p, ParamIds::filterCutoff, 300.0f);
    p->stopAutomationRecording();
    EXPECT_EQ (p->getAutomationLane (0, cutoff), lane);
}

// The chance parameter shows a cleared lane's chance as 0, and that 0 does not come back into
// the lane, which keeps its chance and length for when it is drawn again.
TEST (ProcessorAutomation, ClearingALaneShowsChanceZeroAndKeepsItsChance)
{
    auto p = withParts (2);
    auto lane = loopLane (0.4f);
    lane.length = 3.0f;
    p->setAutomationLane (0, cutoff, lane);
    EXPECT_NEAR (plain (*p, ParamIds::filterCutoffAutomationChance), 0.4f, 1.0e-6f);
    EXPECT_FALSE (p->isSuspended());
    p->applyParametersToEngine(); // as every block does

    p->clearAutomationLane (cutoff);
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::filterCutoffAutomationChance), 0.0f);
    p->applyParametersToEngine();
    const auto cleared = p->getAutomationLane (0, cutoff);
    EXPECT_EQ (cleared.mode, AutomationLane::off);
    EXPECT_TRUE (cleared.points.empty());
    EXPECT_FLOAT_EQ (cleared.length, 3.0f);
    EXPECT_FLOAT_EQ (cleared.chance, 0.4f);

    // A lane of another part shows nothing; the user's own move of the chance still reaches the part.
    p->storeAutomationLane (1, cutoff, loopLane (0.7f));
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::filterCutoffAutomationChance), 0.0f);
    p->setAutomationLane (0, cutoff, loopLane (0.4f));
    setPlain (*p, ParamIds::filterCutoffAutomationChance, 0.9f);
    p->applyParametersToEngine();
    EXPECT_NEAR (p->getAutomationLane (0, cutoff).chance, 0.9f, 1.0e-6f);
}

// Blocks render while a host's thread moves the cutoff without pause and this thread starts and
// stops takes and removes parts, now and then the recorded one. Under ThreadSanitizer this shows
// the takes' points, the override and the song position shared without a race; in any build the
// host's moves allocate nothing, the takes become lanes, and a take whose part went away
// changes nothing.
TEST (ProcessorAutomation, TakesRunWhileAHostThreadMovesTheCutoffAndPartsComeAndGo)
{
    auto p = withParts (3);
    p->setAutomationLane (0, cutoff, loopLane());
    p->setPlaying (true);
    FakeAudioThread audio (*p, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> moves { 0 };
    std::atomic<std::int64_t> allocations { 0 };
    auto& parameter = *p->parameters.getParameter (ParamIds::filterCutoff);
    std::thread host ([&]
    {
        const AllocationCounter counter;
        for (int i = 0; ! stop.load(); ++i)
        {
            parameter.setValueNotifyingHost ((float) (i % 100) / 100.0f);
            ++moves;
            std::this_thread::yield();
        }
        allocations = counter.count();
    });

    int lanesWritten = 0;
    for (int round = 0; round < 60; ++round)
    {
        const auto part = round % 3;
        const auto removed = round % 6 == 5; // part 3, the last, goes away while its take runs
        p->selectPart (part);
        p->startAutomationRecording();
        audio.waitForBlocks (2);
        if (removed)
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            p->getEngine().removePart (part);
        }
        const auto movesBefore = moves.load();
        while (moves.load() < movesBefore + 20)
            std::this_thread::yield();
        const auto before = lanesOf (*p);
        p->stopAutomationRecording();

        if (removed)
        {
            EXPECT_EQ (lanesOf (*p), before);
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            p->getEngine().addPart();
        }
        else
        {
            const auto lane = p->getAutomationLane (part, cutoff);
            if (lane.mode == AutomationLane::loop && lane != before[(size_t) part][(size_t) cutoff])
                ++lanesWritten;
        }
    }

    stop = true;
    host.join();
    audio.join();
    EXPECT_EQ (lanesWritten, 50);
    if (AllocationCounter::isAvailable())
        EXPECT_EQ (allocations.load(), 0);
}
