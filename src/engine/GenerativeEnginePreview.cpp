/*
 * Lists the notes of a MIDI or Drum part between two positions, with start and length in measures
 * and a level for drawing. It calculates in samples and converts back when a note is added. For a
 * MIDI part, PlaySpans hands out the stretches of the arrangement one by one, and the loop is
 * repeated from the start of each. For a Drum part, every audible lane repeats its step pattern
 * across the range. The list stops growing at maxPreviewNotes.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

#include <cmath>
#include <limits>

using juce::int64;

// What the arrangement grid shows of a MIDI or Drum part: the notes it will play between two
// positions in measures, without chance, swing or micro delays.

namespace
{
constexpr double unbounded = std::numeric_limits<double>::infinity();

// A stretch of measures [first, last] (1-based) in which a part plays.
struct PlaySpan
{
    int64 first, last;
    // Set when the span reaches the last measure asked for; the preview then treats it as endless
    // instead of cutting notes at a measure line.
    bool open;
};

// The play spans of an arrangement over measures 1..count, from the one that holds measure
// `from` on, one at a time.
class PlaySpans
{
public:
    PlaySpans (const GenerativePart& p, int64 fromMeasure, int64 count)
        : enter (p.arrangeEnterMeasure), length (p.arrangeLengthMeasures), rest (p.arrangeRestMeasures), measures (count)
    {
        if (length > 0 && rest >= 1)
        {
            // The first stretch that reaches measure 1, or the one that holds `from`.
            const auto period = length + rest;
            // Rounds up to the first stretch that ends at measure 1 or later: enter -9, length 4
            // and rest 4 give k = 14 / 8 = 1, the stretch from -1 to 2.
            if (enter + length - 1 < 1)
                k = (1 - (enter + length - 1) + period - 1) / period;
            // If `from` lies in a rest, this is the stretch before it: enter 1, length 4, rest 4
            // and measure 14 give k = 1, measures 9 to 12. The caller skips it as already over.
            if (fromMeasure > enter)
                k = juce::jmax (k, (fromMeasure - enter) / period);
        }
    }

    bool next (PlaySpan& span)
    {
        if (done || measures < 1 || length < 0)
            return false;

        int64 first = 0, last = 0;
        if (length == 0)
        {
            // A length of 0 means playing on from the entry without end.
            first = enter;
            last = std::numeric_limits<int64>::max();
            done = true;
        }
        else if (rest < 1)
        {
            first = enter;
            last = enter + length - 1;
            done = true;
        }
        else
        {
            first = enter + k * (length + rest);
            last = first + length - 1;
            ++k;
        }

        // A stretch entered before measure 1 is cut to start there, so the preview also starts its
        // first loop pass at measure 1.
        first = juce::jmax (first, (int64) 1);
        if (first > measures || last < first)
        {
            done = true;
            return false;
        }
        span = { first, juce::jmin (last, measures), last >= measures };
        done = done || span.open;
        return true;
    }

private:
    int64 enter, length, rest, measures;
    int64 k = 0;
    bool done = false;
};

// Iterations a preview may take before it gives up on a range that holds nothing to show.
constexpr int maxPreviewSteps = 1 << 20;
} // namespace

void GenerativeEngine::previewPartNotes (int part, double from, double to, std::vector<PreviewNote>& out) const
{
    out.clear();
    // The list is already empty here, so unusable input shows nothing. Writing the test as ! (from
    // < to) also turns away NaN.
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size() || ! (from < to))
        return;

    const auto& p = tmpl->parts[(size_t) part];
    const auto m = (double) measureSamples();
    from = juce::jmax (from, 0.0);
    to = juce::jmin (to, EngineMath::maxSamples / m);
    const auto fromSamples = from * m, toSamples = to * m;
    const auto add = [&] (double start, double length, float level)
    {
        // The note that fills the list is still kept; the false result tells the loops to stop.
        out.push_back ({ start / m, length / m, level });
        return out.size() < maxPreviewNotes;
    };
    int steps = 0;

    if (p.kind == PartKind::Midi && part < (int) midiSequences.size() && ! midiSequences[(size_t) part].notes.empty())
    {
        const auto& notes = midiSequences[(size_t) part].notes;
        const auto pass = (double) midiPassLength (part);
        // A pass of no length could not be divided by below, nor would it move the loop forward.
        if (pass <= 0.0)
            return;

        int lowest = 127, highest = 0;
        for (const auto& n : notes)
        {
            lowest = juce::jmin (lowest, (int) n.velocity);
            highest = juce::jmax (highest, (int) n.velocity);
        }
        const auto levelOf = [&] (int velocity)
        {
            // Levels are relative to the loop's own velocities: between 40 and 100, a velocity of
            // 70 gives 0.5. If all are equal, 0.5 avoids a division by zero.
            return highest == lowest ? 0.5f : (float) (velocity - lowest) / (float) (highest - lowest);
        };

        // Passes run from the start of every play span; a part without an arrangement plays one
        // span from the start on.
        const auto showSpan = [&] (double s0, double s1)
        {
            // True means carry on with the next span; false means a limit was reached.
            if (! (s1 > fromSamples) || ! (s0 < toSamples))
                return true;
            for (auto w = juce::jmax (std::floor ((fromSamples - s0) / pass), 0.0); s0 + w * pass < juce::jmin (s1, toSamples); ++w)
            {
                if (++steps > maxPreviewSteps)
                    return false;
                for (const auto& n : notes)
                {
                    const auto f = s0 + w * pass + (double) midiOffset (p, n.start);
                    // Leaving the loop at the first note that is too late relies on the notes
                    // being in order of start.
                    if (f > toSamples || f >= s1)
                        break;
                    const auto g = (double) juce::jmax ((int64) 1, midiOffset (p, n.length));
                    // A note that began before the range but reaches into it is kept.
                    if (fromSamples > f + g)
                        continue;
                    if (! add (f, g, levelOf (n.velocity)))
                        return false;
                }
            }
            return true;
        };

        const auto hasArrangement = ! (p.arrangeEnterMeasure <= 1 && p.arrangeLengthMeasures == 0);
        if (! hasArrangement)
        {
            showSpan (0.0, unbounded);
            return;
        }

        // Positions count from 0 and measures from 1, so position 2.5 lies in measure 3.
        PlaySpans spans (p, (int64) std::floor (from) + 1, (int64) std::floor (to) + 1);
        PlaySpan span {};
        while (spans.next (span) && ++steps <= maxPreviewSteps)
        {
            const auto s0 = (double) (span.first - 1) * m;
            if (s0 >= toSamples)
                break;
            if (! showSpan (s0, span.open ? unbounded : (double) span.last * m))
                return;
        }
        return;
    }

    if (p.kind == PartKind::Drum && ! p.drumLanes.empty())
    {
        std::vector<int> keys;
        for (const auto& lane : p.drumLanes)
            keys.push_back (lane.key);
        std::sort (keys.begin(), keys.end());

        // At least one sample, as the step is a divisor below.
        const auto step = EngineMath::atLeast (drumStepLength (p), 1.0);
        const auto firstStep = std::floor (fromSamples / step);

        for (const auto& lane : p.drumLanes)
        {
            if (lane.muted || ! (lane.volume > 0.0f))
                continue;

            std::array<bool, DrumLane::maxSteps> pattern {};
            // Between 1 and maxSteps, which keeps the index inside the pattern and the divisor of
            // fmod above 0.
            const auto length = juce::jlimit (1, DrumLane::maxSteps, lane.euclidean ? lane.euclideanSteps : p.drumSteps);
            bool any = false;
            for (int i = 0; i < length; ++i)
            {
                pattern[(size_t) i] = lane.euclidean
                                          ? euclideanHit (lane.euclideanSteps, lane.euclideanPulses, lane.euclideanRotation, (std::uint64_t) i)
                                          : lane.velocities[(size_t) i] != 0;
                any = any || pattern[(size_t) i];
            }
            // The step loop below has no limit of its own, so a lane without hits would walk the
            // whole range for nothing.
            if (! any)
                continue;

            // The level is the rank of the lane's key: with keys 36, 38 and 42, key 38 gets 0.5.
            // Muted lanes keep their rank, so muting one does not move the others.
            const auto keyIndex = (int) (std::lower_bound (keys.begin(), keys.end(), lane.key) - keys.begin());
            const auto level = keys.size() == 1 ? 0.5f : (float) keyIndex / (float) (keys.size() - 1);

            // Steps are counted from the start of the piece, so the pattern keeps its place
            // wherever the range begins: step 18 of a 16-step lane reads entry 2.
            for (auto w = firstStep; w * step < toSamples; ++w)
                if (pattern[(size_t) std::fmod (w, (double) length)] && ! add (w * step, 0.8 * step, level))
                    return;
        }
    }
}
