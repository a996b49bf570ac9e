#pragma once

#include <vector>

/*  Sample-rate conversion of one channel with a Kaiser-windowed sinc interpolator.

    The filter's cutoff lies at 0.97 of the lower of the two Nyquist frequencies, its half-width
    spans 32 zero crossings of the sinc (Kaiser window, beta 9), and its coefficients are tabled at
    1025 fractional positions, between which they are interpolated linearly. Each position's
    coefficients sum to exactly 1, so constant input stays constant.
*/

/** The channel resampled from `sourceRate` to `destinationRate`. Empty for empty input or a rate
    of 0 or below; a copy when the rates differ by less than 0.000001. The output has
    floor(N / (sourceRate / destinationRate)) samples for N input samples, and output sample j is
    the input evaluated at position j x (sourceRate / destinationRate), samples outside the input
    counting as silence.
*/
std::vector<float> resampleChannel (const std::vector<float>& source, double sourceRate, double destinationRate);

/** The modified Bessel function of the first kind, order 0, by its power series. */
double besselI0 (double x);
