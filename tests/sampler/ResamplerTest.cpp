/*
 * Conversion by resampleChannel is measured against independent references and against properties
 * that can be worked out by hand. The Bessel function is compared with numpy, and whole sweeps
 * with sox's own conversion of the same file. Sox writes both files as 32-bit float, readMono
 * loads them into vectors, and snrDb or energy reduces them to levels in decibels. Constant and
 * impulse inputs need no outside tool: they pin the gain, the filter's reach and the output
 * length. The tests with outside references need sox and a Python with numpy on the machine.
 */
#include "SamplerTestSupport.h"
#include "sampler/Resampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace SamplerTestSupport;

// Decodes the first channel of the whole file into memory. A file that can't be opened records a
// failure and gives an empty vector.
std::vector<float> readMono (const File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    EXPECT_NE (reader, nullptr) << file.getFullPathName();

    // The check above is not fatal, so the null reader has to be caught here before it is used.
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// Sum of squares over the half-open range [from, to), gathered in double because long float sums
// lose small terms. It is not an average: callers divide by the number of samples.
double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return sum;
}

// Signal-to-noise ratio of `ours` against `reference`, leaving out the edges where both filters
// run into the ends of the signal.
double snrDb (const std::vector<float>& ours, const std::vector<float>& reference, size_t edge)
{
    // The two conversions may differ in length by a frame, so only their common part is compared.
    const auto n = std::min (ours.size(), reference.size());
    double signal = 0.0, noise = 0.0;

    // Written as i + edge < n because n - edge would wrap to a huge unsigned number for a signal
    // shorter than the edge.
    for (size_t i = edge; i + edge < n; ++i)
    {
        signal += (double) reference[i] * reference[i];
        noise += ((double) ours[i] - reference[i]) * ((double) ours[i] - reference[i]);
    }

    // A ratio of powers, hence the factor 10: 90 dB means the noise holds a billionth of the
    // signal's power.
    return 10.0 * std::log10 (signal / noise);
}

class ResamplerTest : public ::testing::Test
{
protected:
    // A 32-bit float sine sweep made by sox, and sox's own conversion of it to 44.1 kHz.
    std::pair<std::vector<float>, std::vector<float>> sweepAndSoxReference (const String& rate, const String& sweep)
    {
        // Float samples keep rounding to integers out of the measured noise, and half volume
        // leaves headroom for filter overshoot.
        const auto source = soxSynth (scratch.file ("sweep.wav"), { "-r", rate, "-c", "1", "-b", "32", "-e", "floating-point" },
                                      { "8", "sine", sweep, "vol", "0.5" });
        const auto reference = scratch.file ("reference.wav");
        mustRun ({ "sox", source.getFullPathName(), "-b", "32", "-e", "floating-point", reference.getFullPathName(), "rate", "44100" });
        return { readMono (source), readMono (reference) };
    }

    // Each test gets its own folder. Within a test the sweep files are written again under the
    // same names, which works because their samples are already in memory.
    ScratchFolder scratch;
};

//==============================================================================
TEST_F (ResamplerTest, BesselI0MatchesNumpy)
{
    const StringArray points { "0", "0.5", "1", "3.7", "9", "20", "40" };
    // repr prints enough digits for the text to read back as the very same double.
    const auto script = "import numpy, sys; print(' '.join(repr(float(numpy.i0(float(x)))) for x in sys.argv[1:]))";
    StringArray args { VESK_SYSTEM_PYTHON, "-c", script };
    args.addArray (points);
    const auto values = StringArray::fromTokens (mustRun (args).trim(), " ", "");
    ASSERT_EQ (values.size(), points.size());

    for (int i = 0; i < points.size(); ++i)
    {
        const auto expected = values[i].getDoubleValue();
        // The tolerance is relative because the values run from 1 at zero to about 1.5e16 at 40,
        // where no single absolute tolerance would suit both ends.
        EXPECT_NEAR (besselI0 (points[i].getDoubleValue()), expected, 1.0e-13 * expected) << points[i];
    }
}

TEST_F (ResamplerTest, OutputLengthAndTrivialCases)
{
    // Lengths are pinned to the frame: 48000 x 44100 / 48000 is 44100 on paper and one less is
    // expected, while doubling 1000 frames gives exactly 2000.
    EXPECT_EQ (resampleChannel (std::vector<float> (48000, 0.1f), 48000.0, 44100.0).size(), 44099u);
    EXPECT_EQ (resampleChannel (std::vector<float> (1000, 0.1f), 22050.0, 44100.0).size(), 2000u);
    EXPECT_TRUE (resampleChannel ({}, 48000.0, 44100.0).empty());
    // A zero or negative rate gives no output, just as empty input does.
    EXPECT_TRUE (resampleChannel ({ 1.0f }, 0.0, 44100.0).empty());
    EXPECT_TRUE (resampleChannel ({ 1.0f }, 48000.0, -1.0).empty());

    const std::vector<float> x { 0.25f, -0.5f, 0.75f };
    // Rates this close count as equal, and the input comes back bit for bit instead of going
    // through the filter.
    EXPECT_EQ (resampleChannel (x, 44100.0, 44100.0000001), x);
}

TEST_F (ResamplerTest, ConstantInputStaysConstant)
{
    for (const auto& [from, to] : std::vector<std::pair<double, double>> { { 48000, 44100 }, { 96000, 44100 }, { 22050, 44100 }, { 44100, 48000 } })
    {
        SCOPED_TRACE (from);
        const auto out = resampleChannel (std::vector<float> (20000, 0.5f), from, to);

        // Near the ends the filter runs past the input and the level sags. The widest reach among
        // these rates is 33 input samples at 22050 Hz, or 66 outputs, so skipping 200 leaves only
        // the steady part.
        for (size_t j = 200; j + 200 < out.size(); ++j)
            ASSERT_NEAR (out[j], 0.5f, 2.0e-6f) << j;
    }
}

TEST_F (ResamplerTest, FilterSpansThirtyTwoZeroCrossingsEachSide)
{
    // An impulse reaches the outputs within W input samples of it: W = ceil(32 / c) with the
    // cutoff c = min(b / a, 1) x 0.97.
    struct Case { double from, to; int halfWidth; };

    // For 96000 to 44100, c = 0.459375 x 0.97 = 0.4456 and 32 / c = 71.8, so W is 72. Going up
    // from 22050 the ratio is capped at 1, and 32 / 0.97 = 32.99 gives 33.
    for (const auto& c : { Case { 96000, 44100, 72 }, Case { 22050, 44100, 33 }, Case { 48000, 44100, 36 } })
    {
        SCOPED_TRACE (c.from);
        std::vector<float> impulse (4000, 0.0f);
        impulse[2000] = 1.0f;
        const auto out = resampleChannel (impulse, c.from, c.to);
        // Input samples per output sample: output j sits at input position j x step.
        const auto step = c.from / c.to;
        // Set when some output close to the limit is not zero. Without it a filter that is too
        // short would pass, since it also leaves zeros beyond the limit.
        bool reachesNearEdge = false;

        for (size_t j = 0; j < out.size(); ++j)
        {
            const auto distance = std::abs ((double) j * step - 2000.0);

            if (distance >= c.halfWidth + 1)
                ASSERT_EQ (out[j], 0.0f) << j;
            else if (distance >= c.halfWidth - 4 && out[j] != 0.0f)
                reachesNearEdge = true;
        }

        EXPECT_TRUE (reachesNearEdge);
    }
}

//==============================================================================
TEST_F (ResamplerTest, SweepMatchesSoxAndDownsamplingDoesNotAlias)
{
    struct Case { const char* rate; const char* sweep; double minimumSnr; };

    for (const auto& c : { Case { "96000", "20-18000", 90.0 },
                           Case { "96000", "20-20000", 90.0 },
                           Case { "48000", "20-18000", 90.0 },
                           Case { "22050", "20-10000", 90.0 } })
    {
        SCOPED_TRACE (String (c.rate) + " " + c.sweep);
        const auto [source, reference] = sweepAndSoxReference (c.rate, c.sweep);
        const auto ours = resampleChannel (source, String (c.rate).getDoubleValue(), 44100.0);
        const auto snr = snrDb (ours, reference, 2000);

        std::cout << "[ SNR      ] " << c.rate << " Hz sweep " << c.sweep << " Hz to 44100 Hz against sox: " << snr << " dB\n";
        RecordProperty (std::string ("snr_") + c.rate + "_" + c.sweep, juce::String (snr, 1).toStdString());
        EXPECT_GT (snr, c.minimumSnr);
        // The sizes are made signed before subtracting, as an unsigned difference of -1 would
        // become a huge number.
        EXPECT_LE (std::abs ((long) ours.size() - (long) reference.size()), 1);
    }

    // Everything from 24 kHz up lies above the new Nyquist frequency and must be filtered away,
    // not folded back into the audible band.
    const auto [source, reference] = sweepAndSoxReference ("96000", "24000-47000");
    const auto ours = resampleChannel (source, 96000.0, 44100.0);
    // Mean power per sample of the input, so the levels below are relative to the sweep that went
    // in.
    const auto inputLevel = energy (source, 0, source.size()) / (double) source.size();
    // Leaves out 2000 frames at each end, hence the division by the size less 4000. If it were not
    // filtered, a 24 kHz tone would fold to 44100 - 24000 = 20100 Hz and show up here near 0 dB.
    const auto ourLevel = 10.0 * std::log10 (energy (ours, 2000, ours.size() - 2000) / (double) (ours.size() - 4000) / inputLevel);
    // Sox's level is only printed for comparison; the limit below applies to ours alone.
    const auto soxLevel = 10.0 * std::log10 (energy (reference, 2000, reference.size() - 2000) / (double) (reference.size() - 4000) / inputLevel);

    std::cout << "[ ALIASING ] 24-47 kHz sweep at 96 kHz, level after conversion: ours " << ourLevel << " dB, sox " << soxLevel << " dB\n";
    EXPECT_LT (ourLevel, -80.0);
}
}
