#pragma once

#include "engine/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The generative engine's run-time records: the notes it has scheduled, the notes that sound, and
// what it remembers of each part between events. None of this is ever saved; only the template is.

// A note scheduled for the future.
struct PendingNoteOn
{
    juce::int64 start = 0;      // sample time of the note-on
    int note = 0;               // only the low 7 bits are sent
    int channel = 1;            // 1..16
    int part = 0;               // index of the owning part
    juce::int64 end = 0;        // sample time of the note-off
    bool suppressed = false;    // decided when scheduled: send nothing
    bool obeyMuteSolo = true;   // decide from mute and solo at the note-on instead of suppressed
    int velocity = -1;          // 1..127, or -1: draw from the part's range at the note-on
};

// A note that has started (sent or silenced) and awaits its end.
struct PendingNoteOff
{
    juce::int64 end = 0;
    int note = 0;
    int channel = 1;
    int part = 0;
    bool suppressed = false;    // the note-on was not sent, so no note-off is sent either
    juce::int64 start = 0;
};

// A stretch of samples [start, end) in which a part's placed note counts as sounding.
struct SoundingInterval
{
    juce::int64 start = 0;
    juce::int64 end = 0;

    bool operator== (const SoundingInterval& other) const { return start == other.start && end == other.end; }
};

// Run-time state of one automation lane of a part. The audio thread evaluates the lane every block;
// its value and whether it drives its target are read on other threads too, and the override
// flag is written on another thread while audio runs, so these three are atomic. Copying a slot
// copies its current values.
struct AutomationLaneSlot
{
    RelaxedAtomic<float> value { 0.0f };  // the lane's current value in the target's own unit
    RelaxedAtomic<bool> active { false }; // the lane drives its target now
    int lastCycle = -1;                   // loop cycle last seen
    bool cyclePlays = true;               // that cycle won its chance draw
    std::atomic<bool> overridden { false };

    AutomationLaneSlot() = default;
    AutomationLaneSlot (const AutomationLaneSlot& other) { *this = other; }

    AutomationLaneSlot& operator= (const AutomationLaneSlot& other)
    {
        value = other.value;
        active = other.active;
        lastCycle = other.lastCycle;
        cyclePlays = other.cyclePlays;
        overridden.store (other.overridden.load());
        return *this;
    }

    void reset()
    {
        value = 0.0f;
        active = false;
        lastCycle = -1;
        cyclePlays = true;
        overridden.exchange (false);
    }
};

// The last notes of a run, oldest first. A fixed store: a run moves through at most the 128 MIDI
// notes without repeating one, so it never needs to remember more.
class RecentRunNotes
{
public:
    static constexpr int capacity = 128;

    void clear() noexcept { count = 0; }
    int size() const noexcept { return count; }
    int operator[] (int i) const noexcept { return notes[(size_t) i]; }

    bool contains (int note) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (notes[(size_t) i] == note)
                return true;
        return false;
    }

    // Appends a note, then drops the oldest entries while more than maxSize remain.
    void push (int note, int maxSize) noexcept
    {
        const auto limit = juce::jlimit (1, capacity, maxSize);
        if (count == capacity)
            dropOldest (1);
        notes[(size_t) count++] = note;
        if (count > limit)
            dropOldest (count - limit);
    }

private:
    void dropOldest (int n) noexcept
    {
        for (int i = n; i < count; ++i)
            notes[(size_t) (i - n)] = notes[(size_t) i];
        count -= n;
    }

    std::array<int, capacity> notes {};
    int count = 0;
};

// What the engine keeps of one part between its events.
struct PartPlayState
{
    // Room kept for the sounding intervals of the last 8 seconds, so that steady playing does not
    // grow the list.
    static constexpr size_t reservedIntervals = 512;

    std::vector<SoundingInterval> soundingIntervals;
    juce::int64 nextEventTime = 0;
    bool hasLastNote = false;
    int lastNote = 0;
    int sameChordRootCount = 0;
    int runNotesLeft = 0;
    int runDirection = 0;
    bool runJustStarted = false;
    RecentRunNotes recentRunNotes;
    juce::int64 lookAheadWindowEnd = 0;
    bool followingThisWindow = false;
    std::array<AutomationLaneSlot, 4> lanes;
    std::uint64_t midiCursor = 0;
    juce::int64 midiLoopStart = 0;
    juce::int64 midiEntryTime = 0;
    bool midiPassPlays = true;
    std::uint64_t drumStep = 0;
    double drumCarry = 0.0;

    // Every field back to its start value. The interval list keeps its storage, so a reset on the
    // audio thread allocates nothing.
    void reset()
    {
        soundingIntervals.clear();
        nextEventTime = 0;
        hasLastNote = false;
        lastNote = 0;
        sameChordRootCount = 0;
        runNotesLeft = 0;
        runDirection = 0;
        runJustStarted = false;
        recentRunNotes.clear();
        lookAheadWindowEnd = 0;
        followingThisWindow = false;
        for (auto& lane : lanes)
            lane.reset();
        midiCursor = 0;
        midiLoopStart = 0;
        midiEntryTime = 0;
        midiPassPlays = true;
        drumStep = 0;
        drumCarry = 0.0;
    }

    void reserve()
    {
        if (soundingIntervals.capacity() < reservedIntervals)
            soundingIntervals.reserve (reservedIntervals);
    }
};
