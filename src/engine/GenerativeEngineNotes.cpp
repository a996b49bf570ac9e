/*
 * Composes the generative parts one event at a time. playGenerativeEvent settles when a part's
 * next event starts and how long it lasts, has startGenerativeNote pick a pitch or a rest, and
 * then moves nextEventTime on by that length. Pitches and rhythm lengths come from weighted draws,
 * a pitch being weighed against the scale, the part's last note, its run and the other parts. What
 * the other parts play is read from the shared pending note lists, so the order in which parts
 * take events at the same time matters, and mustYieldTo settles it.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;
using EngineMath::mod12;

namespace
{
// Runs rest at 30 % of the part's rate unless rests are (almost) certain.
double restThreshold (double restProbability, bool inRun)
{
    if (! inRun)
        return restProbability;
    // Up to 0.95 the factor stays at 0.3, so 0.5 becomes 0.15 in a run. From there it climbs to 1:
    // 0.975 gives a factor of 0.65, and a rest probability of 1 still silences every note of the
    // run.
    return restProbability * (0.3 + 0.7 * EngineMath::clampNumber ((restProbability - 0.95) / 0.05, 0.0, 1.0));
}

// Phrase settings come unchecked from states and the host; a run stays a run of a few notes.
constexpr int maxPhraseNotes = 1 << 16;
} // namespace

//==================================================================================================
void GenerativeEngine::playGenerativeEvent (int r, int64 blockEnd)
{
    const auto& part = tmpl->parts[(size_t) r];
    auto& state = playStates[(size_t) r];
    auto t = state.nextEventTime;
    double beats = 1.0;

    if (part.chordMode)
    {
        t = EngineMath::alignUp (t, roundedMeasureSamples());
        state.nextEventTime = t;
        // The aligned time is already stored, so leaving here only postpones the chord to the call
        // whose horizon reaches it.
        if (t >= eventHorizon (r, blockEnd))
            return;
        beats = (double) part.chordRate * beatsPerMeasure();
    }
    else
    {
        bool inRun = false;
        if (isFollowing (r))
        {
            inRun = false;
        }
        else if (state.runNotesLeft > 0)
        {
            // A run in progress is carried on before any new one is drawn, so runs do not restart
            // midway.
            inRun = true;
        }
        else if (part.runProbability > 0.0f && (double) part.runProbability > random.nextDouble())
        {
            const auto phrase = juce::jlimit (0, maxPhraseNotes, part.phraseLength);
            const auto spread = juce::jlimit (0, maxPhraseNotes, part.phraseLengthRange);
            // A phrase of 4 with a range of 2 gives 4 to 6 notes. The caps above keep spread + 1
            // positive and the sum from overflowing.
            state.runNotesLeft = phrase + random.nextInt (spread + 1);
            state.runJustStarted = true;
            state.runDirection = random.nextBool() ? 1 : -1;

            // A run starts on a beat.
            t = EngineMath::alignUp (t, roundedBeatSamples());
            state.nextEventTime = t;
            // The run stays set up while it waits for its beat: the next call finds runNotesLeft
            // above 0 and takes the branch above, and runJustStarted is still set for the first
            // note.
            if (t >= eventHorizon (r, blockEnd))
                return;
            inRun = true;
        }

        beats = chooseNoteLengthBeats (r, inRun);
    }

    // The alignment may have moved the part onto the time of a part that must go first.
    if (mustYieldTo (r, t, blockEnd))
        return;

    // At least one sample, so that nextEventTime moves forward with every event played. A quarter
    // of a 22050-sample beat is cut to 5512.
    const auto length = EngineMath::truncate (EngineMath::atLeast (beats * partBeatLength (part), 1.0));

    if (t >= position)
    {
        // The delay shifts only the note that sounds. The slot, the followers and the next event
        // keep the undelayed time, so delays do not add up.
        int64 micro = 0;
        if (part.microDelayMs > 0.0f)
            micro = EngineMath::truncate (random.nextDouble() * (double) part.microDelayMs / 1000.0 * sampleRate);

        // The window describes the slot only while the note is being started, and is back at -1
        // before the followers run.
        noteWindowStart = t;
        noteWindowEnd = t + length;
        const auto note = startGenerativeNote (r, length, t + micro);
        noteWindowStart = noteWindowEnd = -1;
        triggerFollowers (r, t, length, note);
    }

    // An event in the past (after a rate change) only moves the part on.
    state.nextEventTime = t + length;
}

// Tells whether another part with an event at exactly t has to play before part r. goesFirstOnTie
// decides first; between equals, a part whose run has just started waits for one whose run has
// not, because its first note may be taken from what the other plays. Two parts can't wait for
// each other: each test that makes one yield fails the other way round.
bool GenerativeEngine::mustYieldTo (int r, int64 t, int64 blockEnd) const
{
    const auto first = goesFirstOnTie (r);
    const auto justStarted = playStates[(size_t) r].runJustStarted;

    for (int i = 0; i < partCount(); ++i)
    {
        if (i == r)
            continue;

        const auto& other = playStates[(size_t) i];
        if (isFollowing (i) && tmpl->parts[(size_t) i].lookAheadSyncEnabled)
            continue;
        // Only a part that can still reach t within its own horizon is worth waiting for.
        if (other.nextEventTime != t || t >= eventHorizon (i, blockEnd))
            continue;

        const auto otherFirst = goesFirstOnTie (i);
        if ((otherFirst && ! first) || (otherFirst == first && justStarted && ! other.runJustStarted))
            return true;
    }
    return false;
}

int64 GenerativeEngine::articulatedLength (const GenerativePart& part, int64 slot) const
{
    // Single precision on purpose: 0.3 (staccato) .. 0.98 of the slot.
    const float factor = EngineMath::clampNumber (part.articulation, 0.0f, 1.0f) * 0.68f + 0.3f;
    // At articulation 0.5 the factor is about 0.64, so a slot of 1000 samples sounds for roughly
    // 640. The minimum of 1 keeps the end after the start.
    return juce::jmax ((int64) 1, EngineMath::truncate ((double) slot * (double) factor));
}

void GenerativeEngine::queueNoteOn (const PendingNoteOn& note)
{
    // Notes are appended as they are made, not sorted by start, which is why the readers below
    // search the whole list.
    pendingNoteOns.push_back (note);
}

//==================================================================================================
int GenerativeEngine::startGenerativeNote (int r, int64 length, int64 a)
{
    // Returns the chosen note, or -1 when the part stays silent. The start time a already includes
    // the micro delay, while length is the full slot.
    const auto& part = tmpl->parts[(size_t) r];
    auto& state = playStates[(size_t) r];

    if (part.chordMode)
        return chooseChordRoot (r, length, a);

    const auto following = isFollowing (r);
    const auto inRun = ! following && state.runNotesLeft > 0;
    // At least one note is remembered even if the setting is 0; chooseNote refuses remembered
    // notes during a run.
    const auto memory = juce::jmax (part.runRoundRobinCount, 1);

    const auto started = state.runJustStarted;
    // Cleared before any return, so the flag covers the first event of a run even if that event is
    // a rest.
    state.runJustStarted = false;
    if (started)
    {
        // A new run forgets the notes of the previous one but remembers the last note played, so
        // chooseNote can't open the run by repeating it.
        state.recentRunNotes.clear();
        if (state.hasLastNote)
            state.recentRunNotes.push (state.lastNote, memory);
    }

    int n = -1;
    const auto restDraw = random.nextDouble();
    const bool rests = restDraw < restThreshold (part.restProbability, inRun);

    // A rest inside a run goes on to the end of the method instead, where it uses up one of the
    // run's notes.
    if (rests && ! inRun)
        return -1;

    if (! rests)
    {
        const auto anchor = pauserNextNote (r, a);
        bool chosen = false;

        if (following)
        {
            // If the watched part is silent at a, the note is chosen further down as for a part
            // that does not follow.
            const auto watched = soundingNote (part.lookAheadWatchPart, a);
            if (watched >= 0)
            {
                if (part.lookAheadMode == 1)
                {
                    n = foldIntoRange (watched, part.pitchRangeLow, part.pitchRangeHigh);
                    // Without a folded note the watched one is clamped: in a range of 60 to 64, 70
                    // becomes 64 and 50 becomes 60.
                    if (n < 0)
                        n = watched >= part.pitchRangeLow ? juce::jmin (part.pitchRangeHigh, watched) : part.pitchRangeLow;
                }
                else
                {
                    // The watched note serves as the anchor, so the harmony weights are measured
                    // from it alone. Excluding -1 rules nothing out, as candidates start at 0.
                    n = chooseNote (r, a, watched, -1);
                }
                chosen = n >= 0;
            }
        }

        if (! chosen && ! following && started)
        {
            // A run starts on a note another part starts about now.
            n = nearestOtherPartNote (r, a);
            chosen = n >= 0;
        }

        if (! chosen)
        {
            n = chooseNote (r, a, anchor, -1);
            if (n < 0 && inRun)
            {
                // The run's constraints leave nothing: the run ends, and the note is chosen freely.
                state.runNotesLeft = 0;
                n = chooseNote (r, a, anchor, -1);
            }

            if (n < 0)
            {
                if (inRun)
                {
                    state.runNotesLeft = 0;
                    return -1;
                }
                if (! state.hasLastNote)
                    return -1;

                // Nothing follows the last note: try once as if there were none.
                state.hasLastNote = false;
                n = chooseNote (r, a, anchor, -1);
                // Restored before the result is tested, so a failed retry leaves the last note in
                // force for the next event.
                state.hasLastNote = true;
                if (n < 0)
                    return -1;
            }
        }

        state.hasLastNote = true;
        state.lastNote = n;
        if (inRun)
            state.recentRunNotes.push (n, memory);

        // The end is counted from the delayed start, so a delay moves the note without shortening
        // it.
        queueNoteOn ({ a, n, part.midiChannel, r, a + articulatedLength (part, length), false, true, randomVelocity (r) });

        // The whole slot, not the shortened and delayed note, counts for the pause rule.
        recordSoundingInterval (r);
    }

    // After a run that was broken off above this takes the count to -1, so tests for a run must
    // ask for more than 0, not for a value other than 0.
    if (inRun)
        state.runNotesLeft -= 1;
    return n;
}

//==================================================================================================
int GenerativeEngine::chooseNote (int r, int64 a, int anchor, int excluded)
{
    // Gives each note in range the product of its scale, step and harmony weights and lets
    // drawWeightedNote pick one; -1 means that no note is left. An anchor of 0 or more replaces
    // the sounding notes of the other parts as the harmony to fit.
    const auto& part = tmpl->parts[(size_t) r];
    const auto& state = playStates[(size_t) r];

    if (part.pitchRangeHigh < part.pitchRangeLow)
        return -1;

    // Only MIDI notes can sound, whatever range the part holds.
    const auto low = juce::jmax (part.pitchRangeLow, 0);
    const auto high = juce::jmin (part.pitchRangeHigh, 127);
    const int key = tmpl->key;
    // A last note is required because a run's direction and step size are measured from it.
    const auto runRules = ! isFollowing (r) && state.runNotesLeft > 0 && state.hasLastNote;

    // The pitch classes other parts sound at a: each forbids the candidates its harmony weight
    // rules out, and scales the others.
    soundingPitchClasses.clear();
    if (anchor < 0)
    {
        for (const auto& n : pendingNoteOffs)
            if (n.part != r && informsHarmony (n.part) && a < n.end)
                soundingPitchClasses.push_back (mod12 (n.note));
        // A queued note must have started by a, and like a sounding one it no longer counts at its
        // end.
        for (const auto& n : pendingNoteOns)
            if (n.part != r && informsHarmony (n.part) && n.start <= a && a < n.end)
                soundingPitchClasses.push_back (mod12 (n.note));
    }

    std::array<bool, 12> harmonyAllows {};
    for (int c = 0; c < 12; ++c)
    {
        bool allowed = true;
        for (auto q : soundingPitchClasses)
            allowed = allowed && part.harmonyRule[(size_t) mod12 (c - q)] >= 1;
        harmonyAllows[(size_t) c] = allowed;
    }

    int count = 0;
    for (int n = low; n <= high; ++n)
    {
        if (n == excluded)
            continue;

        // The rule is indexed by the interval above the key: with key 2, note 64 reads entry 2.
        const auto w = part.scaleRule[(size_t) mod12 (n - key)];
        if (w < 1)
            continue;
        double weight = w;

        if (state.hasLastNote)
        {
            // Only the pitch class of the step counts, not its octave: after 60, both 59 and 71
            // read entry 11.
            const auto v = part.nextNoteRule[(size_t) mod12 (n - state.lastNote)];
            if (v < 1)
                continue;
            weight *= v;
        }

        if (runRules)
        {
            // Runs move by at most 4 semitones and avoid the remembered notes.
            if (state.recentRunNotes.contains (n) || std::abs (n - state.lastNote) > 4)
                continue;
            const auto against = (state.runDirection > 0 && n < state.lastNote) || (state.runDirection < 0 && n > state.lastNote);
            // Turning back is made unlikely rather than forbidden, so a run can still go on when
            // it meets the edge of its range.
            if (against)
                weight *= 0.05;
        }

        if (anchor < 0)
        {
            if (! harmonyAllows[(size_t) mod12 (n)])
                continue;
            // A pitch class held by two notes counts twice: a harmony weight of 50 then scales the
            // candidate by 0.25.
            for (auto q : soundingPitchClasses)
                weight *= part.harmonyRule[(size_t) mod12 (n - q)] / 100.0;
        }
        else
        {
            const auto h = part.harmonyRule[(size_t) mod12 (n - anchor)];
            weight = h < 1 ? 0.0 : weight * (h / 100.0);
        }

        if (weight > 0.0)
            candidates[(size_t) count++] = { n, weight };
    }

    return drawWeightedNote (count);
}

int GenerativeEngine::drawWeightedNote (int count)
{
    if (count == 0)
        return -1;

    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += candidates[(size_t) i].weight;

    // With weights 3 and 1, a draw of 0.5 gives a target of 2 and picks the first candidate; 0.8
    // gives 3.2 and picks the second.
    const auto target = random.nextDouble() * total;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        sum += candidates[(size_t) i].weight;
        if (sum >= target)
            return candidates[(size_t) i].note;
    }
    return candidates[(size_t) (count - 1)].note;
}

double GenerativeEngine::chooseNoteLengthBeats (int r, bool inRun)
{
    const auto& part = tmpl->parts[(size_t) r];

    if (inRun)
    {
        const auto k = part.randomizeRunNoteLength ? random.nextInt (3) : part.runNoteLength;
        return k == 0 ? 1.0 : (k == 2 ? 0.25 : 0.5);
    }

    double sum = 0.0;
    // Negative weights count as 0 here and in the draw below; both must agree, or the target would
    // not match the running sum.
    for (auto w : part.rhythmRule)
        sum += juce::jmax (w, 0);
    if (sum <= 0.0)
        return 1.0;

    const auto target = random.nextDouble() * sum;
    double running = 0.0;
    for (int j = 0; j < (int) part.rhythmRule.size(); ++j)
    {
        const auto w = juce::jmax (part.rhythmRule[(size_t) j], 0);
        running += w;
        // A length of weight 0 is never chosen, not even by a draw of exactly 0.
        if (w > 0 && running >= target)
            return rhythmLengthBeats (j);
    }
    return 0.25;
}

int GenerativeEngine::nearestOtherPartNote (int r, int64 a) const
{
    const auto& part = tmpl->parts[(size_t) r];
    // A quarter of a beat in samples: at 120 beats per minute and 48000 Hz, 0.125 s or 6000
    // samples.
    const auto window = EngineMath::truncate (EngineMath::atLeast (15.0 / templateTempo() * sampleRate, 1.0));

    int best = -1;
    int64 bestDistance = 0;
    const auto consider = [&] (int owner, int64 start, int note)
    {
        if (owner == r || ! informsHarmony (owner))
            return;
        const auto distance = std::abs (start - a);
        // Starts before and after a count alike. On equal distance the earlier find stays, so
        // sounding notes win over queued ones.
        if (distance <= window && (best < 0 || distance < bestDistance))
        {
            best = note;
            bestDistance = distance;
        }
    };

    for (const auto& n : pendingNoteOffs)
        consider (n.part, n.start, n.note);
    for (const auto& n : pendingNoteOns)
        consider (n.part, n.start, n.note);

    return best < 0 ? -1 : foldIntoRange (best, part.pitchRangeLow, part.pitchRangeHigh);
}

// Looks for a part that pauses p, is silent at a and has a note queued after a, and returns that
// note so that p can lead into it. The first such part by index wins, even if a later one would
// play sooner.
int GenerativeEngine::pauserNextNote (int p, int64 a) const
{
    for (int i = 0; i < partCount(); ++i)
    {
        if (i == p || tmpl->parts[(size_t) i].pauseTargetPart != p || ! informsHarmony (i) || soundingNote (i, a) >= 0)
            continue;

        const PendingNoteOn* next = nullptr;
        for (const auto& n : pendingNoteOns)
            if (n.part == i && n.start > a && (next == nullptr || n.start < next->start) && ! isResting (i, n.start))
                next = &n;

        if (next != nullptr)
            return next->note;
    }
    return -1;
}
