#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The replacements below live only in the test binary. They forward to the C library's
// allocator and count while the calling thread is armed. The per-thread state is plain
// constant-initialised thread_local data, which needs no allocation to reach. A sanitizer
// build keeps the sanitizer's own allocator, and nothing is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESK_REPLACE_ALLOCATION 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VESK_REPLACE_ALLOCATION 0
#endif
#endif
#ifndef VESK_REPLACE_ALLOCATION
#define VESK_REPLACE_ALLOCATION 1
#endif

namespace
{
thread_local bool armed = false;
thread_local std::int64_t allocations = 0;

inline void noteAllocation() noexcept
{
    if (armed)
        ++allocations;
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
    : start (allocations), wasArmed (armed)
{
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = wasArmed;
}

std::int64_t AllocationCounter::count() const noexcept
{
    return allocations - start;
}

bool AllocationCounter::isAvailable() noexcept
{
    return VESK_REPLACE_ALLOCATION != 0;
}

#if VESK_REPLACE_ALLOCATION
#if defined(__GLIBC__)
// glibc lets a program replace malloc and friends; forwarding to its internal entry points keeps
// one allocator underneath, so memory from either side can be freed by the other.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    noteAllocation();
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr && size != 0)
        return 12; // ENOMEM

    *out = p;
    return 0;
}
}

// operator new reaches the counted malloc below; counting it again would count twice.
#define VESK_COUNT_IN_NEW 0
#else
#define VESK_COUNT_IN_NEW 1
#endif

namespace
{
void* allocate (std::size_t size)
{
    if (VESK_COUNT_IN_NEW)
        noteAllocation();

    for (;;)
    {
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (VESK_COUNT_IN_NEW)
        noteAllocation();

    const auto align = (std::size_t) alignment < sizeof (void*) ? sizeof (void*) : (std::size_t) alignment;
    void* p = nullptr;

    if (posix_memalign (&p, align, size == 0 ? 1 : size) != 0 || p == nullptr)
        throw std::bad_alloc();

    return p;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
#endif // VESK_REPLACE_ALLOCATION
