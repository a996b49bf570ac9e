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
