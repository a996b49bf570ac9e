/*
 * Connects InstrumentLoader to the processor: requests go to the loader, and the loader comes back
 * through hooks to add parts, set drum lanes and set pitch ranges. Pitch ranges take one of two
 * routes, through the parameters for the selected part and straight into the template for the
 * others. createInstrumentLoader must run before any of the forwards, and after the session and
 * the undo history exist, since it dereferences both.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/InstrumentLoader.h"
#include "processor/ParameterIds.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"

// Instruments on parts: the processor's forwards to its InstrumentLoader, and how the loader
// reaches the part list, the lanes and the pitch-range parameters.

void VeskSamplerAudioProcessor::createInstrumentLoader()
{
    InstrumentLoader::Hooks hooks;
    hooks.addPart = [this] { return addPart(); };
    hooks.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    hooks.setPartDrumLanes = [this] (int partIndex, std::vector<DrumLane>&& lanes) { setPartDrumLanes (partIndex, std::move (lanes)); };
    hooks.setPartPitchRange = [this] (int partIndex, int low, int high) { setPartPitchRange (partIndex, low, high); };
    hooks.stateChanged = [this]
    {
        // The callback is tested on each call, so it may be set, replaced or left empty after the
        // loader is built.
        if (onStateChanged)
            onStateChanged();
    };
    instrumentLoader = std::make_unique<InstrumentLoader> (engine, sampler, *session, *undoHistory, std::move (hooks));
}

void VeskSamplerAudioProcessor::setPartPitchRange (int partIndex, int low, int high)
{
    // Each value travels with the address of its parameter id. The last loop compares that
    // address, not the text, to choose between the low and the high field.
    const std::pair<const juce::String*, int> values[] { { &ParamIds::pitchRangeLow, low }, { &ParamIds::pitchRangeHigh, high } };

    if (partIndex == getSelectedPartIndex())
    {
        // The parameters show the part; the part takes them from there.
        for (const auto& [id, value] : values)
        {
            // The cast gives null for a missing parameter as well as for one without a range, and
            // that value is then skipped.
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (*id)))
            {
                const auto& range = parameter->getNormalisableRange();
                // The value is made legal first and then scaled, because the host is told a
                // position from 0 to 1. With a range of 0 to 127 in whole steps, 130 becomes 127
                // and is sent as 1.0.
                parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) value)));
            }
        }
        return;
    }

    // A part that is not shown takes the values itself, held to the parameters' legal range.
    const EngineEditScope scope (*this);
    // The template is tested before its parts are counted, as an empty optional must not be
    // dereferenced. With three parts, indices 0 to 2 pass; anything else returns without a change.
    if (! engine.tmpl.has_value() || ! juce::isPositiveAndBelow (partIndex, (int) engine.tmpl->parts.size()))
        return;

    auto& part = engine.tmpl->parts[(size_t) partIndex];
    for (const auto& [id, value] : values)
    {
        // Without a ranged parameter to ask, the value is stored as it was passed.
        auto legal = value;
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (*id)))
            legal = juce::roundToInt (parameter->getNormalisableRange().snapToLegalValue ((float) value));
        (id == &ParamIds::pitchRangeLow ? part.pitchRangeLow : part.pitchRangeHigh) = legal;
    }
}

void VeskSamplerAudioProcessor::loadInstrumentAsync (const juce::File& file, InstrumentLoadCallback onDone)
{
    instrumentLoader->loadInstrumentAsync (file, std::move (onDone));
}

void VeskSamplerAudioProcessor::loadInstrumentFromFolderAsync (const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                                               AutoMapping::MappingMode mode, InstrumentLoadCallback onDone)
{
    instrumentLoader->loadInstrumentFromFolderAsync (folder, pitchSource, mode, std::move (onDone));
}

void VeskSamplerAudioProcessor::restoreDrumKit (int partIndex, int channel, const juce::File& kit, std::vector<DrumLane> lanes)
{
    instrumentLoader->restoreDrumKit (partIndex, channel, kit, std::move (lanes));
}

void VeskSamplerAudioProcessor::applyInstrumentRangeToPart()
{
    // The part is looked up at the time of the call, so the range goes to whichever part is
    // selected then.
    instrumentLoader->applyInstrumentRangeToPart (getSelectedPartIndex());
}

bool VeskSamplerAudioProcessor::fitDrumLanesToKit()
{
    return instrumentLoader->fitDrumLanesToKit (getSelectedPartIndex());
}

void VeskSamplerAudioProcessor::cancelAutoMapImport()
{
    instrumentLoader->cancelAutoMapImport();
}

void VeskSamplerAudioProcessor::unloadSelectedInstrument()
{
    instrumentLoader->unloadSelectedInstrument();
}
