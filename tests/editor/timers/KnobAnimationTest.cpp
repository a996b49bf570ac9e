/*
 * Calls KnobAnimation's functions with plain values and checks what they return, so no running
 * editor, audio or timer takes part. Each test walks a table of cases, and a row's text, where it
 * has one, is streamed into the failure message to name it. An empty optional is a result in its
 * own right: from knobTarget it means the knob stays as it is, from beatPulse that this tick has
 * no flash level. Positions and lengths are in samples.
 */
#include "editor/KnobAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

// The animation's arithmetic: what an automatable knob shows, the measure counter and the
// metronome's flash.

TEST (KnobAnimation, AKnobShowsItsLaneWhilePlayingElseItsParameter)
{
    // The lane wins over the parameter, and the user's hold wins over both. An empty set also
    // covers a knob that already shows its target: lane 800 with the knob at 1000 gives 800, with
    // the knob at 800 it gives nothing.
    struct Case
    {
        const char* what;
        bool held;
        std::optional<float> lane, parameter;
        double knob;
        std::optional<double> set;
    } cases[] = {
        { "a playing lane moves the knob", false, 800.0f, 1000.0f, 1000.0, 800.0 },
        { "not while the user holds it", true, 800.0f, 1000.0f, 1000.0, std::nullopt },
        { "without a lane the parameter", false, std::nullopt, 1000.0f, 800.0, 1000.0 },
        { "nothing when it shows the target", false, 800.0f, 1000.0f, 800.0, std::nullopt },
        { "a missing parameter keeps the knob's value", false, std::nullopt, std::nullopt, 5.0, std::nullopt },
        { "a lane value that is not a number moves nothing", false, std::nanf (""), 1000.0f, 1000.0, std::nullopt },
    };
    // Comparing whole optionals checks presence and value together, so a NaN handed on as a target
    // fails where nothing is expected.
    for (const auto& c : cases)
        EXPECT_EQ (KnobAnimation::knobTarget (c.held, c.lane, c.parameter, c.knob), c.set) << c.what;
}

TEST (KnobAnimation, TheMeasureCounter)
{
    KnobAnimation::MeasureInputs sixEight;
    sixEight.playing = true;
    sixEight.tempo = 120.0;
    sixEight.numerator = 6;
    sixEight.denominator = 8;
    sixEight.sampleRate = 44100.0;
    // Six eighths are 6 * 4 / 8 = 3 quarter notes, 1.5 s at 120 BPM, and 1.5 * 44100 = 66150
    // samples. The positions in the table below are built on this number.
    EXPECT_DOUBLE_EQ (KnobAnimation::samplesPerMeasure (44100.0, 120.0, 6, 8), 66150.0);

    struct Case
    {
        const char* what;
        juce::int64 position;
        bool playing;
        // Empty means no loop; a length of 0 is treated the same way and leaves loops at 0.
        std::optional<double> loopLength;
        // The measure counts from 1, with 0 for stopped, and runs on through the loops instead of
        // starting again. In a 4-measure loop, sample 4 * 66150 is measure 5 and (5 - 1) / 4 = 1
        // loop is done; measure 8 gives 7 / 4, still 1.
        int measure, loops;
    } cases[] = {
        { "the first sample", 0, true, std::nullopt, 1, 0 },
        { "the last sample of measure 1", 66149, true, std::nullopt, 1, 0 },
        { "the first of measure 2", 66150, true, std::nullopt, 2, 0 },
        { "stopped", 66150, false, std::nullopt, 0, 0 },
        { "a 4-measure loop, measure 4", 4 * 66150 - 1, true, 4.0, 4, 0 },
        { "a 4-measure loop, measure 5", 4 * 66150, true, 4.0, 5, 1 },
        { "a 4-measure loop, measure 8", 8 * 66150 - 1, true, 4.0, 8, 1 },
        { "a loop of no length", 8 * 66150, true, 0.0, 9, 0 },
        { "a position before the start", -100, true, std::nullopt, 1, 0 },
    };
    for (const auto& c : cases)
    {
        auto in = sixEight;
        in.position = c.position;
        in.playing = c.playing;
        in.loopLengthMeasures = c.loopLength;
        const auto count = KnobAnimation::measureCount (in);
        EXPECT_EQ (count.measure, c.measure) << c.what;
        EXPECT_EQ (count.loops, c.loops) << c.what;
    }
}

// Tempos and meters no host should send still give a counter of 1 or more while playing.
TEST (KnobAnimation, OddTemposAndMetersLeaveTheCounterSane)
{
    struct Case
    {
        double tempo, sampleRate;
        int numerator, denominator;
    } cases[] = { { std::nan (""), 44100.0, 4, 4 }, { 0.0, 44100.0, 4, 4 }, { -5.0, 44100.0, 4, 4 },
                  { 1000.0, 44100.0, 4, 4 }, { 120.0, 44100.0, 0, 0 }, { 120.0, 44100.0, 1000, 1 },
                  { std::numeric_limits<double>::infinity(), 0.0, -3, -3 } };
    for (const auto& c : cases)
    {
        KnobAnimation::MeasureInputs in;
        in.playing = true;
        in.tempo = c.tempo;
        in.sampleRate = c.sampleRate;
        in.numerator = c.numerator;
        in.denominator = c.denominator;
        in.loopLengthMeasures = 4.0;
        // The largest position spans about 1.4e14 measures of 66150 samples, more than a 32-bit
        // int holds, so a count that overflowed could show up here as a negative one.
        for (juce::int64 position : { (juce::int64) 0, (juce::int64) 44100, std::numeric_limits<juce::int64>::max() })
        {
            in.position = position;
            const auto count = KnobAnimation::measureCount (in);
            EXPECT_GE (count.measure, 1) << c.tempo << " " << c.numerator << "/" << c.denominator;
            EXPECT_GE (count.loops, 0);
        }
        // A measure must stay finite and at least one sample long, or a position could not be
        // divided by it.
        const auto length = KnobAnimation::samplesPerMeasure (c.sampleRate, c.tempo, c.numerator, c.denominator);
        EXPECT_TRUE (std::isfinite (length));
        EXPECT_GE (length, 1.0);
    }
}

TEST (KnobAnimation, TheMetronomeFlash)
{
    struct Case
    {
        const char* what;
        bool blink;
        juce::int64 position, beat;
        int beatsPerBar;
        // The level is (1 - phase)^3, the phase being the part of the beat already played. One
        // sample before beat 2 that leaves (1 / 22050)^3, about 9e-14, which the last check takes
        // as dark.
        std::optional<float> level;
        // True on a bar's first beat: sample 4 * 22050 is beat index 4, and 4 % 4 = 0.
        bool accent;
    } cases[] = {
        { "brightest on beat 1, accented", true, 0, 22050, 4, 1.0f, true },
        { "half a beat on: (1 - 0.5)^3", true, 11025, 22050, 4, 0.125f, true },
        { "beat 2 is not accented", true, 22050, 22050, 4, 1.0f, false },
        { "beat 5 is the next bar's first", true, 4 * 22050, 22050, 4, 1.0f, true },
        { "a bar of no beats counts as one", true, 22050, 22050, 0, 1.0f, true },
        { "off: dark", false, 0, 22050, 4, 0.0f, false },
        { "off: dark even without a beat length", false, 0, 0, 4, 0.0f, false },
        { "no beat length: nothing this tick", true, 100, 0, 4, std::nullopt, false },
    };
    for (const auto& c : cases)
    {
        const auto pulse = KnobAnimation::beatPulse (c.blink, c.position, c.beat, c.beatsPerBar);
        // An assertion rather than an expectation, because a mismatch must end the test before
        // either optional is dereferenced below.
        ASSERT_EQ (pulse.has_value(), c.level.has_value()) << c.what;
        if (! pulse.has_value())
            continue;
        EXPECT_FLOAT_EQ (pulse->level, *c.level) << c.what;
        EXPECT_EQ (pulse->accent, c.accent) << c.what;
    }

    // Dark just before the next beat.
    EXPECT_LT (KnobAnimation::beatPulse (true, 22049, 22050, 4)->level, 1.0e-9f);
}
