/*
 * Walks a part's notes once to count the whole measures left empty before, between and after them,
 * then puts the counts into words. The walk relies on the notes being in order of their start: the
 * first one alone sets the leading count, and each later one is measured against the furthest end
 * so far.
 */
#include "processor/EmptyMeasureReport.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double barTolerance = 0.0001;

// A count of measures as an int, saturating: a file may place a note beyond any int of
// measures.
int measureCount (double measures)
{
    // Neither NaN nor infinity has an int value. The limit of 1e9 below also keeps the difference
    // of two counts inside an int.
    if (! std::isfinite (measures))
        return 0;
    return (int) juce::jlimit (-1.0e9, 1.0e9, measures);
}
} // namespace

EmptyMeasureReport longestEmptyMeasureRun (const PartMidiSequence& sequence, double measureBeats)
{
    EmptyMeasureReport report;
    // Written as a negation so that a NaN measure length is turned away too.
    if (sequence.notes.empty() || ! (measureBeats > 0.0))
        return report;

    const auto m = measureBeats;
    double lastEnd = 0.0;
    bool first = true;

    for (const auto& note : sequence.notes)
    {
        const auto s = note.start;
        const auto startMeasure = measureCount (std::floor (s / m + barTolerance));

        if (first)
        {
            report.leadingEmptyMeasures = startMeasure;
            first = false;
        }
        else
        {
            // With 4-beat measures, an end at beat 4 gives 1 and a next start at beat 12 gives 3:
            // two empty measures, the run starting at measure 2.
            const auto endMeasure = measureCount (std::ceil (lastEnd / m - barTolerance));
            const auto gap = startMeasure - endMeasure;
            if (gap > report.longestInnerRun)
            {
                report.longestInnerRun = gap;
                report.longestInnerRunStart = endMeasure + 1;
            }
        }

        // A long note held under shorter ones still fills its measures, so the furthest end
        // counts, not the latest note's.
        lastEnd = std::max (lastEnd, s + note.length);
    }

    // A loop of 16 beats whose notes end at beat 7 leaves 9 / 4 = 2.25, so 2 measures; notes
    // running past the loop's end give 0.
    report.trailingEmptyMeasures = std::max (0, measureCount (std::floor ((sequence.loopLengthBeats - lastEnd) / m + barTolerance)));
    report.valid = true;
    return report;
}

double measureBeatsOf (int meterNumerator, int meterDenominator)
{
    // 6/8 gives 4 / 8 x 6 = 3 beats.
    return 4.0 / (double) std::max (meterDenominator, 1) * (double) meterNumerator;
}

juce::String emptyMeasuresText (int count)
{
    return juce::String (count) + " empty measure" + (count == 1 ? "" : "s");
}

juce::String describeEmptyMeasures (const EmptyMeasureReport& report, const juce::String& name)
{
    juce::StringArray phrases;
    if (report.leadingEmptyMeasures > 0)
        phrases.add ("starts with " + emptyMeasuresText (report.leadingEmptyMeasures));
    if (report.trailingEmptyMeasures > 0)
        phrases.add ("ends with " + emptyMeasuresText (report.trailingEmptyMeasures));
    if (report.longestInnerRun > 1)
        phrases.add ("has " + juce::String (report.longestInnerRun) + " empty measures in a row from measure "
                     + juce::String (report.longestInnerRunStart));

    if (phrases.isEmpty())
        return {};

    return "\"" + name + "\" " + phrases.joinIntoString (", and ")
         + ". A MIDI file for VESK should start on its first note and end where its last note ends: use the part's "
           "Arrange controls (Enter At, Play For, Rest For) to place it in the song. If it holds two themes with empty "
           "measures between them, export each theme as its own MIDI file.";
}
