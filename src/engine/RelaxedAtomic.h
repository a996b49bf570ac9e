#pragma once

#include <atomic>

// A value that the audio thread writes while other threads read it, in a type that still copies,
// assigns and compares like the plain value it holds: each access is one relaxed atomic load or
// store. Relaxed is enough for what these hold (flags, counters and settings read on their own):
// a reader gets a whole value, the latest or one just before it, and nothing else is published
// through it, so no reader needs to see other memory in step with it.
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread may not take a lock");

    constexpr RelaxedAtomic (T initial = T {}) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.get()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        set (other.get());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        set (newValue);
        return *this;
    }

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    operator T() const noexcept { return get(); }

private:
    std::atomic<T> value;
};
