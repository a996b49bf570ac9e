#include "sampler/SamplerVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// The voice's low-pass is a trapezoidal state-variable filter whose step is arranged for a short
// chain of dependent operations. Its impulse response must be that of the textbook arrangement of
// the same filter (high-pass, band-pass and low-pass outputs in turn), written out here, and its
// magnitude that of the analogue prototype through the bilinear map.
namespace
{
// The textbook step: prewarped g, damping 1/q, states advanced by the trapezoidal rule.
struct TextbookLowPass
{
    TextbookLowPass (double cutoff, double q, double rate)
    {
        const auto c = std::clamp (cutoff, 0.0, rate * 0.4999);
        g = (float) std::tan (juce::MathConstants<double>::pi * c / rate);
        r2 = (float) (1.0 / std::max (q, 0.0001));
        h = (float) (1.0 / (1.0 + (double) r2 * g + (double) g * g));
    }

    float process (float v)
    {
        const auto high = h * (v - s1 * (g + r2) - s2);
        const auto band = high * g + s1;
        s1 = high * g + band;
        const auto low = band * g + s2;
        s2 = band * g + low;
        return low;
    }

    float g, r2, h, s1 = 0.0f, s2 = 0.0f;
};

// |H| of 1 / (s^2 + s/q + 1) at the digital frequency f, with s = (1/g)(z - 1)/(z + 1).
double prototypeMagnitude (double cutoff, double q, double rate, double f)
{
    const auto g = std::tan (juce::MathConstants<double>::pi * std::min (cutoff, rate * 0.4999) / rate);
    const auto z = std::polar (1.0, 2.0 * juce::MathConstants<double>::pi * f / rate);
    const auto s = (z - 1.0) / ((z + 1.0) * g);
    return std::abs (1.0 / (s * s + s / q + 1.0));
}

double magnitudeAt (const std::vector<float>& impulseResponse, double rate, double f)
{
    std::complex<double> sum;
    const auto w = -2.0 * juce::MathConstants<double>::pi * f / rate;

    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += (double) impulseResponse[n] * std::polar (1.0, w * (double) n);

    return std::abs (sum);
}

// Tolerances: the impulse response against the textbook step's, the magnitude against the
// prototype's (relative to 1 or to the gain, whichever is larger). Float rounding in either
// arrangement moves the magnitude by up to about 2e-6 at low cutoffs. Near Nyquist the textbook
// step itself rounds badly (its gain at DC is 3 % off), while this one stays within 2e-4.
struct Case { double rate; float cutoff, q; int length; float impulseTolerance; double magnitudeTolerance; };

const Case cases[] {
    { 48000.0, 1000.0f, 0.7071f, 8192, 1.0e-6f, 2.5e-6 },
    { 48000.0, 3000.0f, 1.2f, 8192, 1.0e-6f, 2.5e-6 },
    { 44100.0, 80.0f, 0.5f, 65536, 1.0e-6f, 2.5e-6 },
    { 44100.0, 12000.0f, 4.0f, 8192, 1.0e-6f, 2.5e-6 },
    { 96000.0, 200.0f, 2.0f, 131072, 1.0e-6f, 2.5e-6 },
    { 48000.0, 20000.0f, 0.7071f, 8192, 1.0e-6f, 2.5e-6 },
    { 48000.0, 5000.0f, 10.0f, 32768, 1.0e-6f, 2.5e-6 },
    { 48000.0, 30000.0f, 0.7071f, 8192, 1.0e-3f, 2.0e-4 },    // past Nyquist: held just below it
    { 48000.0, 600.0f, 0.0f, 8192, 1.0e-6f, 0.0 },            // no resonance: held at the floor (too slow for a DFT)
};

std::vector<float> impulseResponse (SamplerVoice::LowPass& filter, int length)
{
    std::vector<float> response ((size_t) length);

    for (int n = 0; n < length; ++n)
        response[(size_t) n] = filter.process (1, n == 0 ? 1.0f : 0.0f);

    return response;
}

TEST (SamplerVoiceLowPass, ImpulseResponseIsTheTextbookFilters)
{
    for (const auto& c : cases)
    {
        SamplerVoice::LowPass filter;
        filter.setSampleRate (c.rate);
        filter.setParameters (c.cutoff, c.q);
        const auto response = impulseResponse (filter, c.length);

        TextbookLowPass textbook (c.cutoff, c.q, c.rate);
        auto worst = 0.0f, peak = 0.0f;

        for (int n = 0; n < c.length; ++n)
        {
            const auto expected = textbook.process (n == 0 ? 1.0f : 0.0f);
            peak = std::max (peak, std::abs (expected));
            worst = std::max (worst, std::abs (response[(size_t) n] - expected));
        }

        EXPECT_GT (peak, 0.0f) << c.cutoff << " Hz, q " << c.q;
        EXPECT_LE (worst, c.impulseTolerance) << c.cutoff << " Hz, q " << c.q << " at " << c.rate;
    }
}

TEST (SamplerVoiceLowPass, MagnitudeResponseIsThePrototypes)
{
    const double fractions[] { 0.0, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 5.0 };

    for (const auto& c : cases)
    {
        if (c.magnitudeTolerance <= 0.0)
            continue;

        SamplerVoice::LowPass filter;
        filter.setSampleRate (c.rate);
        filter.setParameters (c.cutoff, c.q);
        const auto response = impulseResponse (filter, c.length);

        for (const auto fraction : fractions)
        {
            const auto f = std::min ((double) c.cutoff * fraction, c.rate * 0.49);
            const auto measured = magnitudeAt (response, c.rate, f);
            const auto expected = prototypeMagnitude (c.cutoff, (double) c.q, c.rate, f);

            EXPECT_LE (std::abs (measured - expected), c.magnitudeTolerance * std::max (1.0, expected))
                << c.cutoff << " Hz, q " << c.q << " at " << f << " Hz";
        }
    }
}
} // namespace
