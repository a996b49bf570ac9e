/*
 * Turns a sample file into 16-bit 44.1 kHz bytes for storing. readSampleAs16Bit44k looks at the
 * file's format, then either hands back the file's own bytes or decodes, resamples and dithers
 * them into a WAV laid out by makeWav. The checks on rate, length and output size come before the
 * decoding buffers are allocated, and the later casts to int and to 32-bit sizes rely on them.
 * makeSixteenBit44kConverter wraps all this for the instrument writer.
 */
#include "SixteenBit44kConverter.h"

#include "Resampler.h"
#include "SampleFileReader.h"
#include "SampleFormats.h"
#include "SourceLength.h"
#include "common/RegularFile.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr double targetRate = 44100.0;
constexpr double rateTolerance = 0.5;

// A fixed seed makes the dither repeat, so converting the same audio again gives the same bytes.
constexpr int ditherSeed = 0x5645534B;
constexpr juce::int64 wavHeaderSize = 44;

void putLittleEndian (juce::uint8* dest, juce::uint32 value, int bytes)
{
    // Lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
    for (int i = 0; i < bytes; ++i)
        dest[i] = (juce::uint8) (value >> (8 * i));
}

// Halves round away from zero, then the value is limited to the 16-bit range; NaN is silence.
juce::int16 toSixteenBit (double v)
{
    // NaN would pass through the clamp, and casting it to an integer is undefined.
    if (std::isnan (v))
        return 0;

    return (juce::int16) std::clamp (std::round (v), -32768.0, 32767.0);
}

// A 16-bit PCM WAV at 44100 Hz of the channels, interleaved frame by frame.
juce::MemoryBlock makeWav (const std::vector<std::vector<float>>& channels, size_t frames, bool dither)
{
    const auto numChannels = (juce::uint32) channels.size();
    // The caller has checked that the data and header sizes fit in 32 bits; otherwise this cast
    // would wrap.
    const auto dataSize = (juce::uint32) (frames * numChannels * 2);
    juce::MemoryBlock wav ((size_t) wavHeaderSize + dataSize);
    auto* h = static_cast<juce::uint8*> (wav.getData());

    std::memcpy (h, "RIFF", 4);
    putLittleEndian (h + 4, 36 + dataSize, 4);
    std::memcpy (h + 8, "WAVEfmt ", 8);
    putLittleEndian (h + 16, 16, 4);
    putLittleEndian (h + 20, 1, 2);
    putLittleEndian (h + 22, numChannels, 2);
    putLittleEndian (h + 24, 44100, 4);
    putLittleEndian (h + 28, 88200 * numChannels, 4);
    putLittleEndian (h + 32, 2 * numChannels, 2);
    putLittleEndian (h + 34, 16, 2);
    std::memcpy (h + 36, "data", 4);
    putLittleEndian (h + 40, dataSize, 4);

    juce::Random random (ditherSeed);
    auto* out = h + wavHeaderSize;

    for (size_t i = 0; i < frames; ++i)
    {
        for (const auto& channel : channels)
        {
            // +1.0 becomes 32768 and is limited to 32767, while -1.0 lands exactly on -32768.
            auto v = (double) channel[i] * 32768.0;

            if (dither)
            {
                const auto u1 = random.nextFloat();
                const auto u2 = random.nextFloat();
                // The difference of two uniform draws is triangular noise of less than one 16-bit
                // step either way.
                v += (double) u2 - (double) u1;
            }

            putLittleEndian (out, (juce::uint32) (juce::uint16) toSixteenBit (v), 2);
            out += 2;
        }
    }

    return wav;
}
}

bool readSampleAs16Bit44k (const juce::File& file, juce::AudioFormatManager& formats,
                           ConvertedSample& result, juce::String& error)
{
    const auto fail = [&]
    {
        error = "Couldn't read sample: " + file.getFullPathName();
        return false;
    };

    const auto reader = SampleFileReader::create (formats, file);

    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return fail();

    const auto rate = reader->sampleRate;
    // A rate such as 44099.6 Hz counts as 44.1 kHz and is not resampled.
    const bool rateMatches = std::abs (rate - targetRate) < rateTolerance;
    const bool deep = reader->usesFloatingPointData || reader->bitsPerSample > 16;

    if (! deep && rateMatches)
    {
        juce::MemoryBlock bytes;

        if (! RegularFile::readAll (file, RegularFile::mediaCap, bytes))
            return fail();

        result = { std::move (bytes), 1.0, false };
        return true;
    }

    // Written as a negated range test so that a NaN rate fails too.
    if (! (rate >= lowestSourceRate && rate <= highestSourceRate))
        return fail();

    const auto frames = SourceLength::plausibleFrames (*reader, file.getSize(), rateMatches ? 1.0 : targetRate / rate);
    const auto numChannels = (int) std::min<unsigned int> (reader->numChannels, 2);

    // The buffer and the reader take their frame counts as int.
    if (frames < 1 || frames > INT_MAX)
        return fail();

    // The output must fit a WAV file, whose sizes are 32-bit.
    const auto outputFrames = rateMatches ? (double) frames : std::floor ((double) frames / (rate / targetRate));

    // For stereo this allows at most 1,073,741,814 frames.
    if (outputFrames * numChannels * 2.0 + 36.0 > (double) 0xffffffffu)
        return fail();

    try
    {
        juce::AudioBuffer<float> buffer (numChannels, (int) frames);

        if (! reader->read (&buffer, 0, (int) frames, 0, true, true))
            return fail();

        std::vector<std::vector<float>> channels;

        for (int c = 0; c < numChannels; ++c)
        {
            std::vector<float> samples (buffer.getReadPointer (c), buffer.getReadPointer (c) + frames);
            channels.push_back (rateMatches ? std::move (samples) : resampleChannel (samples, rate, targetRate));
        }

        // The samples are already in the vectors, so freeing the buffer here lowers the memory
        // peak before the WAV is allocated.
        buffer.setSize (0, 0);
        // Resampling yields values between the 16-bit steps, so even a 16-bit source is dithered
        // then.
        const bool dither = deep || ! rateMatches;
        result = { makeWav (channels, channels.front().size(), dither), targetRate / rate, true };
    }
    catch (const std::bad_alloc&)
    {
        return fail();
    }

    return true;
}

InstrumentContainer::Converter makeSixteenBit44kConverter()
{
    return [] (const Zone& zone, juce::MemoryBlock& bytes, double& ratio, juce::String& error)
    {
        juce::AudioFormatManager formats;
        SampleFormats::registerAll (formats);
        ConvertedSample sample;

        // On failure bytes and ratio stay as they were and only error is set.
        if (! readSampleAs16Bit44k (zone.sampleFile, formats, sample, error))
            return false;

        bytes = std::move (sample.bytes);
        ratio = sample.ratio;
        return true;
    };
}
