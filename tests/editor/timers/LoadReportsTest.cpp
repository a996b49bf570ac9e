/*
 * Builds each report from a list of entries and follows it to the dialog seam. missingInstruments
 * and skippedAutoMapFiles return an optional alert request, empty for an empty list, and show
 * passes a present one on with its parent component. RecordingDialogSeam keeps the requests, so
 * the alerts can be counted and read without a window opening.
 */
#include "editor/LoadReports.h"
#include "editor/RecordingDialogSeam.h"

#include <gtest/gtest.h>

// The two load reports: their texts for one and two entries, none for an empty list, and one
// alert each when both come from one load.

TEST (LoadReports, TextsForOneAndTwoEntries)
{
    // The number in the message is the count of entries, and "part(s)" stays the same for one or
    // many.
    const auto one = LoadReports::missingInstruments ({ "Part 1: /gone/Piano.vski" });
    ASSERT_TRUE (one.has_value());
    EXPECT_EQ (one->title, "Instrument(s) not found");
    EXPECT_EQ (one->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (one->message,
               "Couldn't find the instrument for 1 part(s) - they've been left disabled (silent) rather than failing the "
               "whole template load. Use Load Instrument to point each one at its original file (if it moved) or a "
               "different one:\n\nPart 1: /gone/Piano.vski");
    // Stops the test on a wrong count, since the next line indexes the first button.
    ASSERT_EQ (one->buttons.size(), 1u);
    EXPECT_EQ (one->buttons[0].text, "OK");

    const auto two = LoadReports::missingInstruments ({ "Part 1: a", "Part 3: b" });
    ASSERT_TRUE (two.has_value());
    EXPECT_TRUE (two->message.startsWith ("Couldn't find the instrument for 2 part(s) - "));
    // Entries keep their order, one to a line after a blank line, and no line break follows the
    // last.
    EXPECT_TRUE (two->message.endsWith (":\n\nPart 1: a\nPart 3: b"));

    const auto skipped = LoadReports::skippedAutoMapFiles ({ "pad.wav", "noise.wav" });
    ASSERT_TRUE (skipped.has_value());
    EXPECT_EQ (skipped->title, "Some files were skipped");
    EXPECT_EQ (skipped->icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (skipped->message, "Couldn't determine a root note for 2 file(s), so they weren't included:\n\npad.wav\nnoise.wav");
    EXPECT_EQ (LoadReports::skippedAutoMapFiles ({ "x.wav" })->message,
               "Couldn't determine a root note for 1 file(s), so they weren't included:\n\nx.wav");

    EXPECT_FALSE (LoadReports::missingInstruments ({}).has_value());
    EXPECT_FALSE (LoadReports::skippedAutoMapFiles ({}).has_value());
}

TEST (LoadReports, TwoReportsAreTwoAlertsAndAnEmptyOneNone)
{
    TestSupport::RecordingDialogSeam seam;
    juce::Component parent;
    // show takes the optional as it comes, so callers need not check for an empty report first.
    LoadReports::show (seam, LoadReports::missingInstruments ({}), &parent);
    LoadReports::show (seam, LoadReports::skippedAutoMapFiles ({}), &parent);
    EXPECT_EQ (seam.alerts.size(), 0u);

    LoadReports::show (seam, LoadReports::missingInstruments ({ "Part 2: a" }), &parent);
    LoadReports::show (seam, LoadReports::skippedAutoMapFiles ({ "b.wav" }), &parent);
    // The two reports are not merged, and they arrive in the order of the show calls.
    ASSERT_EQ (seam.alerts.size(), 2u);
    EXPECT_EQ (seam.alerts[0].request.title, "Instrument(s) not found");
    EXPECT_EQ (seam.alerts[1].request.title, "Some files were skipped");
    EXPECT_EQ (seam.alerts[1].request.associatedComponent, &parent);
}
