#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/AutomationLanes.h"
#include "processor/AutomationRecordingListener.h"
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/PartSync.h"
#include "processor/UndoHistory.h"

// The processor's collaborators for undo, named states, automation lanes and automation
// recording: how each is tied to the processor, and the processor's thin forwards to them. The
// work itself lives in the collaborators.

void VeskSamplerAudioProcessor::createCollaborators()
{
    undoHistory = std::make_unique<UndoHistory> (*this);

    UndoHistory::Callbacks undo;
    undo.captureContext = [this] { return UndoHistory::EditContext { getSelectedPartIndex(), isMasterFxEditing() }; };
    undo.restoreContext = [this] (const UndoHistory::EditContext& context)
    {
        if (context.masterFxEditing != isMasterFxEditing())
            setMasterFxEditing (context.masterFxEditing);

        const auto count = engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
        if (count <= 0)
            return;
        const auto current = getSelectedPartIndex();
        if (context.selectedPartIndex != current)
            selectPart (juce::jlimit (0, count - 1, context.selectedPartIndex));
    };
    undo.isPartParameter = [this] (const juce::String& id) { return isPartParameter (id); };
    undo.isIgnoredParameter = [] (const juce::String& id)
    {
        // Choosing the part to show and the two transport switches are never edits to undo.
        return id == ParamIds::selectedPart || id == ParamIds::metronomeEnabled || id == ParamIds::syncToHostTransport;
    };
    undo.onChange = [this]
    {
        if (onStateChanged)
            onStateChanged();
    };
    undoHistory->setCallbacks (std::move (undo));
    // A gesture held across a change of the shown part ends where it was, on the part it was made on.
    partSync->setBeforeShowingAnotherPart ([this] { undoHistory->finishPartGestures(); });
    // Nobody edits the loudness measurement's own instance, so neither gestures nor automation
    // moves are listened to there.
    if (! offlineMeasuring)
        undoHistory->startListening();

    NamedStates::Hooks states;
    states.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    states.parameterValue = [this] (const juce::String& id) { return partSync->parameterValue (id); };
    states.setParameter = [this] (const juce::String& id, float value) { partSync->writeOwnParameter (id, value, true); };
    states.applyParametersToEngine = [this] { applyParametersToEngine(); };
    states.templateChanged = [this] { noteTemplateChanged(); };
    states.pushSelectedPartToParameters = [this] { pushSelectedPartToParameters(); };
    states.setKeyScaleSchedule = [this] (KeyScaleList schedule) { setKeyScaleSchedule (std::move (schedule)); };
    states.setKey = [this] (int root, int mode) { setKey (root, mode); };
    states.isPlaying = [this] { return isPlaying(); };
    states.restartAtMeasure = [this] (int measure) { startFromMeasure (measure); };
    states.millisecondsNow = [this] { return millisecondClock(); };
    namedStates = std::make_unique<NamedStates> (engine, std::move (states));

    AutomationLanes::Hooks lanes;
    lanes.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    lanes.showChance = [this] (const juce::String& id, float chance) { partSync->writeOwnParameter (id, chance, false); };
    automationLanes = std::make_unique<AutomationLanes> (engine, std::move (lanes));

    const auto& recorded = AutomationRecordingListener::parameterIds();
    AutomationRecordingListener::Hooks listening;
    for (size_t t = 0; t < recorded.size(); ++t)
        listening.values[t] = parameters.getRawParameterValue (recorded[t]);
    listening.isPushingParameters = [this] { return partSync->isPushingParameters(); };
    listening.isPlaying = [this] { return isPlaying(); };
    listening.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    listening.millisecondsNow = [this] { return millisecondClock(); };
    automationListener = std::make_unique<AutomationRecordingListener> (engine, std::move (listening));
    if (! offlineMeasuring)
        for (const auto& id : recorded)
            parameters.addParameterListener (id, automationListener.get());
}

void VeskSamplerAudioProcessor::disconnectCollaborators()
{
    for (const auto& id : AutomationRecordingListener::parameterIds())
        parameters.removeParameterListener (id, automationListener.get());
    undoHistory->stopListening();
    partSync->setBeforeShowingAnotherPart (nullptr);
}

void VeskSamplerAudioProcessor::setMillisecondClock (std::function<double()> clock)
{
    millisecondClock = std::move (clock);
}

//==================================================================================================
// Named states. Everything that writes the template, the key, the tempo or the schedule runs in
// one edit scope; the ramp steps that follow are single stores and need none.

TemplateState VeskSamplerAudioProcessor::captureState (const juce::String& name) const
{
    return namedStates->captureState (name);
}

KeyScaleList VeskSamplerAudioProcessor::captureArrangement() const
{
    return namedStates->captureArrangement();
}

bool VeskSamplerAudioProcessor::storeState (const juce::String& name, juce::String& error)
{
    const EngineEditScope scope (*this);
    return namedStates->storeState (name, error);
}

juce::String VeskSamplerAudioProcessor::recallState (const juce::String& name, double rampSeconds)
{
    const EngineEditScope scope (*this);
    return namedStates->recallState (name, rampSeconds);
}

juce::String VeskSamplerAudioProcessor::applyState (const TemplateState& state, double rampSeconds, bool allowRestart, bool direct)
{
    const EngineEditScope scope (*this);
    return namedStates->applyState (state, rampSeconds, allowRestart, direct);
}

bool VeskSamplerAudioProcessor::deleteState (const juce::String& name)
{
    const EngineEditScope scope (*this);
    return namedStates->deleteState (name);
}

juce::String VeskSamplerAudioProcessor::getCurrentStateName() const
{
    return namedStates->getCurrentStateName();
}

bool VeskSamplerAudioProcessor::currentStateDiffers() const
{
    return namedStates->currentStateDiffers();
}

//==================================================================================================
// Automation lanes and recording. Lanes reach the audio thread only with processing suspended,
// except through storeAutomationLane, whose callers hold it suspended themselves.

AutomationLane VeskSamplerAudioProcessor::getAutomationLane (int partIndex, AutomationTarget target) const
{
    return automationLanes->getLane (partIndex, target);
}

void VeskSamplerAudioProcessor::storeAutomationLane (int partIndex, AutomationTarget target, AutomationLane lane)
{
    automationLanes->storeLane (partIndex, target, std::move (lane));
}

void VeskSamplerAudioProcessor::setAutomationLane (int partIndex, AutomationTarget target, AutomationLane lane)
{
    const EngineEditScope scope (*this);
    automationLanes->storeLane (partIndex, target, std::move (lane));
}

void VeskSamplerAudioProcessor::clearAutomationLane (AutomationTarget target)
{
    const EngineEditScope scope (*this);
    automationLanes->clearLane (target);
}

double VeskSamplerAudioProcessor::getSongPositionMeasures() const
{
    return automationListener->songPositionMeasures();
}

void VeskSamplerAudioProcessor::startAutomationRecording()
{
    automationTakeTemplateGeneration = templateGeneration;
    automationListener->beginTake();
}

void VeskSamplerAudioProcessor::stopAutomationRecording()
{
    const auto take = automationListener->endTake();
    // A take made on a template that has since been replaced belongs to no part of this one.
    if (! take.has_value() || automationTakeTemplateGeneration != templateGeneration)
        return;

    // The curves are placed and thinned while the audio plays on; only the store holds it off.
    auto lanes = automationLanes->lanesForTake (*take);
    if (lanes.empty())
        return;
    const EngineEditScope scope (*this);
    automationLanes->storeTakeLanes (take->part, std::move (lanes));
}

bool VeskSamplerAudioProcessor::isRecordingAutomation() const
{
    return automationListener->isRecording();
}
