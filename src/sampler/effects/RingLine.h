#pragma once

#include "sampler/effects/SampleLoops.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One channel of a delay line: a ring of samples written one after another and read back a
// fractional number of samples later with linear interpolation. The storage is sized in setSize,
// before the audio thread uses the line; everything else is free of allocation.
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

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
        sinceLoud = length;
    }

    int size() const noexcept { return length; }

    // True once every sample the line holds was written at or below quietThreshold.
    bool isQuiet() const noexcept { return sinceLoud >= length; }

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

    void write (float v) noexcept
    {
        buffer[(size_t) writePos] = v;
        if (++writePos == length)
            writePos = 0;
        sinceLoud = isLoud (v) ? 0 : std::min (sinceLoud + 1, length);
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
        for (int k = 0; k < num; ++k)
        {
            auto i1 = writePos + k - whole[k];
            if (i1 < 0)
                i1 += length;
            const auto i2 = i1 == 0 ? length - 1 : i1 - 1;
            const auto v1 = buffer[(size_t) i1];
            out[k] = v1 + frac[k] * (buffer[(size_t) i2] - v1);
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

        if (! anyLoud (in, num))
        {
            sinceLoud = std::min (sinceLoud + num, length);
            return;
        }

        auto last = num - 1;
        while (! isLoud (in[last]))
            --last;
        sinceLoud = num - 1 - last;
    }

    // Moves on by num samples as if quiet samples had been written, leaving the stored ones:
    // for a line that is already quiet, the difference is below quietThreshold.
    void skipQuiet (int num) noexcept
    {
        writePos = (int) (((long long) writePos + num) % length);
        sinceLoud = (int) std::min ((long long) sinceLoud + num, (long long) length);
    }

private:
    [[gnu::noinline]] VESK_HOT_LOOP static void interpolate (const float* __restrict a, const float* __restrict b, float frac,
                             float* __restrict out, int n) noexcept
    {
        forEachInEights (n, [&] (int j) { out[j] = a[j] + frac * (b[j] - a[j]); });
    }

    [[gnu::noinline]] VESK_HOT_LOOP static bool anyLoud (const float* __restrict in, int n) noexcept
    {
        int loud = 0;
        forEachInEights (n, [&] (int j) { loud |= isLoud (in[j]) ? 1 : 0; });
        return loud != 0;
    }

    // A NaN counts as loud: it must never let the line be taken for silent.
    static bool isLoud (float v) noexcept { return ! (std::abs (v) <= quietThreshold); }

    std::vector<float> buffer;
    int length = 0;
    int writePos = 0;
    int sinceLoud = 0;
};
