// Measuring the root note of a sample: a normalised autocorrelation over up to 200 ms near its
// start, with a check that the period found is not half the real one.

#include "AutoMapper.h"

#include "sampler/SixteenBit44kConverter.h"
#include "sampler/SourceLength.h"

#include <climits>
#include <cmath>

namespace
{
constexpr double correlated = 0.85;
constexpr double surelyCorrelated = 0.93;
constexpr double octaveMargin = 0.08;

// Rates the sampler's converter accepts; a header claiming anything else is not real audio, and
// a window sized from a claimed rate of gigahertz would take gigabytes.
constexpr double lowestRate = lowestSourceRate;
constexpr double highestRate = highestSourceRate;

// The framework's WAV and AIFF readers read through a buffer of 5760 bytes and cannot read a
// frame larger than that; a header claiming more channels than fit would make them loop for ever.
constexpr juce::int64 largestWavFrameBytes = 480 * 3 * 4;

// Frames read at a time while mixing to mono, so that memory stays small for any channel count.
constexpr int mixBlockFrames = 256;

bool readableFrames (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    if (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName())
        return true;

    const auto bytesPerSample = std::max<juce::int64> (1, (juce::int64) reader.bitsPerSample / 8);
    return bytesPerSample * (juce::int64) reader.numChannels <= largestWavFrameBytes;
}
} // namespace

double AutoMapper::normalisedCorrelation (const std::vector<double>& x, int lag)
{
    const auto n = (int) x.size();
    double product = 0.0, first = 0.0, second = 0.0;

    for (int i = 0; i + lag < n; ++i)
    {
        const auto a = x[(size_t) i], b = x[(size_t) (i + lag)];
        product += a * b;
        first += a * a;
        second += b * b;
    }

    const auto scale = std::sqrt (first * second);
    return scale > 1e-9 ? product / scale : 0.0;
}

double AutoMapper::estimateFrequency (const float* samples, int numSamples, double sampleRate)
{
    if (samples == nullptr || numSamples < 64 || ! (sampleRate > 0.0))
        return 0.0;

    std::vector<double> x ((size_t) numSamples);
    double mean = 0.0;

    for (int i = 0; i < numSamples; ++i)
        mean += (double) samples[i];

    mean /= numSamples;

    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = (double) samples[i] - mean;

    const auto shortest = std::max (1, (int) std::min (sampleRate / 4300.0, (double) INT_MAX));
    const auto longest = (int) std::min (std::min (sampleRate / 26.0, (double) INT_MAX), (double) (numSamples / 2));

    if (longest <= shortest)
        return 0.0;

    auto period = -1;
    auto best = 0.0;
    auto dipped = false;

    for (int lag = shortest; lag <= longest && period < 0; ++lag)
    {
        const auto c = normalisedCorrelation (x, lag);

        if (c < correlated)
        {
            dipped = true;
            continue;
        }

        if (! dipped)
            continue;

        period = lag;
        best = c;

        while (period < longest)
        {
            const auto next = normalisedCorrelation (x, period + 1);
            if (next < best)
                break;
            ++period;
            best = next;
        }
    }

    if (period < 0)
        return 0.0;

    for (int check = 0; check < 2; ++check)
    {
        if (2 * period + 3 > longest || best >= surelyCorrelated)
            break;

        auto doubled = 2 * period - 3;
        auto doubledCorrelation = normalisedCorrelation (x, doubled);

        for (int lag = 2 * period - 2; lag <= 2 * period + 3; ++lag)
        {
            if (const auto c = normalisedCorrelation (x, lag); c > doubledCorrelation)
            {
                doubled = lag;
                doubledCorrelation = c;
            }
        }

        if (doubledCorrelation - best <= octaveMargin)
            break;

        period = doubled;
        best = doubledCorrelation;
    }

    return sampleRate / period;
}

int AutoMapper::detectRootNote (juce::AudioFormatReader& reader)
{
    const auto rate = reader.sampleRate;
    const auto channels = (int) reader.numChannels;

    // The header's length is held to the frames the file's bytes can hold.
    const auto encodedBytes = reader.input != nullptr ? reader.input->getTotalLength() : 0;
    const auto length = SourceLength::plausibleFrames (reader, encodedBytes);

    if (length <= 0 || ! (rate > 0.0) || channels <= 0)
        return -1;

    if (rate < lowestRate || rate > highestRate || ! readableFrames (reader))
        return -1;

    const auto attack = (juce::int64) (rate * 0.05);
    const auto start = attack < length ? attack : 0;
    const auto window = (int) std::min (length - start, (juce::int64) (rate * 0.2));

    if (window < (int) (rate * 0.02))
        return -1;

    std::vector<float> mono ((size_t) window, 0.0f);
    juce::AudioBuffer<float> block (channels, std::min (window, mixBlockFrames));

    for (int done = 0; done < window; done += mixBlockFrames)
    {
        const auto count = std::min (mixBlockFrames, window - done);

        if (! reader.read (&block, 0, count, start + done, true, true))
            return -1;

        for (int c = 0; c < channels; ++c)
        {
            const auto* src = block.getReadPointer (c);
            for (int i = 0; i < count; ++i)
                mono[(size_t) (done + i)] += src[i];
        }

        if (channels > 1)
            for (int i = 0; i < count; ++i)
                mono[(size_t) (done + i)] /= (float) channels;
    }

    const auto f = estimateFrequency (mono.data(), window, rate);

    if (! (f > 0.0))
        return -1;

    return juce::jlimit (0, 127, juce::roundToInt (12.0 * std::log2 (f / 440.0) + 69.0));
}
