#include "sampler/effects/RingLine.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

namespace
{
// Feeds two lines the same writes in every form and asks both the same reads in every form, for
// as long as both hold the writes: the reads must agree exactly.
struct LinePair
{
    RingLine& a;
    RingLine& b;
    juce::Random random { 5 };

    float next() { return random.nextFloat() * 2.0f - 1.0f; }

    void writeSome (int num)
    {
        std::vector<float> run ((size_t) num);
        for (auto& x : run)
            x = next();

        switch (random.nextInt (3))
        {
            case 0:
                for (auto x : run)
                {
                    a.write (x);
                    b.write (x);
                }
                break;
            case 1:
                a.writeRun (run.data(), num);
                b.writeRun (run.data(), num);
                break;
            default:
                EXPECT_EQ (a.writeRunOf (num, [&] (int k) { return run[(size_t) k]; }),
                           b.writeRunOf (num, [&] (int k) { return run[(size_t) k]; }));
                break;
        }
    }

    void expectSameReads()
    {
        ASSERT_EQ (a.size(), b.size());
        const auto size = a.size();

        for (int whole = 1; whole < size; ++whole)
        {
            for (const float frac : { 0.0f, 0.375f })
            {
                EXPECT_EQ (a.read (whole, frac), b.read (whole, frac)) << whole;

                const auto delay = (float) whole + frac;
                if (delay <= (float) size - 2.0f)
                    EXPECT_EQ (a.readFromEarlier (delay), b.readFromEarlier (delay)) << whole;
            }
        }

        const auto whole = size - 3 > 0 ? size - 3 : 1;
        std::vector<float> runA ((size_t) whole), runB ((size_t) whole);
        for (const float frac : { 0.0f, 0.625f })
        {
            a.readRun (whole, frac, runA.data(), whole);
            b.readRun (whole, frac, runB.data(), whole);
            EXPECT_EQ (runA, runB);

            if ((float) whole + frac <= (float) size - 2.0f)
            {
                a.readRunFromEarlier (whole, frac, runA.data(), whole);
                b.readRunFromEarlier (whole, frac, runB.data(), whole);
                EXPECT_EQ (runA, runB);
            }
        }

        // Delays that change from read to read, each reaching back before the run.
        const auto gliding = [size] (int k) { return std::min ((float) size - 2.0f, (float) k + 1.25f); };
        a.readRunFromEarlier (gliding, runA.data(), whole);
        b.readRunFromEarlier (gliding, runB.data(), whole);
        EXPECT_EQ (runA, runB);

        EXPECT_EQ (a.isQuiet(), b.isQuiet());
    }
};
} // namespace

// A line allocated large and run over a shorter length is the line of that length: the same
// reads after the same writes, wrapping at the length, and nothing written beyond it. It is
// quiet once that length of quiet samples has gone in, not the whole allocation.
TEST (RingLine, AShorterLengthInsideTheAllocationActsAsALineOfThatLength)
{
    constexpr int capacity = 64;

    for (const int length : { 4, 5, 37, 63 })
    {
        SCOPED_TRACE ("length " + std::to_string (length));

        RingLine line, reference;
        line.setSize (capacity);
        line.writeRun (std::vector<float> (capacity, 0.5f).data(), capacity); // left behind by a longer setting
        line.setLength (length);
        reference.setSize (length);

        EXPECT_EQ (line.size(), length);
        EXPECT_EQ (line.capacity(), capacity);
        EXPECT_TRUE (line.isQuiet());

        LinePair pair { line, reference };
        for (int round = 0; round < 40; ++round)
        {
            pair.writeSome (1 + pair.random.nextInt (length - 1));
            pair.expectSameReads();
        }

        for (int i = length; i < capacity; ++i)
            ASSERT_EQ (line.data()[i], 0.0f) << "written beyond the length at " << i;

        for (int i = 0; i < length - 1; ++i)
            line.write (0.0f);
        EXPECT_FALSE (line.isQuiet());
        line.write (0.0f);
        EXPECT_TRUE (line.isQuiet());
    }

    RingLine line;
    line.setSize (16);
    line.setLength (1);
    EXPECT_EQ (line.size(), 2);
    line.setLength (100);
    EXPECT_EQ (line.size(), 16);
}

// A run of reads each with its own delay, as the chorus sweeps its line: each read is the one
// read (whole, frac) would give after that many more writes. The delays hold still for whole
// eights, step inside an eight, and the runs start at every place of the ring, so that they
// cross its end inside an eight and at an eight's edge. The run's interpolation may be built with
// fused multiply-adds where the one read is not, hence the rounding's allowance.
TEST (RingLine, ARunOfSweptReadsGivesEachReadOfItsOwnDelay)
{
    constexpr int length = 61;
    constexpr int num = 27;

    struct Sweep
    {
        const char* name;
        std::function<int (int)> whole;
    };

    const Sweep sweeps[] {
        { "held", [] (int) { return 40; } },
        { "held at the longest", [] (int) { return length - 1; } },
        { "one step up inside the second eight", [] (int k) { return k < 11 ? 30 : 31; } },
        { "one step down at an eight's edge", [] (int k) { return k < 8 ? 45 : 44; } },
        { "up and back inside an eight", [] (int k) { return k == 3 ? 36 : 35; } },
        { "every sample another", [] (int k) { return num + (k * 7) % 20; } },
    };

    for (const auto& sweep : sweeps)
    {
        SCOPED_TRACE (sweep.name);
        RingLine line;
        line.setSize (length);
        juce::Random random { 11 };

        std::array<int, num> whole {};
        std::array<float, num> frac {}, run {};
        for (int k = 0; k < num; ++k)
        {
            whole[(size_t) k] = sweep.whole (k);
            frac[(size_t) k] = k % 3 == 0 ? 0.0f : (float) k / (float) num;
        }

        for (int start = 0; start < 2 * length; ++start)
        {
            line.write (random.nextFloat() * 2.0f - 1.0f);
            line.readRun (whole.data(), frac.data(), run.data(), num);

            for (int k = 0; k < num; ++k)
                ASSERT_NEAR (run[(size_t) k], line.read (whole[(size_t) k] - k, frac[(size_t) k]), 1.0e-6f)
                    << "start " << start << ", read " << k;
        }
    }
}

// Copying a line into one allocated as large, as the reverb captures its frozen bank on the audio
// thread: nothing is allocated, and the copy goes on exactly as the original does, whatever
// length and contents it had before.
TEST (RingLine, CopyIntoAnEqualAllocationAllocatesNothingAndContinuesAsTheOriginal)
{
    constexpr int capacity = 96;

    for (const int length : { 11, 96 })
    {
        SCOPED_TRACE ("length " + std::to_string (length));

        RingLine original, copy;
        original.setSize (capacity);
        original.setLength (length);
        copy.setSize (capacity);
        copy.setLength (capacity - 7);

        LinePair fill { original, copy };
        for (int round = 0; round < 10; ++round)
            fill.writeSome (1 + fill.random.nextInt (length - 1));

        {
            AllocationCounter allocations;
            copy.copyFrom (original);
            if (AllocationCounter::isAvailable())
                EXPECT_EQ (allocations.count(), 0);
        }

        EXPECT_EQ (copy.size(), length);
        EXPECT_FALSE (copy.isQuiet());

        LinePair pair { original, copy };
        pair.expectSameReads();
        for (int round = 0; round < 20; ++round)
        {
            pair.writeSome (1 + pair.random.nextInt (length - 1));
            pair.expectSameReads();
        }
    }
}
