/*
 * Changes the part list in the engine and then makes the sampler channels, the stored instrument
 * paths and the selection follow it. Adding and removing work on the engine's list directly, while
 * duplicating and moving build an index order and hand it to applyPartOrder, the one place that
 * permutes everything together. What depends on the old order, such as paths and selection, is
 * read before the engine changes, because afterwards the old indices no longer mean the same
 * parts. The setters at the end only limit and store values in one part.
 */
#include "processor/PartListOperations.h"

#include "engine/GenerativeEngine.h"
#include "processor/StoredFolderMapping.h"
#include "processor/TemplateSession.h"
#include "sampler/SamplerEngine.h"

PartListOperations::PartListOperations (GenerativeEngine& e, SamplerEngine& s, TemplateSession& t,
                                        const juce::CriticalSection& lock, Hooks h)
    : engine (e), sampler (s), session (t), partSyncLock (lock), hooks (std::move (h))
{
}

// Zero without a template, so the range checks built on this count also keep the operations from
// dereferencing an absent one.
int PartListOperations::partCount() const
{
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

void PartListOperations::fadeOutAllChannels()
{
    for (int channel = 1; channel <= 16; ++channel)
        sampler.fadeOutChannelVoices (channel);
}

//==================================================================================================
bool PartListOperations::addPart (bool drum)
{
    // Taken before the engine adds the part: n is then the new part's index and n + 1 its channel.
    const auto n = partCount();
    if (n < 16)
        sampler.fadeOutChannelVoices (n + 1);

    if (! engine.addPart())
        return false;

    if (drum)
    {
        // The engine has appended the new part, so back() is the one to turn into a drum part.
        auto& part = engine.tmpl->parts.back();
        part.kind = PartKind::Drum;
        part.velocityMin = 1;
        part.velocityMax = 127;
        part.drumSteps = 16;
        part.drumResolution = 2;
        part.drumSwing = 0.0f;
        part.drumLanes.clear();
    }

    hooks.clearUndoHistory();
    sampler.clearChannel (n + 1);
    session.setChannelInstrumentPath (n + 1, {});
    hooks.selectPart (n);
    return true;
}

bool PartListOperations::removePart (int partNumber)
{
    const auto n = partCount();
    if (partNumber < 1 || partNumber > n)
        return false;

    fadeOutAllChannels();
    // The paths are collected by each part's own midiChannel while the old list still stands; an
    // entry is empty for a channel outside 1..16.
    std::vector<juce::String> paths;
    for (int i = 0; i < n; ++i)
    {
        const auto channel = engine.tmpl->parts[(size_t) i].midiChannel;
        paths.push_back (channel >= 1 && channel <= 16 ? session.getChannelInstrumentPaths()[(size_t) channel] : juce::String());
    }

    if (! engine.removePart (partNumber - 1))
        return false;
    sampler.supersedeLoads(); // a load under way was started for a part that moved or went

    hooks.clearUndoHistory();
    // Removing part 2 of 4 gives {0, -1, 1, 2}: parts before it keep their index, the removed one
    // maps to -1, later ones move down by one.
    std::vector<int> newIndexOfOld ((size_t) n);
    for (int j = 0; j < n; ++j)
        newIndexOfOld[(size_t) j] = j < partNumber - 1 ? j : (j == partNumber - 1 ? -1 : j - 1);
    hooks.renumberRamps (newIndexOfOld);

    // After this erase paths[i] belongs to the part now at index i, which the reload below relies
    // on.
    paths.erase (paths.begin() + (partNumber - 1));

    // Every channel is emptied first, so the channel behind the last remaining part keeps no
    // instrument or path.
    for (int channel = 1; channel <= 16; ++channel)
    {
        sampler.clearChannel (channel);
        session.setChannelInstrumentPath (channel, {});
        session.setMissingInstrumentPath (channel, {});
    }

    // Each instrument is loaded again on its part's new channel. The path is stored only when the
    // load succeeds; otherwise the channel's path stays empty.
    for (size_t i = 0; i < paths.size() && i < 16; ++i)
        if (paths[i].isNotEmpty() && loadInstrumentPathOnChannel (paths[i], (int) i + 1))
            session.setChannelInstrumentPath ((int) i + 1, paths[i]);

    // The position stays selected where it can: with part 4 of 4 selected, a removal leaves count
    // 3 and selects index 2. With no parts left the result is index 0.
    const auto s = juce::roundToInt (hooks.selectedPartValue());
    const auto count = partCount();
    hooks.selectPart (s > 0 ? std::max (1, std::min (s, count)) - 1 : 0);
    return true;
}

// Appends a copy, gives it the source's instrument on channel n + 1, then reorders. Loading comes
// before the reorder because applyPartOrder carries the channel and its path along with the part.
bool PartListOperations::duplicatePart (int partNumber)
{
    const juce::ScopedLock lock (partSyncLock);
    const auto n = partCount();
    if (partNumber < 1 || partNumber > n || n >= GenerativeTemplate::maxParts)
        return false;

    fadeOutAllChannels();
    if (! engine.duplicatePart (partNumber - 1))
        return false;
    sampler.supersedeLoads();

    const auto copyChannel = n + 1;
    sampler.clearChannel (copyChannel);
    session.setChannelInstrumentPath (copyChannel, {});
    // A path noted as missing for the source is noted for the copy too.
    session.setMissingInstrumentPath (copyChannel, session.getMissingInstrumentPaths()[(size_t) partNumber]);

    const auto sourcePath = session.getChannelInstrumentPaths()[(size_t) partNumber];
    if (sourcePath.isNotEmpty() && loadInstrumentPathOnChannel (sourcePath, copyChannel))
        session.setChannelInstrumentPath (copyChannel, sourcePath);

    // The copy moves to just after its source.
    std::vector<int> order;
    // Duplicating part 2 of 4 gives {0, 1, 4, 2, 3}, where 4 is the appended copy.
    for (int i = 0; i < partNumber; ++i)
        order.push_back (i);
    order.push_back (n);
    for (int i = partNumber; i < n; ++i)
        order.push_back (i);

    if (! applyPartOrder (order))
        return false;

    // applyPartOrder has selected the part that was selected before; this moves the selection to
    // the copy, whose 0-based index equals the source's 1-based number.
    hooks.selectPart (partNumber);
    return true;
}

bool PartListOperations::movePart (int from, int to)
{
    const juce::ScopedLock lock (partSyncLock);
    const auto n = partCount();
    if (from < 1 || from > n || to < 1 || to > n)
        return false;
    if (from == to)
        return true;

    fadeOutAllChannels();

    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        if (i != from - 1)
            order.push_back (i);
    // With the moved part already left out, inserting at to - 1 makes `to` its final position.
    // Moving part 1 to 3 of 4 gives {1, 2, 0, 3}.
    order.insert (order.begin() + (to - 1), from - 1);

    if (! applyPartOrder (order))
        return false;

    hooks.selectPart (to - 1);
    return true;
}

bool PartListOperations::applyPartOrder (const std::vector<int>& order)
{
    const auto n = partCount();
    if (n == 0 || (int) order.size() != n)
        return false;

    // Selection and both path lists are copied before the reorder, since the loop below overwrites
    // the session's entries while still reading old ones.
    const auto selected = hooks.selectedPartIndex();
    const auto paths = session.getChannelInstrumentPaths();
    const auto missing = session.getMissingInstrumentPaths();

    // The engine refuses repeats and indices outside the list, changing nothing.
    if (! engine.reorderParts (order))
        return false;
    sampler.supersedeLoads();

    // The inverse of order: {1, 2, 0, 3} becomes {2, 0, 1, 3}, so old part 0 is now at index 2.
    std::vector<int> newIndex ((size_t) n);
    for (int k = 0; k < n; ++k)
        newIndex[(size_t) order[(size_t) k]] = k;

    // Old channel to new channel. Slots with no part, slot 0 among them, map to themselves; order
    // {1, 2, 0, 3} sends channel 1 to 3, 2 to 1 and 3 to 2.
    int map[SamplerEngine::numChannelSlots];
    for (int c = 0; c < SamplerEngine::numChannelSlots; ++c)
        map[c] = c;
    for (int k = 0; k < n; ++k)
        map[order[(size_t) k] + 1] = k + 1;
    sampler.remapChannels (map);

    for (int j = 0; j < n; ++j)
    {
        const auto to = newIndex[(size_t) j] + 1;
        session.setChannelInstrumentPath (to, paths[(size_t) j + 1]);
        session.setMissingInstrumentPath (to, missing[(size_t) j + 1]);
    }

    hooks.renumberRamps (newIndex);
    hooks.clearUndoHistory();
    // The same part stays selected at its new place; the clamp keeps the lookup inside newIndex.
    hooks.selectPart (newIndex[(size_t) juce::jlimit (0, n - 1, selected)]);
    return true;
}

//==================================================================================================
bool PartListOperations::loadInstrumentPathOnChannel (const juce::String& path, int channel)
{
    if (path.isEmpty() || channel < 1 || channel > 16)
        return false;

    const juce::File file (path);
    juce::String error;
    if (file.isDirectory())
    {
        // The two lists and the error text are dropped here; callers learn only whether the load
        // succeeded.
        juce::StringArray leftOut, corrected;
        return sampler.loadFolderForChannel (channel, file, leftOut, corrected, error,
                                             StoredFolderMapping::modeForChannel (engine, channel));
    }
    return sampler.loadInstrumentForChannel (channel, file, error);
}

// An index outside the list or a part that is not generative leaves everything unchanged and still
// returns true.
bool PartListOperations::setPartRules (int partIndex, const PartRules& rules)
{
    if (! juce::isPositiveAndBelow (partIndex, partCount()))
        return true;
    auto& part = engine.tmpl->parts[(size_t) partIndex];
    if (part.kind != PartKind::Generative)
        return true;

    // Takes the table by value, so the caller's rules stay as they are, and limits each weight to
    // 0..100.
    auto clamped = [] (auto table)
    {
        for (auto& weight : table)
            weight = juce::jlimit (0, 100, weight);
        return table;
    };

    // A Scale table that follows the key takes the mode as it is now, not as it was when the
    // caller read the rules (the schedule may have changed it since).
    const auto modeRow = defaultScaleRule (engine.tmpl->mode);
    part.scaleRule = rules.scaleIsDefault ? modeRow : clamped (rules.scale);
    // A table that equals the current mode's default after clamping is marked as default too, even
    // if the caller passed it as custom.
    part.scaleRuleIsDefault = rules.scaleIsDefault || part.scaleRule == modeRow;
    part.nextNoteRule = clamped (rules.nextNote);
    part.harmonyRule = clamped (rules.harmony);
    part.rhythmRule = clamped (rules.rhythm);
    return true;
}

void PartListOperations::setPartDrumSettings (int partIndex, int steps, int resolution, float swing, int swingUnit)
{
    if (! juce::isPositiveAndBelow (partIndex, partCount()))
        return;
    auto& part = engine.tmpl->parts[(size_t) partIndex];
    part.drumSteps = juce::jlimit (1, DrumLane::maxSteps, steps);
    part.drumResolution = juce::jlimit (0, 5, resolution);
    part.drumSwing = juce::jlimit (0.0f, 1.0f, swing);
    part.drumSwingUnit = juce::jlimit (1, 2, swingUnit);
}

// The lanes replace the old ones as a whole. With an index outside the list nothing is moved out
// of the caller's vector.
void PartListOperations::setPartDrumLanes (int partIndex, std::vector<DrumLane>&& lanes)
{
    if (juce::isPositiveAndBelow (partIndex, partCount()))
        engine.tmpl->parts[(size_t) partIndex].drumLanes = std::move (lanes);
}
