// Empty measures of a MIDI part's notes and the sentence that tells the user about them.

#include "processor/EmptyMeasureReport.h"

#include <gtest/gtest.h>

namespace
{
// Begins with the full stop that ends the sentence about the measures, so it can be appended to
// any of them.
const juce::String advice = ". A MIDI file for VESK should start on its first note and end where its last note ends: use the "
                            "part's Arrange controls (Enter At, Play For, Rest For) to place it in the song. If it holds two "
                            "themes with empty measures between them, export each theme as its own MIDI file.";

// Takes each note as a start and an end in beats but stores start and length: { 8, 12 } becomes
// start 8, length 4. The last two values are the same for every note, as the cases differ only in
// timing.
PartMidiSequence sequenceOf (std::initializer_list<std::pair<double, double>> notes, double loopBeats)
{
    PartMidiSequence s;
    for (const auto& [start, end] : notes)
        s.notes.push_back ({ start, end - start, 60, 100 });
    s.loopLengthBeats = loopBeats;
    return s;
}

// The expected report lists, in order: valid, leading, trailing, longest inner run, and the
// measure where that run starts, counted from 1, or 0 if there is none.
struct RunCase
{
    const char* name;
    PartMidiSequence sequence;
    double measureBeats;
    EmptyMeasureReport expected;
    juce::String sentence; // after the quoted name; empty for none
};

TEST (EmptyMeasureReport, MeasuresTheRunsAndDescribesThem)
{
    // In the first case 16 beats make four measures and the note fills the third, leaving two
    // empty before it and one after. Gaps are measured from the furthest note end so far, so the
    // note from 0 to 20 hides the gap after beat 5. A single empty measure is reported at either
    // end, but an inner run needs two. Counts stop at 1000000000, and a loop that ends before its
    // notes gives 0 trailing measures, not a negative number.
    const RunCase cases[] = {
        { "beats 8 to 12 of 16", sequenceOf ({ { 8, 12 } }, 16), 4, { true, 2, 1, 0, 0 },
          " starts with 2 empty measures, and ends with 1 empty measure" + advice },
        { "a hair before the bar line of measure 3", sequenceOf ({ { 7.9999, 8.5 } }, 12), 4, { true, 2, 0, 0, 0 },
          " starts with 2 empty measures" + advice },
        { "just past the tolerance it is still measure 2", sequenceOf ({ { 7.99, 8.5 } }, 12), 4, { true, 1, 0, 0, 0 },
          " starts with 1 empty measure" + advice },
        { "one empty measure between notes is not worth a word", sequenceOf ({ { 0, 4 }, { 8, 12 } }, 12), 4, { true, 0, 0, 1, 2 }, {} },
        { "two are, counted from 1", sequenceOf ({ { 0, 4 }, { 12, 16 } }, 16), 4, { true, 0, 0, 2, 2 },
          " has 2 empty measures in a row from measure 2" + advice },
        { "of equal runs the earliest", sequenceOf ({ { 0, 4 }, { 12, 16 }, { 16, 20 }, { 28, 32 } }, 32), 4, { true, 0, 0, 2, 2 },
          " has 2 empty measures in a row from measure 2" + advice },
        { "a later, longer run wins", sequenceOf ({ { 0, 4 }, { 12, 16 }, { 28, 32 } }, 32), 4, { true, 0, 0, 3, 5 },
          " has 3 empty measures in a row from measure 5" + advice },
        { "a long note covers the gaps after shorter ones", sequenceOf ({ { 0, 20 }, { 4, 5 }, { 24, 28 } }, 28), 4, { true, 0, 0, 1, 6 }, {} },
        { "all three, 3-beat measures", sequenceOf ({ { 3, 6 }, { 15, 18 } }, 24), 3, { true, 1, 2, 3, 3 },
          " starts with 1 empty measure, and ends with 2 empty measures, and has 3 empty measures in a row from measure 3" + advice },
        { "a loop shorter than its notes", sequenceOf ({ { 0, 8 } }, 4), 4, { true, 0, 0, 0, 0 }, {} },
        { "a note beyond any int of measures", sequenceOf ({ { 1.0e13, 1.0e13 + 1 } }, 1.0e13 + 1), 4, { true, 1000000000, 0, 0, 0 },
          " starts with 1000000000 empty measures" + advice },
        { "no notes", sequenceOf ({}, 16), 4, {}, {} },
        { "no measure length", sequenceOf ({ { 8, 12 } }, 16), 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = longestEmptyMeasureRun (c.sequence, c.measureBeats);
        EXPECT_EQ (r.valid, c.expected.valid);
        EXPECT_EQ (r.leadingEmptyMeasures, c.expected.leadingEmptyMeasures);
        EXPECT_EQ (r.trailingEmptyMeasures, c.expected.trailingEmptyMeasures);
        EXPECT_EQ (r.longestInnerRun, c.expected.longestInnerRun);
        EXPECT_EQ (r.longestInnerRunStart, c.expected.longestInnerRunStart);
        // With nothing to report the whole text must be empty, without even the quoted name.
        EXPECT_EQ (describeEmptyMeasures (r, "Theme"), c.sentence.isEmpty() ? juce::String() : "\"Theme\"" + c.sentence);
    }
}

// A beat is a quarter note, so the length is numerator * 4 / denominator: 6/8 gives 24 / 8 = 3.
TEST (EmptyMeasureReport, MeasureLengthFollowsTheMeter)
{
    EXPECT_DOUBLE_EQ (measureBeatsOf (4, 4), 4.0);
    EXPECT_DOUBLE_EQ (measureBeatsOf (6, 8), 3.0);
    EXPECT_DOUBLE_EQ (measureBeatsOf (3, 2), 6.0);
    EXPECT_DOUBLE_EQ (measureBeatsOf (5, 0), 20.0); // a denominator of at least 1
}
} // namespace
