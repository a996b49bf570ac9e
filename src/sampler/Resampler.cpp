/*
 * Converts one channel to another sample rate by windowed-sinc interpolation. Each call builds a
 * filter table for its rate ratio, then places every output sample in the input and sums the
 * samples around it, weighted by a blend of two neighbouring table rows.
 */
#include "Resampler.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int phases = 1024;
constexpr double kaiserBeta = 9.0;
constexpr double pi = 3.14159265358979323846;

// One row of 2W coefficients for each of the phases + 1 fractional positions p / phases.
struct FilterTable
{
    // The filter widens as the cutoff drops: 0.97 gives 33 samples a side, 0.485 gives 66. The
    // members must stay declared in this order, as each is computed from the one before.
    FilterTable (double cutoff)
        : halfWidth ((int) std::ceil (32.0 / cutoff)),
          taps (2 * halfWidth),
          coefficients ((size_t) (phases + 1) * (size_t) taps)
    {
        const auto windowNorm = besselI0 (kaiserBeta);
        std::vector<double> row ((size_t) taps);

        // Includes p = phases, so the last phase also has an upper row to blend with.
        for (int p = 0; p <= phases; ++p)
        {
            const auto fraction = (double) p / phases;
            double sum = 0.0;

            for (int k = 0; k < taps; ++k)
            {
                const auto t = (double) (k - halfWidth + 1) - fraction;
                const auto x = pi * cutoff * t;
                const auto sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (x) / x;
                const auto r = t / halfWidth;
                // The test keeps the square root's argument positive; at p = 0 the last tap lies
                // exactly at halfWidth and gets 0.
                const auto window = std::abs (t) < halfWidth ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / windowNorm : 0.0;
                row[(size_t) k] = sinc * cutoff * window;
                sum += row[(size_t) k];
            }

            auto* out = coefficients.data() + (size_t) p * (size_t) taps;

            for (int k = 0; k < taps; ++k)
                out[k] = (float) (row[(size_t) k] / sum);
        }
    }

    const float* phase (int p) const noexcept    { return coefficients.data() + (size_t) p * (size_t) taps; }

    const int halfWidth;
    const int taps;
    std::vector<float> coefficients;
};
}

// Sums the power series, each term made from the previous one, until a term no longer matters to
// the total.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k <= 59; ++k)
    {
        const auto factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;

        if (term < 1.0e-14 * sum)
            break;
    }

    return sum;
}

std::vector<float> resampleChannel (const std::vector<float>& source, double sourceRate, double destinationRate)
{
    if (source.empty() || ! (sourceRate > 0.0) || ! (destinationRate > 0.0))
        return {};

    if (std::abs (sourceRate - destinationRate) < 0.000001)
        return source;

    const auto step = sourceRate / destinationRate;
    // Follows the lower of the two rates, so downsampling filters out what the output can't hold;
    // the 0.97 leaves some room for the filter's slope.
    const auto cutoff = std::min (destinationRate / sourceRate, 1.0) * 0.97;
    const FilterTable table (cutoff);
    const auto n = (long long) source.size();
    const auto outputLength = (size_t) std::floor ((double) source.size() / step);
    const auto W = table.halfWidth;

    std::vector<float> output (outputLength);

    for (size_t j = 0; j < outputLength; ++j)
    {
        const auto q = (double) j * step;
        const auto i = (long long) std::floor (q);
        const auto g = (q - (double) i) * phases;
        // Position 10.25 gives i = 10, g = 256, p = 256 and u = 0. The cap keeps row p + 1 inside
        // the table.
        const auto p = std::min ((int) g, phases - 1);
        const auto u = g - p;
        const auto* h0 = table.phase (p);
        const auto* h1 = table.phase (p + 1);

        // Taps that fall outside the input count as silence.
        const auto first = i - W + 1;
        // For the first output with W = 33, first is -32, so the sum starts at tap 32, on input
        // sample 0.
        const auto kBegin = (int) std::max (0LL, -first);
        const auto kEnd = (int) std::min ((long long) table.taps, n - first);
        double sum = 0.0;

        for (int k = kBegin; k < kEnd; ++k)
            sum += ((double) h0[k] + ((double) h1[k] - (double) h0[k]) * u) * (double) source[(size_t) (first + k)];

        output[j] = (float) sum;
    }

    return output;
}
