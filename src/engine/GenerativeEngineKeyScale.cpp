#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;
using EngineMath::mod12;

namespace
{
constexpr double tiny = 0.000001;

// The index of the first change at the measure and beat, or -1. A measure below 1 names none.
int findChange (const std::vector<KeyScaleChange>& changes, int measure, double beat)
{
    if (measure <= 0)
        return -1;
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i].measure == measure && std::abs (changes[i].beat - beat) < tiny)
            return (int) i;
    return -1;
}
} // namespace

//==================================================================================================
double GenerativeEngine::keyScaleSchedulePosition (int64 t, double& length) const
{
    length = 0.0;
    if (! tmpl.has_value())
        return 0.0;

    const auto& tp = *tmpl;
    const auto& changes = tp.keyScaleChanges;
    const auto measureLength = EngineMath::atLeast (beatsPerMeasure() * 60.0 / templateTempo() * sampleRate, 1.0);
    auto p = (double) juce::jmax ((int64) 0, t) / measureLength;

    if (changes.empty())
        return p;

    const auto at = [&] (int i) { return measurePosition (changes[(size_t) i].measure, changes[(size_t) i].beat); };
    const auto count = (int) changes.size();
    const auto last = at (count - 1);

    // The last change lasts as long as the one before it, unless the schedule has a length of its own.
    if (tp.keyScaleOuterDurationMeasures > tiny)
        length = last + tp.keyScaleOuterDurationMeasures;
    else if (count == 1)
        length = last + 1.0;
    else
        length = 2.0 * last - at (count - 2);

    if (tp.keyScaleScheduleEnd == 1 && length > tiny)
    {
        p = std::fmod (p, length);
        if (length - p <= 0.001)
            p = 0.0;
    }

    if (tp.keyScaleInnerLoopEnabled && count >= 2)
    {
        auto bodyEnd = findChange (changes, tp.keyScaleLoopBodyEndMeasure, tp.keyScaleLoopBodyEndBeat);
        if (bodyEnd < 0)
            bodyEnd = count - 1;
        auto firstPassEnd = findChange (changes, tp.keyScaleLoopFirstPassEndMeasure, tp.keyScaleLoopFirstPassEndBeat);
        if (firstPassEnd < 0)
            firstPassEnd = bodyEnd;

        if (bodyEnd >= 1 && firstPassEnd >= 1)
        {
            const auto firstPass = 2.0 * at (firstPassEnd) - at (firstPassEnd - 1);
            if (firstPass > tiny && p >= firstPass)
            {
                const auto loopBack = juce::jmax (0, findChange (changes, tp.keyScaleLoopBackToMeasure, tp.keyScaleLoopBackToBeat));
                const auto s = at (loopBack);
                const auto body = 2.0 * at (bodyEnd) - at (bodyEnd - 1) - s;
                if (body <= tiny)
                    return s;

                // After the repeats the schedule runs on from the plain position.
                const auto repeats = tp.keyScaleLoopRepeatCount;
                if (repeats > 0 && p >= (double) repeats * body + firstPass)
                    return p;
                return s + std::fmod (p - firstPass, body);
            }
        }
    }

    return p;
}

void GenerativeEngine::updateKeyScaleSchedule (int64 time)
{
    // Parts plan ahead of the block (leaders by up to four measures) and the block's own update
    // uses its start, so the times that arrive here go back and forth. The schedule only ever
    // moves forward: going back would undo a change and transpose the pending notes twice.
    time = juce::jmax (time, keyScaleScheduleTime);
    keyScaleScheduleTime = time;

    if (! tmpl.has_value() || ! tmpl->keyScaleScheduleEnabled || tmpl->keyScaleChanges.empty())
        return;

    double length = 0.0;
    const auto p = keyScaleSchedulePosition (time, length);

    if (tmpl->keyScaleScheduleEnd == 2 && p >= length)
        scheduleEnded = true;

    const auto& changes = tmpl->keyScaleChanges;
    for (int i = (int) changes.size() - 1; i >= 0; --i)
    {
        const auto& change = changes[(size_t) i];
        if (p + 0.001 >= measurePosition (change.measure, change.beat))
        {
            if (i != appliedChangeIndex)
            {
                setKeyScale (change.root, change.mode);
                appliedChangeIndex = i;
            }
            return;
        }
    }
}

bool GenerativeEngine::startsPastScheduleEnd (int part, int64 start) const
{
    if (! tmpl.has_value() || ! tmpl->keyScaleScheduleEnabled || tmpl->keyScaleScheduleEnd != 2
        || tmpl->keyScaleChanges.empty())
        return false;

    // No note starts whose attack would reach past the end of the piece.
    const auto attack = isPart (part) ? (double) tmpl->parts[(size_t) part].attack : 0.0;
    const auto reach = start + EngineMath::truncate ((attack + 0.05) * sampleRate);
    double length = 0.0;
    return keyScaleSchedulePosition (reach, length) >= length;
}

//==================================================================================================
void GenerativeEngine::writeKeyScale (GenerativeTemplate& t, int root, int mode)
{
    t.key = juce::jlimit (0, 11, root);

    if (mode != t.mode)
    {
        t.mode = mode;
        const auto rule = defaultScaleRule (mode);
        for (auto& p : t.parts)
            if (p.scaleRuleIsDefault)
                p.scaleRule = rule;
    }
}

void GenerativeEngine::setKeyScale (int root, int mode)
{
    if (! tmpl.has_value())
        return;

    auto& t = *tmpl;
    const int oldRoot = t.key, oldMode = t.mode;
    writeKeyScale (t, root, mode);

    if (t.key == oldRoot && mode == oldMode)
    {
        if (keyChangeCutCountdown > 0)
            --keyChangeCutCountdown;
        return;
    }

    for (auto& n : pendingNoteOns)
        n.note = transposeForKeyChange (n.note, n.part, oldRoot, oldMode, t.key, mode);

    if (keyChangeCutCountdown >= 1)
    {
        // Soon after a snapshot was applied, held notes that clash with the new scale end too.
        keyChangeCutCountdown = 0;
        const auto scale = defaultScaleRule (mode);
        for (auto& n : pendingNoteOffs)
            if (! n.suppressed && informsHarmony (n.part) && scale[(size_t) mod12 (n.note - t.key)] < 1)
                n.end = juce::jmin (n.end, position + 32);
    }
}

void GenerativeEngine::applyKeyScaleParameters (int root, int mode)
{
    // The host's key parameters are pushed before every block; only a change of them is a new
    // key. Otherwise the schedule's key stays in force and the call only counts as a quiet one.
    if (! isNewKeyParameters (root, mode))
    {
        if (keyChangeCutCountdown > 0)
            --keyChangeCutCountdown;
        return;
    }

    keyParameterRoot = root;
    keyParameterMode = mode;
    setKeyScale (root, mode);
}

int GenerativeEngine::transposeForKeyChange (int note, int part, int oldRoot, int oldMode, int newRoot, int newMode) const
{
    if (! tmpl.has_value() || part < 0 || part >= (int) tmpl->parts.size() || ! informsHarmony (part))
        return note;

    const auto& p = tmpl->parts[(size_t) part];
    const auto shift = mod12 (newRoot - oldRoot + 6) - 6; // -6..+5
    auto g = note + shift;

    if (p.kind == PartKind::Midi)
    {
        if (p.midiSnapToScale)
            g = snapToScale (g, newRoot, newMode);
        return juce::jlimit (0, 127, g);
    }

    if (newMode != oldMode)
    {
        // The nearest note the part's scale allows, upwards first.
        for (int d = 0; d <= 6; ++d)
        {
            if (p.scaleRule[(size_t) mod12 (g + d - newRoot)] > 0)
            {
                g += d;
                break;
            }
            if (d > 0 && p.scaleRule[(size_t) mod12 (g - d - newRoot)] > 0)
            {
                g -= d;
                break;
            }
        }
    }

    // Into the part's range by octaves, in 64 bits so that no range can overflow.
    int64 n = g;
    const int64 lo = p.pitchRangeLow, hi = p.pitchRangeHigh;
    if (n < lo)
        n += 12 * ((lo - n + 11) / 12);
    if (n > hi)
        n -= 12 * ((n - hi + 11) / 12);

    // Only MIDI notes can sound; a narrow range may leave the note outside it.
    return (int) juce::jlimit ((int64) 0, (int64) 127, n);
}

int GenerativeEngine::snapToScale (int note, int root, int mode)
{
    const auto scale = defaultScaleRule (mode);
    const auto allowed = [&] (int n) { return n >= 0 && n <= 127 && scale[(size_t) mod12 (n - root)] >= 1; };

    if (scale[(size_t) mod12 (note - root)] >= 1)
        return note;
    for (int d = 1; d <= 6; ++d)
    {
        if (allowed (note + d))
            return note + d;
        if (allowed (note - d))
            return note - d;
    }
    return note;
}

//==================================================================================================
void GenerativeEngine::setKeyScaleSchedule (KeyScaleList schedule)
{
    if (! tmpl.has_value())
        return;

    const auto notBelowZero = [] (double x) { return x >= 0.0 ? x : 0.0; };
    const auto atLeastOne = [] (int x) { return x < 1 ? 0 : x; };

    auto& s = schedule;
    sortKeyScaleChanges (s.changes);
    auto& t = *tmpl;
    t.keyScaleChanges = std::move (s.changes);
    t.keyScaleScheduleEnd = s.end;
    t.keyScaleScheduleEnabled = s.enabled;
    t.keyScaleInnerLoopEnabled = s.innerLoop;
    t.keyScaleLoopBackToMeasure = s.loopBackMeasure;
    t.keyScaleLoopBackToBeat = s.loopBackBeat;
    t.keyScaleLoopRepeatCount = atLeastOne (s.loopRepeat);
    t.keyScaleLoopBodyEndMeasure = atLeastOne (s.bodyEndMeasure);
    t.keyScaleLoopBodyEndBeat = notBelowZero (s.bodyEndBeat);
    t.keyScaleLoopFirstPassEndMeasure = atLeastOne (s.firstPassEndMeasure);
    t.keyScaleLoopFirstPassEndBeat = notBelowZero (s.firstPassEndBeat);
    t.keyScaleOuterDurationMeasures = notBelowZero (s.outerDuration);

    // The change in force is applied again at the next update.
    appliedChangeIndex = -1;
    scheduleEnded = false;
}
