#include "sampler/effects/ReverbUnit.h"

#include "common/HotLoops.h"

#include "sampler/effects/EffectMath.h"
#include "sampler/effects/PhaseSine.h"
#include "sampler/effects/RingLine.h"
#include "sampler/effects/SampleLoops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double combSeconds = 0.25;
constexpr double allpassSeconds = 0.035;
constexpr double roomSizeRampSeconds = 0.15;
constexpr double freezeRampSeconds = 0.06;
constexpr float frozenFeedback = 0.995f;
constexpr float maxFeedback = 0.995f;

int bufferSamples (double seconds, double sampleRate)
{
    const auto n = (int) std::lround (seconds * sampleRate);
    return n < 5 ? 4 : n;
}

// Splits a fixed delay into whole samples and the fraction, within the limits of a ring's reads.
void splitDelay (float delay, int size, int& whole, float& frac)
{
    const auto d = juce::jlimit (1.0f, (float) (size - 2), delay);
    whole = (int) d;
    frac = d - (float) whole;
}

// The end of a run of both sides: each wet sum through the soft clip, 2 tanh (s / 2), mixed with
// its dry side, left into left and right over its wet sum; returns the largest magnitude among the
// sums and peak. A run whose sums all stay where tanh is its rational form skips the exponential.
[[gnu::noinline]] VESK_HOT_LOOP float mixWetSides (float* __restrict left, const float* __restrict wetL, float* __restrict right,
                                                   const float* __restrict dryR, float dryShare, float wetShare, float peak, int n)
{
    const auto runPeak = EffectMath::largestMagnitude (right, EffectMath::largestMagnitude (wetL, 0.0f, n), n);

    EffectMath::withTanhFor (0.5f * runPeak, [&] (auto&& curve)
    {
        forEachInEights (n, [&] (int i)
        {
            left[i] = dryShare * left[i] + wetShare * (2.0f * curve (0.5f * wetL[i]));
            right[i] = dryShare * dryR[i] + wetShare * (2.0f * curve (0.5f * right[i]));
        });
    });

    return std::max (peak, runPeak);
}
} // namespace

const ReverbUnit::Table& ReverbUnit::tableForType (int type)
{
    static const Table roomTable { { 29.3f, 34.1f, 37.9f, 41.3f, 0.0f, 0.0f }, 4, 0.55f,
                                   { 6.5f, 3.8f, 1.7f }, 3, 0.0f, 0.0f, 0.0f };
    static const Table hallTable { { 45.3f, 52.7f, 60.5f, 67.9f, 74.1f, 81.3f }, 6, 0.84f,
                                   { 12.0f, 8.9f, 6.3f }, 3, 0.0f, 0.0f, 0.0f };
    static const Table cathedralTable { { 69.7f, 82.9f, 95.3f, 107.1f, 118.5f, 130.9f }, 6, 0.6f,
                                        { 21.0f, 16.0f, 11.5f }, 3, 0.15f, 0.35f, 0.83f };

    switch (type)
    {
        case hall:      return hallTable;
        case cathedral: return cathedralTable;
        default:        return roomTable;
    }
}

void ReverbUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepared.store (true);

    const auto combSize = bufferSamples (combSeconds, sampleRate);
    const auto allpassSize = bufferSamples (allpassSeconds, sampleRate);

    // Every ring is rewritten within the longest one's length.
    silentAfter = std::max (combSize, allpassSize);

    for (auto* bank : { &mainBank, &frozenBank })
    {
        for (auto& channel : *bank)
        {
            for (auto& comb : channel.combs)
            {
                comb.ring.setSize (combSize);
                comb.level = 1.0f;
                comb.filterState = 0.0f;
            }

            for (auto& allpass : channel.allpasses)
            {
                allpass.ring.setSize (allpassSize);
                allpass.delay = std::min (allpass.delay, (float) (allpassSize - 2));
            }
        }
    }

    frozenBankActive = false;
    resetRequested.store (false);
    captureRequested.store (false);

    roomSize.reset ((int) std::floor (roomSizeRampSeconds * sampleRate + 1.0e-6));
    roomSize.setCurrentAndTargetValue (0.5f);
    roomSizeTarget.store (0.5f);
    freezeAmount.reset ((int) std::floor (freezeRampSeconds * sampleRate + 1.0e-6));
    freezeAmount.setCurrentAndTargetValue (0.0f);
    freezeTarget.store (0.0f);

    // The rings' lengths first: the delay times are kept within them.
    blockType = getType();
    reset();
    updateFeedback();
    updateDelayTimes (0.5f);
}

void ReverbUnit::reset()
{
    quietSamples = silentAfter;

    // The delays are kept within the rings' lengths, which may change here: work them out anew.
    timesRoomSize = -1.0f;

    // The longest delay a ring of the type can be asked for: the largest room, the wider side,
    // the modulation and the interpolation's two samples. A type change always resets.
    const auto& table = tableForType (getType());
    const auto modulationSamples = (double) table.modulationDepthMs * 0.001 * sampleRate;
    auto ringLength = [this, modulationSamples] (float ms, const RingLine& ring)
    {
        const auto longest = (double) ms * 0.001 * sampleRate * 1.5 * 1.0075 + modulationSamples + 3.0;
        return juce::jlimit (4, ring.capacity(), (int) std::ceil (longest));
    };

    for (auto& channel : mainBank)
    {
        for (size_t k = 0; k < channel.combs.size(); ++k)
        {
            auto& comb = channel.combs[k];
            comb.ring.setLength ((int) k < table.combsUsed ? ringLength (table.combMs[k], comb.ring) : comb.ring.capacity());
            comb.filterState = 0.0f;
            comb.level = 1.0f;
        }

        for (size_t k = 0; k < channel.allpasses.size(); ++k)
        {
            auto& allpass = channel.allpasses[k];
            allpass.ring.setLength ((int) k < table.allpassesUsed ? ringLength (table.allpassMs[k], allpass.ring)
                                                                  : allpass.ring.capacity());
        }
    }
}

void ReverbUnit::copyBank (const Bank& from, Bank& to)
{
    // Element by element into rings of the same size, so the copy never allocates.
    for (size_t ch = 0; ch < from.size(); ++ch)
    {
        for (size_t k = 0; k < from[ch].combs.size(); ++k)
        {
            const auto& src = from[ch].combs[k];
            auto& dst = to[ch].combs[k];
            dst.ring.copyFrom (src.ring);
            dst.delay = src.delay;
            dst.feedback = src.feedback;
            dst.damping = src.damping;
            dst.filterState = src.filterState;
            dst.level = src.level;
        }

        for (size_t k = 0; k < from[ch].allpasses.size(); ++k)
        {
            const auto& src = from[ch].allpasses[k];
            auto& dst = to[ch].allpasses[k];
            dst.ring.copyFrom (src.ring);
            dst.delay = src.delay;
            dst.gain = src.gain;
        }
    }
}

void ReverbUnit::setParameters (bool shouldBeEnabled, int newType, float newRoomSize, float newDamping,
                                float newMix, bool shouldBeSharp, bool shouldFreeze)
{
    const bool isReady = prepared.load();
    bool needsReset = false;

    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled && isReady)
        needsReset = true;

    if (type.exchange (newType) != newType && isReady)
        needsReset = true;

    // Before prepare the room size is ignored: prepare starts it at 0.5.
    if (isReady)
        roomSizeTarget.store (EffectMath::clampSetting (newRoomSize, 0.0f, 1.0f), std::memory_order_relaxed);

    damping.store (EffectMath::clampSetting (newDamping, 0.0f, 1.0f), std::memory_order_relaxed);
    mix.store (EffectMath::clampSetting (newMix, 0.0f, 1.0f), std::memory_order_relaxed);

    if (sharp.exchange (shouldBeSharp) != shouldBeSharp && isReady)
        needsReset = true;

    const bool wasFrozen = freeze.exchange (shouldFreeze);

    if (isReady)
    {
        freezeTarget.store (shouldFreeze ? 1.0f : 0.0f, std::memory_order_relaxed);

        if (shouldFreeze && ! wasFrozen)
            captureRequested.store (true, std::memory_order_release);
    }

    if (needsReset)
        resetRequested.store (true, std::memory_order_release);
}

void ReverbUnit::applyPendingChanges()
{
    // A reset requested together with a capture happens first, as it does within one call of
    // the setter.
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false, std::memory_order_acquire))
        reset();

    if (captureRequested.load (std::memory_order_relaxed) && captureRequested.exchange (false, std::memory_order_acquire))
    {
        copyBank (mainBank, frozenBank);
        frozenBankActive = true;
        reset();
    }

    roomSize.setTargetValue (roomSizeTarget.load (std::memory_order_relaxed));
    freezeAmount.setTargetValue (freezeTarget.load (std::memory_order_relaxed));
}

void ReverbUnit::updateFeedback()
{
    const auto& table = tableForType (blockType);
    const auto r = roomSize.getCurrentValue();
    const auto fb = juce::jlimit (0.0f, maxFeedback, (r - 0.5f) * 0.12f + table.baseFeedback);
    const auto dampingFloor = table.dampingBoost * juce::jlimit (0.0f, 1.0f, 1.0f - r / 0.3f) + 0.05f;
    const auto combDamping = std::max (getDamping(), dampingFloor);
    const auto allpassGain = isSharp() ? 0.2f : 0.5f;

    for (auto& channel : mainBank)
    {
        for (int k = 0; k < maxCombs; ++k)
        {
            auto& comb = channel.combs[(size_t) k];
            comb.feedback = k < table.combsUsed ? fb : 0.0f;
            if (k < table.combsUsed)
                comb.damping = combDamping;
        }

        for (int k = 0; k < maxAllpasses; ++k)
            channel.allpasses[(size_t) k].gain = k < table.allpassesUsed ? allpassGain : 0.0f;
    }

    lfoRate = table.modulationRateHz;
    lfoDepth = (float) (table.modulationDepthMs * 0.001 * sampleRate);
    inputGain = juce::jlimit (0.1f, 1.0f, (1.0f - fb) * 3.0f);
    makeupGain = 1.0f / std::sqrt (juce::jlimit (0.1f, 1.0f, (1.0f - table.baseFeedback) * 3.0f));

    lastFeedback.store (fb, std::memory_order_relaxed);
    lastInputGain.store (inputGain, std::memory_order_relaxed);
    lastMakeupGain.store (makeupGain, std::memory_order_relaxed);
    lastRoomSize.store (r, std::memory_order_relaxed);
}

void ReverbUnit::updateDelayTimes (float r)
{
    if (r == timesRoomSize && blockType == timesType && sampleRate == timesSampleRate)
        return;

    timesRoomSize = r;
    timesType = blockType;
    timesSampleRate = sampleRate;

    const auto& table = tableForType (blockType);
    const auto scale = (double) r + 0.5;

    for (int k = 0; k < table.combsUsed; ++k)
    {
        const auto samples = table.combMs[(size_t) k] * 0.001 * sampleRate * scale;
        mainBank[0].combs[(size_t) k].delay = (float) (samples * 0.9925);
        mainBank[1].combs[(size_t) k].delay = (float) (samples * 1.0075);
    }

    for (int k = 0; k < table.allpassesUsed; ++k)
    {
        for (auto& channel : mainBank)
        {
            auto& allpass = channel.allpasses[(size_t) k];
            const auto c = (float) (table.allpassMs[(size_t) k] * 0.001 * sampleRate * scale);
            allpass.delay = c < 1.0f ? 1.0f : std::min (c, (float) allpass.ring.size() - 2.0f);
        }
    }
}

VESK_HOT_LOOP float ReverbUnit::processSample (Bank& bank, int ch, float x, float a, bool advanceModulation)
{
    auto& channel = bank[(size_t) ch];
    const auto mod = lfoDepth > 0.0f ? phaseSine (lfoPhase[(size_t) ch]) * lfoDepth : 0.0f;

    float sum = 0.0f;
    int count = 0;

    for (auto& comb : channel.combs)
    {
        const auto f = comb.feedback;
        if (! (f > 0.0f))
            continue;

        const auto d = juce::jlimit (1.0f, (float) (comb.ring.size() - 2), comb.delay + mod);
        const auto v = comb.ring.readFromEarlier (d);

        comb.filterState = comb.damping * comb.filterState + (1.0f - comb.damping) * v;
        const auto o = comb.filterState * (f + (frozenFeedback - f) * a);

        // Level guard: pulls the recirculating sample back fast when it exceeds 1, and lets go
        // slowly, so even a frozen comb at 0.995 stays bounded.
        const auto magnitude = std::abs (o);
        const auto t = magnitude > 1.0f ? 1.0f / magnitude : 1.0f;
        const auto k = t < comb.level ? 0.9f : 0.9995f;
        comb.level = comb.level * k + t * (1.0f - k);

        const auto w = comb.level * o + x * inputGain;
        if (comb.ring.write (w))
            wroteSound = true;

        sum += v;
        ++count;
    }

    auto y = count > 0 ? sum * makeupGain / (float) count : 0.0f;

    for (auto& allpass : channel.allpasses)
    {
        const auto g = allpass.gain;
        if (! (g > 0.0f))
            continue;

        // Within the ring whatever the delay: a frozen bank keeps the delays it was captured with.
        const auto v = allpass.ring.readFromEarlier (juce::jlimit (1.0f, (float) (allpass.ring.size() - 2), allpass.delay));
        const auto w = y + g * v;
        if (allpass.ring.write (w))
            wroteSound = true;
        y = v - y;
    }

    if (advanceModulation && lfoRate > 0.0f)
        lfoPhase[(size_t) ch] = EffectMath::advancePhase (lfoPhase[(size_t) ch], (float) (lfoRate / sampleRate));

    return y;
}

VESK_HOT_LOOP void ReverbUnit::process (float* const* channels, int numChannels, int numSamples)
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared() || numChannels < 1)
        return;

    blockType = getType();
    updateFeedback();

    const auto mixNow = getMix();
    float blockPeak = 0.0f;
    wroteSound = false;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);

        if (roomSize.isSmoothing())
            processChunkSampleBySample (channels, numChannels, start, n, mixNow, blockPeak);
        else
            processChunkInBlockForm (channels, numChannels, start, n, mixNow, blockPeak);
    }

    quietSamples = wroteSound ? 0 : std::min (quietSamples + numSamples, silentAfter);
    peak.store (blockPeak, std::memory_order_relaxed);
}

bool ReverbUnit::isSilent() const noexcept
{
    return ! isEnabled() || ! isPrepared() || (! frozenBankActive && quietSamples >= silentAfter);
}

void ReverbUnit::skipSilentBlock (int numSamples) noexcept
{
    applyPendingChanges();

    if (! isEnabled() || ! isPrepared())
        return;

    // What a block of silence would do besides writing silence: the glides and the modulation
    // move on and the settings are taken.
    blockType = getType();
    updateFeedback();
    roomSize.skip (numSamples);
    freezeAmount.skip (numSamples);
    updateDelayTimes (roomSize.getCurrentValue());

    if (lfoRate > 0.0f)
        for (auto& phase : lfoPhase)
            for (int i = 0; i < numSamples; ++i)
                phase = EffectMath::advancePhase (phase, (float) (lfoRate / sampleRate));

    quietSamples = std::min (quietSamples + numSamples, silentAfter);
    peak.store (0.0f, std::memory_order_relaxed);
}

VESK_HOT_LOOP void ReverbUnit::processChunkSampleBySample (float* const* channels, int numChannels, int start, int n,
                                             float mixNow, float& blockPeak)
{
    for (int i = start; i < start + n; ++i)
    {
        updateDelayTimes (roomSize.getNextValue());
        const auto a = freezeAmount.getNextValue();

        const auto inL = channels[0][i];
        const auto inR = numChannels > 1 ? channels[1][i] : inL;

        auto sL = processSample (mainBank, 0, inL, 0.0f, true);
        auto sR = processSample (mainBank, 1, inR, 0.0f, true);

        if (frozenBankActive)
        {
            sL += processSample (frozenBank, 0, 0.0f, a, false);
            sR += processSample (frozenBank, 1, 0.0f, a, false);
        }

        const auto wetL = 2.0f * EffectMath::tanh (0.5f * sL);
        const auto wetR = 2.0f * EffectMath::tanh (0.5f * sR);
        blockPeak = std::max ({ blockPeak, std::abs (sL), std::abs (sR) });

        channels[0][i] = (1.0f - mixNow) * inL + mixNow * wetL;

        for (int j = 1; j < numChannels; ++j)
            channels[j][i] = (1.0f - mixNow) * inR + mixNow * wetR;
    }
}

VESK_HOT_LOOP void ReverbUnit::processChunkInBlockForm (float* const* channels, int numChannels, int start, int n,
                                          float mixNow, float& blockPeak)
{
    // The room size holds still for this run: one delay computation covers it.
    updateDelayTimes (roomSize.getNextValue());
    roomSize.skip (n - 1);

    // Only a frozen bank reads the freeze amounts; without one the glide just moves on.
    if (frozenBankActive)
        for (int i = 0; i < n; ++i)
            scratchFreeze[(size_t) i] = freezeAmount.getNextValue();
    else
        freezeAmount.skip (n);

    // The comb modulation of each side, sample by sample as the main bank advances it; the frozen
    // bank reads the phase after that advance, one entry later. Without depth only the phase moves.
    const bool modulated = lfoDepth > 0.0f;

    // The phases of both sides side by side, then their sines in a loop of their own.
    if (lfoRate > 0.0f)
        EffectMath::fillPhaseRuns (lfoPhase[0], lfoPhase[1], (float) (lfoRate / sampleRate), scratchModLeft.data(),
                                   scratchModRight.data(), n);

    for (int side = 0; side < 2 && modulated; ++side)
    {
        auto& mod = side == 0 ? scratchModLeft : scratchModRight;
        const auto phase = lfoPhase[(size_t) side];

        if (! (lfoRate > 0.0f))
            std::fill_n (mod.data(), n, phase);
        mod[(size_t) n] = phase;

        for (int i = 0; i <= n; ++i)
            mod[(size_t) i] = phaseSine (mod[(size_t) i]) * lfoDepth;
    }

    const float* inL = channels[0] + start;
    const float* inR = (numChannels > 1 ? channels[1] : channels[0]) + start;

    const auto* modL = modulated ? scratchModLeft.data() : nullptr;
    const auto* modR = modulated ? scratchModRight.data() : nullptr;
    runSides ({ SideRun { &mainBank[0], inL, modL, scratchLeft.data() }, SideRun { &mainBank[1], inR, modR, scratchRight.data() } },
              nullptr, n);

    if (frozenBankActive)
    {
        // The frozen bank reads the phase after the main bank's advance, one entry later.
        auto& frozenR = scratchFrozenRight;
        runSides ({ SideRun { &frozenBank[0], scratchZero.data(), modulated ? modL + 1 : nullptr, scratchFrozen.data() },
                    SideRun { &frozenBank[1], scratchZero.data(), modulated ? modR + 1 : nullptr, frozenR.data() } },
                  scratchFreeze.data(), n);

        for (int i = 0; i < n; ++i)
        {
            scratchLeft[(size_t) i] += scratchFrozen[(size_t) i];
            scratchRight[(size_t) i] += frozenR[(size_t) i];
        }
    }

    // The dry side of every channel from the second on is the right input, read before the
    // second channel is overwritten; a mono buffer has no right side to mix.
    auto* outL = channels[0] + start;
    const auto* dryR = numChannels > 1 ? channels[1] + start : scratchZero.data();
    blockPeak = mixWetSides (outL, scratchLeft.data(), scratchRight.data(), dryR, 1.0f - mixNow, mixNow, blockPeak, n);

    for (int j = 1; j < numChannels; ++j)
        std::copy_n (scratchRight.data(), n, channels[j] + start);
}

namespace
{
using CombValues = std::array<float, 2 * ReverbUnit::maxCombs>;

// The comb reads of one side summed into out in the order of the combs: four rows, then pairs,
// then single rows, each a plain loop over restricted pointers, which vectorises.
[[gnu::noinline]] VESK_HOT_LOOP void sumFour (const float* __restrict r0, const float* __restrict r1, const float* __restrict r2,
                                              const float* __restrict r3, float* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = ((r0[i] + r1[i]) + r2[i]) + r3[i];
}

[[gnu::noinline]] VESK_HOT_LOOP void addTwo (const float* __restrict r0, const float* __restrict r1, float* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = (out[i] + r0[i]) + r1[i];
}

[[gnu::noinline]] VESK_HOT_LOOP void addOne (const float* __restrict r, float* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] += r[i];
}

void sumRows (float* const* rows, int count, float* out, int n)
{
    if (count <= 0)
        return;

    int k = 0;
    if (count >= 4)
    {
        sumFour (rows[0], rows[1], rows[2], rows[3], out, n);
        k = 4;
    }
    else
    {
        std::fill_n (out, n, 0.0f);
    }

    for (; k + 2 <= count; k += 2)
        addTwo (rows[k], rows[k + 1], out, n);

    for (; k < count; ++k)
        addOne (rows[k], out, n);
}

// The damping low-pass of each comb over its reads in place, s = d s + (1 - d) v: two rows at a
// time, so that their carried states overlap.
VESK_HOT_LOOP void filterCombs (const CombValues& damping, CombValues& state, float* const* io, int count, int n)
{
    int k = 0;
    for (; k + 2 <= count; k += 2)
    {
        const auto d0 = damping[(size_t) k], d1 = damping[(size_t) k + 1];
        OnePole::runTwo (d0, 1.0f - d0, state[(size_t) k], io[k], io[k], d1, 1.0f - d1, state[(size_t) k + 1], io[k + 1], io[k + 1], n);
    }

    if (k < count)
    {
        const auto d = damping[(size_t) k];
        state[(size_t) k] = OnePole::runOne (d, 1.0f - d, state[(size_t) k], io[k], io[k], n);
    }
}

} // namespace

VESK_HOT_LOOP void ReverbUnit::feedCombBack (Comb& comb, const float* filtered, const float* input, const float* freezeAmounts,
                               float* scratch, int m)
{
    const auto f = comb.feedback;
    const auto gain = inputGain;

    // With the guard at rest the run goes into the ring as it is worked out; only if a sample
    // of it overloads is it taken back and written again through the guard below.
    if (comb.level >= 0.999999f)
    {
        const auto mark = comb.ring.mark();
        int overloads = 0;
        auto fed = [&] (float o, float x)
        {
            overloads |= std::abs (o) > 1.0f ? 1 : 0;
            return o + x * gain;
        };

        const auto loud = freezeAmounts == nullptr
            ? comb.ring.writeRunOf (m, [&] (int i) { return fed (filtered[i] * f, input[i]); })
            : comb.ring.writeRunOf (m, [&] (int i) { return fed (filtered[i] * (f + (frozenFeedback - f) * freezeAmounts[i]), input[i]); });

        if (overloads == 0)
        {
            comb.level = 1.0f;
            if (loud)
                wroteSound = true;
            return;
        }

        comb.ring.rewindTo (mark);
    }

    auto* o = scratch;
    if (freezeAmounts == nullptr)
        for (int i = 0; i < m; ++i)
            o[i] = filtered[i] * f;
    else
        for (int i = 0; i < m; ++i)
            o[i] = filtered[i] * (f + (frozenFeedback - f) * freezeAmounts[i]);

    auto level = comb.level;

    // Level guard: pulls the recirculating sample back fast when it exceeds 1, and lets go
    // slowly, so even a frozen comb at 0.995 stays bounded.
    for (int i = 0; i < m; ++i)
    {
        const auto magnitude = std::abs (o[i]);
        const auto t = magnitude > 1.0f ? 1.0f / magnitude : 1.0f;
        const auto k = t < level ? 0.9f : 0.9995f;
        level = level * k + t * (1.0f - k);
        o[i] = level * o[i] + input[i] * gain;
    }

    comb.level = level;
    if (comb.ring.writeRunOf (m, [&] (int i) { return o[i]; }))
        wroteSound = true;
}

VESK_HOT_LOOP void ReverbUnit::runSides (const std::array<SideRun, 2>& sides, const float* freezeAmounts, int n)
{
    constexpr int maxActive = 2 * maxCombs;
    std::array<Comb*, maxActive> active {};
    std::array<int, maxActive> whole {}, sideOf {};
    std::array<float, maxActive> frac {}, combDamping {}, state {};
    std::array<float*, maxActive> rows {};
    std::array<int, 2> combsOfSide {};
    int count = 0;
    int shortest = std::numeric_limits<int>::max();
    bool modulated = false;

    for (int side = 0; side < 2; ++side)
    {
        modulated = modulated || sides[(size_t) side].modulation != nullptr;

        for (auto& comb : sides[(size_t) side].channel->combs)
        {
            if (! (comb.feedback > 0.0f))
                continue;

            const auto k = (size_t) count++;
            active[k] = &comb;
            sideOf[k] = side;
            splitDelay (comb.delay, comb.ring.size(), whole[k], frac[k]);
            combDamping[k] = comb.damping;
            state[k] = comb.filterState;
            rows[k] = combRows[k].data();
            shortest = std::min (shortest, whole[k]);
            ++combsOfSide[(size_t) side];
        }
    }

    // A side without combs gives silence to its allpasses.
    for (int side = 0; side < 2; ++side)
        if (combsOfSide[(size_t) side] == 0)
            std::fill (sides[(size_t) side].out, sides[(size_t) side].out + n, 0.0f);

    // Runs no longer than the shortest comb delay, so every read of a run was written before it.
    // The modulation reaches at most lfoDepth samples nearer.
    if (modulated)
        shortest = std::max (1, shortest - (int) std::ceil (lfoDepth) - 1);

    for (int start = 0; start < n && count > 0;)
    {
        const auto m = std::min (n - start, shortest);

        for (size_t k = 0; k < (size_t) count; ++k)
        {
            const auto& comb = *active[k];
            const auto& side = sides[(size_t) sideOf[k]];

            if (side.modulation == nullptr)
            {
                comb.ring.readRunFromEarlier (whole[k], frac[k], rows[k], m);
            }
            else
            {
                const auto maxDelay = (float) (comb.ring.size() - 2);
                const auto* mod = side.modulation + start;
                comb.ring.readRunFromEarlier ([&] (int i) { return juce::jlimit (1.0f, maxDelay, comb.delay + mod[i]); },
                                              rows[k], m);
            }
        }

        // The active combs are listed by side, the first side's first.
        sumRows (rows.data(), combsOfSide[0], sides[0].out + start, m);
        sumRows (rows.data() + combsOfSide[0], combsOfSide[1], sides[1].out + start, m);

        filterCombs (combDamping, state, rows.data(), count, m);

        for (size_t k = 0; k < (size_t) count; ++k)
            feedCombBack (*active[k], rows[k], sides[(size_t) sideOf[k]].input + start,
                          freezeAmounts != nullptr ? freezeAmounts + start : nullptr, scratchFeedback.data(), m);

        start += m;
    }

    for (size_t k = 0; k < (size_t) count; ++k)
        active[k]->filterState = state[k];

    auto* v = combRows[0].data(); // the comb rows are free again

    for (int s = 0; s < 2; ++s)
    {
        auto* out = sides[(size_t) s].out;
        const auto combs = combsOfSide[(size_t) s];
        const auto scale = combs > 0 ? makeupGain / (float) combs : 0.0f;
        for (int i = 0; i < n; ++i)
            out[i] *= scale;

        for (auto& allpass : sides[(size_t) s].channel->allpasses)
        {
            const auto g = allpass.gain;
            if (! (g > 0.0f))
                continue;

            auto& ring = allpass.ring;
            int apWhole;
            float apFrac;
            splitDelay (allpass.delay, ring.size(), apWhole, apFrac);

            for (int start = 0; start < n;)
            {
                const auto m = std::min (n - start, apWhole);
                ring.readRunFromEarlier (apWhole, apFrac, v, m);

                auto* y = out + start;
                const auto loud = ring.writeRunOf (m, [&] (int i)
                {
                    const auto w = y[i] + g * v[i];
                    y[i] = v[i] - y[i];
                    return w;
                });
                if (loud)
                    wroteSound = true;
                start += m;
            }
        }
    }
}
