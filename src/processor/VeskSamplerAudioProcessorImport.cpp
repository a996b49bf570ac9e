/*
 * Gives the MIDI importer a narrow view of the processor through callbacks, and gathers what the
 * template check reads into one set of inputs. The importer never needs the processor type: it
 * asks the hooks for the selected part and the options, and hands its changes back to be run
 * inside an edit scope. createImportCollaborators has to come before either MIDI call, since both
 * use midiImporter unchecked.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/MidiPartImporter.h"
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/PartSync.h"
#include "processor/TemplateCheck.h"
#include "processor/TemplateSession.h"

// The template check report and the MIDI import into parts: the processor's forwards to
// TemplateCheck and MidiPartImporter.

void VeskSamplerAudioProcessor::createImportCollaborators()
{
    MidiPartImporter::Hooks hooks;
    hooks.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    // Called whenever the importer asks, so the options follow the parameters at that moment
    // rather than at construction.
    hooks.options = [this]
    {
        MidiPartImporter::Options options;
        options.quantize = (int) partSync->parameterValue (ParamIds::midiNoteLengthQuantize);
        // Switches arrive as float parameter values, so 0.5 is the dividing line: 0.0 reads as
        // off, 1.0 as on.
        options.melodyOnly = partSync->parameterValue (ParamIds::midiMelodyOnly) >= 0.5f;
        options.snapTriplets = partSync->parameterValue (ParamIds::midiSnapTriplets) >= 0.5f;
        return options;
    };
    hooks.edit = [this] (const std::function<void()>& change)
    {
        // The scope lives until the change has returned, so the whole change runs as one engine
        // edit.
        const EngineEditScope scope (*this);
        change();
    };
    midiImporter = std::make_unique<MidiPartImporter> (engine, importPool, lifetime, std::move (hooks));
}

void VeskSamplerAudioProcessor::loadImportedMidiAsync (const juce::File& midiFile, MidiImportCallback callback)
{
    midiImporter->loadImportedMidiAsync (midiFile, std::move (callback));
}

void VeskSamplerAudioProcessor::replaceSelectedPartMidiAsync (const juce::File& midiFile, MidiImportCallback callback)
{
    midiImporter->replaceSelectedPartMidiAsync (midiFile, std::move (callback));
}

std::vector<TemplateCheckItem> VeskSamplerAudioProcessor::checkTemplate() const
{
    const TemplateCheck::Inputs inputs {
        engine,
        sampler,
        session->getMissingInstrumentPaths(),
        [this] (const juce::String& id, double& start, double& end)
        {
            auto* parameter = parameters.getParameter (id);
            // An unknown id answers false and leaves start and end untouched, so the caller must
            // test the result before using them.
            if (parameter == nullptr)
                return false;
            const auto& range = parameters.getParameterRange (id);
            start = range.start;
            end = range.end;
            return true;
        },
        namedStates->getCurrentStateName(),
    };
    return TemplateCheck::run (inputs);
}
