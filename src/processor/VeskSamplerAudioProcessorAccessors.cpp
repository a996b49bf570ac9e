/*
 * Answers the editor's questions about parts and the key and scale timeline, and applies its small
 * edits to the engine's template. Indices are checked or clamped against the part count, which is
 * zero without a template, so a bad index gets a neutral answer or changes nothing. Edits to the
 * option the block reads while playing run inside an edit scope, and the selected part is then
 * pushed to the parameters. The timeline queries turn a one-based measure into a sample time, ask
 * the engine where that falls in the schedule, and compare the result in measures.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/PartSync.h"

#include <cmath>

// What the editor reads and sets of the parts and the timeline. Part fields the audio thread
// writes (the selected part's, copied from the parameters every block) are read and written under
// the part-sync lock, which the audio thread only tries; tempo, meter, key and the play position
// are the engine's published atomics.

int VeskSamplerAudioProcessor::getPartCount() const noexcept
{
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

// Out-of-range indices land on the nearest part: with four parts, -1 gives part 0 and 9 gives part
// 3. The result is a reference into the template, so it must not be kept across a change of the
// part list.
GenerativePart& VeskSamplerAudioProcessor::getPartClamped (int index)
{
    const auto count = getPartCount();
    if (count == 0)
    {
        // Reset on each call, so that whatever an earlier caller wrote into the placeholder is not
        // seen by the next one.
        noPart = GenerativePart {};
        return noPart;
    }
    return engine.tmpl->parts[(size_t) juce::jlimit (0, count - 1, index)];
}

bool VeskSamplerAudioProcessor::isMidiPart (int index) const noexcept
{
    // The range check comes first because it also covers a missing template, which must not be
    // dereferenced.
    return juce::isPositiveAndBelow (index, getPartCount()) && engine.tmpl->parts[(size_t) index].kind == PartKind::Midi;
}

bool VeskSamplerAudioProcessor::isDrumPart (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getPartCount()) && engine.tmpl->parts[(size_t) index].kind == PartKind::Drum;
}

PartRules VeskSamplerAudioProcessor::rulesOfPart (int index) const
{
    if (! juce::isPositiveAndBelow (index, getPartCount()))
        return engine.stockPartRules();
    const juce::ScopedLock lock (getPartSyncLock());
    const auto& part = engine.tmpl->parts[(size_t) index];
    // The audio thread rewrites a Scale table that follows the key when the mode changes, outside
    // this lock, so such a table is never read: it is the stock row of the mode as published now.
    PartRules r;
    r.scaleIsDefault = part.scaleRuleIsDefault;
    r.scale = r.scaleIsDefault ? defaultScaleRule (engine.currentMode()) : part.scaleRule;
    r.nextNote = part.nextNoteRule;
    r.harmony = part.harmonyRule;
    r.rhythm = part.rhythmRule;
    return r;
}

void VeskSamplerAudioProcessor::getMidiPartNoteRange (int index, int& low, int& high) const
{
    // Both outputs are set before any early return, so a part that is not MIDI or has no notes
    // reports 0 and 0.
    low = high = 0;
    if (! isMidiPart (index))
        return;

    // The octave shift is a part field the audio thread may be copying from its parameter.
    std::vector<int> notes;
    {
        const juce::ScopedLock lock (getPartSyncLock());
        notes = engine.transposedPartNotes (index, -1, engine.tmpl->parts[(size_t) index].midiOctaveShift);
    }
    if (notes.empty())
        return;
    const auto [lowest, highest] = std::minmax_element (notes.begin(), notes.end());
    low = *lowest;
    high = *highest;
}

void VeskSamplerAudioProcessor::setPartName (int index, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (index, getPartCount()))
        return;

    // The second trim is needed because the cut at 24 characters can leave a space at the end.
    auto cleaned = name.removeCharacters ("\r\n\t").trim().substring (0, 24).trim();
    const juce::ScopedLock lock (getPartSyncLock());
    auto& part = engine.tmpl->parts[(size_t) index];
    // A name of nothing but blanks falls back to the channel, such as "Part 3" for a part on
    // channel 3.
    if (cleaned.isEmpty())
        cleaned = "Part " + juce::String (part.midiChannel);
    part.name = cleaned;
    noteTemplateChanged();
}

void VeskSamplerAudioProcessor::snapMidiPartsToScale()
{
    // The block reads the option while it plays the parts' notes.
    {
        const EngineEditScope scope (*this);
        for (int i = 0; i < getPartCount(); ++i)
            if (isMidiPart (i))
                engine.tmpl->parts[(size_t) i].midiSnapToScale = true;
    }
    // The selected part is copied from the parameters every block, so without this push the old
    // parameter value would overwrite the option just set.
    if (isMidiPart (getSelectedPartIndex()))
        pushSelectedPartToParameters();
}

bool VeskSamplerAudioProcessor::snapMidiPartToScale (int index, const juce::File& heldFile)
{
    // The caller passes the file it believes the part holds. If the part has since been given
    // another one, nothing changes and the result is false.
    if (! isMidiPart (index) || engine.tmpl->parts[(size_t) index].importedMidi != heldFile)
        return false;
    {
        const EngineEditScope scope (*this);
        engine.tmpl->parts[(size_t) index].midiSnapToScale = true;
    }
    if (index == getSelectedPartIndex())
        pushSelectedPartToParameters();
    return true;
}

bool VeskSamplerAudioProcessor::setTemplateGainDb (float dB)
{
    // Not a number leaves the trim as it is, rather than reaching the output gain.
    if (! engine.tmpl.has_value() || ! std::isfinite (dB))
        return true;
    // The trim is kept in tenths of a decibel: -3.25 becomes -32.5, rounds to -33 and is stored as
    // -3.3. A request for 30 is then limited to 24.
    const auto tenths = std::round ((double) dB * 10.0); // halves away from zero
    engine.tmpl->loudnessTrimDb = (float) juce::jlimit (-24.0, 24.0, tenths / 10.0);
    noteTemplateChanged();
    return true;
}

void VeskSamplerAudioProcessor::resumeAutomation (AutomationTarget lane)
{
    // A negative index turns into a huge unsigned value here, so the single upper bound check
    // below rejects it too.
    const auto part = (size_t) getSelectedPartIndex();
    const auto target = (size_t) lane;
    if (part < engine.playStates.size() && target < engine.playStates[part].lanes.size())
        engine.playStates[part].lanes[target].overridden.exchange (false);
}

void VeskSamplerAudioProcessor::clearAllSolos()
{
    // The flags are an array of fixed size, so the loop stops at whichever is smaller, that size
    // or the part count.
    for (int i = 0; i < std::min (getPartCount(), GenerativeEngine::flagCount); ++i)
        engine.partSoloed[(size_t) i] = false;
}

void VeskSamplerAudioProcessor::clearAllMutes()
{
    for (int i = 0; i < std::min (getPartCount(), GenerativeEngine::flagCount); ++i)
        engine.partMuted[(size_t) i] = false;
}

bool VeskSamplerAudioProcessor::anyPartMuted() const noexcept
{
    for (int i = 0; i < std::min (getPartCount(), GenerativeEngine::flagCount); ++i)
        if (engine.partMuted[(size_t) i])
            return true;
    return false;
}

bool VeskSamplerAudioProcessor::isPartSilenced (int index) const noexcept
{
    return engine.isPartSilenced (index);
}

juce::String VeskSamplerAudioProcessor::soundNameForKey (int channel, int key) const
{
    return sampler.getZoneNameFor (channel, key);
}

//==================================================================================================
namespace
{
double beatsPerMeasure (const GenerativeEngine& engine)
{
    // Counted in quarter notes, whatever the denominator: 6/8 gives 4 / 8 * 6 = 3.
    return 4.0 / std::max (engine.currentMeterDenominator(), 1) * engine.currentMeterNumerator();
}

double samplesPerMeasure (const GenerativeEngine& engine)
{
    // In 4/4 at 120 beats per minute and 48000 Hz this is 4 * 60 / 120 * 48000 = 96000 samples.
    return beatsPerMeasure (engine) * 60.0 / std::max (engine.currentTempo(), 1.0) * engine.sampleRate;
}

bool hasKeyScaleSchedule (const GenerativeEngine& engine)
{
    return engine.tmpl.has_value() && engine.tmpl->keyScaleScheduleEnabled && ! engine.tmpl->keyScaleChanges.empty();
}

double schedulePositionAtMeasureStart (const GenerativeEngine& engine, juce::int64 measure)
{
    double length = 0.0;
    // Measure 1 starts at sample 0. The cast drops the fraction, so the time can fall just short
    // of the true measure start.
    const auto t = (juce::int64) ((double) (measure - 1) * std::max (samplesPerMeasure (engine), 1.0));
    return engine.keyScaleSchedulePosition (t, length);
}
} // namespace

double VeskSamplerAudioProcessor::getPlayheadMeasures() const
{
    const auto rate = getSampleRate();
    if (! (rate > 0.0))
        return 0.0;
    const auto measureBeats = std::max (beatsPerMeasure (engine), 0.01);
    // Zero-based and fractional: 144000 samples at 48000 Hz, 120 beats per minute and 4/4 are 3
    // seconds, 6 beats, so 1.5. The current tempo and meter are applied to the whole position, so
    // changing either moves the result.
    return ((double) engine.playPosition() / rate) * (std::max (engine.currentTempo(), 1.0) / 60.0) / measureBeats;
}

int VeskSamplerAudioProcessor::keyScaleChangeAtMeasure (int measure) const
{
    if (measure <= 0 || ! hasKeyScaleSchedule (engine))
        return -1;

    const auto p = schedulePositionAtMeasureStart (engine, measure);
    const auto beats = std::max (beatsPerMeasure (engine), 0.01);
    const auto& changes = engine.tmpl->keyScaleChanges;
    // Searched from the end, so the last change already reached wins; this relies on the list
    // being in time order.
    for (int i = (int) changes.size() - 1; i >= 0; --i)
    {
        const auto& change = changes[(size_t) i];
        // Measure and beat are one-based, so measure 3, beat 2 in 4/4 starts at 1 / 4 + 2 = 2.25.
        // Measure 3 itself begins at 2.0 and still reports the change before it.
        const auto start = (std::max (change.beat, 1.0) - 1.0) / beats + (std::max (change.measure, 1) - 1);
        // The small allowance makes up for the dropped sample fraction, which could otherwise put
        // a change on a measure's first beat one measure late.
        if (p + 0.001 >= start)
            return i;
    }
    return -1;
}

std::vector<int> VeskSamplerAudioProcessor::keyScaleChangesPerMeasure (int measureCount) const
{
    // Indexed by the one-based measure, so entry 0 is unused and stays 0.
    std::vector<int> loops ((size_t) std::max (measureCount, 1) + 1, 0);
    if (! hasKeyScaleSchedule (engine))
        return loops;

    int counter = 0;
    double previous = 0.0;
    for (int m = 1; m <= measureCount; ++m)
    {
        const auto p = schedulePositionAtMeasureStart (engine, m);
        // A position lower than the previous measure's means the schedule has started over.
        // Positions 0, 1, 0, 1 for measures 1 to 4 give the counts 0, 0, 1, 1.
        if (m > 1 && p < previous - 0.000001)
            ++counter;
        loops[(size_t) m] = counter;
        previous = p;
    }
    return loops;
}

bool VeskSamplerAudioProcessor::transposeAutoMappedInstrument (int semitones, juce::String& error)
{
    return sampler.transposeAutoMapped (semitones, error);
}
