#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;

// A part's arrangement: it enters at measure E, plays L measures, rests R, plays again, and so on.
// Entries (a measure that plays after one that does not) therefore lie at E + k (L + R) when it
// rests between stretches, and at E alone otherwise, so the queries below are worked out directly
// instead of by walking measure after measure.
namespace
{
struct Arrangement
{
    int64 enter = 1, length = 0, rest = 0;

    explicit Arrangement (const GenerativePart& p)
        : enter (p.arrangeEnterMeasure), length (p.arrangeLengthMeasures), rest (p.arrangeRestMeasures)
    {
    }

    bool exists() const noexcept { return ! (enter <= 1 && length == 0); }
    bool repeats() const noexcept { return length > 0 && rest >= 1; }
    int64 period() const noexcept { return length + rest; }

    bool playsIn (int64 measure) const noexcept
    {
        if (measure < enter)
            return false;
        if (length == 0)
            return true;
        auto d = measure - enter;
        if (rest >= 1)
            d %= period();
        return d < length;
    }

    // The latest entry at or before the measure, or none (below enter). Requires measure >= enter.
    int64 entryAtOrBefore (int64 measure) const noexcept
    {
        if (! repeats())
            return enter;
        return enter + (measure - enter) / period() * period();
    }
};

// Entries are searched over the measures that follow, as far as this, and never near the limit
// of a 32-bit measure count.
constexpr int64 entrySearchMeasures = 4096;
constexpr int64 lastSearchableMeasure = 2147483647LL - entrySearchMeasures - 1;
} // namespace

int64 GenerativeEngine::measureOf (int64 t) const
{
    return juce::jmax ((int64) 0, t) / measureSamples() + 1;
}

int64 GenerativeEngine::measureStart (int64 measure) const
{
    // Measures before the first one only come from odd arrangements; they begin at the start.
    return juce::jmax ((int64) 0, measure - 1) * measureSamples();
}

bool GenerativeEngine::isResting (int part, int64 t) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size())
        return false;

    const Arrangement a (tmpl->parts[(size_t) part]);
    return a.exists() && ! a.playsIn (measureOf (t));
}

int64 GenerativeEngine::nextEntryTime (int part, int64 t) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size())
        return -1;

    const Arrangement a (tmpl->parts[(size_t) part]);
    const auto m = measureOf (t);
    if (! a.exists() || m >= lastSearchableMeasure || a.length < 0)
        return -1;

    int64 entry = -1;
    if (a.enter > m)
        entry = a.enter;
    else if (a.repeats())
        entry = a.entryAtOrBefore (m) + a.period();

    if (entry < 0 || entry > m + entrySearchMeasures)
        return -1;
    return measureStart (entry);
}

int64 GenerativeEngine::currentEntryTime (int part, int64 t) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size())
        return -1;

    const Arrangement a (tmpl->parts[(size_t) part]);
    const auto m = measureOf (t);
    if (! a.exists() || ! a.playsIn (m))
        return -1;
    return measureStart (a.entryAtOrBefore (m));
}

int64 GenerativeEngine::lastEntryAtOrBefore (int part, int64 t) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size())
        return -1;

    const Arrangement a (tmpl->parts[(size_t) part]);
    const auto m = measureOf (t);
    if (! a.exists() || a.length < 0 || m < a.enter)
        return -1;
    return measureStart (a.entryAtOrBefore (m));
}

//==================================================================================================
void GenerativeEngine::seekToMeasure (int measure)
{
    reset();
    if (measure < 2 || ! tmpl.has_value())
        return;

    const auto& t = *tmpl;
    const auto start = EngineMath::truncate ((double) (measure - 1) * (double) measureSamples());
    position = blockStart = start;
    keyScaleScheduleTime = start;

    for (int i = 0; i < partCount(); ++i)
    {
        const auto& part = t.parts[(size_t) i];
        auto& state = playStates[(size_t) i];
        state.nextEventTime = start;

        if (part.kind == PartKind::Drum)
        {
            // The step the pattern would have reached by now, so that it goes on in phase.
            const auto step = EngineMath::atLeast (drumStepLength (part), 1.0);
            state.drumStep = (std::uint64_t) juce::jmax ((int64) 0, EngineMath::roundHalfEven ((double) start / step));
        }
        else if (part.kind == PartKind::Midi)
        {
            seekMidiPart (i, start);
        }
    }
}

void GenerativeEngine::seekMidiPart (int i, int64 start)
{
    if (i >= (int) midiSequences.size() || midiSequences[(size_t) i].notes.empty())
        return;

    const auto& part = tmpl->parts[(size_t) i];
    const auto& notes = midiSequences[(size_t) i].notes;
    auto& state = playStates[(size_t) i];
    const auto pass = midiPassLength (i);
    if (pass <= 0)
        return;

    // Passes run in whole pass lengths from the latest entry (or from the start).
    const auto entry = juce::jmax (lastEntryAtOrBefore (i, start), (int64) 0);
    state.midiPassPlays = true;
    state.midiCursor = 0;
    state.midiEntryTime = entry;
    state.midiLoopStart = start - (start - entry) % pass;
    state.nextEventTime = state.midiLoopStart + pass;

    for (size_t n = 0; n < notes.size(); ++n)
    {
        const auto time = state.midiLoopStart + midiOffset (part, notes[n].start);
        if (time >= start)
        {
            state.midiCursor = n;
            // A pass begins at its own start, where its alignment and its chance are decided,
            // not at the time of its first note.
            state.nextEventTime = n == 0 ? state.midiLoopStart : time;
            break;
        }
    }

    const auto next = nextEntryTime (i, start - 1);
    if (next >= start && next <= state.nextEventTime)
    {
        state.midiCursor = 0;
        state.midiLoopStart = state.midiEntryTime = state.nextEventTime = next;
    }
}
