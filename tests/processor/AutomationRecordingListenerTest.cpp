#include "processor/AutomationRecordingListener.h"
#include "processor/ParameterIds.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr int volume = (int) AutomationTarget::Volume;
constexpr int cutoff = (int) AutomationTarget::Cutoff;

// The engine at 48 kHz, 120 BPM in 4/4 (96000 samples a measure), with the four parameter
// values, the flags and the clock the listener reads held here.
struct ListenerFixture
{
    ListenerFixture()
    {
        engine.clearTemplate();
        engine.addPart();
        engine.addPart();
        engine.sampleRate = 48000.0;

        AutomationRecordingListener::Hooks hooks;
        for (size_t t = 0; t < values.size(); ++t)
            hooks.values[t] = &values[t];
        hooks.isPushingParameters = [this] { return pushing.load(); };
        hooks.isPlaying = [this] { return playing.load(); };
        hooks.selectedPartIndex = [this] { return selected; };
        hooks.millisecondsNow = [this] { return now.load(); };
        listener.emplace (engine, std::move (hooks));
    }

    void move (int target, float value)
    {
        values[(size_t) target].store (value);
        listener->parameterChanged (AutomationRecordingListener::parameterIds()[(size_t) target], value);
    }

    AutomationLaneSlot& slot (int part, int target) { return engine.playStates[(size_t) part].lanes[(size_t) target]; }

    GenerativeEngine engine;
    std::array<std::atomic<float>, 4> values {};
    std::atomic<bool> pushing { false }, playing { false };
    int selected = 0;
    std::atomic<double> now { 5000.0 };
    std::optional<AutomationRecordingListener> listener;
};

// Stops and joins a thread on every way out of a test, a failed assertion included.
struct StopAndJoin
{
    std::atomic<bool>& stop;
    std::thread& thread;

    ~StopAndJoin()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};
} // namespace

// Without a take a move marks the selected part's playing lane of its target as the user's, and
// nothing else.
TEST (AutomationRecordingListener, AMoveOverridesOnlyThePlayingLaneOfItsTargetOnTheSelectedPart)
{
    struct Case
    {
        const char* what;
        juce::String id;
        bool pushing;
        bool laneActive;
        bool overridden;
    };
    const std::vector<Case> cases {
        { "a move of the volume", ParamIds::partGain, false, true, true },
        { "the processor showing a part's values", ParamIds::partGain, true, true, false },
        { "a lane that does not play now", ParamIds::partGain, false, false, false },
        { "another parameter", ParamIds::attack, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ListenerFixture f;
        f.selected = 1;
        f.slot (1, volume).active = c.laneActive;
        f.slot (0, volume).active = true;
        f.slot (1, cutoff).active = true;
        f.pushing = c.pushing;
        f.listener->parameterChanged (c.id, -3.0f);
        EXPECT_EQ (f.slot (1, volume).overridden.load(), c.overridden);
        EXPECT_FALSE (f.slot (0, volume).overridden.load());
        EXPECT_FALSE (f.slot (1, cutoff).overridden.load());
        EXPECT_FALSE (f.listener->endTake().has_value()); // no take ran, nothing was kept
    }
}

// Off the message thread the play states may be changing under an edit: the override waits for
// the next block.
TEST (AutomationRecordingListener, AMoveOnAnotherThreadOverridesAtTheNextBlock)
{
    ListenerFixture f;
    f.slot (0, volume).active = true;
    f.pushing = true; // the processor's own flag says nothing about another thread's moves
    std::thread ([&] { f.move (volume, -3.0f); }).join();
    EXPECT_FALSE (f.slot (0, volume).overridden.load());

    f.listener->blockStarted();
    EXPECT_TRUE (f.slot (0, volume).overridden.load());
    EXPECT_FALSE (f.slot (0, cutoff).overridden.load());

    // Once only: a lane stored again after the block is not overridden by the old move.
    f.slot (0, volume).reset();
    f.slot (0, volume).active = true;
    f.listener->blockStarted();
    EXPECT_FALSE (f.slot (0, volume).overridden.load());
}

TEST (AutomationRecordingListener, ATakeTimesItsPointsByTheEngineOrWithoutPlaybackByTheWallClock)
{
    ListenerFixture f;
    f.engine.position = 96000; // measure 2
    f.values[(size_t) cutoff] = 800.0f;
    f.selected = 1;
    f.listener->beginTake();
    EXPECT_TRUE (f.listener->isRecording());
    EXPECT_DOUBLE_EQ (f.listener->songPositionMeasures(), 1.0);

    // Stopped: half a measure a second from where the engine was.
    f.now = f.now + 1000.0;
    f.move (cutoff, 900.0f);
    f.now = f.now + 1000.0;
    f.move (volume, -6.0f);
    EXPECT_DOUBLE_EQ (f.listener->songPositionMeasures(), 2.0);

    // Playing: the engine's position.
    f.playing = true;
    f.engine.position = 96000 * 3 + 48000;
    f.move (cutoff, 1000.0f);
    f.playing = false;
    f.now = f.now + 600.0;

    const auto take = f.listener->endTake();
    ASSERT_TRUE (take.has_value());
    EXPECT_FALSE (f.listener->isRecording());
    EXPECT_EQ (take->part, 1);
    EXPECT_DOUBLE_EQ (take->startPosition, 1.0);
    EXPECT_DOUBLE_EQ (take->lengthMeasures, 1.3);
    EXPECT_FLOAT_EQ (take->startValues[(size_t) cutoff], 800.0f);
    ASSERT_EQ (take->points[(size_t) cutoff].size(), 2u);
    EXPECT_DOUBLE_EQ (take->points[(size_t) cutoff][0].measures, 0.5);
    EXPECT_FLOAT_EQ (take->points[(size_t) cutoff][0].value, 900.0f);
    EXPECT_DOUBLE_EQ (take->points[(size_t) cutoff][1].measures, 2.5);
    ASSERT_EQ (take->points[(size_t) volume].size(), 1u);
    EXPECT_DOUBLE_EQ (take->points[(size_t) volume][0].measures, 1.0);
    EXPECT_TRUE (take->points[(size_t) AutomationTarget::Pan].empty());

    // After the stop nothing is recorded, and a new take starts empty.
    f.move (cutoff, 1100.0f);
    EXPECT_FALSE (f.listener->endTake().has_value());
    f.listener->beginTake();
    const auto next = f.listener->endTake();
    ASSERT_TRUE (next.has_value());
    for (const auto& points : next->points)
        EXPECT_TRUE (points.empty());
}

// A host's thread moves the cutoff without pause while this thread starts and stops takes. Each
// move carries the next number, so every take must hold one unbroken run of numbers (no point
// lost), and a take holds no move that was over before it began or began after its stop had
// taken the points. The moves allocate nothing and never wait.
TEST (AutomationRecordingListener, NoPointOfARunningTakeIsLostAndNoneLandsAfterItsStop)
{
    ListenerFixture f;
    f.playing = true;
    std::atomic<int> begun { 0 }, allowed { 0 };
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> allocations { 0 };
    // The listener's table of parameter IDs is made once, when the processor registers it on the
    // message thread; here no registration runs, so it is made before the host's moves start.
    AutomationRecordingListener::parameterIds();

    std::thread host ([&]
    {
        const AllocationCounter counter;
        while (! stop.load())
        {
            const auto n = begun.load() + 1;
            if (n > allowed.load())
            {
                std::this_thread::yield();
                continue;
            }
            begun.store (n);
            f.move (cutoff, (float) n);
        }
        allocations = counter.count();
    });
    const StopAndJoin joiner { stop, host };

    // At most movesPerTake moves a take, well within the ring, as no timer drains it here.
    constexpr int takes = 200, movesPerTake = 4000;
    int lastOfPreviousTake = 0;
    for (int i = 0; i < takes; ++i)
    {
        SCOPED_TRACE (i);
        const auto begunBefore = begun.load();
        f.listener->beginTake();
        allowed.store (begunBefore + movesPerTake);

        // The host goes on moving through the stop.
        const auto half = begunBefore + movesPerTake / 2;
        while (begun.load() < half)
            std::this_thread::yield();
        const auto take = f.listener->endTake();
        const auto begunAtStop = begun.load();
        ASSERT_TRUE (take.has_value());

        const auto& points = take->points[(size_t) cutoff];
        ASSERT_FALSE (points.empty());
        for (size_t k = 1; k < points.size(); ++k)
            ASSERT_EQ (points[k].value, points[k - 1].value + 1.0f);
        EXPECT_GE ((int) points.front().value, std::max (begunBefore, 1));
        EXPECT_GT ((int) points.front().value, lastOfPreviousTake);
        EXPECT_GE ((int) points.back().value, half - 1);
        EXPECT_LE ((int) points.back().value, begunAtStop);
        lastOfPreviousTake = (int) points.back().value;
    }
    stop = true;
    host.join();
    if (AllocationCounter::isAvailable())
        EXPECT_EQ (allocations.load(), 0);
}
