/*
 * Chooses, builds and schedules the chords of a part in chord mode. chooseChordRoot decides
 * between a rest and a root, then hands the root to playChord, which gets the notes from
 * buildChord and queues them as pending note-ons. buildChord draws nothing and changes no state,
 * so equal input gives an equal chord. The other two draw from the engine's shared random
 * generator, so adding, dropping or moving a draw changes the music of a seed.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;
using EngineMath::mod12;

namespace
{
// A chord tone: the first of its candidate intervals (semitones above the root) whose pitch class
// the part's scale allows; a tone with none is left out.
struct Tone
{
    std::array<int, 3> intervals;
    // Only the first count intervals are meant. Unused places hold 0, which would read as the root
    // itself.
    int count;
};

constexpr Tone third { { 4, 3 }, 2 };
constexpr Tone fifth { { 7, 6, 8 }, 3 };
constexpr Tone seventh { { 10, 11 }, 2 };
constexpr Tone second { { 2, 1 }, 2 };
constexpr Tone fourth { { 5, 6 }, 2 };
constexpr Tone sixth { { 9, 8 }, 2 };
constexpr Tone ninth { { 14, 13 }, 2 };
constexpr Tone eleventh { { 17, 18 }, 2 };
constexpr Tone thirteenth { { 21, 20 }, 2 };
constexpr Tone fourthStackTop { { 10, 11, 9 }, 3 };
constexpr Tone octave { { 12 }, 1 }; // the Power chord's octave, whatever the scale says

struct ChordShape
{
    // The shapes point at the constants above, so that buildChord can recognise the octave tone by
    // its address.
    std::array<const Tone*, 5> tones;
    int count;
};

const ChordShape& shapeOf (int chordType)
{
    static const std::array<ChordShape, 15> shapes { {
        { { &third, &fifth }, 2 },                                  // Triad
        { { &fifth }, 1 },                                          // Root+5th
        { { &third, &fifth, &seventh }, 3 },                        // 7th
        { {}, 0 },                                                  // Root+Octave Up (built apart)
        { {}, 0 },                                                  // Root+Octave Down (built apart)
        { { &second, &fifth }, 2 },                                 // Sus2
        { { &fourth, &fifth }, 2 },                                 // Sus4
        { { &third, &fifth, &sixth }, 3 },                          // 6th
        { { &third, &fifth, &ninth }, 3 },                          // Add9
        { { &third, &fifth, &seventh, &ninth }, 4 },                // 9th
        { { &fifth, &octave }, 2 },                                 // Power
        { { &fourth, &fourthStackTop }, 2 },                        // Stacked 4ths
        { { &fifth, &ninth }, 2 },                                  // Stacked 5ths
        { { &third, &fifth, &seventh, &ninth, &eleventh }, 5 },     // 11th
        { { &third, &fifth, &seventh, &ninth, &thirteenth }, 5 },   // 13th
    } };
    // A chord type outside 0..14 falls back to the triad.
    return shapes[(size_t) (chordType >= 0 && chordType < 15 ? chordType : 0)];
}

enum Voicing
{
    close = 0,
    drop2 = 1,
    drop3 = 2,
    open = 3
};
} // namespace

//==================================================================================================
int GenerativeEngine::chooseChordRoot (int r, int64 length, int64 a)
{
    const auto& part = tmpl->parts[(size_t) r];
    auto& state = playStates[(size_t) r];

    // This draw is made even when the rest probability is 0, so that setting changes no later draw
    // by itself. A rest clears the repeat count but leaves lastNote in place.
    if (part.restProbability > random.nextDouble())
    {
        state.sameChordRootCount = 0;
        return -1;
    }

    // One root at most three times in a row.
    const auto excluded = state.sameChordRootCount >= 3 ? state.lastNote : -1;
    // When it is 0 or above, this note becomes the only harmony reference of the fallback draw
    // further down.
    const auto anchor = pauserNextNote (r, a);

    int root = -1;
    if (isFollowing (r))
    {
        const auto watched = soundingNote (part.lookAheadWatchPart, a);
        if (watched >= 0)
        {
            if (part.lookAheadMode == 1)
            {
                // Mode 1 copies the watched note instead of drawing one: 64 with a range of 36..47
                // becomes 40. A copy that the part's own scale forbids is dropped, and the root is
                // then drawn below.
                root = foldIntoRange (watched, part.pitchRangeLow, part.pitchRangeHigh);
                if (root >= 0 && part.scaleRule[(size_t) mod12 (root - tmpl->key)] < 1)
                    root = -1;
            }
            else
            {
                root = chooseNote (r, a, watched, excluded);
            }
        }
    }

    if (root < 0)
    {
        // Reached when the part follows nobody, the watched part is silent, or following gave no
        // usable root.
        root = chooseNote (r, a, anchor, excluded);
        if (root < 0)
        {
            state.sameChordRootCount = 0;
            return -1;
        }
    }

    // Drawing 60 three times running counts 1, 2, 3, and the next chooseNote call then gets 60 as
    // its excluded note. The count and lastNote use the chosen root, before buildChord moves the
    // chord by octaves, and are updated even if playChord then queues nothing.
    state.sameChordRootCount = root == state.lastNote ? state.sameChordRootCount + 1 : 1;
    state.hasLastNote = true;
    state.lastNote = root;

    return playChord (r, part, root, a, length) ? root : -1;
}

GenerativeEngine::ChordNotes GenerativeEngine::buildChord (const GenerativePart& part, int root) const
{
    ChordNotes chord;
    const auto key = tmpl.has_value() ? tmpl->key.get() : 0;

    if (part.chordType == 3 || part.chordType == 4)
    {
        chord.add (root);
        chord.add (part.chordType == 3 ? root + 12 : root - 12);
    }
    else
    {
        // The rule table is indexed in semitones above the key. In key 0 with only the major scale
        // allowed, root 62 rejects interval 4 (pitch class 6) and takes 3, giving 65.
        const auto allowed = [&] (int interval) { return part.scaleRule[(size_t) mod12 (root - key + interval)] >= 1; };

        // Stack the tones upwards: each lies above the one before it.
        chord.add (root);
        const auto& shape = shapeOf (part.chordType);
        for (int i = 0; i < shape.count; ++i)
        {
            const auto& tone = *shape.tones[(size_t) i];
            for (int c = 0; c < tone.count; ++c)
            {
                const auto interval = tone.intervals[(size_t) c];
                if (&tone != &octave && ! allowed (interval))
                    continue;

                auto n = root + interval;
                // Needed when two tones settle on the same interval: in a Sus4 whose scale allows
                // 6 but neither 5 nor 7, both tones pick 6, and the second moves up to 18. The
                // root is already in the chord, so size - 1 is a valid index.
                while (n <= chord.notes[(size_t) (chord.size - 1)])
                    n += 12;
                chord.add (n);
                break;
            }
        }

        // Place 1 is the top note. From 60 64 67, drop2 gives 52 60 67, drop3 gives 48 64 67, and
        // open gives 52 60 79. The size checks keep the index from going below 0.
        const auto lowerFromTop = [&chord] (int place) { chord.notes[(size_t) (chord.size - place)] -= 12; };
        switch (part.voicing)
        {
            case drop2:
                if (chord.size >= 2)
                {
                    lowerFromTop (2);
                    chord.sort();
                }
                break;
            case drop3:
                if (chord.size >= 3)
                {
                    lowerFromTop (3);
                    chord.sort();
                }
                break;
            case open:
                if (chord.size >= 2)
                {
                    lowerFromTop (2);
                    chord.sort();
                    chord.notes[(size_t) (chord.size - 1)] += 12;
                }
                break;
            default:
                break;
        }
    }

    // Fit into the part's range by whole octaves: the first shift with the smallest overshoot.
    const auto cost = [&] (int shift)
    {
        int64 below = 0, above = 0;
        for (int i = 0; i < chord.size; ++i)
        {
            const auto n = (int64) chord.notes[(size_t) i] + shift;
            below = juce::jmax (below, (int64) part.pitchRangeLow - n);
            above = juce::jmax (above, n - (int64) part.pitchRangeHigh);
        }
        return below + above;
    };

    int bestShift = 0;
    auto bestCost = cost (0);
    for (auto shift : { -12, 12, -24, 24 })
    {
        const auto c = cost (shift);
        // The strict comparison keeps the earlier shift on a tie, and no shift at all before any
        // other. For 64 67 71 in a range of 48..67, staying costs 4 and -12 costs 0, so the chord
        // becomes 52 55 59.
        if (c < bestCost)
        {
            bestCost = c;
            bestShift = shift;
        }
    }

    for (int i = 0; i < chord.size; ++i)
        chord.notes[(size_t) i] += bestShift;
    // The octave-down chord was added root first, so it is still in descending order here.
    chord.sort();
    return chord;
}

bool GenerativeEngine::playChord (int p, const GenerativePart& part, int root, int64 b, int64 c)
{
    auto built = buildChord (part, root);

    // Tones the octave fit leaves outside the MIDI range are left out: sent as 7 bits they would
    // sound in some other octave.
    ChordNotes chord;
    for (int i = 0; i < built.size; ++i)
        if (built.notes[(size_t) i] >= 0 && built.notes[(size_t) i] <= 127)
            chord.add (built.notes[(size_t) i]);

    // An empty chord leaves before any interval is recorded or number drawn, and chooseChordRoot
    // then reports a rest.
    const auto k = chord.size;
    if (k == 0)
        return false;

    // The interval comes from noteWindowStart and noteWindowEnd, not from the arguments, so the
    // caller must have set them for this chord.
    recordSoundingInterval (p);

    std::array<int, ChordNotes::capacity> order {};
    for (int i = 0; i < k; ++i)
        order[(size_t) i] = i;
    // A shuffle that takes k - 1 draws, also for a chord that is not arpeggiated. It decides which
    // note comes first in a strum or spread.
    for (int i = k - 1; i >= 1; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);

    // Chord notes keep the mute and solo of the moment they are scheduled.
    const auto silenced = isSilencedByMuteSolo (p);

    // Articulation 0..1 becomes 0.30..0.98 of the length, so even the longest setting stops short
    // of the full slot.
    const float factor = EngineMath::clampNumber (part.articulation, 0.0f, 1.0f) * 0.68f + 0.3f;
    const auto held = (double) factor * (double) c;
    const auto heldEnd = b + juce::jmax ((int64) 1, EngineMath::truncate (held));

    // The number is drawn only when arpeggiation is switched on.
    const auto arpeggiate = part.chordArpeggiate && (double) part.chordArpeggiateProbability > (double) random.nextFloat();

    const auto queue = [&] (int j, int64 start, int64 end)
    {
        queueNoteOn ({ start, chord.notes[(size_t) order[(size_t) j]], part.midiChannel, p, end, silenced, false, -1 });
    };

    if (! arpeggiate)
    {
        for (int j = 0; j < k; ++j)
            queue (j, b, heldEnd);
    }
    else if (part.arpStyle == 0)
    {
        // Strum: the onsets spread over the first quarter of the chord; all notes stop together.
        const auto span = juce::jmax ((int64) 1, EngineMath::truncate ((double) c * 0.25));
        // With c = 40000 and five notes the span is 10000 and the onsets lie 2500 apart. The test
        // for k > 1 avoids dividing by zero. As notes are held for at least 0.30 of the chord, the
        // last onset at 0.25 still comes before the common end, except in chords of a few samples.
        for (int j = 0; j < k; ++j)
            queue (j, b + (k > 1 ? span * j / (k - 1) : 0), heldEnd);
    }
    else
    {
        // Spread: the notes follow each other across the chord, sometimes half a beat late.
        const auto step = c / k;
        const auto beat = juce::jmax ((int64) 1, EngineMath::roundHalfAway (partBeatLength (part)));
        // One draw serves the whole chord, so a late spread keeps its spacing. For c = 40000 and
        // four notes the step is 10000, and at full articulation each note lasts about 9800
        // samples.
        const auto offset = random.nextBool() ? beat / 2 : 0;
        const auto noteLength = juce::jmax ((int64) 1, EngineMath::truncate ((double) step * (double) factor));
        for (int j = 0; j < k; ++j)
        {
            const auto start = b + offset + j * step;
            queue (j, start, start + noteLength);
        }
    }

    return true;
}
