// The auto-mapped instrument under review: edits of its per-file results and the rebuild of the
// channel's sounds that reuses every sound already decoded.

#include "SamplerEngine.h"

#include <algorithm>
#include <set>

// Keeps an editable instrument, its per-file results and a running transpose beside the sounds on
// autoMappedChannel. Edits of one or all files change fileResults through the rule callbacks, then
// go through rebuildAutoMapped, which builds new zones and matches them to the loaded sounds by
// sample file. A transpose shifts the existing roots directly and is remembered separately, so
// that a later rebuild can add it again.
bool SamplerEngine::installAutoMapped (int channel, std::unique_ptr<Instrument> instrument,
                                       std::vector<AutoMapping::FileResult> results)
{
    if (! isChannel (channel) || instrument == nullptr)
        return false;

    const auto sounds = decodeAllZones (*instrument, channel, lowMemoryMode.load());
    takeAutoMapped (channel, std::move (instrument), std::move (results), sounds);
    return true;
}

void SamplerEngine::takeAutoMapped (int channel, std::unique_ptr<Instrument> instrument,
                                    std::vector<AutoMapping::FileResult> results, const SoundList& sounds)
{
    const auto name = instrument->name;
    autoMappedChannel = channel;
    // autoMappedChannel already equals channel here, so installSounds calls forgetAutoMapped and
    // drops the previous instrument. The new instrument and results must therefore be stored after
    // this call, or they would be wiped at once.
    installSounds (channel, name, {}, -1, -1, sounds);
    autoMapped = std::move (instrument);
    fileResults = std::move (results);
    autoMappedTranspose = 0;
}

bool SamplerEngine::rebuildAutoMapped()
{
    // Without per-file results there is nothing to build from. This is the case after
    // loadFolderForChannel and after a drum kit load, which both install an instrument with an
    // empty result list.
    if (fileResults.empty() || autoMappedChannel > 16 || ! autoMappingRules.buildInstrument)
        return false;

    const auto name = autoMapped != nullptr ? autoMapped->name : juce::String();
    auto built = autoMappingRules.buildInstrument (name, fileResults);

    auto fresh = std::make_unique<Instrument>();
    fresh->name = name;

    // A null result leaves fresh without zones. The loop below then removes the channel's sounds,
    // but autoMapped still exists and a later placement can fill it again.
    if (built != nullptr)
        fresh->zones = built->zones;

    // The file results know nothing of the transpose, so it is added to each new root. With a
    // transpose of -12, root 60 becomes 48, while a file newly placed at 5 is held at 0.
    for (auto& z : fresh->zones)
        z.rootNote = juce::jlimit (0, 127, z.rootNote + autoMappedTranspose);

    std::set<juce::String> covered;
    std::vector<const Zone*> missing;

    {
        const juce::ScopedLock sl (synth.getLock());

        // Counting down keeps the remaining indices valid when removeSound takes an entry out.
        for (int i = synth.getNumSoundsInList(); --i >= 0;)
        {
            auto* s = synth.getSamplerSound (i);

            if (s == nullptr || s->midiChannel != autoMappedChannel)
                continue;

            const Zone* match = nullptr;

            for (const auto& z : fresh->zones)
                if (z.sampleFile == s->zone.sampleFile)
                    match = &z;

            if (match == nullptr)
            {
                synth.removeSound (i);
                continue;
            }

            s->zone.rootNote = match->rootNote;
            s->zone.loNote = match->loNote;
            s->zone.hiNote = match->hiNote;
            s->zone.loVelocity = match->loVelocity;
            s->zone.hiVelocity = match->hiVelocity;
            s->zone.roundRobin = match->roundRobin;
            covered.insert (s->zone.sampleFile.getFullPathName());
        }

        for (const auto& z : fresh->zones)
            if (covered.count (z.sampleFile.getFullPathName()) == 0)
                missing.push_back (&z);
    }

    // Decoding runs outside the synth's lock, which is held just for each insertion. The pointers
    // in missing refer into fresh->zones, so that vector must stay unchanged until this loop is
    // done.
    for (const auto* z : missing)
    {
        juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (*z, formatManager, autoMappedChannel,
                                                                               lowMemoryMode.load()));

        if (sound->numFrames > 0)
        {
            const juce::ScopedLock sl (synth.getLock());
            synth.addSound (sound.get());
        }
    }

    synth.reserveNoteOnStorage();
    autoMapped = std::move (fresh);
    return true;
}

bool SamplerEngine::placeFileResult (int index, int note)
{
    if (fileResults.empty() || ! autoMappingRules.placeByUser)
        return false;

    // The note is limited to -1 to 127 before the rule sees it: 130 arrives as 127 and -5 as -1.
    autoMappingRules.placeByUser (fileResults, index, juce::jlimit (-1, 127, note));
    return rebuildAutoMapped();
}

bool SamplerEngine::useNameNotesForAll()
{
    if (fileResults.empty() || ! autoMappingRules.useNameNotes)
        return false;

    autoMappingRules.useNameNotes (fileResults);
    return rebuildAutoMapped();
}

bool SamplerEngine::useDetectedNotesForAll()
{
    if (fileResults.empty() || ! autoMappingRules.useDetectedNotes)
        return false;

    autoMappingRules.useDetectedNotes (fileResults);
    return rebuildAutoMapped();
}

bool SamplerEngine::transposeAutoMapped (int semitones, juce::String& error)
{
    error.clear();

    if (autoMapped == nullptr || autoMapped->zones.empty())
    {
        error = "No auto-mapped instrument to transpose.";
        return false;
    }

    // Every root is tested before one is changed, so a refused shift leaves the instrument as it
    // was. Root 120 with +12 would be 132, which stops the whole call.
    for (const auto& z : autoMapped->zones)
    {
        if (z.rootNote + semitones < 0 || z.rootNote + semitones > 127)
        {
            error = "Can't shift further - a sample would go out of MIDI range.";
            return false;
        }
    }

    for (auto& z : autoMapped->zones)
        z.rootNote += semitones;

    {
        const juce::ScopedLock sl (synth.getLock());

        for (int i = 0; i < synth.getNumSoundsInList(); ++i)
            if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == autoMappedChannel)
                s->zone.rootNote += semitones;
    }

    // Shifts add up: +12 followed by -5 leaves 7 for the next rebuild.
    autoMappedTranspose += semitones;
    return true;
}

void SamplerEngine::renameAutoMapped (const juce::String& name)
{
    if (autoMapped == nullptr)
        return;

    autoMapped->name = name;

    if (autoMappedChannel >= 0 && autoMappedChannel <= 16)
        channelName[(size_t) autoMappedChannel] = name;
}

void SamplerEngine::setAutoMappedAbout (const juce::String& about)
{
    if (autoMapped == nullptr)
        return;

    autoMapped->about = about;

    if (autoMappedChannel >= 0 && autoMappedChannel <= 16)
        channelAbout[(size_t) autoMappedChannel] = about;
}

void SamplerEngine::clearAutoMapped()
{
    // clearChannel already forgets the instrument when it accepts the channel. The second call
    // covers the case where it returns early because the channel is not valid, and repeating it
    // does no harm.
    clearChannel (autoMappedChannel);
    forgetAutoMapped();
}

void SamplerEngine::forgetAutoMapped()
{
    autoMapped.reset();
    fileResults.clear();
    autoMappedTranspose = 0;
}
