/*
 * Loops a part's stored notes against the arrangement, one note per call. The first note of a pass
 * fixes where the pass starts and whether it sounds; later calls reuse that from the play state,
 * with the cursor naming the next note. Each step can queue a note, then passes it to the part's
 * followers and sets the time of the next call, and an entry of the part restarts the loop. The
 * remaining functions replace a part's sequence and list its notes transposed.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

#include <cmath>

using juce::int64;
using EngineMath::mod12;

// Gives the semitones to add to the file's notes, or 0 for a part without a sequence slot. From
// key 0 to key 7 the difference of 7 becomes -5, so the notes move down five instead of up seven.
int GenerativeEngine::midiKeyShift (int part) const
{
    if (! isPart (part) || part >= (int) midiSequences.size())
        return 0;

    // From the key of the file into the template's key by the smaller move: -5..+6 semitones.
    const auto k = mod12 (tmpl->key - midiSequences[(size_t) part].keyRoot);
    return k <= 6 ? k : k - 12;
}

// Handles the note at the cursor. Times are counted from midiLoopStart and not from the previous
// event, so rounding does not add up within a pass. A silent pass takes the same path without
// queuing, which keeps the clock and the followers in step.
void GenerativeEngine::playMidiPartStep (int p, int64 a)
{
    auto& state = playStates[(size_t) p];
    if (p >= (int) midiSequences.size() || midiSequences[(size_t) p].notes.empty())
    {
        state.nextEventTime = a + juce::jmax ((int64) 1, EngineMath::truncate (sampleRate)); // look again in a second
        return;
    }

    const auto& part = tmpl->parts[(size_t) p];
    const auto& notes = midiSequences[(size_t) p].notes;
    const auto beat = roundedBeatSamples();
    const auto pass = midiPassLength (p);

    // Keeps the index below inside the list; a cursor of 0 also starts a new pass.
    if (state.midiCursor >= notes.size())
        state.midiCursor = 0;

    if (state.midiCursor == 0)
    {
        // A pass that begins within a beat of an entry snaps onto it.
        const auto current = currentEntryTime (p, a);
        const auto next = nextEntryTime (p, a - 1);
        // The current entry is preferred to the next one; -1 means that neither is within a beat.
        int64 entered = -1;
        if (current >= 0 && a - current < beat)
            entered = current;
        else if (next >= 0 && next - a < beat)
            entered = next;
        if (entered >= 0)
        {
            state.midiEntryTime = entered;
            a = entered;
        }

        // Passes run in whole beats from the entry.
        const auto sinceEntry = juce::jmax (a, state.midiEntryTime) - state.midiEntryTime;
        // Rounds up to the next whole beat: with the entry at 0 and beats of 24000 samples, a time
        // of 50000 starts the pass at 72000. The jmax above keeps a pass from starting before its
        // entry.
        state.midiLoopStart = state.midiEntryTime + (sinceEntry + beat - 1) / beat * beat;

        // Each pass sounds by chance, except one that starts at or holds an entry.
        const auto draw = random.nextDouble();
        // The number is drawn before the entry tests, so each pass setup uses one draw whatever
        // they find.
        const auto loopStart = state.midiLoopStart;
        const auto startsAtEntry = currentEntryTime (p, loopStart) == loopStart;
        const auto entryInside = nextEntryTime (p, loopStart - 1);
        const auto holdsEntry = entryInside >= loopStart && entryInside < loopStart + pass;
        // The value is compared with a draw from 0 to 1, so it acts as a fraction: 0.25 lets about
        // a quarter of the passes sound. The result holds until the cursor returns to 0.
        state.midiPassPlays = (double) part.midiPlayPercent > draw || startsAtEntry || holdsEntry;
    }

    const auto cursor = (size_t) state.midiCursor;
    const auto& q = notes[cursor];
    const auto noteTime = state.midiLoopStart + midiOffset (part, q.start);

    // The part enters the arrangement again before this note: the loop restarts at the entry.
    const auto reentry = nextEntryTime (p, state.midiLoopStart);
    if (reentry > state.midiLoopStart && noteTime >= reentry)
    {
        // No note is queued here; the next call starts a fresh pass at the entry, with a new draw.
        state.midiCursor = 0;
        state.nextEventTime = state.midiLoopStart = state.midiEntryTime = reentry;
        return;
    }

    const auto written = juce::jmax ((int64) 1, midiOffset (part, q.length));
    // Stays -1 in a silent pass, which the followers take as a rest.
    int n = -1;

    if (state.midiPassPlays)
    {
        // Added in 64 bits so that a large octave shift cannot overflow before the clamp. Note 60
        // with one octave up and a key shift of -5 becomes 67.
        const auto shifted = (int64) q.note + (int64) part.midiOctaveShift * 12 + midiKeyShift (p);
        n = (int) juce::jlimit ((int64) 0, (int64) 127, shifted);
        if (part.midiSnapToScale)
            n = snapToScale (n, tmpl->key, tmpl->mode);

        int64 micro = 0;
        if (part.microDelayMs > 0.0f)
            micro = EngineMath::truncate (random.nextDouble() * (double) part.microDelayMs / 1000.0 * sampleRate);

        const auto lo = juce::jlimit (1, 127, juce::jmin (part.midiVelocityMin, part.midiVelocityMax));
        const auto hi = juce::jlimit (1, 127, juce::jmax (part.midiVelocityMin, part.midiVelocityMax));
        // Maps 0..127 onto lo..hi: with 40..100 a stored velocity of 127 gives 100 and 0 gives 40.
        const auto velocity = juce::jlimit (1, 127, (int) std::nearbyint ((float) (hi - lo) * (float) q.velocity / 127.0f + (float) lo));
        const auto articulation = EngineMath::clampNumber ((double) part.midiArticulation, 0.1, 4.0);
        const auto held = juce::jmax ((int64) 1, EngineMath::roundHalfEven (articulation * (double) written));

        // The micro delay moves only the queued note; the sounding interval, the followers and the
        // next event keep the undelayed time.
        const auto start = noteTime + micro;
        queueNoteOn ({ start, n, part.midiChannel, p, start + held, false, true, velocity });

        // For the pause rule the note sounds over its written length, and across a short gap
        // (up to half a beat) to the next note.
        auto slotEnd = noteTime + written;
        for (auto k = cursor + 1; k < notes.size(); ++k)
        {
            // Notes with the same start belong to one chord and are passed over; the first later
            // note settles the gap.
            if (notes[k].start > q.start)
            {
                const auto nextTime = state.midiLoopStart + midiOffset (part, notes[k].start);
                const auto halfBeat = juce::jmax ((int64) 0, EngineMath::truncate (30.0 / partTempo (part) * sampleRate));
                // At 120 beats per minute and 48000 Hz half a beat is 12000 samples, so a note
                // ending at 10000 is extended to a next note at 20000, but not to one at 23000.
                if (nextTime > slotEnd && nextTime - slotEnd <= halfBeat)
                    slotEnd = nextTime;
                break;
            }
        }
        if (noteTime >= 0 && slotEnd > noteTime)
        {
            // The window members hold this interval only around the call and go back to -1, so
            // that it does not linger as an open one.
            noteWindowStart = noteTime;
            noteWindowEnd = slotEnd;
            recordSoundingInterval (p);
            noteWindowStart = noteWindowEnd = -1;
        }
    }

    // Called for silent passes too: a follower that follows in this window still has its clock
    // moved to the end of the written length.
    triggerFollowers (p, noteTime, written, n);

    int64 ahead = 0;
    state.midiCursor += 1;
    if (state.midiCursor < notes.size())
    {
        // Notes of a chord share an offset, so the next call comes at the same time and plays the
        // next of them.
        ahead = midiOffset (part, notes[(size_t) state.midiCursor].start);
    }
    else
    {
        state.midiCursor = 0;
        // The next pass is due after the full pass length, not at the end of the last note.
        ahead = pass;
    }
    state.nextEventTime = state.midiLoopStart + ahead;

    const auto entry = nextEntryTime (p, state.midiLoopStart);
    // An entry at or before the next event takes its place: with the next note at 96000 and an
    // entry at 90000, the loop restarts at 90000.
    if (entry > state.midiLoopStart && state.midiLoopStart + ahead >= entry)
    {
        state.midiCursor = 0;
        state.midiLoopStart = state.midiEntryTime = state.nextEventTime = entry;
    }
}

//==================================================================================================
void GenerativeEngine::setPartMidiSequence (int part, PartMidiSequence sequence)
{
    if (part < 0 || part >= (int) midiSequences.size())
        return;

    // The loop is played in start order; files deliver it so, and anything else is put in order.
    std::stable_sort (sequence.notes.begin(), sequence.notes.end(),
                      [] (const PartMidiSequence::Note& x, const PartMidiSequence::Note& y) { return x.start < y.start; });

    auto& slot = midiSequences[(size_t) part];
    // Read before the move below overwrites the old notes.
    const auto wasEmpty = slot.notes.empty();
    slot = std::move (sequence);

    if (part < (int) playStates.size())
    {
        auto& state = playStates[(size_t) part];
        // A part that gains its first notes or loses them all starts over. Otherwise it keeps its
        // place, limited to the last note: a cursor of 8 becomes 3 when only four notes remain.
        if (wasEmpty || slot.notes.empty())
            state.midiCursor = 0;
        else
            state.midiCursor = juce::jmin (state.midiCursor, (std::uint64_t) (slot.notes.size() - 1));
    }
}

// Lists the notes in sequence order, moved by key and octave and limited to 0..127. A negative
// keyRoot selects the template's key, and an octave below -999 the part's own shift. Scale
// snapping is not applied, so a part that snaps may play other notes than these.
std::vector<int> GenerativeEngine::transposedPartNotes (int part, int keyRoot, int octave) const
{
    std::vector<int> result;
    if (! isPart (part) || part >= (int) midiSequences.size())
        return result;

    const auto& sequence = midiSequences[(size_t) part];
    const auto key = keyRoot < 0 ? tmpl->key.get() : keyRoot;
    const auto k = mod12 (key - sequence.keyRoot);
    const auto shift = k <= 6 ? k : k - 12;
    const int64 octaves = octave < -999 ? tmpl->parts[(size_t) part].midiOctaveShift : octave;

    result.reserve (sequence.notes.size());
    for (const auto& n : sequence.notes)
        result.push_back ((int) juce::jlimit ((int64) 0, (int64) 127, (int64) n.note + shift + 12 * octaves));
    return result;
}
