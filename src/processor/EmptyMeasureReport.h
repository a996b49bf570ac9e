#pragma once

#include "engine/PartMidiSequence.h"

#include <juce_core/juce_core.h>

// Where a MIDI part's notes leave whole measures empty: before the first note, after the last
// one and, the longest stretch, between them. The template check and the MIDI import report both
// tell the user about these.
struct EmptyMeasureReport
{
    bool valid = false; // there were notes and a positive measure length
    int leadingEmptyMeasures = 0;
    int trailingEmptyMeasures = 0;
    int longestInnerRun = 0;
    int longestInnerRunStart = 0; // 1-based measure number of the run's first measure
};

// Measure lengths in beats come from the template's meter (4 / denominator x numerator). A note
// that starts a ten-thousandth of a measure before a bar line counts as starting on it; of two
// equally long inner runs the earlier one is kept.
EmptyMeasureReport longestEmptyMeasureRun (const PartMidiSequence& sequence, double measureBeats);

// The measure length in beats of a meter, with a denominator of at least 1.
double measureBeatsOf (int meterNumerator, int meterDenominator);

// The report as one sentence about the file of that name, or empty when there is nothing to say
// (a single empty measure between notes is not worth a word).
juce::String describeEmptyMeasures (const EmptyMeasureReport& report, const juce::String& name);

// "1 empty measure", "2 empty measures".
juce::String emptyMeasuresText (int count);
