#pragma once

#include "engine/GenerativeEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One recorded move: when (measures since the take's start position) and the parameter's value
// in its own unit (Hz, Q, dB, pan -1..1).
struct RecordedAutomationPoint
{
    double measures = 0.0;
    float value = 0.0f;
};

// What one automation take recorded, in AutomationTarget order.
struct AutomationTake
{
    int part = 0;              // the part selected when the take started
    double startPosition = 0.0; // song position in measures, 0-based
    double lengthMeasures = 0.0;
    std::array<float, 4> startValues {};
    std::array<std::vector<RecordedAutomationPoint>, 4> points;
};

// Watches the four parameters a part's automation lanes can also move (filter cutoff, filter
// resonance, part volume, part pan). While a take runs it keeps every move as a timed point; and
// a move of the user's (or the host's) while the selected part's lane for that target plays marks
// the lane as overridden, so that the lane stops fighting the user's hand. The processor's own
// writes (pushingParameters set on the message thread) do neither.
//
// Threads: the framework calls the listener on the thread that changed the parameter: the message
// thread for the editor and external control, a host's thread for its automation, the audio
// thread for MIDI CC mappings and for VST3 automation, which arrives before the block even while
// an edit has processing suspended. Off the message thread the listener therefore reads nothing of
// the part list or the play states: it appends to a preallocated lock-free ring (no allocation, no
// lock, no wait) and leaves the override to the next block (blockStarted), where no edit can run
// beside it. The message thread drains the ring into the take while it runs and once more at
// its end, after every append that saw the take running has finished.
class AutomationRecordingListener : public juce::AudioProcessorValueTreeState::Listener,
                                    private juce::Timer
{
public:
    struct Hooks
    {
        std::array<std::atomic<float>*, 4> values {}; // the four parameters' real values
        std::function<bool()> isPushingParameters;
        std::function<bool()> isPlaying;
        std::function<int()> selectedPartIndex; // message thread and block only
        std::function<double()> millisecondsNow;
    };

    // The four parameter IDs in AutomationTarget order.
    static const std::array<juce::String, 4>& parameterIds();

    // Room for this many points between two drains (about 20 s of every target moving every block
    // of 64 samples at 48 kHz); a point beyond it would be lost.
    static constexpr size_t ringCapacity = 1 << 16;

    AutomationRecordingListener (GenerativeEngine& engine, Hooks hooks);
    ~AutomationRecordingListener() override;

    // Any thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================================
    // Message thread.

    // The song position in measures from the start of playback (0-based): the engine's while it
    // plays, else, while a take runs, the wall clock's since the take started.
    double songPositionMeasures();

    // Starts a take on the selected part from the present position and values.
    void beginTake();

    // Ends the take and hands over everything it recorded; nothing when none ran.
    std::optional<AutomationTake> endTake();

    bool isRecording() const noexcept { return recording.load(); }

    //==============================================================================================
    // Audio thread, at the start of every block: takes the tempo and meter for the positions of
    // points appended on other threads, and marks the lanes that moves off the message thread
    // have overridden.
    void blockStarted() noexcept;

private:
    class PointRing;

    void timerCallback() override;
    void refreshTiming() noexcept;
    double positionNow (bool takeRuns) const noexcept;
    void markOverridden (int target) noexcept;
    void drain();

    GenerativeEngine& engine;
    Hooks hooks;

    std::atomic<double> measuresPerSecond { 0.5 }, measuresPerSample { 0.0 };
    std::atomic<double> startTimeMs { 0.0 }, startPosition { 0.0 };
    std::atomic<bool> recording { false };
    std::atomic<int> appending { 0 }; // appends that may have seen the take running
    std::atomic<unsigned> pendingOverrides { 0 }; // one bit per target, set off the message thread

    std::unique_ptr<PointRing> ring; // made before the first take, kept after it
    AutomationTake take;

    JUCE_DECLARE_NON_COPYABLE (AutomationRecordingListener)
};
