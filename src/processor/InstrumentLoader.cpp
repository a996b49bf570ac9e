/*
 * Loads instruments onto a part's MIDI channel and brings the session's paths, the part's pitch
 * range, its drum lanes and the undo history in line with them. Part and channel are settled when
 * a load is requested; the follow-up work sits in the sampler's completion callback and is done
 * only on success. fitDrumLanesToKit tells that callback whether existing lanes were replaced,
 * which decides what happens to the undo history. A folder load also remembers the path it
 * replaces, for cancelAutoMapImport to return to.
 */
#include "processor/InstrumentLoader.h"

#include "engine/GenerativeEngine.h"
#include "processor/DrumLanes.h"
#include "processor/StoredFolderMapping.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
#include "sampler/SamplerEngine.h"

namespace
{
// A kit with more keys than this is not a drum kit for lanes (a melodic instrument on a Drum part).
constexpr int maxKitKeys = 40;

bool isChannel (int channel)
{
    return channel >= 1 && channel <= 16;
}
} // namespace

InstrumentLoader::InstrumentLoader (GenerativeEngine& e, SamplerEngine& s, TemplateSession& t, UndoHistory& u, Hooks h)
    : engine (e), sampler (s), session (t), undo (u), hooks (std::move (h))
{
}

int InstrumentLoader::partCount() const
{
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

// 0 stands for no such part. It isn't a channel, so callers test the result with isChannel before
// using it as an index.
int InstrumentLoader::channelOf (int partIndex) const
{
    return juce::isPositiveAndBelow (partIndex, partCount()) ? engine.tmpl->parts[(size_t) partIndex].midiChannel : 0;
}

// The result is 0 even with no parts at all, so it has to be checked against partCount before it
// is used as an index.
int InstrumentLoader::selectedIndex() const
{
    return juce::jlimit (0, std::max (0, partCount() - 1), hooks.selectedPartIndex ? hooks.selectedPartIndex() : 0);
}

int InstrumentLoader::targetPart()
{
    if (partCount() == 0 && hooks.addPart)
        hooks.addPart();

    // Read after the hook, since adding a part changes both the count and the range the selection
    // is limited to.
    return selectedIndex();
}

void InstrumentLoader::loadInstrumentAsync (const juce::File& file, LoadCallback onDone)
{
    const auto partIndex = targetPart();
    const auto channel = channelOf (partIndex);
    // The old path and lanes are copied before the load begins, as the callback overwrites both
    // and undo needs them.
    const auto previousPath = isChannel (channel) ? session.getChannelInstrumentPaths()[(size_t) channel] : juce::String();
    std::vector<DrumLane> lanesBefore;
    if (juce::isPositiveAndBelow (partIndex, partCount()) && engine.tmpl->parts[(size_t) partIndex].kind == PartKind::Drum)
        lanesBefore = engine.tmpl->parts[(size_t) partIndex].drumLanes;

    const auto path = file.getFullPathName();

    // Part index and channel are captured by value, so selecting another part while the load runs
    // doesn't redirect its result.
    sampler.loadInstrumentForChannelAsync (channel, file,
        [this, partIndex, channel, path, previousPath, lanesBefore, onDone] (bool ok, const juce::StringArray& skipped,
                                                                          const juce::StringArray& notes, const juce::String& error)
    {
        if (ok)
        {
            session.setChannelInstrumentPath (channel, path);
            session.setMissingInstrumentPath (channel, {});
            session.addRecentInstrument (path);
            applyInstrumentRangeToPart (partIndex);

            // False for a part that had no lanes or whose lanes already fit, so such a load leaves
            // the undo history alone.
            if (fitDrumLanesToKit (partIndex))
            {
                const juce::File previous (previousPath);

                // Only a kit file that is still there can be put back.
                if (previousPath.isEmpty() || previous.isDirectory() || ! previous.existsAsFile() || lanesBefore.empty())
                {
                    // With no way back to the old kit, the earlier steps would act on lanes that
                    // have been replaced, so they go too.
                    undo.clear();
                }
                else
                {
                    // Read after the fit, so redo brings back the lanes as fitted to the new kit
                    // rather than the ones before it.
                    auto lanesAfter = engine.tmpl->parts[(size_t) partIndex].drumLanes;
                    undo.perform ("Change Drum Kit",
                                  [this, partIndex, channel, previous, lanesBefore] { restoreDrumKit (partIndex, channel, previous, lanesBefore); },
                                  [this, partIndex, channel, path, lanesAfter] { restoreDrumKit (partIndex, channel, juce::File (path), lanesAfter); });
                }
            }
        }

        if (onDone)
            onDone (ok, skipped, notes, error);
    });
}

void InstrumentLoader::loadInstrumentFromFolderAsync (const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                                      AutoMapping::MappingMode mode, LoadCallback onDone)
{
    const auto partIndex = targetPart();
    const auto channel = channelOf (partIndex);
    // Taken before the callback puts the folder's path in its place. Each folder load overwrites
    // it, so only the latest one can be cancelled back to its predecessor.
    instrumentPathBeforeAutoMap = isChannel (channel) ? session.getChannelInstrumentPaths()[(size_t) channel] : juce::String();
    const auto path = folder.getFullPathName();

    sampler.loadInstrumentFromFolderForChannelAsync (channel, folder, pitchSource, mode,
        [this, partIndex, channel, path, onDone] (bool ok, const juce::StringArray& skipped, const juce::StringArray& notes,
                                                  const juce::String& error)
    {
        if (ok)
        {
            session.setChannelInstrumentPath (channel, path);
            session.setMissingInstrumentPath (channel, {});
            applyInstrumentRangeToPart (partIndex);

            // An Auto-Map is never a step to undo; the steps before it would act on other lanes.
            if (fitDrumLanesToKit (partIndex))
                undo.clear();
        }

        if (onDone)
            onDone (ok, skipped, notes, error);
    });
}

// Serves both undo and redo. The lanes are set only once the kit has loaded, so a failed load
// leaves the current kit and lanes together; they are set as given, without being fitted again.
void InstrumentLoader::restoreDrumKit (int partIndex, int channel, const juce::File& kit, std::vector<DrumLane> lanes)
{
    sampler.loadInstrumentForChannelAsync (channel, kit,
        [this, partIndex, channel, path = kit.getFullPathName(), lanes] (bool ok, const juce::StringArray&, const juce::StringArray&,
                                                                         const juce::String&) mutable
    {
        if (! ok)
            return;

        session.setChannelInstrumentPath (channel, path);
        session.setMissingInstrumentPath (channel, {});
        if (hooks.setPartDrumLanes)
            hooks.setPartDrumLanes (partIndex, std::move (lanes));
        if (hooks.stateChanged)
            hooks.stateChanged();
    });
}

void InstrumentLoader::applyInstrumentRangeToPart (int partIndex)
{
    if (! juce::isPositiveAndBelow (partIndex, partCount()))
        return;

    const auto& part = engine.tmpl->parts[(size_t) partIndex];
    // A part of kind Midi, or one whose range doesn't follow the instrument, keeps its range
    // whatever is loaded.
    if (part.kind == PartKind::Midi || ! part.rangeFollowsInstrument)
        return;

    int low = 0, high = 127;
    if (! sampler.getChannelKeyRange (part.midiChannel, low, high))
        return;

    // An instrument that covers the whole keyboard says nothing about a useful range: keys 0 to
    // 127 leave the part as it is, while 0 to 96 are applied.
    if (low < 1 && high > 126)
        return;

    if (hooks.setPartPitchRange)
        hooks.setPartPitchRange (partIndex, low, high);
}

// Makes one lane per key, in the order given. Keys without a pattern get a default lane, so each
// sound of the kit still has a lane to edit.
std::vector<DrumLane> InstrumentLoader::starterLanes (const std::vector<int>& keys)
{
    struct Pattern
    {
        int key;
        std::initializer_list<int> steps;
        std::uint8_t velocity;
    };

    // Key 42 has two entries that fill different steps of one lane: 0, 4, 8 and 12 at velocity 95,
    // and 2, 6, 10 and 14 at 70. The steps index the lane's velocities directly, so a new pattern
    // has to stay within that array.
    static const Pattern patterns[] {
        { 35, { 0, 8 }, 110 }, { 36, { 0, 8 }, 110 }, { 38, { 4, 12 }, 105 },
        { 42, { 0, 4, 8, 12 }, 95 }, { 42, { 2, 6, 10, 14 }, 70 },
    };

    std::vector<DrumLane> lanes;
    for (const auto key : keys)
    {
        DrumLane lane;
        lane.key = key;

        for (const auto& p : patterns)
            if (p.key == key)
                for (const auto step : p.steps)
                    lane.velocities[(size_t) step] = p.velocity;

        lanes.push_back (lane);
    }
    return lanes;
}

// Returns true only when lanes the part already had were replaced. Every other outcome is false,
// including the first filling of an empty part, because callers take true as a reason to touch the
// undo history.
bool InstrumentLoader::fitDrumLanesToKit (int partIndex)
{
    if (! juce::isPositiveAndBelow (partIndex, partCount()))
        return false;

    const auto& part = engine.tmpl->parts[(size_t) partIndex];
    if (part.kind != PartKind::Drum)
        return false;

    std::vector<int> keys;
    // Asking the sampler key by key gives a sorted list without duplicates, whatever order the
    // instrument holds its sounds in.
    for (int key = 0; key <= 127; ++key)
        if (sampler.hasSoundFor (part.midiChannel, key))
            keys.push_back (key);

    // A kit of 40 keys is still fitted; with 41, or with none, the part keeps its lanes untouched.
    if (keys.empty() || (int) keys.size() > maxKitKeys)
        return false;

    if (part.drumLanes.empty())
    {
        if (hooks.setPartDrumLanes)
            hooks.setPartDrumLanes (partIndex, starterLanes (keys));
        return false;
    }

    auto fitted = buildDrumLanes (part.drumLanes, keys);
    // Loading a kit with the same keys ends here, without calling the hook.
    if (drumLanesEqual (fitted, part.drumLanes))
        return false;

    if (hooks.setPartDrumLanes)
        hooks.setPartDrumLanes (partIndex, std::move (fitted));
    return true;
}

// Takes back an Auto-Map and, where possible, reloads what the channel had before it. The channel
// is read before the sampler's mark is cleared, since the rest of the method depends on it.
void InstrumentLoader::cancelAutoMapImport()
{
    const auto channel = sampler.getAutoMappedChannel();
    sampler.clearAutoMapped();

    if (! isChannel (channel))
        return;

    session.setChannelInstrumentPath (channel, {});
    // Copied and cleared before any reload, because loading a folder again writes this member
    // anew.
    const auto previous = instrumentPathBeforeAutoMap;
    instrumentPathBeforeAutoMap.clear();

    // Both loaders work on the selected part and not on a given channel, so the old instrument
    // returns only while the selection is still on the mapped channel. Otherwise it would land on
    // another part.
    if (previous.isEmpty() || ! juce::File (previous).exists() || channel != channelOf (selectedIndex()))
        return;

    // A folder is mapped again as the part keeps folders; the file loader can't read one.
    const juce::File before (previous);
    if (before.isDirectory())
        loadInstrumentFromFolderAsync (before, AutoMapping::fileName, StoredFolderMapping::modeForChannel (engine, channel), {});
    else
        loadInstrumentAsync (before, {});
}

void InstrumentLoader::unloadSelectedInstrument()
{
    // Without any parts, channel 1 is the one emptied.
    const auto channel = partCount() == 0 ? 1 : channelOf (selectedIndex());
    if (! isChannel (channel))
        return;

    // A load still running for the channel would bring the instrument back.
    sampler.supersedeLoadsOnChannel (channel);
    sampler.clearChannel (channel);
    session.setChannelInstrumentPath (channel, {});
    // The missing path is cleared as well, so the channel ends up with neither a loaded nor a
    // missing instrument on record.
    session.setMissingInstrumentPath (channel, {});
}
