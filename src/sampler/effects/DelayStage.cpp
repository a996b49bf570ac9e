#include "sampler/effects/DelayStage.h"

#include "common/HotLoops.h"

#include "sampler/effects/EffectMath.h"
#include "sampler/effects/PhaseSine.h"
#include "sampler/effects/SampleLoops.h"

#include <cmath>

namespace
{
constexpr double lineSeconds = 6.0;
constexpr float wowHz = 0.7f, wowMs = 0.35f;
constexpr float flutterHz = 5.5f, flutterMs = 0.12f;
constexpr float tapeFeedbackGain = 1.15f;
// The recirculating tone is saturated as tanh (1.6 x) / 1.6, taken as a product: the tanh's own
// division is already the slowest step of the loop that feeds the line.
constexpr float saturationScale = 1.0f / 1.6f;

// Digital repeats stay clean up to full scale; above it what goes round again bends toward
// 1.25, so that at full feedback the line cannot keep growing with every pass of its input.
constexpr float digitalKnee = 1.0f;
constexpr float digitalCeiling = 1.25f;

// The Digital repeat r as it goes back into the line: r itself up to the knee, then a curve that
// leaves the knee at slope 1 and never reaches the ceiling.
VESK_ALWAYS_INLINE float bendDigitalRepeat (float r)
{
    const auto a = std::abs (r);
    const auto over = a > digitalKnee ? a - digitalKnee : 0.0f;
    const auto bent = (a < digitalKnee ? a : digitalKnee) + over / (1.0f + over * (1.0f / (digitalCeiling - digitalKnee)));
    return std::copysign (bent, r);
}
} // namespace

float delayGlideSecondsForType (int type)
{
    switch (type)
    {
        case DelayStage::analog: return 0.12f;
        case DelayStage::tape:   return 0.5f;
        default:                 return 0.015f;
    }
}

juce::Range<float> delayTimeRangeForType (int type)
{
    switch (type)
    {
        case DelayStage::analog: return { 20.0f, 800.0f };
        case DelayStage::tape:   return { 50.0f, 1200.0f };
        default:                 return { 12.0f, 2000.0f };
    }
}

float DelayStage::playableTimeMs (float ms)
{
    if (EffectMath::isNonFinite (ms))
        return 0.0f;

    while (ms > maxPlayableMs)
        ms *= 0.5f;

    return ms;
}

DelayStage::DelayStage()
{
    flutterPhase[1] = 0.25f;
}

int DelayStage::rampSamplesForType (int t) const
{
    // The small allowance keeps a whole number of samples whole: 0.015f x 48000 is 719.99998.
    return (int) std::floor ((double) delayGlideSecondsForType (t) * sampleRate + 1.0e-3);
}

void DelayStage::restartState (float playableMs)
{
    tone = { 0.0f, 0.0f };
    wowPhase = { 0.0f, 0.0f };
    flutterPhase = { 0.0f, 0.25f };

    for (auto& s : timeSmoother)
        s.setCurrentAndTargetValue (playableMs);
}

void DelayStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepared.store (true);

    // One sample more than the longest delay: its interpolation reaches one sample further back.
    maxDelaySamples = (int) std::lround (lineSeconds * spec.sampleRate);
    lineChannels = (int) spec.numChannels;
    channelsProcessed = lineChannels;
    lines.resize ((size_t) lineChannels);
    for (auto& l : lines)
        l.setSize (maxDelaySamples + 1);

    for (auto& s : timeSmoother)
        s.reset (rampSamplesForType (getType()));

    clearRequested.store (false);
    glideChangeRequested.store (false);
    restartState (playableTimeMs (getTimeMs()));
}

void DelayStage::setParameters (bool shouldBeEnabled, int newType, float newTimeMs, float newFeedback, float newMix)
{
    const bool isReady = prepared.load();
    const bool enableChanged = enabled.exchange (shouldBeEnabled) != shouldBeEnabled;
    const bool typeChanged = type.exchange (newType) != newType;

    timeMs.exchange (newTimeMs);
    feedback.exchange (EffectMath::clampSetting (newFeedback, 0.0f, 1.0f));
    mix.exchange (newMix);

    // Raised after the values are stored, so the audio thread sees the new time when it acts.
    if (isReady && enableChanged)
        clearRequested.store (true, std::memory_order_release);
    if (isReady && typeChanged)
        glideChangeRequested.store (true, std::memory_order_release);
}

void DelayStage::applyPendingChanges()
{
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
    {
        for (auto& l : lines)
            l.clear();
        restartState (playableTimeMs (getTimeMs()));
    }

    if (glideChangeRequested.load (std::memory_order_relaxed)
        && glideChangeRequested.exchange (false, std::memory_order_acquire))
    {
        // Jumps to the current target and takes the new type's glide length.
        for (auto& s : timeSmoother)
            s.reset (rampSamplesForType (getType()));
    }
}

DelayStage::BlockSettings DelayStage::blockSettings() const
{
    BlockSettings b;
    const auto typeNow = getType();
    b.msToSamples = 0.001 * sampleRate;
    b.feedback = getFeedback();
    b.mix = getMix();
    b.wowIncrement = (float) (wowHz / sampleRate);
    b.flutterIncrement = (float) (flutterHz / sampleRate);
    b.isTape = typeNow == tape;
    b.isDigital = typeNow == digital;
    b.recirculationGain = b.isTape ? b.feedback * tapeFeedbackGain : b.feedback;
    return b;
}

namespace
{
struct SplitDelay
{
    int whole;
    float frac;
};

// The delay in samples of a time in ms, as a whole number of samples and a fraction. In double,
// so that whole-millisecond times land on whole samples (300 ms is 13230 samples at 44.1 kHz,
// not 13229.999). At least one sample: the line is read before this sample is written, so a
// shorter delay would reach back to the oldest sample the line holds, six seconds ago.
inline SplitDelay splitDelay (float t, double msToSamples, int maxDelaySamples)
{
    auto d = juce::jmax ((float) (EffectMath::clampSetting (t, 0.0f, DelayStage::maxDelayMs) * msToSamples), 1.0f);
    d = juce::jmin (d, (float) maxDelaySamples);
    const auto whole = (int) d;
    return { whole, d - (float) whole };
}

[[gnu::noinline]] VESK_HOT_LOOP void addScaled (const float* __restrict x, const float* __restrict wet, float gain, float* __restrict out, int n)
{
    forEachInEights (n, [&] (int i) { out[i] = x[i] + gain * wet[i]; });
}

// x plus the Digital repeats, those above full scale bent: for runs whose repeats reach it.
[[gnu::noinline]] VESK_HOT_LOOP void addBent (const float* __restrict x, const float* __restrict wet, float gain, float* __restrict out, int n)
{
    forEachInEights (n, [&] (int i) { out[i] = x[i] + bendDigitalRepeat (gain * wet[i]); });
}

// The one-pole low-pass of the recirculating signal, state = 0.35 state + 0.65 wet, eight samples
// at a time.
VESK_ALWAYS_INLINE float lowPass (const float* __restrict wet, float state, float* __restrict out, int n)
{
    return OnePole::runOne (0.35f, 0.65f, state, wet, out, n);
}

// The same for both sides of a pair, their recursions side by side.
VESK_ALWAYS_INLINE void lowPassPair (const float* __restrict wetL, const float* __restrict wetR, std::array<float, 2>& state,
                                     float* __restrict outL, float* __restrict outR, int n)
{
    OnePole::runTwo (0.35f, 0.65f, state[0], wetL, outL, 0.35f, 0.65f, state[1], wetR, outR, n);
}

// x plus the saturated tone: what an Analog or Tape line takes back in. Works in place on tone.
// Repeats quiet enough for tanh's rational form skip its exponential.
[[gnu::noinline]] VESK_HOT_LOOP void addSaturated (const float* __restrict x, float gain, float* __restrict tone, int n)
{
    EffectMath::withTanhFor (1.6f * EffectMath::largestMagnitude (tone, 0.0f, n), [&] (auto&& curve)
    {
        forEachInEights (n, [&] (int i) { tone[i] = x[i] + gain * (curve (1.6f * tone[i]) * saturationScale); });
    });
}
} // namespace

VESK_HOT_LOOP void DelayStage::process (float* const* channels, int numChannels, int numSamples)
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto b = blockSettings();
    const auto blockTimeMs = playableTimeMs (getTimeMs());
    channelsProcessed = juce::jmin (numChannels, lineChannels);

    int c = 0;
    if (channelsProcessed >= 2)
    {
        for (auto& smoother : timeSmoother)
            smoother.setTargetValue (blockTimeMs);
        processPair (channels[0], channels[1], numSamples, b);
        c = 2;
    }

    for (; c < channelsProcessed; ++c)
    {
        const auto side = (size_t) juce::jmin (c, 1);
        timeSmoother[side].setTargetValue (blockTimeMs);
        processChannel (channels[c], numSamples, lines[(size_t) c], side, b);
    }
}

// The block goes in runs no longer than the shortest delay they read at, so every read of a run
// lies before the run's first write: all its reads come first, then the tone filter, the
// recirculation, the writes and the mix, each a loop of its own that the compiler can vectorise.
// A run's length changes none of that arithmetic, so the two sides of a pair go in runs they both
// allow, and their tone filters, each a recursion, step side by side.
int DelayStage::longestRun (size_t side, int n, const BlockSettings& b) const
{
    const auto& smoother = timeSmoother[side];

    // A steady time: one delay for the whole block, read from contiguous stretches.
    if (! b.isTape && ! smoother.isSmoothing())
        return juce::jmin (n, splitDelay (smoother.getTargetValue(), b.msToSamples, maxDelaySamples).whole);

    const auto lowestMs = juce::jmin (smoother.getCurrentValue(), smoother.getTargetValue())
                          - (b.isTape ? wowMs + flutterMs : 0.0f);
    return juce::jlimit (1, n, (int) (lowestMs * b.msToSamples) - 2);
}

VESK_HOT_LOOP bool DelayStage::readWet (float* x, int n, RingLine& line, size_t side, const BlockSettings& b, float* wet)
{
    const auto& smoother = timeSmoother[side];

    if (! b.isTape && ! smoother.isSmoothing())
    {
        const auto d = splitDelay (smoother.getTargetValue(), b.msToSamples, maxDelaySamples);
        line.readRun (d.whole, d.frac, wet, n);
        return true;
    }

    if (fillVaryingDelays (n, side, b) < n)
    {
        // The float steps of a glide can land a little below the estimate; such a run is read
        // and written sample by sample.
        for (int i = 0; i < n; ++i)
        {
            const auto w = line.read (wholeRun[(size_t) i], fracRun[(size_t) i]);
            line.write (x[i] + recirculate (w, side, b));
            x[i] = (1.0f - b.mix) * x[i] + b.mix * w;
        }

        return false;
    }

    line.readRun (wholeRun.data(), fracRun.data(), wet, n);
    return true;
}

VESK_HOT_LOOP void DelayStage::processChannel (float* samples, int numSamples, RingLine& line, size_t side, const BlockSettings& b)
{
    for (int start = 0; start < numSamples;)
    {
        auto* x = samples + start;
        const auto n = longestRun (side, juce::jmin (numSamples - start, maxRun), b);

        if (readWet (x, n, line, side, b, wetRun[0].data()))
            finishRun (x, n, line, side, b, 0, false);

        start += n;
    }
}

VESK_HOT_LOOP void DelayStage::processPair (float* left, float* right, int numSamples, const BlockSettings& b)
{
    for (int start = 0; start < numSamples;)
    {
        const auto most = juce::jmin (numSamples - start, maxRun);
        const auto n = juce::jmin (longestRun (0, most, b), longestRun (1, most, b));

        const auto readL = readWet (left + start, n, lines[0], 0, b, wetRun[0].data());
        const auto readR = readWet (right + start, n, lines[1], 1, b, wetRun[1].data());

        const auto together = readL && readR && ! b.isDigital;
        if (together)
            lowPassPair (wetRun[0].data(), wetRun[1].data(), tone, writeRun[0].data(), writeRun[1].data(), n);

        if (readL)
            finishRun (left + start, n, lines[0], 0, b, 0, together);
        if (readR)
            finishRun (right + start, n, lines[1], 1, b, 1, together);

        start += n;
    }
}

namespace
{
// The tape's wow and flutter added to the times of a run, from their phases.
[[gnu::noinline]] VESK_HOT_LOOP void addWobble (float* __restrict timesMs, const float* __restrict wow, const float* __restrict flutter, int n)
{
    forEachInEights (n, [&] (int i) { timesMs[i] += wowMs * phaseSine (wow[i]) + flutterMs * phaseSine (flutter[i]); });
}

// The delays of a run of times; returns the shortest whole one.
[[gnu::noinline]] VESK_HOT_LOOP int splitDelays (const float* __restrict timesMs, double msToSamples, int maxDelaySamples,
                                   int* __restrict whole, float* __restrict frac, int n)
{
    auto shortest = maxDelaySamples;
    forEachInEights (n, [&] (int i)
    {
        const auto d = splitDelay (timesMs[i], msToSamples, maxDelaySamples);
        whole[i] = d.whole;
        frac[i] = d.frac;
        shortest = d.whole < shortest ? d.whole : shortest;
    });
    return shortest;
}
} // namespace

// Steps the glide and the tape's wow and flutter through the next numSamples samples and
// stores their delays; returns the shortest whole delay among them. The steps are sums sample by
// sample; the sines and the delays are computed for the run at once.
VESK_HOT_LOOP int DelayStage::fillVaryingDelays (int numSamples, size_t side, const BlockSettings& b)
{
    auto& smoother = timeSmoother[side];

    if (smoother.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            timeRun[(size_t) i] = smoother.getNextValue();
    else
        std::fill (timeRun.begin(), timeRun.begin() + numSamples, smoother.getTargetValue());

    if (b.isTape)
    {
        wowPhase[side] = EffectMath::fillPhaseRun (wowPhase[side], b.wowIncrement, wowRun.data(), numSamples);
        flutterPhase[side] = EffectMath::fillPhaseRun (flutterPhase[side], b.flutterIncrement, flutterRun.data(), numSamples);
        addWobble (timeRun.data(), wowRun.data(), flutterRun.data(), numSamples);
    }

    return splitDelays (timeRun.data(), b.msToSamples, maxDelaySamples, wholeRun.data(), fracRun.data(), numSamples);
}

float DelayStage::recirculate (float wet, size_t side, const BlockSettings& b)
{
    if (b.isDigital)
        return bendDigitalRepeat (b.feedback * wet);

    tone[side] = 0.35f * tone[side] + 0.65f * wet;
    return b.recirculationGain * (EffectMath::tanh (1.6f * tone[side]) * saturationScale);
}

// The rest of a run once its wet samples are in wetRun[run], and with filtered its tone filter's
// output already in writeRun[run].
VESK_HOT_LOOP void DelayStage::finishRun (float* x, int n, RingLine& line, size_t side, const BlockSettings& b, int run, bool filtered)
{
    const auto* wet = wetRun[(size_t) run].data();
    auto* write = writeRun[(size_t) run].data();

    if (b.isDigital)
    {
        if (b.feedback * EffectMath::largestMagnitude (wet, 0.0f, n) > digitalKnee)
            addBent (x, wet, b.feedback, write, n);
        else
            addScaled (x, wet, b.feedback, write, n);
    }
    else
    {
        // Analog and Tape darken what they feed back: a one-pole low-pass, then saturation.
        if (! filtered)
            tone[side] = lowPass (wet, tone[side], write, n);
        addSaturated (x, b.recirculationGain, write, n);
    }

    line.writeRun (write, n);
    mixInto (x, wet, 1.0f - b.mix, b.mix, n);
}

bool DelayStage::isSilent() const noexcept
{
    if (! isEnabled() || ! isPrepared())
        return true;

    for (const auto& l : lines)
        if (! l.isQuiet())
            return false;

    return true;
}

void DelayStage::skipSilentBlock (int numSamples) noexcept
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    const auto b = blockSettings();
    const auto blockTimeMs = playableTimeMs (getTimeMs());

    // The same steps process takes, so that the glide and the wobble come out exactly as they
    // would have.
    for (int c = 0; c < channelsProcessed; ++c)
    {
        const auto side = (size_t) juce::jmin (c, 1);
        auto& smoother = timeSmoother[side];
        smoother.setTargetValue (blockTimeMs);

        for (int i = 0; i < numSamples && smoother.isSmoothing(); ++i)
            smoother.getNextValue();

        if (b.isTape)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                wowPhase[side] = EffectMath::advancePhase (wowPhase[side], b.wowIncrement);
                flutterPhase[side] = EffectMath::advancePhase (flutterPhase[side], b.flutterIncrement);
            }
        }

        lines[(size_t) c].skipQuiet (numSamples);
    }
}
