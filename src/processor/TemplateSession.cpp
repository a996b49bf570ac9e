/*
 * Tracks what surrounds the live template: a JSON text baseline that tells whether it was
 * modified, bounded recent lists, and the instrument path each MIDI channel holds or failed to
 * load. toSavedForm writes the held paths and the engine's mutes into a copy of the template;
 * commit, setStartingForm and isModified turn such a copy into text and keep or compare it, so
 * both sides of a comparison must have passed through toSavedForm. loadPartInstruments works in
 * the opposite direction, from the template's parts to the sampler's channels, and fills the path
 * arrays that the next toSavedForm reads.
 */
#include "processor/TemplateSession.h"
#include "common/RegularFile.h"

#include "engine/GenerativeEngine.h"
#include "engine/MidiImport.h"
#include "processor/StoredFolderMapping.h"
#include "processor/TemplatePreloadCache.h"

namespace
{
// How the missing-instrument report names a part.
juce::String partLabel (const GenerativePart& part, size_t index)
{
    // The index counts from 0, so an unnamed first part is reported as "Part 1".
    return part.name.isNotEmpty() ? part.name : "Part " + juce::String (index + 1);
}
} // namespace

TemplateSession::TemplateSession (GenerativeEngine& e, SamplerEngine& s) : engine (e), sampler (s)
{
    keepRecentLimit (recentTemplates);
    keepRecentLimit (recentInstruments);
}

void TemplateSession::keepRecentLimit (juce::StringArray& list)
{
    // Cuts from the end, where the oldest entries sit because additions go in at 0: a list of 12
    // loses its last two.
    while (list.size() > maxRecentItems)
        list.remove (list.size() - 1);
}

juce::File TemplateSession::getCurrentFile() const
{
    // Read once into a local, so the check and the File use the same text even if another thread
    // sets the path in between. An empty path is not absolute and gives an empty File.
    const auto path = currentTemplateFile.get();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

//==================================================================================================
void TemplateSession::commit (const GenerativeTemplate& snapshot)
{
    savedTemplateText = GenerativeTemplate::toJsonString (snapshot);
    // The new baseline may have its own entry in the dirty-diff log.
    dirtyDiffLogged = false;
    // The processor's poll keeps a copy of this counter, so a step here makes its next call
    // compare afresh instead of reusing the old answer.
    ++revision;
}

void TemplateSession::setStartingForm (const GenerativeTemplate& snapshot)
{
    startingTemplateText = GenerativeTemplate::toJsonString (snapshot);
    ++revision;
}

bool TemplateSession::isModified (const GenerativeTemplate& snapshot) const
{
    const auto& baseline = savedTemplateText.isNotEmpty() ? savedTemplateText : startingTemplateText;
    const auto text = GenerativeTemplate::toJsonString (snapshot);
    // Equal text settles the question without parsing. Differing text is parsed and compared by
    // value, since two numbers may be written differently and still count as equal.
    if (text == baseline)
        return false;
    return ! TemplateJson::valuesEqual (juce::JSON::parse (text), juce::JSON::parse (baseline));
}

// Fills the copy from sources of rising priority: the session's paths and the engine's mutes, then
// the first entry of the key schedule, then the first named state. Where two of them set the same
// field, the later one wins.
void TemplateSession::toSavedForm (GenerativeTemplate& copy) const
{
    for (size_t i = 0; i < copy.parts.size(); ++i)
    {
        auto& part = copy.parts[i];
        const auto channel = part.midiChannel;
        // The range test comes before the array access; a part whose channel lies outside 1 to 16
        // is saved without an instrument.
        part.instrument = channel >= 1 && channel <= 16 && channelInstrumentPaths[(size_t) channel].isNotEmpty()
                              ? juce::File (channelInstrumentPaths[(size_t) channel])
                              : juce::File();
        // The engine has flagCount mute flags; parts beyond them are saved as unmuted.
        part.muted = i < (size_t) GenerativeEngine::flagCount && engine.partMuted[i];
        if (! part.lookAheadEnabled)
            part.lookAheadWatchPart = 0;
    }

    // Has to run after copy.mode is set, as it derives the rule from it. Parts whose rule is not
    // marked as the default keep their own.
    auto followKey = [&copy]
    {
        for (auto& part : copy.parts)
            if (part.scaleRuleIsDefault)
                part.scaleRule = defaultScaleRule (copy.mode);
    };

    if (copy.keyScaleScheduleEnabled && ! copy.keyScaleChanges.empty())
    {
        copy.key = copy.keyScaleChanges.front().root;
        copy.mode = copy.keyScaleChanges.front().mode;
        followKey();
    }

    // The first named state is the template's starting point.
    if (! copy.states.empty())
    {
        const auto& state = copy.states.front();
        copy.key = state.key;
        copy.mode = state.mode;
        copy.tempoBpm = state.tempoBpm;
        const auto& a = state.arrangement;
        copy.keyScaleChanges = a.changes;
        copy.keyScaleScheduleEnd = a.end;
        copy.keyScaleScheduleEnabled = a.enabled;
        copy.keyScaleInnerLoopEnabled = a.innerLoop;
        copy.keyScaleLoopBackToMeasure = a.loopBackMeasure;
        copy.keyScaleLoopBackToBeat = a.loopBackBeat;
        copy.keyScaleLoopRepeatCount = a.loopRepeat;
        copy.keyScaleLoopBodyEndMeasure = a.bodyEndMeasure;
        copy.keyScaleLoopBodyEndBeat = a.bodyEndBeat;
        copy.keyScaleLoopFirstPassEndMeasure = a.firstPassEndMeasure;
        copy.keyScaleLoopFirstPassEndBeat = a.firstPassEndBeat;
        copy.keyScaleOuterDurationMeasures = a.outerDuration;
        // An active schedule overrides the state's own key: with state.key 0 and a first change
        // whose root is 7, the copy is saved with key 7.
        if (a.enabled && ! a.changes.empty())
        {
            copy.key = a.changes.front().root;
            copy.mode = a.changes.front().mode;
        }

        const auto& fields = GenerativeTemplate::stateFields();
        for (size_t i = 0; i < copy.parts.size() && i < state.parts.size(); ++i)
        {
            auto& part = copy.parts[i];
            const auto& entry = state.parts[i];
            for (const auto& field : fields)
            {
                // A field the state does not mention leaves the part's value as it was.
                const auto found = entry.values.find (field.key);
                if (found != entry.values.end())
                    field.setter (part, found->second);
            }
            // Set after the field setters, so this is the final gain; the state's mute is
            // expressed as -100 dB.
            part.gainDb = entry.muted ? -100.0f : entry.volumeDb;
        }
        followKey();
    }
}

//==================================================================================================
void TemplateSession::addRecentTemplate (const juce::File& file)
{
    // Removing first moves a known path to the front instead of listing it twice. The match is
    // case-sensitive.
    recentTemplates.removeString (file.getFullPathName());
    recentTemplates.insert (0, file.getFullPathName());
    keepRecentLimit (recentTemplates);
}

void TemplateSession::addRecentInstrument (const juce::String& path)
{
    recentInstruments.removeString (path);
    recentInstruments.insert (0, path);
    keepRecentLimit (recentInstruments);
}

void TemplateSession::setRecentTemplates (juce::StringArray paths)
{
    // Empty entries go before the limit is applied, so they take no places: of 12 paths with three
    // empty ones among the first ten, 9 remain, where the reverse order would leave 7.
    paths.removeEmptyStrings();
    keepRecentLimit (paths);
    recentTemplates = std::move (paths);
}

void TemplateSession::setRecentInstruments (juce::StringArray paths)
{
    paths.removeEmptyStrings();
    keepRecentLimit (paths);
    recentInstruments = std::move (paths);
}

//==================================================================================================
void TemplateSession::setChannelInstrumentPath (int channel, const juce::String& path)
{
    jassert (juce::isPositiveAndBelow (channel, SamplerEngine::numChannelSlots));
    channelInstrumentPaths[(size_t) channel] = path;
    // toSavedForm writes this path into the parts, so the modified answer can change while the
    // template itself does not.
    ++revision;
}

void TemplateSession::setMissingInstrumentPath (int channel, const juce::String& path)
{
    jassert (juce::isPositiveAndBelow (channel, SamplerEngine::numChannelSlots));
    // The revision stays put because missing paths are not part of the saved form.
    missingInstrumentPaths[(size_t) channel] = path;
}

// Needs a template in the engine. Each part with a valid channel takes one of four routes: empty
// the channel, install cached sounds, load from disk, or keep what is loaded. When parts share a
// channel, the last one decides what the path arrays hold.
void TemplateSession::loadPartInstruments (const TemplatePreloadCache* cache)
{
    std::array<bool, SamplerEngine::numChannelSlots> used {};
    const auto& parts = engine.tmpl->parts;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        // Leaves the whole method, so the emptying of unused channels at the end is skipped too.
        if (loadShouldStop && loadShouldStop())
            return;

        const auto& part = parts[i];
        const auto channel = part.midiChannel;
        // Skips the part's MIDI file as well as its instrument.
        if (channel < 1 || channel > 16)
            continue;
        used[(size_t) channel] = true;
        missingInstrumentPaths[(size_t) channel] = {};

        const auto file = part.instrument;
        if (file != juce::File())
            sampler.requestedRange[(size_t) channel] = { 0, 127 };

        if (file == juce::File())
        {
            sampler.clearChannel (channel);
            channelInstrumentPaths[(size_t) channel] = {};
        }
        else if (const auto cached = cache != nullptr ? cache->find (file.getFullPathName(), channel) : nullptr;
                 cached != nullptr && cached->lowNote <= 0 && cached->highNote >= 127
                     && cached->lowMemory == sampler.lowMemoryMode.load())
        {
            // Reached when the cached sounds span notes 0 to 127 and match the current low-memory
            // setting; an entry covering 36 to 96 falls through to the routes below.
            sampler.installPreparedSounds (*cached);
            channelInstrumentPaths[(size_t) channel] = file.getFullPathName();
        }
        else if (file.isDirectory() || ! sampler.isSameInstrumentLoaded (channel, file))
        {
            juce::String loadError;
            auto loaded = false;
            // A folder is loaded again even when the channel already holds it; the same-instrument
            // test applies to files.
            if (file.isDirectory())
            {
                juce::StringArray leftOut, corrections;
                loaded = sampler.loadFolderForChannel (channel, file, leftOut, corrections, loadError,
                                                       StoredFolderMapping::modeForChannel (engine, channel));
                skippedAutoMapFiles.addArray (leftOut);
            }
            else
            {
                loaded = sampler.loadInstrumentForChannel (channel, file, loadError);
            }

            if (loaded)
            {
                channelInstrumentPaths[(size_t) channel] = file.getFullPathName();
            }
            else
            {
                // Emptied so that the channel does not go on sounding the previous instrument
                // under this part.
                sampler.clearChannel (channel);
                channelInstrumentPaths[(size_t) channel] = {};
                missingInstrumentPaths[(size_t) channel] = file.getFullPathName();
                // A file that is there but can't be read says why; a missing one is what the
                // report's heading says.
                const auto kind = RegularFile::classify (file, RegularFile::mediaCap);
                const auto why = file.isDirectory() || kind == RegularFile::Kind::missing || kind == RegularFile::Kind::regular
                                     ? juce::String() : " " + RegularFile::problem (file, RegularFile::mediaCap);
                missingInstrumentReport.add (partLabel (part, i) + ": " + file.getFullPathName() + why);
            }
        }
        else
        {
            channelInstrumentPaths[(size_t) channel] = file.getFullPathName();
        }

        if (part.kind == PartKind::Midi && part.importedMidi != juce::File())
        {
            auto sequence = MidiImport::loadPartSequence (part.importedMidi, part.midiNoteLengthQuantize,
                                                          part.midiMelodyOnly, part.midiSnapTriplets);

            // A file that no longer reads leaves the part's notes as they are (none after a
            // template was opened, the notes already played after a part operation); it is
            // listed with the missing instruments so that the user learns why.
            if (sequence.failed)
                missingInstrumentReport.add (partLabel (part, i) + ": " + sequence.error);
            else
                engine.setPartMidiSequence ((int) i, std::move (sequence));
        }
    }

    // Has to wait until the parts are done, since a later part may claim a channel. With parts on
    // 1 and 3, channels 2 and 4 to 16 are emptied.
    for (int channel = 1; channel <= 16; ++channel)
    {
        if (! used[(size_t) channel])
        {
            sampler.clearChannel (channel);
            channelInstrumentPaths[(size_t) channel] = {};
            missingInstrumentPaths[(size_t) channel] = {};
        }
    }
}
