/*
 * Adapts the processor to two widgets: a set of callbacks for the keyboard and a model class for
 * the range strip. Both take drum ranges from one helper, so they agree on them. For other
 * non-MIDI parts the keyboard reads the live range parameters, while the model's stored range
 * comes from the part's own fields, read under the part-sync lock.
 */
#include "editor/ProcessorPartBindings.h"

#include "processor/UndoHistory.h"

#include <algorithm>

namespace
{
// Guards the mute and solo arrays, which are indexed directly; an index outside the range is
// answered as neither muted nor soloed.
bool isFlagIndex (int index) { return juce::isPositiveAndBelow (index, GenerativeEngine::flagCount); }
} // namespace

// Writes low and high only when it returns true, so a caller must not rely on them after false.
bool drumPartKeyRange (VeskSamplerAudioProcessor& p, int index, int& low, int& high)
{
    if (! p.isDrumPart (index))
        return false;
    const juce::ScopedLock lock (p.getPartSyncLock());
    const auto& lanes = p.getPartClamped (index).drumLanes;
    if (lanes.empty())
        return false;
    // Starting inverted lets the first lane set both ends. Keys 36, 42 and 130 give 36 to 127, as
    // each key is clamped to the MIDI range first. The empty check above keeps the inverted pair
    // from getting out.
    low = 127;
    high = 0;
    for (const auto& lane : lanes)
    {
        low = std::min (low, juce::jlimit (0, 127, lane.key));
        high = std::max (high, juce::jlimit (0, 127, lane.key));
    }
    return true;
}

VeskKeyboardComponent::Parts makeKeyboardParts (VeskSamplerAudioProcessor& p)
{
    // The callbacks hold the processor by reference, so it must outlive the returned struct and
    // its copies.
    VeskKeyboardComponent::Parts parts;
    parts.count = [&p] { return p.getPartCount(); };
    parts.colour = [&p] (int i) { return p.getPartColour (i); };
    parts.selected = [&p] { return p.getSelectedPartIndex(); };
    parts.selectedRange = [&p] (int& low, int& high)
    {
        if (p.getPartCount() <= 0)
            return false;
        const auto index = p.getSelectedPartIndex();
        if (p.isMidiPart (index))
        {
            // Both ends at 0 count as no range, so the result is false then.
            p.getMidiPartNoteRange (index, low, high);
            return ! (low == 0 && high == 0);
        }
        if (p.isDrumPart (index))
            return drumPartKeyRange (p, index, low, high);
        // The parameters, not the stored fields, so that the wash follows a drag at once.
        const auto value = [&p] (const char* id)
        {
            // getValue gives the normalised 0 to 1 position, which has to be converted to the
            // parameter's own units before rounding to a note. A missing parameter reads as 0.
            auto* param = p.parameters.getParameter (id);
            return param != nullptr ? juce::roundToInt (param->convertFrom0to1 (param->getValue())) : 0;
        };
        low = value ("generativePitchRangeLow");
        high = value ("generativePitchRangeHigh");
        return true;
    };
    parts.releaseSeconds = [&p] (int channel)
    {
        // The channel indexes the envelope table directly, so one outside the slots gets a release
        // of 0 seconds.
        if (! juce::isPositiveAndBelow (channel, SamplerEngine::numChannelSlots))
            return 0.0;
        auto& synth = p.getSampler().getSynth();
        const juce::ScopedLock lock (synth.getLock());
        return (double) synth.channelEnvelope[(size_t) channel].release;
    };
    return parts;
}

int ProcessorPartRangeModel::partCount() { return processor.getPartCount(); }

void ProcessorPartRangeModel::selectPart (int index) { processor.selectPart (index); }

bool ProcessorPartRangeModel::isMidiPart (int index) { return processor.isMidiPart (index); }

bool ProcessorPartRangeModel::isDrumPart (int index) { return processor.isDrumPart (index); }

void ProcessorPartRangeModel::midiNoteRange (int index, int& low, int& high) { processor.getMidiPartNoteRange (index, low, high); }

bool ProcessorPartRangeModel::drumKeyRange (int index, int& low, int& high)
{
    return drumPartKeyRange (processor, index, low, high);
}

void ProcessorPartRangeModel::storedRange (int index, int& low, int& high)
{
    // One lock covers both reads, so the two ends belong to the same state of the part.
    const juce::ScopedLock lock (processor.getPartSyncLock());
    const auto& part = processor.getPartClamped (index);
    low = part.pitchRangeLow;
    high = part.pitchRangeHigh;
}

float ProcessorPartRangeModel::storedGainDb (int index)
{
    const juce::ScopedLock lock (processor.getPartSyncLock());
    return processor.getPartClamped (index).gainDb;
}

juce::Colour ProcessorPartRangeModel::colour (int index) { return processor.getPartColour (index); }

bool ProcessorPartRangeModel::isMuted (int index)
{
    return isFlagIndex (index) && processor.getEngine().partMuted[(size_t) index].get();
}

bool ProcessorPartRangeModel::isSoloed (int index)
{
    return isFlagIndex (index) && processor.getEngine().partSoloed[(size_t) index].get();
}

bool ProcessorPartRangeModel::instrumentKeyRange (int channel, int& low, int& high)
{
    return processor.getSampler().getChannelKeyRange (channel, low, high);
}

juce::RangedAudioParameter* ProcessorPartRangeModel::parameter (const juce::String& id)
{
    return processor.parameters.getParameter (id);
}

void ProcessorPartRangeModel::beginUndoTransaction (const juce::String& name) { processor.getUndoHistory().beginTransaction (name); }

void ProcessorPartRangeModel::endUndoTransaction() { processor.getUndoHistory().endTransaction(); }
