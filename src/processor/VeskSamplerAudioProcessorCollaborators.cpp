#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/UndoHistory.h"

// The processor's collaborators for undo and named states: how each is tied to the processor,
// and the processor's thin forwards to them. The work itself lives in the collaborators.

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
        const auto current = juce::jlimit (0, count - 1, (int) selectedPartParam.get() - 1);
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
        if (stateChangedCallback)
            stateChangedCallback();
    };
    undoHistory->setCallbacks (std::move (undo));
    undoHistory->startListening();

    NamedStates::Hooks states;
    states.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    states.parameterValue = [this] (const juce::String& id) { return findParameter (id).get(); };
    states.setParameter = [this] (const juce::String& id, float value) { writeOwnParameter (id, value, true); };
    states.applyParametersToEngine = [this] { applyParametersToEngine(); };
    states.pushSelectedPartToParameters = [this] { pushSelectedPartToParameters(); };
    states.setKeyScaleSchedule = [this] (KeyScaleList schedule) { setKeyScaleSchedule (std::move (schedule)); };
    states.setKey = [this] (int root, int mode) { setKey (root, mode); };
    states.isPlaying = [this] { return isPlaying(); };
    states.restartAtMeasure = [this] (int measure) { startFromMeasure (measure); };
    states.millisecondsNow = [this] { return millisecondClock(); };
    namedStates = std::make_unique<NamedStates> (engine, std::move (states));
}

void VeskSamplerAudioProcessor::disconnectCollaborators()
{
    undoHistory->stopListening();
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
