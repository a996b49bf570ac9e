#pragma once

#include <cstddef>

// Counts the heap allocations (global operator new in all its forms) that the calling thread makes
// while counting is armed. The test binary replaces the global operator new and delete; the count
// costs nothing while unarmed, and allocations of other threads are never counted.
//
//     AllocationCounter::start();
//     ... the code under test ...
//     AllocationCounter::stop();
//     EXPECT_EQ (AllocationCounter::count(), 0);
//
// or, for a region: { AllocationCounter::Scope counting; ... } then AllocationCounter::count().
class AllocationCounter
{
public:
    // Arms counting on this thread and sets the count to 0.
    static void start() noexcept;

    // Disarms counting on this thread; the count stays readable.
    static void stop() noexcept;

    // Allocations counted since the last start.
    static std::size_t count() noexcept;

    class Scope
    {
    public:
        Scope() noexcept { start(); }
        ~Scope() { stop(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };
};
