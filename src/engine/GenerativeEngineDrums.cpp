/*
 * Plays one step of a drum part per call. Each lane first passes the mute and solo test, then
 * takes its hit from a Euclidean pattern or a stored grid, passes the chance and rest draws, and
 * is queued as one or more note-ons. Swing and micro delay move only the queued notes. The step
 * counter, the next event time and the fractional carry in the part's play state move on even when
 * no lane sounds.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

#include <cmath>

using juce::int64;

namespace
{
// Nearest integer with halves to even, in single precision as the step velocities are scaled.
int nearestEven (float x)
{
    // Casting a NaN or an infinity to int is undefined, so both are caught first; NaN compares
    // false and gives 0.
    if (! std::isfinite (x))
        return x > 0.0f ? std::numeric_limits<int>::max() : 0;
    return (int) juce::jlimit (-1.0e9f, 1.0e9f, std::nearbyint (x));
}
} // namespace

// Spreads the pulses evenly by testing the remainder of pulses times position. With 8 steps, 3
// pulses and no rotation the remainders are 0, 3, 6, 1, 4, 7, 2, 5, and those below 3 hit: steps
// 0, 3 and 6. A rotation of 1 moves the hits to 1, 4 and 7.
bool GenerativeEngine::euclideanHit (int steps, int pulses, int rotation, std::uint64_t step)
{
    const int64 length = juce::jlimit (1, DrumLane::maxSteps, steps);
    // More pulses than steps count as a hit on every step.
    const int64 pulseCount = juce::jlimit ((int64) 0, length, (int64) pulses);
    if (pulseCount == 0)
        return false;

    const auto i = (int64) (step % (std::uint64_t) length);
    // The remainder keeps the sign of a negative difference, so it is lifted back into 0..length-1
    // below.
    auto shifted = (i - (int64) rotation) % length;
    if (shifted < 0)
        shifted += length;
    return (pulseCount * shifted) % length < pulseCount;
}

void GenerativeEngine::playDrumStep (int p, int64 a)
{
    const auto& part = tmpl->parts[(size_t) p];
    auto& state = playStates[(size_t) p];

    const auto step = drumStepLength (part);
    const auto f = juce::jmax ((int64) 1, EngineMath::truncate (std::floor (step)));

    // A pattern starts on a measure line.
    if (state.drumStep == 0)
        a = EngineMath::alignUp (a, roundedMeasureSamples());

    const auto m = state.drumStep;
    // The counter m runs on without wrapping. Grid lanes wrap at this length and Euclidean lanes
    // at their own, so the two can drift against each other.
    const auto gridSteps = (std::uint64_t) juce::jlimit (1, DrumLane::maxSteps, part.drumSteps);
    const auto unit = juce::jlimit (1, 2, part.drumSwingUnit);

    // Every second step (or pair of steps) is pushed back by up to half a swing unit.
    int64 swing = 0;
    // With f = 6000, a unit of 1 and a swing of 0.5, odd steps sound 1500 samples late.
    if ((m / (std::uint64_t) unit) % 2 == 1)
        swing = EngineMath::truncate ((double) (f * unit) * ((double) part.drumSwing * 0.5));

    bool anySolo = false;
    for (const auto& lane : part.drumLanes)
        anySolo = anySolo || lane.solo;

    // The two limits may arrive in either order; 0 is kept out because a MIDI note-on with
    // velocity 0 means note-off.
    const auto lo = juce::jlimit (1, 127, juce::jmin (part.velocityMin, part.velocityMax));
    const auto hi = juce::jlimit (1, 127, juce::jmax (part.velocityMin, part.velocityMax));
    const auto held = EngineMath::truncate (sampleRate * 2.0); // the sampler's envelope ends drum sounds

    for (const auto& lane : part.drumLanes)
    {
        if (lane.muted || ! (lane.volume > 0.0f) || (anySolo && ! lane.solo))
            continue;

        // Euclidean lanes keep this chance and count, so they are not thinned by probability or
        // split into ratchets.
        int v = 0, chance = 100, count = 1;
        if (lane.euclidean)
        {
            if (! euclideanHit (lane.euclideanSteps, lane.euclideanPulses, lane.euclideanRotation, m))
                continue;
            v = lane.euclideanVelocity;
        }
        else
        {
            const auto i = (size_t) (m % gridSteps);
            v = lane.velocities[i];
            chance = lane.probabilities[i];
            count = juce::jlimit (1, 4, (int) lane.ratchets[i]);
        }

        if (v == 0)
            continue;

        // A level of 64 turns a velocity of 100 into 50; the floor of 1 keeps a quiet hit from
        // vanishing.
        const auto scaled = lane.velocityLevel >= 127
                                ? v
                                : juce::jmax (nearestEven ((float) lane.velocityLevel * (float) v / 127.0f), 1);

        if (chance < 100 && ! (random.nextDouble() * 100.0 < (double) chance))
            continue;
        if (part.restProbability > 0.0 && part.restProbability > random.nextDouble())
            continue;

        int64 micro = 0;
        // Drawn once per lane, so the ratchets of a step move together.
        if (part.microDelayMs > 0.0f)
            micro = EngineMath::truncate (random.nextDouble() * (double) part.microDelayMs / 1000.0 * sampleRate);

        // Maps 1..127 onto lo..hi before the volume applies: with 40..100 a value of 64 gives 70,
        // and a volume of 0.5 then makes 35, below lo.
        const auto level = ((float) (hi - lo) * (float) (scaled - 1) / 126.0f + (float) lo) * lane.volume;
        const auto velocity = juce::jlimit (1, 127, nearestEven (level));
        const auto start = a + swing + micro;

        for (int j = 0; j < count; ++j)
        {
            // Four ratchets in a step of 6000 samples fall at 0, 1500, 3000 and 4500.
            const auto offset = count > 1 ? EngineMath::truncate ((double) j / (double) count * (double) f) : 0;
            queueNoteOn ({ start + offset, lane.key, part.midiChannel, p, start + offset + held, false, true, velocity });
        }
    }

    // The fraction of a sample left over is carried on, so that fractional steps do not drift.
    const auto x = step + state.drumCarry;
    // Steps of 5512.5 samples alternate between 5512 and 5513.
    const auto whole = std::floor (x);
    state.drumStep += 1;
    state.nextEventTime = a + juce::jmax ((int64) 1, EngineMath::truncate (whole));
    state.drumCarry = x - whole;
}
