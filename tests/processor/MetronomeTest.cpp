/*
 * Renders the metronome into plain float vectors and checks the samples against positions worked
 * out from tempo, meter and sample rate. The render helper drives process() block by block, and
 * findClicks turns the samples back into onsets, pitches and peaks that the tests compare. The
 * sample counter lives in the metronome, so successive renders on one object continue where the
 * last one ended, while setCounter moves it to a chosen place. Each test sets the sample rate
 * before the first process() call.
 */
#include "processor/Metronome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
struct Settings
{
    // Not an argument of process(): it takes effect through setSampleRate, which the caller of
    // render must have called with this value.
    double rate = 48000.0;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    float gainDb = 0.0f;
};

// numSamples of the metronome's output on one channel, rendered in blocks of the given sizes
// (taken in turn), from the counter it holds now.
std::vector<float> render (Metronome& metronome, const Settings& s, int numSamples,
                           std::vector<int> blockSizes = { 512 }, bool enabled = true)
{
    std::vector<float> out ((size_t) numSamples, 0.0f);
    size_t next = 0;

    for (int start = 0; start < numSamples;)
    {
        // The sizes are cycled and the last block is cut to what remains. The list must not be
        // empty (the modulo would divide by zero) and must hold a positive size, or start would
        // not advance.
        const auto n = std::min (blockSizes[next++ % blockSizes.size()], numSamples - start);
        float* channels[] = { out.data() + start };
        metronome.process (channels, 1, n, enabled, s.gainDb, s.tempo, s.numerator, s.denominator);
        start += n;
    }
    return out;
}

std::vector<float> renderFromStart (const Settings& s, int numSamples, std::vector<int> blockSizes = { 512 })
{
    Metronome metronome;
    metronome.setSampleRate (s.rate);
    return render (metronome, s, numSamples, std::move (blockSizes));
}

struct Click
{
    int onset;      // the click's first sample (which is 0: the sine starts at phase 0)
    int length;     // up to and including its last sample that is not 0
    double hertz;   // from the sign changes
    float peak;     // largest magnitude in its first millisecond
};

// The clicks in a rendering: a click starts wherever sound follows at least 100 silent samples.
std::vector<Click> findClicks (const std::vector<float>& s, double rate)
{
    std::vector<Click> clicks;
    // Starts at the threshold so that a click on the very first sample is found although no
    // silence comes before it.
    int silentRun = 100;

    for (int i = 0; i + 1 < (int) s.size(); ++i)
    {
        // The onset is the 0 just before the first audible sample. The 100 zeros required before
        // it keep a zero crossing inside a click from counting as a new one.
        if (s[(size_t) i + 1] != 0.0f && s[(size_t) i] == 0.0f && silentRun >= 100)
        {
            Click c { i, 0, 0.0, 0.0f };
            int last = i + 1, signChanges = 0;
            // Looks ahead to the end of the click: 100 zeros in a row end it, while a lone 0
            // within the sine does not, since the next audible sample resets quiet.
            for (int k = i + 1, quiet = 0; k < (int) s.size() && quiet < 100; ++k)
            {
                if (s[(size_t) k] != 0.0f)
                {
                    last = k;
                    quiet = 0;
                }
                else
                {
                    ++quiet;
                }
                // The first audible sample is skipped, because its rise from the onset's 0 is not
                // a half cycle.
                if (k > i + 1 && (s[(size_t) k] > 0.0f) != (s[(size_t) k - 1] > 0.0f) && s[(size_t) k] != 0.0f)
                    ++signChanges;
                // One millisecond holds a full cycle at 1000 Hz, so a crest of the wave falls
                // inside it.
                if (k - i < (int) (rate * 0.001))
                    c.peak = std::max (c.peak, std::abs (s[(size_t) k]));
            }
            c.length = last - i + 1;
            // Two sign changes make one cycle. Over a 40 ms click one change more or less moves
            // the result by 12.5 Hz, which the tests' tolerance of 30 Hz absorbs.
            c.hertz = signChanges / 2.0 / (c.length / rate);
            clicks.push_back (c);
        }
        // The outer loop still walks through the click just measured; its audible samples put the
        // run back to 0, so it is not reported twice.
        silentRun = s[(size_t) i] == 0.0f ? silentRun + 1 : 0;
    }
    return clicks;
}
} // namespace

TEST (Metronome, ClicksOnEveryNoteValueOfTheMeterWithTheFirstOfEachMeasureAccented)
{
    struct Case
    {
        const char* what;
        Settings settings;
        int spacing;
    };

    // Spacing is rate * 60 / tempo * 4 / denominator: for 7/16 at 100 BPM, 28800 samples per
    // quarter note and 7200 per sixteenth.
    const Case cases[] = {
        { "4/4 at 120 BPM, 48 kHz", { 48000.0, 120.0, 4, 4 }, 24000 },
        { "6/8 at 120 BPM: every eighth note", { 48000.0, 120.0, 6, 8 }, 12000 },
        { "3/4 at 90 BPM, 44.1 kHz", { 44100.0, 90.0, 3, 4 }, 29400 },
        { "7/16 at 100 BPM", { 48000.0, 100.0, 7, 16 }, 7200 },
        { "meter 0/0 counts as 1/1: every whole note, all accented", { 48000.0, 120.0, 0, 0 }, 96000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto beatsPerMeasure = std::max (c.settings.numerator, 1);
        // Two measures and one beat, so the accent is seen to return. In 4/4 that is 9 beats; the
        // 2000 extra samples also take in the whole click that starts at the end of the ninth,
        // hence beats + 1 clicks.
        const auto beats = 2 * beatsPerMeasure + 1;

        Metronome metronome;
        metronome.setSampleRate (c.settings.rate);
        const auto clicks = findClicks (render (metronome, c.settings, beats * c.spacing + 2000), c.settings.rate);

        EXPECT_EQ (metronome.getBeatLength(), c.spacing);
        EXPECT_EQ (metronome.getBeatsPerMeasure(), beatsPerMeasure);
        ASSERT_EQ ((int) clicks.size(), beats + 1);

        for (int k = 0; k < (int) clicks.size(); ++k)
        {
            const bool accented = k % beatsPerMeasure == 0;
            EXPECT_EQ (clicks[(size_t) k].onset, k * c.spacing) << k;
            EXPECT_NEAR (clicks[(size_t) k].hertz, accented ? 1500.0 : 1000.0, 30.0) << k;
            EXPECT_NEAR (clicks[(size_t) k].peak, accented ? 0.9f : 0.6f, 0.03f) << k;
        }
    }
}

TEST (Metronome, GainFollowsDecibelsAndIsSilentFromMinus100)
{
    struct Case
    {
        float db;
        double gain;
    };

    // The gain is 10^(dB/20) down to -99 dB. At -100 dB that formula would still give 1e-5, but
    // exact silence is expected.
    const Case cases[] = { { 0.0f, 1.0 }, { -6.0f, 0.501187 }, { -20.0f, 0.1 }, { 6.0f, 1.995262 },
                           { -99.0f, 1.12202e-5 }, { -100.0f, 0.0 }, { -150.0f, 0.0 } };

    // 30000 samples cover the accented click at 0 and the unaccented one at 24000.
    const auto reference = renderFromStart ({}, 30000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        Settings s;
        s.gainDb = c.db;
        const auto out = renderFromStart (s, 30000);

        for (size_t i = 0; i < out.size(); ++i)
        {
            // The tolerance is fine enough to tell -99 dB from silence: a peak of 0.9 becomes
            // about 1e-5 there, ten times the 1e-6 allowed.
            ASSERT_NEAR (out[i], reference[i] * c.gain, 1.0e-6 * std::max (1.0, c.gain)) << i;
        }
    }
}

TEST (Metronome, ClickLastsFortyMilliseconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Settings s;
        s.rate = rate;
        const auto out = renderFromStart (s, (int) rate);
        // 1764, 1920 and 3840 samples for the three rates. The last of them must still sound, and
        // silence must hold until the next beat, half a second in at 120 BPM.
        const auto samplesInClick = (int) std::lround (rate * 0.04);

        EXPECT_NE (out[(size_t) samplesInClick - 1], 0.0f);
        for (int i = samplesInClick; i < (int) (rate / 2); ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    }
}

TEST (Metronome, BlocksOfAnySizeGiveTheSameOutputAsOneBlock)
{
    // A tempo whose beat is not a whole number of samples, from a counter in mid-beat.
    Settings s;
    // 48000 * 60 / 137 is about 21021.9 samples, so a beat length rounded anew in each block could
    // shift the clicks between the two renderings.
    s.tempo = 137.0;
    s.numerator = 5;
    const int length = 3 * 48000;

    Metronome whole, pieces;
    for (auto* m : { &whole, &pieces })
    {
        m->setSampleRate (s.rate);
        m->setCounter (12345);
    }

    const auto reference = render (whole, s, length, { length });
    // Compared bit for bit: a click has to carry on across block borders, even blocks of one
    // sample, without any change in phase or level.
    EXPECT_EQ (render (pieces, s, length, { 1, 7, 333, 1024, 13, 4097 }), reference);
    EXPECT_EQ (pieces.getCounter(), 12345 + length);
}

TEST (Metronome, CountsWhileOffAndStaysOnTheEngineGrid)
{
    const Settings s;
    Metronome metronome;
    metronome.setSampleRate (s.rate);

    // Started by the engine 100 samples before its fourth beat (an unaccented one).
    metronome.setCounter (3 * 24000 - 100);
    // Runs from 71900 to 95900: the beat at 72000 falls inside, the one at 96000 just outside, so
    // one click is expected.
    auto clicks = findClicks (render (metronome, s, 24000), s.rate);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].onset, 100);
    EXPECT_NEAR (clicks[0].hertz, 1000.0, 30.0);

    // Off for a while, then on again: the next click is where the counter says, the measure's
    // accent.
    EXPECT_EQ (metronome.getCounter(), 4 * 24000 - 100);
    const auto silent = render (metronome, s, 20000, { 512 }, false);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (metronome.getCounter(), 4 * 24000 + 19900);

    // Moves back to just before 96000, the fifth beat and so the first of the second measure in
    // 4/4.
    metronome.setCounter (4 * 24000 - 100);
    clicks = findClicks (render (metronome, s, 1000), s.rate);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].onset, 100);
    EXPECT_NEAR (clicks[0].hertz, 1500.0, 30.0);

    // A counter before the start still finds the grid: -24000 is an unaccented beat.
    metronome.stopClick();
    metronome.setCounter (-24000 - 50);
    clicks = findClicks (render (metronome, s, 2000), s.rate);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].onset, 50);
    EXPECT_NEAR (clicks[0].hertz, 1000.0, 30.0);
}

TEST (Metronome, SwitchingOffOrStoppingCutsTheClickShort)
{
    const Settings s;

    for (const bool viaStop : { false, true })
    {
        SCOPED_TRACE (viaStop ? "stopClick" : "disabled");
        Metronome metronome;
        metronome.setSampleRate (s.rate);
        auto start = render (metronome, s, 300);
        EXPECT_NE (start[299], 0.0f);

        // The 300 samples rendered so far end well inside the click. A single disabled sample must
        // cut it as surely as stopClick does.
        if (viaStop)
            metronome.stopClick();
        else
            render (metronome, s, 1, { 1 }, false);

        // Back on within the click's 40 ms: nothing more of it sounds.
        const auto rest = render (metronome, s, 1000);
        // The next beat is at 24000, far beyond these 1000 samples, so any sound here would be the
        // old click resuming.
        EXPECT_TRUE (std::all_of (rest.begin(), rest.end(), [] (float x) { return x == 0.0f; }));
    }
}

TEST (Metronome, PublishesTheBlockStartForTheEditor)
{
    Settings s;
    s.numerator = 3;
    s.denominator = 8;
    Metronome metronome;
    metronome.setSampleRate (s.rate);
    metronome.setCounter (1000);

    std::vector<float> buffer (256);
    float* channels[] = { buffer.data() };
    metronome.process (channels, 1, 256, false, 0.0f, s.tempo, s.numerator, s.denominator);
    metronome.process (channels, 1, 256, false, 0.0f, s.tempo, s.numerator, s.denominator);

    // The start of the second block, 1000 + 256, not its end: getCounter has already moved on to
    // 1512. Both advance although the metronome is off.
    EXPECT_EQ (metronome.getBlockStartCounter(), 1256);
    EXPECT_EQ (metronome.getCounter(), 1512);
    EXPECT_EQ (metronome.getBeatLength(), 12000);
    EXPECT_EQ (metronome.getBeatsPerMeasure(), 3);
}

TEST (Metronome, UnusableTempoAndRateStayFinite)
{
    struct Case
    {
        const char* what;
        double rate;
        double tempo;
        std::int64_t beatLength;
    };

    // At 1 BPM a beat is 60 seconds, 2880000 samples at 48 kHz; 44100 * 60 / 120 gives the 22050
    // of the last case.
    const Case cases[] = {
        { "tempo 0 counts as 1 BPM", 48000.0, 0.0, 48000 * 60 },
        { "tempo not a number counts as 1 BPM", 48000.0, std::nan (""), 48000 * 60 },
        { "rate 0 counts as 44.1 kHz", 0.0, 120.0, 22050 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Metronome metronome;
        metronome.setSampleRate (c.rate);
        std::vector<float> buffer (4096);
        float* channels[] = { buffer.data() };
        metronome.process (channels, 1, 4096, true, 0.0f, c.tempo, 4, 4);

        EXPECT_EQ (metronome.getBeatLength(), c.beatLength);
        // 0.9 is the peak of an accented click at 0 dB, so no sample may exceed it.
        EXPECT_TRUE (std::all_of (buffer.begin(), buffer.end(), [] (float x) { return std::isfinite (x) && std::abs (x) <= 0.9f; }));
    }
}
