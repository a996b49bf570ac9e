#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;

// Part management keeps everything indexed by part in step with the part list: the play states,
// the MIDI loops, the flags, the imported-MIDI paths, the named states' entries, the channels
// (part i plays on channel i + 1), the automatic names and the links between parts.

namespace
{
void renameAutomatically (GenerativePart& part, int index)
{
    if (isAutomaticPartName (part.name))
        part.name = "Part " + juce::String (index + 1);
}
} // namespace

void GenerativeEngine::appendPart (GenerativePart part, PartMidiSequence loop)
{
    const auto index = tmpl->parts.size(); // below 15, so every flag has a place
    importedMidiPaths[index].set (part.importedMidi.getFullPathName());
    tmpl->parts.push_back (std::move (part));
    midiSequences.resize (index);
    midiSequences.push_back (std::move (loop));
    playStates.resize (index + 1);
    auto& state = playStates.back();
    state.reset();
    state.reserve();

    // A part added while playing starts now, not at the start of the piece, which it would
    // otherwise catch up to step by step (and a Drum or MIDI part note by note) in one block.
    state.nextEventTime = position;

    partMuted[index] = partSoloed[index] = partReverbFreeze[index] = false;
}

bool GenerativeEngine::addPart()
{
    if (! tmpl.has_value() || (int) tmpl->parts.size() >= GenerativeTemplate::maxParts)
        return false;

    const auto n = (int) tmpl->parts.size() + 1;
    GenerativePart p;
    p.name = "Part " + juce::String (n);
    p.midiChannel = n;
    p.scaleRule = defaultScaleRule (tmpl->mode);
    p.nextNoteRule = stockNextNoteWeights();
    p.harmonyRule = stockHarmonyWeights();
    p.rhythmRule = stockRhythmWeights();
    p.gainDb = -100.0f; // silent until its volume is raised
    p.chordArpeggiateProbability = 0.0f;

    appendPart (std::move (p), {});
    return true;
}

bool GenerativeEngine::duplicatePart (int index)
{
    if (! tmpl.has_value() || index < 0 || index >= (int) tmpl->parts.size()
        || (int) tmpl->parts.size() >= GenerativeTemplate::maxParts)
        return false;

    auto copy = tmpl->parts[(size_t) index];
    copy.midiChannel = (int) tmpl->parts.size() + 1;
    copy.rangeFollowsInstrument = false;
    copy.muted = false;
    copy.gainDb = -100.0f;
    copy.name = copy.name.trim().isNotEmpty() ? copy.name + " copy" : "Part " + juce::String (index + 1) + " copy";

    auto loop = index < (int) midiSequences.size() ? midiSequences[(size_t) index] : PartMidiSequence();
    appendPart (std::move (copy), std::move (loop));
    return true;
}

bool GenerativeEngine::removePart (int index)
{
    if (! tmpl.has_value() || index < 0 || index >= (int) tmpl->parts.size())
        return false;

    auto& parts = tmpl->parts;
    const auto oldCount = (int) parts.size();
    parts.erase (parts.begin() + index);
    if (index < (int) playStates.size())
        playStates.erase (playStates.begin() + index);
    if (index < (int) midiSequences.size())
        midiSequences.erase (midiSequences.begin() + index);

    for (auto& state : tmpl->states)
        if (index < (int) state.parts.size())
            state.parts.erase (state.parts.begin() + index);

    // The parts after it keep their own settings (their tempo among them); only their place,
    // channel and automatic name move.
    for (int j = 0; j < (int) parts.size(); ++j)
    {
        parts[(size_t) j].midiChannel = j + 1;
        renameAutomatically (parts[(size_t) j], j);
    }

    for (int j = index; j < flagCount; ++j)
    {
        const auto next = j + 1 < flagCount;
        partMuted[(size_t) j] = next && partMuted[(size_t) j + 1];
        partSoloed[(size_t) j] = next && partSoloed[(size_t) j + 1];
        partReverbFreeze[(size_t) j] = next && partReverbFreeze[(size_t) j + 1];
        importedMidiPaths[(size_t) j].set (next ? importedMidiPaths[(size_t) j + 1].get() : juce::String());
    }
    if (parts.size() < (size_t) flagCount)
        partMuted[parts.size()] = partSoloed[parts.size()] = partReverbFreeze[parts.size()] = false;

    for (auto& p : parts)
    {
        if (p.lookAheadWatchPart == index)
        {
            p.lookAheadWatchPart = -1;
            p.lookAheadEnabled = false;
            p.lookAheadSyncEnabled = false;
        }
        else if (p.lookAheadWatchPart > index)
        {
            --p.lookAheadWatchPart;
        }

        if (p.pauseTargetPart == index)
            p.pauseTargetPart = -1;
        else if (p.pauseTargetPart > index)
            --p.pauseTargetPart;
    }

    // The removed part's scheduled notes go, and its sounding notes end at once on their own
    // channel, so that none of them plays on the channel of the part that moves into its place.
    // The other parts' notes follow their parts to their new index and channel.
    pendingNoteOns.erase (std::remove_if (pendingNoteOns.begin(), pendingNoteOns.end(),
                                          [index] (const PendingNoteOn& n) { return n.part == index; }),
                          pendingNoteOns.end());
    pendingNoteOffs.erase (std::remove_if (pendingNoteOffs.begin(), pendingNoteOffs.end(),
                                           [index] (const PendingNoteOff& n) { return n.part == index && n.suppressed; }),
                           pendingNoteOffs.end());

    const auto follow = [index, oldCount] (auto& n)
    {
        if (n.part > index && n.part < oldCount)
        {
            --n.part;
            n.channel = n.part + 1;
        }
    };
    for (auto& n : pendingNoteOns)
        follow (n);
    for (auto& n : pendingNoteOffs)
    {
        if (n.part == index)
        {
            n.end = juce::jmin (n.end, position.get());
            n.part = -1;
        }
        else
        {
            follow (n);
        }
    }
    return true;
}

bool GenerativeEngine::reorderParts (const std::vector<int>& order)
{
    if (! tmpl.has_value())
        return false;

    const auto n = tmpl->parts.size();
    if (order.size() != n || playStates.size() != n || midiSequences.size() != n)
        return false;

    std::vector<int> newIndexOf (n, -1);
    for (size_t j = 0; j < n; ++j)
    {
        const auto old = order[j];
        if (old < 0 || old >= (int) n || newIndexOf[(size_t) old] >= 0)
            return false;
        newIndexOf[(size_t) old] = (int) j;
    }

    const auto permuted = [&] (auto& list)
    {
        auto copy = list;
        for (size_t j = 0; j < n; ++j)
            list[j] = std::move (copy[(size_t) order[j]]);
    };

    permuted (tmpl->parts);
    permuted (playStates);
    permuted (midiSequences);
    reservePlayStates(); // the copies above did not keep the room the interval lists had

    const auto oldMuted = partMuted, oldSoloed = partSoloed;
    const auto oldFreeze = partReverbFreeze;
    std::array<juce::String, flagCount> oldPaths;
    for (size_t j = 0; j < (size_t) flagCount; ++j)
        oldPaths[j] = importedMidiPaths[j].get();
    for (size_t j = 0; j < n && j < (size_t) flagCount; ++j)
    {
        const auto old = (size_t) order[j];
        if (old < (size_t) flagCount)
        {
            partMuted[j] = oldMuted[old];
            partSoloed[j] = oldSoloed[old];
            partReverbFreeze[j] = oldFreeze[old];
            importedMidiPaths[j].set (oldPaths[old]);
        }
    }

    const auto remap = [&] (int link) { return link >= 0 && link < (int) n ? newIndexOf[(size_t) link] : link; };
    for (size_t j = 0; j < n; ++j)
    {
        auto& p = tmpl->parts[j];
        p.midiChannel = (int) j + 1;
        renameAutomatically (p, (int) j);
        p.lookAheadWatchPart = remap (p.lookAheadWatchPart);
        p.pauseTargetPart = remap (p.pauseTargetPart);
    }

    const auto follow = [&] (auto& note)
    {
        if (note.part >= 0 && note.part < (int) n)
        {
            note.part = newIndexOf[(size_t) note.part];
            note.channel = note.part + 1;
        }
    };
    for (auto& note : pendingNoteOns)
        follow (note);
    for (auto& note : pendingNoteOffs)
        follow (note);

    for (auto& state : tmpl->states)
    {
        std::vector<TemplateState::PartEntry> entries (n);
        for (size_t j = 0; j < n; ++j)
        {
            const auto old = (size_t) order[j];
            if (old < state.parts.size())
            {
                entries[j] = state.parts[old];
            }
            else
            {
                entries[j] = {};
                entries[j].volumeDb = tmpl->parts[j].gainDb;
            }
        }
        state.parts = std::move (entries);
    }
    return true;
}

void GenerativeEngine::setPartKind (int part, int kind, const juce::File& midiFile)
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size())
        return;

    auto& p = tmpl->parts[(size_t) part];
    p.kind = kind;
    p.importedMidi = midiFile;
    if (part < flagCount)
        importedMidiPaths[(size_t) part].set (midiFile.getFullPathName());
}

juce::String GenerativeEngine::getImportedMidiPath (int part) const
{
    if (part < 0 || part >= flagCount)
        return {};
    return importedMidiPaths[(size_t) part].get();
}

void GenerativeEngine::syncImportedMidiPaths()
{
    for (size_t j = 0; j < (size_t) flagCount; ++j)
    {
        const auto has = tmpl.has_value() && j < tmpl->parts.size();
        importedMidiPaths[j].set (has ? tmpl->parts[j].importedMidi.getFullPathName() : juce::String());
    }
}
