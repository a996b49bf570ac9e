#pragma once

#include "common/SharedText.h"
#include "engine/GenerativeEngine.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// The 33 ms message-thread timer that steps the volume ramps of a state recall.
class StateRampTimer : public juce::Timer
{
public:
    static constexpr int periodMs = 33;

    explicit StateRampTimer (std::function<void()> step);
    ~StateRampTimer() override;

    void timerCallback() override;

private:
    std::function<void()> onTick;
};

// The template's named states: snapshots of the key, scale, tempo, key/scale arrangement and, per
// part, the mute flag, the volume and the state fields. Capturing, storing, recalling and
// deleting them, and the smooth part volume changes of a recall: volumes ramp linearly over the
// requested time, a part that falls silent fades to -60 dB or lower and is then muted, a part
// that comes in starts from -60 dB or lower.
//
// Message thread only. The selected part's volume is its host parameter, every other part's its
// gainDb; the rest of the processor is reached through the hooks.
class NamedStates
{
public:
    struct Hooks
    {
        std::function<int()> selectedPartIndex;
        std::function<float (const juce::String& parameterId)> parameterValue; // real value
        // A write of the processor's own (notifying): it neither records automation nor
        // overrides a lane; the next copy of the parameters carries it into the part.
        std::function<void (const juce::String& parameterId, float value)> setParameter;
        std::function<void()> applyParametersToEngine;
        std::function<void()> pushSelectedPartToParameters;
        std::function<void (KeyScaleList)> setKeyScaleSchedule; // with processing suspended
        std::function<void (int root, int mode)> setKey;         // with processing suspended
        std::function<bool()> isPlaying;
        std::function<void (int measure)> restartAtMeasure;
        std::function<double()> millisecondsNow;
        std::function<void()> templateChanged; // a part's gain was written outside an edit
    };

    NamedStates (GenerativeEngine& engine, Hooks hooks);

    TemplateState captureState (const juce::String& name) const;
    KeyScaleList captureArrangement() const;

    // Adds a state, or replaces the one of that name (ignoring case) in place. False with the
    // reason in error for an empty name and for a new state beyond the template's limit.
    bool storeState (const juce::String& name, juce::String& error);

    // Empty on success, else the reason.
    juce::String recallState (const juce::String& name, double rampSeconds);
    juce::String applyState (const TemplateState& state, double rampSeconds, bool allowRestart, bool direct);

    // True when a state of that name was removed; the others keep their order.
    bool deleteState (const juce::String& name);

    // The last state stored or applied, while the template still has it.
    juce::String getCurrentStateName() const;
    void clearCurrentStateName();

    // The live sound has moved away from the current state (never while a ramp runs).
    bool currentStateDiffers() const;

    float getPartVolume (int part) const;
    void setPartVolumeForRamp (int part, float db);

    // One step of the running ramps: what the timer calls.
    void rampStep();
    bool isRamping() const noexcept { return ! ramps.empty(); }

    // Parts moved: entry j of newIndexOfOld is the new index of old part j, or -1 when it went;
    // its ramps go with it (or go, too). Parts beyond the list keep their ramps' index.
    void renumberRampParts (const std::vector<int>& newIndexOfOld);
    void clearRamps();

    // The part index of each running ramp, in order.
    std::vector<int> rampParts() const;
    bool isRampTimerRunning() const { return timer.isTimerRunning(); }

private:
    struct Ramp
    {
        int part = 0;
        float fromDb = 0.0f, toDb = 0.0f;
        double startMs = 0.0, durationMs = 0.0;
        bool muteAtEnd = false;
        float restoreDb = 0.0f;
    };

    int partCount() const;
    void setMuted (int part, bool muted);
    void keepTimerInStep();

    GenerativeEngine& engine;
    Hooks hooks;
    SharedText currentStateName;
    std::vector<Ramp> ramps;
    StateRampTimer timer;
};
