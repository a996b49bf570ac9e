/*
 * Caps the frame count a reader claims by what the encoded bytes could hold, giving 0 when there
 * is nothing to decode.
 */
#include "SourceLength.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SourceLength
{
juce::int64 plausibleFrames (const juce::AudioFormatReader& reader, juce::int64 encodedBytes, double conversionRatio)
{
    if (reader.lengthInSamples <= 0 || encodedBytes <= 0 || reader.numChannels == 0)
        return 0;

    const auto format = reader.getFormatName();
    juce::int64 limit;

    if (format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName())
    {
        // At least 1, so a depth below 8 bits can't cause a division by zero.
        const auto bytesPerSample = std::max<juce::int64> (1, (juce::int64) reader.bitsPerSample / 8);
        limit = encodedBytes / (bytesPerSample * (juce::int64) reader.numChannels);
    }
    else
    {
        const auto growth = conversionRatio > 1.0 ? conversionRatio : 1.0;
        // 1000 bytes at a growth of 44.1 allow 23219 frames.
        const auto most = std::floor ((double) encodedBytes * (double) maxCompressedFramesPerByte / growth);
        // Keeps the cast within the 64-bit range.
        limit = most < 9.0e18 ? (juce::int64) most : std::numeric_limits<juce::int64>::max();
    }

    return std::min (reader.lengthInSamples, limit);
}
}
