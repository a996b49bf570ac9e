#include "SamplerVoiceGroup.h"

#include "VoiceSampleReads.h"

#include "common/HotLoops.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr int L = SamplerVoiceGroup::lanes;
static_assert (L == 8, "the sums over the lanes below are written out for eight");

// One value per lane. The compiler lowers each operation on these to one instruction on the wider
// registers, or two or four on the narrower ones.
using F8 = float __attribute__ ((vector_size (4 * L)));
using I8 = std::int32_t __attribute__ ((vector_size (4 * L)));
// Doubles in two halves: the compiler handles a vector twice a register's width poorly.
using D4 = double __attribute__ ((vector_size (4 * L)));
using I4 = std::int32_t __attribute__ ((vector_size (2 * L)));
using F4 = float __attribute__ ((vector_size (2 * L)));
constexpr int H = L / 2;

constexpr double never = std::numeric_limits<double>::infinity();

// What an empty or finished lane reads: silence, at index 0 for ever.
const std::uint8_t silence[8] {};
} // namespace

int SamplerVoiceGroup::laneFormat (const SamplerVoice& voice, int numSamples) noexcept
{
    const auto* sound = voice.currentSound;

    if (sound == nullptr || sound->numFrames < 1 || sound->audio == nullptr)
        return -1;

    if (voice.steadyRunLength (voice.makeBlockSource(), numSamples) < numSamples)
        return -1;

    const auto stereo = sound->numChannels >= 2 && ! sound->audio->right.empty();
    return (sound->is24Bit ? 2 : 0) + (stereo ? 1 : 0);
}

// The steps of SamplerVoice::renderSteady, each taken for all lanes at once. Only the reads of the
// audio go lane by lane, since every lane reads its own sound.
template <bool is24Bit, bool isStereoSource, bool stereoOutput>
VESK_ALWAYS_INLINE void SamplerVoiceGroup::renderLanes (const Entry* entries, int count, int startSample, int numSamples) noexcept
{
    SamplerVoice* voices[L];
    float* outL[L];
    float* outR[L];
    auto oneOutput = true;

    for (int l = 0; l < count; ++l)
    {
        voices[l] = entries[l].voice;
        outL[l] = entries[l].output->getWritePointer (0, startSample);
        outR[l] = stereoOutput ? entries[l].output->getWritePointer (1, startSample) : nullptr;
        oneOutput = oneOutput && entries[l].output == entries[0].output;
    }

    constexpr auto noEnd = std::numeric_limits<float>::infinity();

    D4 pos[2] {}, ratio[2] {}, loopStart[2] {};
    D4 dataEnd[2] { D4 {} + never, D4 {} + never };    // where a loop jumps back to its start: the data's end, or never
    D4 loopEnd[2] { D4 {} + never, D4 {} + never };    // a loop's end, or never
    I8 last {};
    F8 a1 = F8 {} + 1.0f, a2 {}, a3 {};
    F8 s1L {}, s2L {}, s1R {}, s2R {};
    F8 gainL {}, gainR {};
    F8 level {}, step {}, sign = F8 {} + 1.0f, bound = F8 {} + noEnd;
    const std::uint8_t* left[L];
    const std::uint8_t* right[L];
    bool ended[L] {};

    // A lane that reads silence and adds nothing.
    const auto clear = [&] (int l)
    {
        pos[l / H][l % H] = ratio[l / H][l % H] = loopStart[l / H][l % H] = 0.0;
        dataEnd[l / H][l % H] = loopEnd[l / H][l % H] = never;
        last[l] = 0;
        a1[l] = 1.0f;
        a2[l] = a3[l] = 0.0f;
        s1L[l] = s2L[l] = s1R[l] = s2R[l] = 0.0f;
        gainL[l] = gainR[l] = 0.0f;
        level[l] = step[l] = 0.0f;
        sign[l] = 1.0f;
        bound[l] = noEnd;
        left[l] = right[l] = silence;
    };

    const auto setRun = [&] (int l, const VoiceEnvelope::Run& run)
    {
        level[l] = run.value;
        step[l] = run.step;
        sign[l] = run.sign;
        bound[l] = run.bound;
    };

    for (int l = 0; l < L; ++l)
    {
        if (l >= count)
        {
            clear (l);
            continue;
        }

        const auto& v = *voices[l];
        const auto source = v.makeBlockSource();
        pos[l / H][l % H] = v.position;
        ratio[l / H][l % H] = v.pitchRatio;
        dataEnd[l / H][l % H] = source.loops ? source.framesD : never;
        loopEnd[l / H][l % H] = source.loops ? source.loopEnd : never;
        loopStart[l / H][l % H] = source.loopStart;
        last[l] = source.frames - 1;
        a1[l] = v.filter.a1;
        a2[l] = v.filter.a2;
        a3[l] = v.filter.a3;
        s1L[l] = v.filter.s1[0];
        s2L[l] = v.filter.s2[0];
        s1R[l] = v.filter.s1[1];
        s2R[l] = v.filter.s2[1];
        gainL[l] = v.zoneGainLeft * v.channelPanLeft * v.channelGain;
        gainR[l] = v.zoneGainRight * v.channelPanRight * v.channelGain;
        setRun (l, v.envelope.getRun());
        left[l] = source.left;
        right[l] = source.right;
    }

    F8 e = level;
    constexpr auto scale = VoiceSampleReads::fullScale<is24Bit>;

    // A stretch of samples at a time in three passes, each with few enough values to stay in
    // registers: the read positions of all lanes, then the reads lane by lane, then the
    // interpolation, envelope, filter and gains of all lanes.
    constexpr int stretch = 32;
    // Plain arrays for what goes lane by lane, so that a single value is read or written alone.
    alignas (32) std::int32_t index0[stretch][L], index1[stretch][L];
    alignas (32) std::int32_t rawL0[stretch][L], rawL1[stretch][L], rawR0[stretch][L], rawR1[stretch][L];
    alignas (32) float fraction[stretch][L];
    alignas (32) float mixedL[stretch][L], mixedR[stretch][L];

    const auto load = [] (const std::int32_t* values, F8& out)
    {
        I8 v;
        std::memcpy (&v, values, sizeof (v));
        out = __builtin_convertvector (v, F8);
    };

    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);

        // Each half's positions are a chain of sums, compares and choices from one sample to the
        // next; the two halves step side by side so that their chains overlap.
        I4 end[2] {};
        for (int h = 0; h < 2; ++h)
            for (int j = 0; j < H; ++j)
                end[h][j] = last[h * H + j];

        const auto positionStep = [&] (int h, D4& p, int k)
        {
            // A loop whose end lies past the data jumps back where the data ends.
            p = p >= dataEnd[h] ? loopStart[h] : p;
            const auto i0 = __builtin_convertvector (p, I4);
            auto i1 = i0 + 1;
            i1 = i1 < end[h] ? i1 : end[h];
            const auto t = __builtin_convertvector (p - __builtin_convertvector (i0, D4), F4);
            std::memcpy (index0[k] + h * H, &i0, sizeof (i0));
            std::memcpy (index1[k] + h * H, &i1, sizeof (i1));
            std::memcpy (fraction[k] + h * H, &t, sizeof (t));
            p += ratio[h];
            p = p >= loopEnd[h] ? p - loopEnd[h] + loopStart[h] : p;
        };

        auto p0 = pos[0], p1 = pos[1];
        for (int k = 0; k < n; ++k)
        {
            positionStep (0, p0, k);
            positionStep (1, p1, k);
        }
        pos[0] = p0;
        pos[1] = p1;

        for (int l = 0; l < L; ++l)
        {
            // An empty lane reads silence.
            if (l >= count)
            {
                if (done == 0)
                    for (int k = 0; k < stretch; ++k)
                        rawL0[k][l] = rawL1[k][l] = rawR0[k][l] = rawR1[k][l] = 0;

                continue;
            }

            const auto* lp = left[l];
            const auto* rp = right[l];

            for (int k = 0; k < n; ++k)
            {
                rawL0[k][l] = VoiceSampleReads::readWhole<is24Bit> (lp, index0[k][l]);
                rawL1[k][l] = VoiceSampleReads::readWhole<is24Bit> (lp, index1[k][l]);

                if constexpr (isStereoSource)
                {
                    rawR0[k][l] = VoiceSampleReads::readWhole<is24Bit> (rp, index0[k][l]);
                    rawR1[k][l] = VoiceSampleReads::readWhole<is24Bit> (rp, index1[k][l]);
                }
            }
        }

        for (int k = 0; k < n; ++k)
        {
            // The envelope adds its step until the sample on which a lane's stage ends.
            e = level + step;
            const auto stageEnds = sign * e >= bound;
            std::uint64_t anyEnds[L / 2];
            std::memcpy (anyEnds, &stageEnds, sizeof (anyEnds));
            auto some = anyEnds[0];

            for (int w = 1; w < L / 2; ++w)
                some |= anyEnds[w];

            if (some == 0)
            {
                level = e;
            }
            else
            {
                for (int l = 0; l < count; ++l)
                {
                    if (stageEnds[l] == 0)
                    {
                        level[l] = e[l];
                        continue;
                    }

                    auto& envelope = voices[l]->envelope;
                    envelope.setValue (level[l]);
                    e[l] = envelope.getNextSample();
                    setRun (l, envelope.getRun());
                    ended[l] = ! envelope.isActive();
                }
            }

            F8 t;
            std::memcpy (&t, fraction[k], sizeof (t));
            F8 l0, l1;
            load (rawL0[k], l0);
            load (rawL1[k], l1);
            l0 *= scale;
            const auto inL = l0 + (l1 * scale - l0) * t;
            auto v3 = inL - s2L;
            auto v1 = a1 * s1L + a2 * v3;
            const auto filteredL = s2L + a2 * s1L + a3 * v3;
            s1L = 2.0f * v1 - s1L;
            s2L = 2.0f * filteredL - s2L;
            auto filteredR = filteredL;

            if constexpr (isStereoSource)
            {
                F8 r0, r1;
                load (rawR0[k], r0);
                load (rawR1[k], r1);
                r0 *= scale;
                const auto inR = r0 + (r1 * scale - r0) * t;
                v3 = inR - s2R;
                v1 = a1 * s1R + a2 * v3;
                filteredR = s2R + a2 * s1R + a3 * v3;
                s1R = 2.0f * v1 - s1R;
                s2R = 2.0f * filteredR - s2R;
            }

            auto mixL = filteredL * gainL * e;
            const auto mixR = filteredR * gainR * e;

            if constexpr (! stereoOutput)
                mixL = (mixL + mixR) * 0.5f;

            std::memcpy (mixedL[k], &mixL, sizeof (mixL));

            if constexpr (stereoOutput)
                std::memcpy (mixedR[k], &mixR, sizeof (mixR));

            // A lane whose note ended adds nothing more: it reads silence from the next stretch
            // on, and its gains are 0 from now.
            if (some != 0)
                for (int l = 0; l < count; ++l)
                    if (ended[l] && left[l] != silence)
                        clear (l);
        }

        if (oneOutput)
        {
            // Half the lanes onto the other half until one is left.
            const auto sum = [] (const float* m)
            {
                return ((m[0] + m[4]) + (m[2] + m[6])) + ((m[1] + m[5]) + (m[3] + m[7]));
            };

            for (int k = 0; k < n; ++k)
            {
                outL[0][done + k] += sum (mixedL[k]);

                if constexpr (stereoOutput)
                    outR[0][done + k] += sum (mixedR[k]);
            }
        }
        else
        {
            for (int l = 0; l < count; ++l)
            {
                for (int k = 0; k < n; ++k)
                    outL[l][done + k] += mixedL[k][l];

                if constexpr (stereoOutput)
                    for (int k = 0; k < n; ++k)
                        outR[l][done + k] += mixedR[k][l];
            }
        }
    }

    for (int l = 0; l < count; ++l)
    {
        auto& v = *voices[l];

        if (ended[l])
        {
            v.endNote();
            continue;
        }

        v.envelope.setValue (e[l]);
        v.position = pos[l / H][l % H];
        v.filter.s1[0] = s1L[l];
        v.filter.s2[0] = s2L[l];
        v.filter.s1[1] = isStereoSource ? s1R[l] : s1L[l];
        v.filter.s2[1] = isStereoSource ? s2R[l] : s2L[l];
    }
}

// Marked here rather than on the template above: the compiler makes no processor-level copies of
// a template, so the lane loops are inlined into this one, which it copies.
VESK_HOT_LOOP void SamplerVoiceGroup::renderLanes (int kind, const Entry* entries, int count, int startSample, int numSamples) noexcept
{
    switch (kind)
    {
        case 0: renderLanes<false, false, false> (entries, count, startSample, numSamples); break;
        case 1: renderLanes<false, false, true> (entries, count, startSample, numSamples); break;
        case 2: renderLanes<false, true, false> (entries, count, startSample, numSamples); break;
        case 3: renderLanes<false, true, true> (entries, count, startSample, numSamples); break;
        case 4: renderLanes<true, false, false> (entries, count, startSample, numSamples); break;
        case 5: renderLanes<true, false, true> (entries, count, startSample, numSamples); break;
        case 6: renderLanes<true, true, false> (entries, count, startSample, numSamples); break;
        default: renderLanes<true, true, true> (entries, count, startSample, numSamples); break;
    }
}

int SamplerVoiceGroup::render (const Entry* entries, int count, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0;

    // Kinds: the four sample formats, each into buffers of one side or of two.
    Entry waiting[8][L];
    int waitingCount[8] {};
    auto inLanes = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto& entry = entries[i];
        const auto sides = entry.output->getNumChannels();
        const auto format = sides >= 1 ? laneFormat (*entry.voice, numSamples) : -1;

        if (format < 0)
        {
            entry.voice->renderNextBlock (*entry.output, startSample, numSamples);
            continue;
        }

        const auto kind = format * 2 + (sides >= 2 ? 1 : 0);
        waiting[kind][waitingCount[kind]++] = entry;

        if (waitingCount[kind] == L)
        {
            renderLanes (kind, waiting[kind], L, startSample, numSamples);
            waitingCount[kind] = 0;
            inLanes += L;
        }
    }

    for (int kind = 0; kind < 8; ++kind)
    {
        const auto n = waitingCount[kind];

        if (n >= fewestInLanes)
        {
            renderLanes (kind, waiting[kind], n, startSample, numSamples);
            inLanes += n;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                waiting[kind][i].voice->renderNextBlock (*waiting[kind][i].output, startSample, numSamples);
        }
    }

    return inLanes;
}
