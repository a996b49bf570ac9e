#pragma once

#include "common/HotLoops.h"

// Runs body (i) for i = 0 .. n - 1: in groups of eight, then one by one for the rest. At -O2
// the compiler vectorises only loops whose trip count is a known multiple of the vector width,
// so a loop over samples written through this, in a function whose pointers are __restrict,
// becomes vector code where a plain loop over n would stay scalar. Such functions are kept out of
// line ([[gnu::noinline]]): inlined into their caller, the __restrict promise is lost and the
// loop is left scalar again.
template <typename Body>
inline void forEachInEights (int n, Body&& body)
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            body (i + j);

    for (; i < n; ++i)
        body (i);
}

// x = dryGain x + wetGain wet, the dry and wet mix of a stage.
[[gnu::noinline]] VESK_HOT_LOOP inline void mixInto (float* __restrict x, const float* __restrict wet, float dryGain, float wetGain, int n)
{
    forEachInEights (n, [&] (int i) { x[i] = dryGain * x[i] + wetGain * wet[i]; });
}

// The one-pole recursion s = a s + u x of the effects' tone filters (u the input's share), run
// over a row eight samples at a time. Step by step the recursion is a chain of dependent
// multiply-adds as long as the row. Here each eight are first summed among themselves by doubling
// (every sample gets the ones before it in the eight, weighted by the powers of a: three vector
// steps), and only the state carried from one eight into the next is a chain, one multiply-add per
// eight. The result is the recursion's to within rounding.
namespace OnePole
{
// Eight-wide values, only ever held in the loops below and passed by reference: passed or returned
// by value they would be handled differently with and without AVX.
using Eight = float __attribute__ ((vector_size (32)));
using EightIndex = int __attribute__ ((vector_size (32)));

// v moved up by the places the indices say, zeros (index 8) coming in below.
#if defined (__clang__)
 #define VESK_ONE_POLE_SHIFT(v, ...) __builtin_shufflevector (v, Eight {}, __VA_ARGS__)
#else
 #define VESK_ONE_POLE_SHIFT(v, ...) __builtin_shuffle (v, Eight {}, EightIndex { __VA_ARGS__ })
#endif

// The powers of one coefficient that eight steps use.
struct Powers
{
    Eight a1, a2, a4, carry; // carry: a^1 .. a^8, what the state before the eight adds to each
    float a8;

    explicit Powers (float a) noexcept
    {
        const auto p2 = a * a, p4 = p2 * p2;
        float c[8];
        c[0] = a;
        for (int i = 1; i < 8; ++i)
            c[i] = c[i - 1] * a;
        a1 = Eight {} + a;
        a2 = Eight {} + p2;
        a4 = Eight {} + p4;
        __builtin_memcpy (&carry, c, sizeof (carry));
        a8 = c[7];
    }
};

// Eight steps from state over u in[0..7] into out (which may be in), leaving the last state in
// state. The last is worked out once more as a scalar, the same sum in the same order, so the chain
// from one eight to the next is that one multiply-add.
VESK_ALWAYS_INLINE void eightSteps (const Powers& p, float u, const float* in, float* out, float& state) noexcept
{
    Eight v;
    __builtin_memcpy (&v, in, sizeof (v));
    v *= u;
    v += p.a1 * VESK_ONE_POLE_SHIFT (v, 8, 0, 1, 2, 3, 4, 5, 6);
    v += p.a2 * VESK_ONE_POLE_SHIFT (v, 8, 8, 0, 1, 2, 3, 4, 5);
    v += p.a4 * VESK_ONE_POLE_SHIFT (v, 8, 8, 8, 8, 0, 1, 2, 3);
    const auto before = state;
    state = v[7] + p.a8 * before;
    v += p.carry * before;
    __builtin_memcpy (out, &v, sizeof (v));
}

// Two rows side by side, so that their chains overlap; the states are updated. Each row goes from
// in into out, which may be the same.
[[gnu::noinline]] VESK_HOT_LOOP inline void runTwo (float a0, float u0, float& state0, const float* in0, float* out0,
                                                    float a1, float u1, float& state1, const float* in1, float* out1, int n) noexcept
{
    const Powers p0 (a0), p1 (a1);
    auto s0 = state0, s1 = state1;
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        eightSteps (p0, u0, in0 + i, out0 + i, s0);
        eightSteps (p1, u1, in1 + i, out1 + i, s1);
    }

    for (; i < n; ++i)
    {
        s0 = a0 * s0 + u0 * in0[i];
        s1 = a1 * s1 + u1 * in1[i];
        out0[i] = s0;
        out1[i] = s1;
    }

    state0 = s0;
    state1 = s1;
}

[[gnu::noinline]] VESK_HOT_LOOP inline float runOne (float a, float u, float state, const float* in, float* out, int n) noexcept
{
    const Powers p (a);
    int i = 0;

    for (; i + 8 <= n; i += 8)
        eightSteps (p, u, in + i, out + i, state);

    for (; i < n; ++i)
    {
        state = a * state + u * in[i];
        out[i] = state;
    }

    return state;
}

#undef VESK_ONE_POLE_SHIFT
} // namespace OnePole
