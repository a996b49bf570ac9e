#pragma once

// The sine of a cycle phase, sin (2 pi phase), within about 1e-7 of the library's: the phase is
// folded into a quarter cycle around 0 and a series of odd powers does the rest. Without calls or
// branches, so loops that fill an LFO for a run of samples vectorise.
inline float phaseSine (float phase)
{
    // Adding and taking away 1.5 x 2^23 rounds to the nearest whole number without a call.
    constexpr float roundingShift = 12582912.0f;
    constexpr float twoPi = 6.283185307179586f;

    auto q = phase - ((phase + roundingShift) - roundingShift); // -0.5..0.5 of a cycle

    // sin (pi - x) = sin x, so the outer quarters fold onto the inner ones.
    q = q > 0.25f ? 0.5f - q : q;
    q = q < -0.25f ? -0.5f - q : q;

    // |x| <= pi / 2: the Taylor series to the 13th power is within 7e-10.
    const auto x = twoPi * q;
    const auto x2 = x * x;
    auto p = 1.0f / 6227020800.0f;
    p = p * x2 - 1.0f / 39916800.0f;
    p = p * x2 + 1.0f / 362880.0f;
    p = p * x2 - 1.0f / 5040.0f;
    p = p * x2 + 1.0f / 120.0f;
    p = p * x2 - 1.0f / 6.0f;
    p = p * x2 + 1.0f;
    return p * x;
}
