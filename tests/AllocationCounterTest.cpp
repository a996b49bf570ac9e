#include "AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the compiler from leaving out an allocation whose result is never used.
void* volatile sink = nullptr;
} // namespace

TEST (AllocationCounter, CountsNewAndMallocOnTheCallingThreadOnly)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    {
        AllocationCounter allocations;
        auto p = std::make_unique<int> (3);
        sink = p.get();
        std::vector<float> v (100);
        sink = v.data();
        juce::HeapBlock<float> block (64); // the framework allocates with malloc
        sink = block.get();
        EXPECT_EQ (allocations.count(), 3);
    }

    AllocationCounter outer;
    std::thread other ([] { std::vector<double> v (1000); (void) v; });
    other.join();
    const auto afterThread = outer.count();

    {
        AllocationCounter inner;
        auto p = std::make_unique<double> (1.0);
        sink = p.get();
        EXPECT_EQ (inner.count(), 1);
    }

    // std::thread itself allocates its state on this thread; the other thread's vector is not
    // counted, and the inner counter's allocation is seen by the outer one too.
    EXPECT_EQ (outer.count(), afterThread + 1);
}
