#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/UndoHistory.h"

// The processor's collaborators for undo: how each is tied to the processor, and the processor's
// thin forwards to them. The work itself lives in the collaborators.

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
}

void VeskSamplerAudioProcessor::disconnectCollaborators()
{
    undoHistory->stopListening();
}
