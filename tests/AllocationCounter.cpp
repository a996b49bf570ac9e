/*
 * Replaces the global operator new and delete with versions built on the C allocator, and counts
 * the calls to new made by an armed thread. Every form of new goes through allocate or
 * allocateAligned, which call note before asking for memory, so a request that fails is counted
 * too. The armed flag belongs to each thread, while the count is one value shared by all of them.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
std::atomic<std::size_t> counted { 0 };

void note() noexcept
{
    if (armed)
        counted.fetch_add (1, std::memory_order_relaxed);
}

// Memory comes from malloc because using new here would call itself without end. malloc (0) may
// return null, which orThrow would take for a failure, so an empty request asks for one byte.
void* allocate (std::size_t size) noexcept
{
    note();
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    note();
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer, so with 8-byte pointers a request
    // for 4 is raised to 8.
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    return posix_memalign (&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void* orThrow (void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void AllocationCounter::start() noexcept
{
    // Zeroed before arming, so the count begins with the first allocation after this call.
    counted.store (0);
    armed = true;
}

void AllocationCounter::stop() noexcept
{
    armed = false;
}

std::size_t AllocationCounter::count() noexcept
{
    return counted.load();
}

//==================================================================================================
// The replaced global allocation functions.

void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
// The nothrow forms skip orThrow and hand a null result to the caller.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

// Blocks from malloc and posix_memalign are both released with free, so every form of delete can
// ignore its size and alignment.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
