/*
 * Takes snapshots of the live template and puts them back. captureState reads template, mute flags
 * and volumes into a TemplateState, which storeState files under a name. applyState writes one
 * back: schedule, key and tempo first, then the part fields, and last the volumes and mutes. A
 * volume that must move gradually becomes an entry in ramps, which rampStep advances on the
 * timer's ticks. Methods that add or remove ramps end with keepTimerInStep, so the timer runs only
 * while a ramp is left.
 */
#include "processor/NamedStates.h"

#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
// A part that comes in or falls silent passes through this level.
constexpr float silentDb = -60.0f;

// Volumes closer than this need no ramp.
constexpr float rampStepDb = 0.05f;

// A recall sets the key-change window: while it counts down, held notes outside the new scale end.
constexpr int keyChangeWindow = 16;

// With an enabled, non-empty schedule the state's own key and mode are neither applied nor
// compared.
bool scheduleOwnsKey (const KeyScaleList& arrangement)
{
    return arrangement.enabled && ! arrangement.changes.empty();
}

// The tolerance of currentStateDiffers: half a percent of the stored value plus a small step.
bool movedBeyond (double live, double stored, double slack)
{
    // A stored tempo of 120 with slack 0.06 allows 120 * 0.005 + 0.06 = 0.66, so 120.5 counts as
    // unmoved and 121 as moved. For a stored 0 the slack alone is the tolerance.
    return std::abs (live - stored) > std::abs (stored) * 0.005 + slack;
}

// Null for an unknown key, which makes applyState skip that stored value.
const GenerativeTemplate::StateField* findField (const juce::String& key)
{
    for (const auto& field : GenerativeTemplate::stateFields())
        if (key == field.key)
            return &field;
    return nullptr;
}
} // namespace

//==================================================================================================
StateRampTimer::StateRampTimer (std::function<void()> step) : onTick (std::move (step)) {}

// Stopped in the body because onTick is destroyed right after it.
StateRampTimer::~StateRampTimer()
{
    stopTimer();
}

void StateRampTimer::timerCallback()
{
    onTick();
}

//==================================================================================================
NamedStates::NamedStates (GenerativeEngine& e, Hooks h)
    : engine (e), hooks (std::move (h)), timer ([this] { rampStep(); })
{
}

int NamedStates::partCount() const
{
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

// The selected part comes first, because its parameter can be newer than the gainDb in the
// template. Another index outside the template gives 0 dB.
float NamedStates::getPartVolume (int part) const
{
    if (part == hooks.selectedPartIndex())
        return hooks.parameterValue (ParamIds::partGain);
    if (part < 0 || part >= partCount())
        return 0.0f;
    return engine.tmpl->parts[(size_t) part].gainDb;
}

void NamedStates::setPartVolumeForRamp (int part, float db)
{
    if (part == hooks.selectedPartIndex())
        hooks.setParameter (ParamIds::partGain, db);
    else if (part >= 0 && part < partCount())
    {
        engine.tmpl->parts[(size_t) part].gainDb = db;
        if (hooks.templateChanged)
            hooks.templateChanged();
    }
}

// Muting also ends the part's solo, while unmuting leaves the solo flag alone. Parts at or past
// flagCount have no flags, so the call does nothing for them.
void NamedStates::setMuted (int part, bool muted)
{
    if (part < 0 || part >= GenerativeEngine::flagCount)
        return;
    engine.partMuted[(size_t) part] = muted;
    if (muted)
        engine.partSoloed[(size_t) part] = false;
}

//==================================================================================================
KeyScaleList NamedStates::captureArrangement() const
{
    // A schedule member added to the template needs a line here, or states will not carry it.
    KeyScaleList a;
    if (! engine.tmpl.has_value())
        return a;
    const auto& t = *engine.tmpl;
    a.changes = t.keyScaleChanges;
    a.end = t.keyScaleScheduleEnd;
    a.enabled = t.keyScaleScheduleEnabled;
    a.innerLoop = t.keyScaleInnerLoopEnabled;
    a.loopBackMeasure = t.keyScaleLoopBackToMeasure;
    a.loopBackBeat = t.keyScaleLoopBackToBeat;
    a.loopRepeat = t.keyScaleLoopRepeatCount;
    a.bodyEndMeasure = t.keyScaleLoopBodyEndMeasure;
    a.bodyEndBeat = t.keyScaleLoopBodyEndBeat;
    a.firstPassEndMeasure = t.keyScaleLoopFirstPassEndMeasure;
    a.firstPassEndBeat = t.keyScaleLoopFirstPassEndBeat;
    a.outerDuration = t.keyScaleOuterDurationMeasures;
    return a;
}

// The state fields are read from the template even for the selected part, which is why storeState
// copies the parameters in first. Without a template only the name is filled in.
TemplateState NamedStates::captureState (const juce::String& name) const
{
    TemplateState state;
    state.name = name;
    if (! engine.tmpl.has_value())
        return state;

    const auto& t = *engine.tmpl;
    state.key = t.key;
    state.mode = t.mode;
    state.tempoBpm = (float) t.tempoBpm;
    state.arrangement = captureArrangement();
    state.restartAtMeasure = 0;
    // The first change gives the key the arrangement starts in, whatever t.key holds at this
    // moment.
    if (scheduleOwnsKey (state.arrangement))
    {
        state.key = state.arrangement.changes.front().root;
        state.mode = state.arrangement.changes.front().mode;
    }

    const auto& fields = GenerativeTemplate::stateFields();
    for (int i = 0; i < (int) t.parts.size(); ++i)
    {
        TemplateState::PartEntry entry;
        entry.muted = i < GenerativeEngine::flagCount && engine.partMuted[(size_t) i];
        entry.volumeDb = getPartVolume (i);
        for (const auto& field : fields)
            entry.values.emplace (field.key, field.getter (t.parts[(size_t) i]));
        state.parts.push_back (std::move (entry));
    }
    return state;
}

bool NamedStates::storeState (const juce::String& name, juce::String& error)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
    {
        error = "A state needs a name.";
        return false;
    }
    if (! engine.tmpl.has_value())
        return false;

    // Found ignoring case, as template files are read: "calm" beside "Calm" would be lost on load.
    auto* found = engine.tmpl->findState (trimmed);
    // Only a new name counts against the limit, so a state can still be replaced in a full
    // template.
    if (found == nullptr && (int) engine.tmpl->states.size() >= GenerativeTemplate::maxStates)
    {
        error = "A template can have " + juce::String (GenerativeTemplate::maxStates) + " states. Delete one first.";
        return false;
    }

    // The live values go into the template first, so that the snapshot holds them.
    hooks.applyParametersToEngine();

    // The existing spelling wins: storing "calm" over "Calm" leaves the state named "Calm".
    auto state = captureState (found != nullptr ? found->name : trimmed);
    const auto storedName = state.name;
    if (found != nullptr)
    {
        // A fresh capture has restart measure 0, so the replaced state's own is carried over.
        state.restartAtMeasure = found->restartAtMeasure;
        *found = std::move (state);
    }
    else
    {
        engine.tmpl->states.push_back (std::move (state));
    }
    currentStateName.set (storedName);
    return true;
}

juce::String NamedStates::recallState (const juce::String& name, double rampSeconds)
{
    const auto* found = engine.tmpl.has_value() ? engine.tmpl->findState (name) : nullptr;
    if (found == nullptr)
        return "no state named \"" + name + "\" in this template";

    // A copy: applying the state writes the template the state lives in.
    const auto state = *found;
    return applyState (state, rampSeconds, true, false);
}

// With direct set, the schedule goes straight to the engine and the key through two parameter
// writes, without the hooks that suspend processing. Both exits return an empty string.
juce::String NamedStates::applyState (const TemplateState& state, double rampSeconds, bool allowRestart, bool direct)
{
    if (! engine.tmpl.has_value())
        return {};
    currentStateName.set (state.name);

    const auto& arrangement = state.arrangement;
    if (direct)
        engine.setKeyScaleSchedule (arrangement);
    else
        hooks.setKeyScaleSchedule (arrangement);
    engine.keyChangeCutCountdown = keyChangeWindow;

    if (! scheduleOwnsKey (arrangement))
    {
        if (direct)
        {
            hooks.setParameter (ParamIds::keyRoot, (float) state.key);
            hooks.setParameter (ParamIds::keyMode, (float) state.mode);
        }
        else
        {
            hooks.setKey (state.key, state.mode);
        }
    }
    hooks.setParameter (ParamIds::tempo, state.tempoBpm);

    // Ramps of an earlier recall stop where they are and their pending mutes lapse; new ramps
    // start from the level reached.
    ramps.clear();
    // This must precede the setters below: a later copy would put the selected part's old
    // parameter values over the recalled ones.
    hooks.applyParametersToEngine();

    // The stored numbers, for the parts the template and the state both have.
    auto& parts = engine.tmpl->parts;
    // With 5 parts in the template and 3 in the state, parts 0 to 2 are written and parts 3 and 4
    // stay as they are.
    const auto count = std::min ((int) parts.size(), (int) state.parts.size());
    bool anyWritten = false;
    for (int i = 0; i < count; ++i)
    {
        for (const auto& [key, value] : state.parts[(size_t) i].values)
        {
            if (const auto* field = findField (key))
            {
                field->setter (parts[(size_t) i], value);
                anyWritten = true;
            }
        }
    }
    // Brings the parameters in line with the fields just written, so that the next copy of the
    // parameters does not undo them.
    if (anyWritten)
        hooks.pushSelectedPartToParameters();

    // Volumes and mutes: at once, or as ramps the timer steps.
    const auto now = hooks.millisecondsNow();
    const auto duration = rampSeconds * 1000.0;
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = state.parts[(size_t) i];
        const auto toMute = entry.muted;
        const auto target = entry.volumeDb;
        const auto muted = i < GenerativeEngine::flagCount && engine.partMuted[(size_t) i];
        const auto current = getPartVolume (i);

        // A part that is muted before and after needs no ramp, since none of it would be heard.
        if (rampSeconds <= 0.0 || (muted && toMute))
        {
            setPartVolumeForRamp (i, target);
            setMuted (i, toMute);
        }
        else if (muted)
        {
            // Coming in: from silence, unmuted now.
            const auto from = std::min (target, silentDb);
            // The level drops before the mute is lifted, so the old volume is not heard for a
            // moment. A target of -12 starts from -60; a target of -80 starts from -80, where the
            // difference is 0 and no ramp is made.
            setPartVolumeForRamp (i, from);
            setMuted (i, false);
            if (std::abs (target - from) < rampStepDb)
                setPartVolumeForRamp (i, target);
            else
                ramps.push_back ({ i, from, target, now, duration, false, target });
        }
        else if (toMute)
        {
            // Going out: down to silence, then muted with the stored volume back in place.
            ramps.push_back ({ i, current, std::min (current, silentDb), now, duration, true, target });
        }
        else if (std::abs (target - current) < rampStepDb)
        {
            setPartVolumeForRamp (i, target);
        }
        else
        {
            ramps.push_back ({ i, current, target, now, duration, false, target });
        }
    }
    keepTimerInStep();

    // A restart measure of 1 or more wins. Without one, a schedule that owns the key starts again
    // at measure 1, and otherwise 0 means playback runs on.
    auto measure = state.restartAtMeasure;
    if (measure < 1)
        measure = scheduleOwnsKey (arrangement) ? 1 : 0;
    if (allowRestart && measure > 0 && hooks.isPlaying())
        hooks.restartAtMeasure (std::max (measure, 1));
    return {};
}

bool NamedStates::deleteState (const juce::String& name)
{
    if (! engine.tmpl.has_value())
        return false;
    auto& states = engine.tmpl->states;
    const auto* found = engine.tmpl->findState (name);
    if (found == nullptr)
        return false;
    // findState points into the vector, so the distance from data() is the index to erase.
    // currentStateName may keep the removed name; getCurrentStateName filters it out.
    states.erase (states.begin() + (found - states.data()));
    return true;
}

juce::String NamedStates::getCurrentStateName() const
{
    const auto name = currentStateName.get();
    if (name.isEmpty() || ! engine.tmpl.has_value() || engine.tmpl->findState (name) == nullptr)
        return {};
    return name;
}

void NamedStates::clearCurrentStateName()
{
    currentStateName.set ({});
}

bool NamedStates::currentStateDiffers() const
{
    // Volumes still on their way to the stored ones would count as differences.
    if (! ramps.empty())
        return false;
    const auto name = getCurrentStateName();
    if (name.isEmpty())
        return false;
    const auto& stored = *engine.tmpl->findState (name);
    const auto live = captureState (name);

    if (live.arrangement != stored.arrangement)
        return true;
    if (! scheduleOwnsKey (stored.arrangement) && (live.key != stored.key || live.mode != stored.mode))
        return true;
    if (movedBeyond (live.tempoBpm, stored.tempoBpm, 0.06))
        return true;

    const auto count = std::min (live.parts.size(), stored.parts.size());
    for (size_t i = 0; i < count; ++i)
    {
        const auto& now = live.parts[i];
        const auto& then = stored.parts[i];
        if (movedBeyond (now.volumeDb, then.volumeDb, 0.06))
            return true;
        for (const auto& [key, value] : then.values)
        {
            const auto found = now.values.find (key);
            // A stored 0.5 allows 0.5 * 0.005 + 0.006 = 0.0085, so 0.505 passes and 0.51 counts as
            // moved. A key the live part lacks is skipped.
            if (found != now.values.end() && movedBeyond (found->second, value, 0.006))
                return true;
        }
    }
    return false;
}

//==================================================================================================
void NamedStates::rampStep()
{
    // Progress follows from elapsed time, not from the number of ticks, so a late tick makes a
    // bigger step but does not lengthen the ramp.
    const auto now = hooks.millisecondsNow();
    for (auto it = ramps.begin(); it != ramps.end();)
    {
        // A part removed while its ramp ran takes the ramp with it.
        if (it->part >= partCount())
        {
            it = ramps.erase (it);
            continue;
        }

        // From -60 to -12 over 2000 ms, 500 ms after the start gives progress 0.25 and a level of
        // -48. The floor of 1 ms keeps the divisor away from 0.
        const auto progress = juce::jlimit (0.0, 1.0, (now - it->startMs) / std::max (it->durationMs, 1.0));
        setPartVolumeForRamp (it->part, it->fromDb + (it->toDb - it->fromDb) * (float) progress);
        if (progress < 1.0)
        {
            ++it;
            continue;
        }

        // A part with a stored volume of -12 has faded to -60 here; it is muted first and only
        // then set to -12. The other way round, the restored level would be heard briefly.
        if (it->muteAtEnd)
        {
            setMuted (it->part, true);
            setPartVolumeForRamp (it->part, it->restoreDb);
        }
        it = ramps.erase (it);
    }
    keepTimerInStep();
}

void NamedStates::keepTimerInStep()
{
    // Calling startTimer on a running timer would begin its interval anew, so a running one is
    // left alone.
    if (ramps.empty())
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimer (StateRampTimer::periodMs);
}

void NamedStates::renumberRampParts (const std::vector<int>& newIndexOfOld)
{
    for (auto it = ramps.begin(); it != ramps.end();)
    {
        if (juce::isPositiveAndBelow (it->part, (int) newIndexOfOld.size()))
        {
            // When part 1 of three is removed the list is { 0, -1, 1 }: a ramp on part 2 moves to
            // part 1, and a ramp on the old part 1 is erased.
            const auto moved = newIndexOfOld[(size_t) it->part];
            if (moved < 0)
            {
                it = ramps.erase (it);
                continue;
            }
            it->part = moved;
        }
        ++it;
    }
    keepTimerInStep();
}

// Volumes stay at the level reached, and a part that was fading out is not muted.
void NamedStates::clearRamps()
{
    ramps.clear();
    keepTimerInStep();
}

std::vector<int> NamedStates::rampParts() const
{
    std::vector<int> parts;
    for (const auto& ramp : ramps)
        parts.push_back (ramp.part);
    return parts;
}
