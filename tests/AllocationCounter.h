#pragma once

#include <cstdint>

// Counts the heap allocations the calling thread makes while an AllocationCounter is alive:
// every operator new, and on glibc every malloc, calloc, realloc and aligned allocation too (the
// framework's own buffers come from malloc). Other threads are never counted, so a test can
// measure exactly the region it wraps:
//
//     AllocationCounter allocations;
//     strip.process (...);
//     EXPECT_EQ (allocations.count(), 0);
//
// Counters nest; each reports what happened during its own lifetime.
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    std::int64_t count() const noexcept;

    // False in a sanitizer build, where the sanitizer's allocator stays in place and nothing is
    // counted; tests that rely on the count skip themselves then.
    static bool isAvailable() noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::int64_t start;
    bool wasArmed;
};
