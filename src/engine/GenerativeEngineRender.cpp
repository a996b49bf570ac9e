/*
 * Renders MIDI as a time-ordered merge: renderNextBlock keeps picking the earliest of the queued
 * note-offs, queued note-ons and the parts' next events, and performs it until nothing is due.
 * Part events may be taken from beyond the block, up to each part's horizon, while notes are sent
 * only inside it. Whether a note sounds is decided when its note-on falls due, so mute, solo,
 * pause and rest are tested then. The member position stays at the start of the block throughout
 * the loop, because sample offsets are measured from it, and moves on last.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

#include <limits>

using juce::int64;

namespace
{
constexpr auto never = std::numeric_limits<int64>::max();

// Clamps into the block, so a late time still gets a valid offset. With a block at 1000 of 512
// samples, time 900 gives 0 and time 1600 gives 511; an empty block gives 0.
int64 offsetInBlock (int64 time, int64 blockPosition, int numSamples)
{
    return juce::jlimit ((int64) 0, (int64) juce::jmax (0, numSamples - 1), time - blockPosition);
}

int midiChannelOf (int channel)
{
    return juce::jlimit (1, 16, channel);
}
} // namespace

//==================================================================================================
// Links between parts.

bool GenerativeEngine::isLookAheadFollower (int part) const
{
    if (! isPart (part))
        return false;

    const auto& p = tmpl->parts[(size_t) part];
    const auto watched = p.lookAheadWatchPart;
    if (! p.lookAheadEnabled || watched == part || ! isPart (watched))
        return false;

    return informsHarmony (watched);
}

bool GenerativeEngine::isLookAheadLeader (int part) const
{
    if (! isPart (part))
        return false;

    // Watching alone is not enough: the watcher must itself pass the follower test, so a disabled
    // look-ahead makes no leader.
    for (int i = 0; i < partCount(); ++i)
        if (i != part && tmpl->parts[(size_t) i].lookAheadWatchPart == part && isLookAheadFollower (i))
            return true;
    return false;
}

bool GenerativeEngine::goesFirstOnTie (int part) const
{
    if (! isPart (part))
        return false;

    // A part that pauses another must decide first at equal times, or its target would be judged
    // before the pausing note exists.
    const auto target = tmpl->parts[(size_t) part].pauseTargetPart;
    return isLookAheadLeader (part) || (target != part && isPart (target));
}

// Gives the exclusive limit for a part's events. Look-ahead parts get four extra measures: 4/4 at
// 120 bpm and 48000 Hz adds 384000 samples. A part that pauses another gets 5 ms more, matching
// the pre-roll in isPaused.
int64 GenerativeEngine::eventHorizon (int part, int64 blockEnd) const
{
    int64 extra = 0;
    if (isLookAheadFollower (part) || isLookAheadLeader (part))
    {
        extra = EngineMath::truncate (EngineMath::atLeast (4.0 * beatsPerMeasure() * 60.0 / templateTempo() * sampleRate, 1.0));
    }

    if (isPart (part))
    {
        const auto target = tmpl->parts[(size_t) part].pauseTargetPart;
        if (target >= 0 && target != part)
            return blockEnd + extra + EngineMath::truncate (sampleRate * 0.005);
    }
    return blockEnd + extra;
}

bool GenerativeEngine::isPaused (int part, int64 t) const
{
    const auto preRoll = EngineMath::truncate (sampleRate * 0.005);

    for (int i = 0; i < partCount(); ++i)
    {
        // A resting pauser is skipped even if it still has a sounding interval.
        if (i == part || tmpl->parts[(size_t) i].pauseTargetPart != part || isResting (i, t))
            continue;

        if (soundingNote (i, t) >= 0)
            return true;

        // Intervals are half-open but widened by the pre-roll at the front. At 48000 Hz an
        // interval from 1000 to 2000 pauses the target from 760 to 1999.
        for (const auto& slot : playStates[(size_t) i].soundingIntervals)
            if (slot.start - preRoll <= t && t < slot.end)
                return true;
    }
    return false;
}

//==================================================================================================
// Silencing of note-ons.

bool GenerativeEngine::isSilencedByMuteSolo (int part) const noexcept
{
    bool anySolo = false;
    for (auto s : partSoloed)
        anySolo = anySolo || s;

    // A part beyond the flag arrays has no mute or solo of its own, so it is silent only while
    // some other part is soloed.
    if (part < 0 || part >= flagCount)
        return anySolo;
    // Solo wins over the part's own mute, so this test must come before the mute test.
    if (partSoloed[(size_t) part])
        return false;
    return partMuted[(size_t) part] || anySolo;
}

bool GenerativeEngine::isSilenced (const PendingNoteOn& note) const
{
    // A note that obeys mute and solo is judged by the flags as they are now, so a change reaches
    // notes already queued. Other notes keep the decision stored in suppressed.
    if (note.obeyMuteSolo ? isSilencedByMuteSolo (note.part) : note.suppressed)
        return true;
    if (isPaused (note.part, note.start))
        return true;
    if (isResting (note.part, note.start))
        return true;
    return startsPastScheduleEnd (note.part, note.start);
}

//==================================================================================================
void GenerativeEngine::renderNextBlock (juce::MidiBuffer& out, int numSamples)
{
    blockStart = position;
    numSamples = juce::jmax (0, numSamples);

    // Without a rate the lengths would all collapse to one sample; play nothing until prepared.
    if (! tmpl.has_value() || playStates.empty() || ! (sampleRate > 0.0))
    {
        // Time moves on even when nothing can play.
        position = position + numSamples;
        return;
    }

    const auto blockEnd = position + numSamples;
    const auto parts = juce::jmin (partCount(), flagCount);

    // The links between parts cannot change while a block renders, so each part's horizon, tie
    // precedence and follower status is worked out once per block instead of once per pass.
    std::array<int64, flagCount> horizon {};
    std::array<bool, flagCount> goesFirst {}, syncedFollower {};
    for (int p = 0; p < parts; ++p)
    {
        horizon[(size_t) p] = eventHorizon (p, blockEnd);
        goesFirst[(size_t) p] = goesFirstOnTie (p);
        syncedFollower[(size_t) p] = isLookAheadFollower (p) && tmpl->parts[(size_t) p].lookAheadSyncEnabled;
    }

    for (;;)
    {
        // The earliest note-off and note-on; on equal times the one earlier in its queue.
        int64 offTime = never, onTime = never;
        size_t offIndex = 0, onIndex = 0;
        for (size_t i = 0; i < pendingNoteOffs.size(); ++i)
            if (pendingNoteOffs[i].end < offTime)
            {
                offTime = pendingNoteOffs[i].end;
                offIndex = i;
            }
        for (size_t i = 0; i < pendingNoteOns.size(); ++i)
            if (pendingNoteOns[i].start < onTime)
            {
                onTime = pendingNoteOns[i].start;
                onIndex = i;
            }

        // The next part event: the earliest time, then the tie rule.
        int best = -1;
        int64 eventTime = never;
        for (int p = 0; p < parts; ++p)
        {
            const auto& state = playStates[(size_t) p];
            // performPartEvent returns without playing for a synced follower, so leaving it in the
            // selection could pick the same event again and again.
            if (syncedFollower[(size_t) p] && state.followingThisWindow)
                continue;

            const auto t = state.nextEventTime;
            if (t >= horizon[(size_t) p])
                continue;

            bool wins = best < 0 || t < eventTime;
            if (! wins && t == eventTime)
            {
                // Tie order: parts that go first, then parts whose run did not just start. If both
                // still match, the lower index stays, because the scan runs upwards and best is
                // kept.
                if (goesFirst[(size_t) p] != goesFirst[(size_t) best])
                    wins = goesFirst[(size_t) p];
                else
                    wins = playStates[(size_t) best].runJustStarted && ! state.runJustStarted;
            }

            if (wins)
            {
                best = p;
                eventTime = t;
            }
        }

        const bool hasEvent = best >= 0;

        // Note-offs win ties against both note-ons and part events. A repeated pitch thus ends
        // before it starts again; the other order would cut the new note.
        if (offTime < blockEnd && (onTime >= blockEnd || offTime <= onTime) && (! hasEvent || offTime <= eventTime))
        {
            performNoteOff (out, offIndex, numSamples);
            continue;
        }

        if (onTime < blockEnd)
        {
            // A pauser whose event lies less than 5 ms after its target's note-on decides first,
            // so that its note can silence that note-on.
            int64 lead = 0;
            // At 48000 Hz the lead is 240 samples: with a note-on at 1000, a pauser event at 1200
            // runs first, but one at 1240 lets the note-on go.
            if (hasEvent && tmpl->parts[(size_t) best].pauseTargetPart == pendingNoteOns[onIndex].part)
                lead = EngineMath::truncate (sampleRate * 0.005);

            if (! hasEvent || onTime + lead <= eventTime)
            {
                performNoteOn (out, onIndex, numSamples);
                continue;
            }
        }

        if (! hasEvent)
            break;

        // Each call must advance the part's nextEventTime or take the part out of the selection,
        // otherwise the loop would not end.
        performPartEvent (best, eventTime, blockEnd);
    }

    updateAutomation (position);
    updateKeyScaleSchedule (position);
    position = blockEnd;
}

// Suppressed entries never sent a note-on, so they get no note-off. Queued note-ons are left
// alone.
void GenerativeEngine::endSoundingNotes (juce::MidiBuffer& out)
{
    for (const auto& n : pendingNoteOffs)
        if (! n.suppressed)
            out.addEvent (juce::MidiMessage::noteOff (midiChannelOf (n.channel), n.note & 0x7F, (juce::uint8) 0), 0);
    pendingNoteOffs.clear();
}

void GenerativeEngine::performNoteOff (juce::MidiBuffer& out, size_t index, int numSamples)
{
    // Copied before the erase, which would invalidate a reference. Erasing keeps the queue order
    // that settles ties.
    const auto n = pendingNoteOffs[index];
    pendingNoteOffs.erase (pendingNoteOffs.begin() + (std::ptrdiff_t) index);

    if (! n.suppressed)
        out.addEvent (juce::MidiMessage::noteOff (midiChannelOf (n.channel), n.note & 0x7F, (juce::uint8) 0),
                      (int) offsetInBlock (n.end, position, numSamples));
}

void GenerativeEngine::performNoteOn (juce::MidiBuffer& out, size_t index, int numSamples)
{
    const auto n = pendingNoteOns[index];
    pendingNoteOns.erase (pendingNoteOns.begin() + (std::ptrdiff_t) index);

    const auto silenced = isSilenced (n);
    if (! silenced)
    {
        // A velocity of 0 would read as a note-off, so a sent note-on has at least 1.
        const auto velocity = juce::jlimit (1, 127, n.velocity >= 0 ? n.velocity : randomVelocity (n.part));
        out.addEvent (juce::MidiMessage::noteOn (midiChannelOf (n.channel), n.note & 0x7F, (juce::uint8) velocity),
                      (int) offsetInBlock (n.start, position, numSamples));
    }

    // A silenced note is queued too, marked suppressed, so its end is still processed but sends
    // nothing.
    pendingNoteOffs.push_back ({ n.end, n.note, n.channel, n.part, silenced, n.start });
}

void GenerativeEngine::performPartEvent (int part, int64 time, int64 blockEnd)
{
    // A part that plans ahead of the block chooses in the key of the block; a change that lies
    // beyond the block reaches its notes through the pending-note transposition when it applies.
    updateKeyScaleSchedule (juce::jmin (time, blockEnd - 1));
    // The window must be brought up to date before isFollowing is asked, since the answer decides
    // whether the part plays at all.
    updateLookAheadWindow (part, time);

    const auto& p = tmpl->parts[(size_t) part];
    if (isFollowing (part) && p.lookAheadSyncEnabled)
        return; // plays only with its leader from now on, and leaves the selection

    switch (p.kind)
    {
        case PartKind::Midi: playMidiPartStep (part, time); break;
        case PartKind::Drum: playDrumStep (part, time); break;
        default:             playGenerativeEvent (part, blockEnd); break;
    }
}
