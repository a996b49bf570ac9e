#pragma once

// The loudness pre-filter of one channel: a high shelf (the head's acoustic boost) followed by
// the RLB high pass, both biquads in double precision and transposed direct form II, designed
// for any sample rate.
class kWeightingFilter
{
public:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process (double x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    explicit kWeightingFilter (double sampleRate);

    // One sample through the shelf, then the high pass.
    double process (double x) noexcept { return highPass.process (highShelf.process (x)); }

    const Biquad& getHighShelf() const noexcept { return highShelf; }
    const Biquad& getHighPass() const noexcept  { return highPass; }

private:
    Biquad highShelf;
    Biquad highPass;
};
