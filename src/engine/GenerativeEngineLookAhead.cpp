#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;

//==================================================================================================
// Look-ahead: a follower decides once per window whether it follows its leader in that window.

void GenerativeEngine::updateLookAheadWindow (int part, int64 time)
{
    if (! isLookAheadFollower (part))
        return;

    auto& state = playStates[(size_t) part];
    if (time < state.lookAheadWindowEnd)
        return;

    const auto& p = tmpl->parts[(size_t) part];
    state.followingThisWindow = (double) p.lookAheadProbability > random.nextDouble();

    // Windows lie on multiples of their length counted from sample 0.
    const auto length = juce::jmax ((int64) 1,
                                    EngineMath::roundHalfAway ((double) p.lookAheadMeasures * beatsPerMeasure() * 60.0
                                                               / templateTempo() * sampleRate));
    auto offset = time % length;
    if (offset < 0)
        offset += length;
    state.lookAheadWindowEnd = time - offset + length;
}

void GenerativeEngine::triggerFollowers (int leader, int64 time, int64 length, int note)
{
    if (leader < 0 || leader >= maxChainParts)
        return;
    triggerFollowersInChain (leader, time, length, note, (std::uint64_t) 1 << leader);
}

void GenerativeEngine::triggerFollowersInChain (int leader, int64 a, int64 b, int c, std::uint64_t chain)
{
    const auto parts = juce::jmin (partCount(), maxChainParts);

    for (int i = 0; i < parts; ++i)
    {
        // A template file may link synced followers in a circle; a part already playing in this
        // chain is not triggered again by its own note coming back round.
        const auto bit = (std::uint64_t) 1 << i;
        if (i == leader || (chain & bit) != 0)
            continue;

        const auto& part = tmpl->parts[(size_t) i];
        if (part.lookAheadWatchPart != leader || ! part.lookAheadSyncEnabled || ! isLookAheadFollower (i))
            continue;

        updateLookAheadWindow (i, a);
        auto& state = playStates[(size_t) i];
        if (! state.followingThisWindow)
            continue;

        // The follower's own clock keeps pace with its leader.
        state.nextEventTime = a + b;

        int e = -1;
        const auto rests = c < 0 || part.restProbability > random.nextDouble();
        if (! rests)
        {
            if (part.lookAheadMode == 1)
            {
                e = foldIntoRange (c, part.pitchRangeLow, part.pitchRangeHigh);
                if (e < 0)
                {
                    e = c >= part.pitchRangeLow ? juce::jmin (part.pitchRangeHigh, c) : part.pitchRangeLow;
                    if (e < 0)
                        e = chooseNote (i, a, -1, -1);
                }
            }
            else
            {
                e = chooseNote (i, a, c, -1);
            }

            // Only MIDI notes can sound.
            if (e > 127)
                e = -1;
        }

        if (e >= 0)
        {
            state.hasLastNote = true;
            state.lastNote = e;

            int64 micro = 0;
            if (part.microDelayMs > 0.0f)
                micro = EngineMath::truncate (random.nextDouble() * (double) part.microDelayMs / 1000.0 * sampleRate);
            const auto s = a + micro;

            // No sounding interval is kept for a follower's notes: none is open while it plays.
            if (part.chordMode)
                playChord (i, part, e, s, b);
            else
                queueNoteOn ({ s, e, part.midiChannel, i, s + articulatedLength (part, b), false, true, randomVelocity (i) });
        }

        triggerFollowersInChain (i, a, b, e, chain | bit);
    }
}

//==================================================================================================
void GenerativeEngine::setPartLookAhead (int part, bool enabled, int watchPart, bool sync, int mode, float measures,
                                         float probability)
{
    if (tmpl.has_value())
        setPartLookAhead (*tmpl, part, enabled, watchPart, sync, mode, measures, probability);
}

void GenerativeEngine::setPartLookAhead (GenerativeTemplate& t, int part, bool enabled, int watchPart, bool sync, int mode,
                                         float measures, float probability)
{
    if (part < 0 || part >= (int) t.parts.size())
        return;

    auto& parts = t.parts;
    const auto count = (int) parts.size();
    const auto valid = watchPart >= 0 && watchPart < count && watchPart != part;

    // A synced link that would close a circle of synced followers keeps the link but not the sync.
    if (sync && enabled && valid)
    {
        auto x = watchPart;
        for (int step = 0; step < count; ++step)
        {
            if (x == part)
            {
                sync = false;
                break;
            }
            if (x < 0 || x >= count || ! (parts[(size_t) x].lookAheadEnabled && parts[(size_t) x].lookAheadSyncEnabled))
                break;
            x = parts[(size_t) x].lookAheadWatchPart;
        }
    }

    auto& p = parts[(size_t) part];
    p.lookAheadMeasures = measures;
    p.lookAheadWatchPart = valid ? watchPart : -1;
    p.lookAheadSyncEnabled = sync;
    p.lookAheadEnabled = enabled;
    p.lookAheadMode = mode;
    p.lookAheadProbability = EngineMath::clampNumber (probability, 0.0f, 1.0f);
}
