#pragma once

#include "sampler/effects/SampleLoops.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// One channel of a delay line: a ring of samples written one after another and read back a
// fractional number of samples later with linear interpolation. The storage is sized in setSize,
// before the audio thread uses the line; everything else is free of allocation. A line may run
// over only the start of its storage (setLength), so that one allocated for the longest delay
// any setting needs stays compact in the cache while a setting needs less.
//
// The line also counts how many samples have been written since the last one above
// quietThreshold in magnitude, so that its owner can tell when nothing audible can come out of it.
class RingLine
{
public:
    static constexpr float quietThreshold = 1.0e-7f;

    // Holds the last numSamples writes (at least 2); empties the line.
    void setSize (int numSamples)
    {
        buffer.assign ((size_t) std::max (2, numSamples), 0.0f);
        length = (int) buffer.size();
        writePos = 0;
        sinceLoud = length;
    }

    // Runs over the first numSamples of the storage only, within 2 .. capacity(); empties the line.
    void setLength (int numSamples) noexcept
    {
        length = juce::jlimit (2, capacity(), numSamples);
        clear();
    }

    // Empties the whole storage, also beyond the length the line runs over.
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
        sinceLoud = length;
    }

    // Takes other's samples, length and position into this line's storage, which is at least as
    // large as other's length: nothing is allocated, so it may run on the audio thread.
    void copyFrom (const RingLine& other) noexcept
    {
        jassert (other.length <= capacity());
        length = std::min (other.length, capacity());
        std::copy_n (other.buffer.begin(), length, buffer.begin());
        writePos = std::min (other.writePos, length - 1);
        sinceLoud = other.sinceLoud;
    }

    int size() const noexcept { return length; }
    int capacity() const noexcept { return (int) buffer.size(); }

    // The whole storage in the order it lies in memory, not in the order it was written.
    const float* data() const noexcept { return buffer.data(); }

    // True once every sample the line holds was written at or below quietThreshold.
    bool isQuiet() const noexcept { return sinceLoud >= length; }

    // A NaN counts as loud: it must never let a line be taken for silent.
    static bool isLoud (float v) noexcept { return ! (std::abs (v) <= quietThreshold); }

    // The value `whole + frac` samples back from the next write, for 1 <= whole < size() and
    // 0 <= frac < 1: between the sample written `whole` writes ago and the one before it.
    float read (int whole, float frac) const noexcept
    {
        auto i1 = writePos - whole;
        if (i1 < 0)
            i1 += length;
        const auto i2 = i1 == 0 ? length - 1 : i1 - 1;
        const auto v1 = buffer[(size_t) i1];
        return v1 + frac * (buffer[(size_t) i2] - v1);
    }

    // Tells whether v was loud.
    bool write (float v) noexcept
    {
        buffer[(size_t) writePos] = v;
        if (++writePos == length)
            writePos = 0;
        const auto loud = isLoud (v);
        sinceLoud = loud ? 0 : std::min (sinceLoud + 1, length);
        return loud;
    }

    // What read (whole, frac) would give for each of the next num samples if they were written
    // one by one, for num <= whole: every read then lies before the first of those writes. The
    // loops run over contiguous stretches of the ring, so they vectorise.
    void readRun (int whole, float frac, float* out, int num) const noexcept
    {
        auto i = writePos - whole;
        if (i < 0)
            i += length;

        for (int k = 0; k < num;)
        {
            if (i == 0)
            {
                // The sample before the first one of the ring is its last one.
                const auto v1 = buffer[0];
                out[k++] = v1 + frac * (buffer[(size_t) length - 1] - v1);
                i = 1;
                continue;
            }

            const auto n = std::min (num - k, length - i);
            interpolate (buffer.data() + i, buffer.data() + i - 1, frac, out + k, n);

            k += n;
            i += n;
            if (i == length)
                i = 0;
        }
    }

    // Reads of the next num samples at whole[k] + frac[k] samples back, for whole[k] >= num.
    void readRun (const int* whole, const float* frac, float* out, int num) const noexcept
    {
        gatherInterpolated (buffer.data(), length, writePos, whole, frac, out, num);
    }

    // The reads below interpolate the other way round, from the earlier of the two samples toward
    // the later one. They give what the reads above give to within rounding, but round otherwise;
    // the reverb's rings are read these ways.

    // The value delay samples back from the next write, for 1 <= delay <= size() - 2, for a delay
    // that may change from one read to the next: the position it reaches is worked out in float
    // and split there.
    float readFromEarlier (float delay) const noexcept { return readAt (writePos, delay); }

    // What readFromEarlier (delayOf (k)) would give for each of the next num samples k if they
    // were written one by one, for delayOf (k) >= k + 1: every read then lies before the first of
    // those writes (or reaches the slot of the first with a weight of 0).
    template <typename Delay>
    void readRunFromEarlier (Delay&& delayOf, float* out, int num) const noexcept
    {
        auto w = writePos;
        for (int k = 0; k < num; ++k)
        {
            out[k] = readAt (w, delayOf (k));
            if (++w == length)
                w = 0;
        }
    }

    // A fixed delay of whole + frac samples (1 <= whole, whole + frac <= size() - 2, 0 <= frac < 1)
    // for each of the next num samples, num <= whole: between the sample whole + 1 writes back and
    // the one after it, 1 - frac of the way; for frac 0 the sample whole writes back itself.
    void readRunFromEarlier (int whole, float frac, float* out, int num) const noexcept
    {
        const auto t = 1.0f - frac;
        auto r = writePos - whole - (frac > 0.0f ? 1 : 0);
        while (r < 0)
            r += length;

        for (int k = 0; k < num;)
        {
            if (r == length - 1)
            {
                // The sample after the last one of the ring is its first one.
                const auto a = buffer[(size_t) r];
                out[k++] = frac > 0.0f ? a + t * (buffer[0] - a) : a;
                r = 0;
                continue;
            }

            const auto n = std::min (num - k, length - 1 - r);
            const auto* a = buffer.data() + r;

            if (frac > 0.0f)
                for (int j = 0; j < n; ++j)
                    out[k + j] = a[j] + t * (a[j + 1] - a[j]);
            else
                std::copy_n (a, n, out + k);

            k += n;
            r += n;
        }
    }

    void writeRun (const float* in, int num) noexcept
    {
        for (int k = 0; k < num;)
        {
            const auto n = std::min (num - k, length - writePos);
            std::copy (in + k, in + k + n, buffer.data() + writePos);
            k += n;
            writePos += n;
            if (writePos == length)
                writePos = 0;
        }

        noteRun (anyLoud (in, num), num);
    }

    // Writes value (k) for k = 0 .. num - 1, each worked out as it is written, and tells whether
    // any of them was loud.
    template <typename Value>
    bool writeRunOf (int num, Value&& value) noexcept
    {
        int loud = 0;

        for (int k = 0; k < num;)
        {
            const auto n = std::min (num - k, length - writePos);
            auto* destination = buffer.data() + writePos;

            for (int j = 0; j < n; ++j)
            {
                const auto v = value (k + j);
                destination[j] = v;
                loud |= isLoud (v) ? 1 : 0;
            }

            k += n;
            writePos += n;
            if (writePos == length)
                writePos = 0;
        }

        noteRun (loud != 0, num);
        return loud != 0;
    }

    // Where the next write goes and how long ago the last loud sample was written: a line taken
    // back to it (rewindTo) writes the same slots again, as if the writes since had not been made.
    struct Mark
    {
        int writePos;
        int sinceLoud;
    };

    Mark mark() const noexcept { return { writePos, sinceLoud }; }

    // For a mark taken on this line no more than size() writes ago, with no change of size since.
    void rewindTo (Mark m) noexcept
    {
        writePos = m.writePos;
        sinceLoud = m.sinceLoud;
    }

    // Moves on by num samples as if quiet samples had been written, leaving the stored ones:
    // for a line that is already quiet, the difference is below quietThreshold.
    void skipQuiet (int num) noexcept
    {
        writePos = (int) (((long long) writePos + num) % length);
        sinceLoud = (int) std::min ((long long) sinceLoud + num, (long long) length);
    }

private:
    float readAt (int w, float delay) const noexcept
    {
        auto p = (float) w - delay;
        if (p < 0.0f)
            p += (float) length;

        auto i = (int) p;
        const auto frac = p - (float) i;
        if (i >= length) // p just below 0 can round up to length itself
            i -= length;

        const auto j = i + 1 < length ? i + 1 : 0;
        return buffer[(size_t) i] + frac * (buffer[(size_t) j] - buffer[(size_t) i]);
    }

    // After a run of num writes, any of them loud or none: the last loud one is among the
    // samples just written, unless the run was longer than the line and wrote over it.
    void noteRun (bool anyWasLoud, int num) noexcept
    {
        if (! anyWasLoud)
        {
            sinceLoud = std::min (sinceLoud + num, length);
            return;
        }

        const auto reach = std::min (num, length);
        auto i = writePos;
        int back = 0;
        for (; back < reach; ++back)
        {
            i = (i == 0 ? length : i) - 1;
            if (isLoud (buffer[(size_t) i]))
                break;
        }
        sinceLoud = back;
    }

    [[gnu::noinline]] VESK_HOT_LOOP static void interpolate (const float* __restrict a, const float* __restrict b, float frac,
                             float* __restrict out, int n) noexcept
    {
        forEachInEights (n, [&] (int j) { out[j] = a[j] + frac * (b[j] - a[j]); });
    }

    // In eights. A swept delay moves by far less than a sample per sample, so most eights read
    // one whole delay back for all of their samples: those read two contiguous stretches of the
    // ring (when they do not cross its end). The others gather without branches, which becomes
    // vector gathers where the processor has them. Both give the same floats.
    [[gnu::noinline]] VESK_HOT_LOOP static void gatherInterpolated (const float* __restrict data, int length, int writePos,
                                                                     const int* __restrict whole, const float* __restrict frac,
                                                                     float* __restrict out, int num) noexcept
    {
        auto gatherOne = [&] (int k)
        {
            auto i1 = writePos + k - whole[k];
            i1 = i1 < 0 ? i1 + length : i1;
            const auto i2 = i1 == 0 ? length - 1 : i1 - 1;
            const auto v1 = data[i1];
            out[k] = v1 + frac[k] * (data[i2] - v1);
        };

        // Eight-wide values written out, since the compiler makes a poor mix of narrow steps of
        // the branch's loops.
        using Eight = float __attribute__ ((vector_size (32)));
        using EightIndex = int __attribute__ ((vector_size (32)));

        int k = 0;
        for (; k + 8 <= num; k += 8)
        {
            const auto w = whole[k];
            EightIndex wholes;
            __builtin_memcpy (&wholes, whole + k, sizeof (wholes));
            const auto differ = wholes != w;
            std::uint64_t halves[4];
            __builtin_memcpy (halves, &differ, sizeof (halves));

            auto i1 = writePos + k - w;
            i1 = i1 < 0 ? i1 + length : i1;

            if ((halves[0] | halves[1] | halves[2] | halves[3]) == 0 && i1 >= 1 && i1 + 8 <= length)
            {
                Eight later, earlier, f;
                __builtin_memcpy (&later, data + i1, sizeof (later));
                __builtin_memcpy (&earlier, data + i1 - 1, sizeof (earlier));
                __builtin_memcpy (&f, frac + k, sizeof (f));
                const Eight o = later + f * (earlier - later);
                __builtin_memcpy (out + k, &o, sizeof (o));
            }
            else
            {
                for (int j = 0; j < 8; ++j)
                    gatherOne (k + j);
            }
        }

        for (; k < num; ++k)
            gatherOne (k);
    }

    // A plain loop: the compiler makes vector steps of it by itself, where the same reduction
    // written in eights would be vectorised across eights and shuffled.
    [[gnu::noinline]] VESK_HOT_LOOP static bool anyLoud (const float* __restrict in, int n) noexcept
    {
        int loud = 0;
        for (int j = 0; j < n; ++j)
            loud |= isLoud (in[j]) ? 1 : 0;
        return loud != 0;
    }

    std::vector<float> buffer;
    int length = 0;
    int writePos = 0;
    int sinceLoud = 0;
};
