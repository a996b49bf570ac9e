#include "processor/AutomationRecordingListener.h"

#include "processor/ParameterIds.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace
{
// How often the message thread moves the ring's points into the take while it runs.
constexpr int drainPeriodMs = 50;

struct RingEntry
{
    int target = 0;
    float value = 0.0f;
    double measures = 0.0;
};
} // namespace

// A bounded queue of points with any number of writers and one reader (the message thread):
// each cell carries a sequence number that tells a writer whether the cell is free and the reader
// whether it is written (the bounded queue of D. Vyukov). A writer claims a cell with one
// compare-and-swap and never waits; when the ring is full, the point is refused.
class AutomationRecordingListener::PointRing
{
public:
    explicit PointRing (size_t capacity) : cells (new Cell[capacity]), mask (capacity - 1)
    {
        jassert (juce::isPowerOfTwo (capacity));
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const RingEntry& entry) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto lag = (std::intptr_t) sequence - (std::intptr_t) position;
            if (lag == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.entry = entry;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false; // full
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    // The reader's side; false when the next cell is not written yet.
    bool pop (RingEntry& entry) noexcept
    {
        auto& cell = cells[readPosition & mask];
        if (cell.sequence.load (std::memory_order_acquire) != readPosition + 1)
            return false;
        entry = cell.entry;
        cell.sequence.store (readPosition + mask + 1, std::memory_order_release);
        ++readPosition;
        return true;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        RingEntry entry;
    };

    std::unique_ptr<Cell[]> cells;
    const size_t mask;
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) size_t readPosition = 0;
};

//==================================================================================================
const std::array<juce::String, 4>& AutomationRecordingListener::parameterIds()
{
    static const std::array<juce::String, 4> ids { ParamIds::filterCutoff, ParamIds::filterResonance, ParamIds::partGain,
                                                   ParamIds::partPan };
    return ids;
}

AutomationRecordingListener::AutomationRecordingListener (GenerativeEngine& e, Hooks h) : engine (e), hooks (std::move (h)) {}

AutomationRecordingListener::~AutomationRecordingListener()
{
    stopTimer();
}

//==================================================================================================
void AutomationRecordingListener::parameterChanged (const juce::String& parameterID, float)
{
    const auto& ids = parameterIds();
    const auto found = std::find (ids.begin(), ids.end(), parameterID);
    if (found == ids.end())
        return;
    const auto target = (int) (found - ids.begin());

    // The processor's own writes (showing a part, a state recall) come from the message thread.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (onMessageThread && hooks.isPushingParameters())
        return;

    // Counted before the take is looked at: endTake switches the take off and then waits until
    // no append that may have seen it running is left, so no point is lost or comes after it.
    appending.fetch_add (1);
    if (recording.load())
    {
        const auto* value = hooks.values[(size_t) target];
        ring->push ({ target, value != nullptr ? value->load() : 0.0f, positionNow (true) - startPosition.load() });
    }
    appending.fetch_sub (1);

    if (onMessageThread)
        markOverridden (target);
    else
        pendingOverrides.fetch_or (1u << target);
}

void AutomationRecordingListener::markOverridden (int target) noexcept
{
    const auto part = hooks.selectedPartIndex();
    if (part < 0 || part >= (int) engine.playStates.size())
        return;
    auto& slot = engine.playStates[(size_t) part].lanes[(size_t) target];
    if (slot.active)
        slot.overridden.store (true);
}

void AutomationRecordingListener::blockStarted() noexcept
{
    refreshTiming();
    const auto targets = pendingOverrides.exchange (0);
    for (int target = 0; target < 4; ++target)
        if ((targets & (1u << target)) != 0)
            markOverridden (target);
}

//==================================================================================================
void AutomationRecordingListener::refreshTiming() noexcept
{
    const auto tempo = std::max (engine.currentTempo(), 1.0);
    const auto beatsPerMeasure = std::max (4.0 / std::max (engine.currentMeterDenominator(), 1) * engine.currentMeterNumerator(), 0.01);
    const auto perSecond = tempo / 60.0 / beatsPerMeasure;
    measuresPerSecond.store (perSecond);
    measuresPerSample.store (engine.sampleRate > 0.0 ? perSecond / engine.sampleRate : 0.0);
}

double AutomationRecordingListener::positionNow (bool takeRuns) const noexcept
{
    // Without playback a take moves on with the wall clock from where the engine last was.
    if (takeRuns && ! hooks.isPlaying())
        return (hooks.millisecondsNow() - startTimeMs.load()) / 1000.0 * measuresPerSecond.load() + startPosition.load();
    return (double) engine.playPosition() * measuresPerSample.load();
}

double AutomationRecordingListener::songPositionMeasures()
{
    refreshTiming();
    return positionNow (recording.load());
}

void AutomationRecordingListener::beginTake()
{
    if (ring == nullptr)
        ring = std::make_unique<PointRing> (ringCapacity);

    // A take still running ends without being kept.
    if (recording.load())
        endTake();

    take = {};
    take.part = hooks.selectedPartIndex();
    startTimeMs.store (hooks.millisecondsNow());
    take.startPosition = songPositionMeasures(); // before the take runs: the engine's position
    startPosition.store (take.startPosition);
    for (size_t t = 0; t < take.startValues.size(); ++t)
        take.startValues[t] = hooks.values[t] != nullptr ? hooks.values[t]->load() : 0.0f;

    recording.store (true);
    startTimer (drainPeriodMs);
}

std::optional<AutomationTake> AutomationRecordingListener::endTake()
{
    if (! recording.load())
        return std::nullopt;

    const auto end = songPositionMeasures();
    recording.store (false);
    while (appending.load() != 0)
        std::this_thread::yield();
    stopTimer();
    drain();

    // Points of several threads may reach the ring a hair out of their order in time.
    for (auto& points : take.points)
        std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.measures < b.measures; });

    take.lengthMeasures = end - take.startPosition;
    return take;
}

void AutomationRecordingListener::drain()
{
    RingEntry entry;
    while (ring->pop (entry))
        take.points[(size_t) entry.target].push_back ({ entry.measures, entry.value });
}

void AutomationRecordingListener::timerCallback()
{
    drain();
}
