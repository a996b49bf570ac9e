/*
 * Checks the two directions of KnobValueTexts separately: textFromValue turns a value into the
 * box's text, valueFromText turns an entry into a value within a range. A Format pairs a Kind with
 * a text that serves as the unit for whole numbers and as the word for zero in measures. The
 * directions are not exact inverses, since the shown text is rounded and typing accepts more than
 * is ever shown. The last test crosses formats, ranges and awkward texts to check the limits that
 * hold for them all.
 */
#include "editor/KnobValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>

// Every knob text format, both ways, with the values a user meets: what the box shows for a value
// and what a typed entry sets.

namespace
{
using KnobValueTexts::Format;
using KnobValueTexts::Kind;

// Written as UTF-8 bytes and read with fromUTF8, because juce::String's plain char constructor is
// meant for ASCII only.
const juce::String infinity = juce::String::fromUTF8 ("\xe2\x88\x9e");
// The space after the last escape matters: a hex escape takes in every hex digit that follows, so
// a "d" directly behind it would become part of the number.
const juce::String minusInfinityDb = juce::String::fromUTF8 ("-\xe2\x88\x9e dB");

// Has no range, since textFromValue gets only the format and the value; the out-of-list divisions
// show that it copes with any value by itself.
struct Shown
{
    const char* what;
    Format format;
    double value;
    juce::String text;
};

// The range goes in with the text because valueFromText clamps its result to it: "5" in the tempo
// range of 20 to 300 sets 20.
struct Typed
{
    const char* what;
    Format format;
    juce::Range<double> range;
    juce::String text;
    double value;
};

const juce::Range<double> unit { 0.0, 1.0 }, wide { -1000.0, 1000.0 }, measures { 0.0, 256.0 }, pan { -1.0, 1.0 },
    resonance { 0.1, 10.0 }, tempo { 20.0, 300.0 }, articulation { 0.0, 4.0 };
} // namespace

TEST (KnobValueTexts, ShowsEachFormat)
{
    // Several rows pin down rounding. 0.125 is 12.5 %, a tie that goes to the even 12. A resonance
    // is its place in the range 0.1 to 10: (0.7071 - 0.1) / 9.9 is 6.1 %, shown as 6. A pan is
    // shown in tenths, so 0.04 rounds to 0 and reads "C", while 0.35 is 3.5 and reads "4R". A
    // division is an index into a list, and one outside it shows the nearest end.
    const Shown cases[] = {
        { "a level", { Kind::percent, {} }, 0.35, "35%" },
        { "a MIDI articulation past 100 %", { Kind::percent, {} }, 4.0, "400%" },
        { "a level rounds ties to even", { Kind::percent, {} }, 0.125, "12%" },
        { "a feedback", { Kind::hundredths, {} }, 0.35, "35" },
        { "a delay time", { Kind::whole, " ms" }, 300.4, "300 ms" },
        { "a tempo", { Kind::whole, " BPM" }, 120.0, "120 BPM" },
        { "a phrase length", { Kind::whole, {} }, 4.0, "4" },
        { "a rest of none", { Kind::measures, "OFF" }, 0.0, "OFF" },
        { "a rest of four", { Kind::measures, "OFF" }, 4.0, "4" },
        { "a part that plays forever", { Kind::measures, infinity }, 0.0, infinity },
        { "an entry has no word", { Kind::measures, {} }, 0.0, "0" },
        { "an entry at measure 1", { Kind::measures, {} }, 1.0, "1" },
        { "a quarter note", { Kind::division, {} }, 8.0, "1/4" },
        { "an eighth triplet", { Kind::division, {} }, 3.0, "1/8T" },
        { "a division below the list", { Kind::division, {} }, -3.0, "1/32" },
        { "a division past the list", { Kind::division, {} }, 40.0, "1/1" },
        { "a look-ahead that is off", { Kind::lookAhead, {} }, 0.0, "OFF" },
        { "a look-ahead", { Kind::lookAhead, {} }, 0.25, "25%" },
        { "a rate", { Kind::rate, {} }, 1.5, "1.50 Hz" },
        { "a cutoff", { Kind::cutoff, {} }, 1234.4, "1234 Hz" },
        { "a resonance", { Kind::resonance, {} }, 0.7071, "6" },
        { "the lowest resonance", { Kind::resonance, {} }, 0.1, "0" },
        { "the highest resonance", { Kind::resonance, {} }, 10.0, "100" },
        { "a glide", { Kind::glide, {} }, 35.6, "36" },
        { "the lowest gain", { Kind::gain, {} }, -100.0, minusInfinityDb },
        { "a gain", { Kind::gain, {} }, -6.04, "-6.0 dB" },
        { "unity gain", { Kind::gain, {} }, 0.0, "0.0 dB" },
        { "a pan at the centre", { Kind::pan, {} }, 0.04, "C" },
        { "a pan hard left", { Kind::pan, {} }, -1.0, "10L" },
        { "a pan to the right", { Kind::pan, {} }, 0.35, "4R" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KnobValueTexts::textFromValue (c.format, c.value), c.text) << c.what;
}

TEST (KnobValueTexts, ReadsTypedText)
{
    // Reading differs from showing in places. A whole number drops its fraction, so "120.7" gives
    // 120. Measures take "off" in either case, the infinity sign or blanks as 0, whatever the
    // format's own word is. Resonance undoes its scale: "50" gives 0.1 + 0.5 * 9.9 = 5.05. For a
    // pan, a side after the digits sets the sign, so "3L" is -0.3, but in "L3" the leading letter
    // has no effect and the result is 0.3.
    const Typed cases[] = {
        { "a level", { Kind::percent, {} }, articulation, "35", 0.35 },
        { "a level with its sign", { Kind::percent, {} }, articulation, "35%", 0.35 },
        { "a level without a number", { Kind::percent, {} }, articulation, "much", 0.0 },
        { "a feedback", { Kind::hundredths, {} }, unit, "50", 0.5 },
        { "a tempo reads whole", { Kind::whole, " BPM" }, tempo, "120.7", 120.0 },
        { "a tempo with its unit", { Kind::whole, " BPM" }, tempo, "  90 BPM", 90.0 },
        { "a tempo below the range", { Kind::whole, " BPM" }, tempo, "5", 20.0 },
        { "a negative whole", { Kind::whole, {} }, wide, "-12", -12.0 },
        { "a rest typed off", { Kind::measures, "OFF" }, measures, "off", 0.0 },
        { "a rest typed OFF", { Kind::measures, "OFF" }, measures, "OFF", 0.0 },
        { "a rest typed as infinity", { Kind::measures, "OFF" }, measures, infinity, 0.0 },
        { "a rest typed empty", { Kind::measures, "OFF" }, measures, "   ", 0.0 },
        { "a rest of four", { Kind::measures, "OFF" }, measures, "4", 4.0 },
        { "a length typed as its word", { Kind::measures, infinity }, measures, infinity, 0.0 },
        { "a measure past the range", { Kind::measures, {} }, { 1.0, 256.0 }, "999", 256.0 },
        { "a look-ahead typed OFF", { Kind::lookAhead, {} }, unit, "OFF", 0.0 },
        { "a look-ahead", { Kind::lookAhead, {} }, unit, "25", 0.25 },
        { "a rate", { Kind::rate, {} }, { 0.01, 20.0 }, "2.5 Hz", 2.5 },
        { "a cutoff", { Kind::cutoff, {} }, { 20.0, 20000.0 }, "440", 440.0 },
        { "a resonance", { Kind::resonance, {} }, resonance, "50", 5.05 },
        { "a resonance of 0", { Kind::resonance, {} }, resonance, "0", 0.1 },
        { "a glide", { Kind::glide, {} }, { 0.0, 2000.0 }, "80", 80.0 },
        { "a gain", { Kind::gain, {} }, { -100.0, 12.0 }, "-6 dB", -6.0 },
        { "a word is no number", { Kind::gain, {} }, { -100.0, 12.0 }, "-inf", 0.0 },
        { "a number past a double saturates", { Kind::gain, {} }, { -100.0, 12.0 }, "-1e400", -100.0 },
        { "a pan to the left", { Kind::pan, {} }, pan, "3L", -0.3 },
        { "a pan in lower case", { Kind::pan, {} }, pan, "3l", -0.3 },
        { "a pan without a side", { Kind::pan, {} }, pan, "7", 0.7 },
        { "a lone side", { Kind::pan, {} }, pan, "R", 0.0 },
        { "a pan past the side", { Kind::pan, {} }, pan, "25R", 1.0 },
        { "the centre", { Kind::pan, {} }, pan, " c ", 0.0 },
        { "the digits decide the amount", { Kind::pan, {} }, pan, "L3", 0.3 },
    };
    // The tolerance absorbs binary rounding, as tenths and hundredths such as 0.35 or 5.05 have no
    // exact double.
    for (const auto& c : cases)
        EXPECT_NEAR (KnobValueTexts::valueFromText (c.format, c.text, c.range), c.value, 1.0e-9) << c.what;
}

// Whatever is typed, every format gives a finite value within the knob's range; "nan" reads as 0
// like text without a number.
TEST (KnobValueTexts, TypedTextIsAlwaysFiniteAndInRange)
{
    const Format formats[] = { { Kind::percent, {} }, { Kind::hundredths, {} }, { Kind::whole, " ms" },
                               { Kind::measures, "OFF" }, { Kind::measures, infinity }, { Kind::division, {} },
                               { Kind::lookAhead, {} }, { Kind::rate, {} }, { Kind::cutoff, {} },
                               { Kind::resonance, {} }, { Kind::glide, {} }, { Kind::gain, {} }, { Kind::pan, {} } };
    // Covers text without digits, words that C number parsing would take as NaN or infinity,
    // exponents and digit runs too large for a double, a non-ASCII character before a side letter,
    // and signs or a point standing alone.
    const juce::String texts[] = { "", "nan", "NaN%", "-inf", "inf", "1e400", "-1e400", "L",
                                   juce::String::fromUTF8 ("\xd9\xa3L"), juce::String::repeatedString ("9", 10000),
                                   infinity + infinity, " off ", "-", "+", "." };
    // Two of the ranges leave out 0, the value read from text without a number, so that fallback
    // has to be clamped as well: in 1 to 256 it may not come out below 1.
    const juce::Range<double> ranges[] = { { -1.0, 1.0 }, { 0.1, 10.0 }, { -100.0, 12.0 }, { 1.0, 256.0 } };
    for (const auto& format : formats)
        for (const auto& range : ranges)
            for (const auto& text : texts)
            {
                const auto v = KnobValueTexts::valueFromText (format, text, range);
                // Only the first 20 characters go into the message, or the entry of 10000 nines
                // would flood it.
                EXPECT_TRUE (std::isfinite (v)) << text.substring (0, 20);
                EXPECT_GE (v, range.getStart()) << text.substring (0, 20);
                EXPECT_LE (v, range.getEnd()) << text.substring (0, 20);
            }

    // Both ranges contain 0, so clamping cannot hide what "nan" was read as; a result of -100 for
    // the gain would mean it was taken for the lowest value.
    EXPECT_EQ (KnobValueTexts::valueFromText ({ Kind::percent, {} }, "nan", { -1.0, 1.0 }), 0.0);
    EXPECT_EQ (KnobValueTexts::valueFromText ({ Kind::gain, {} }, "nan", { -100.0, 12.0 }), 0.0);
    // Ten thousand nines overflow int and double alike. The entry has to end at the top of the
    // range, neither wrapping to a negative number nor falling back to 0.
    EXPECT_EQ (KnobValueTexts::valueFromText ({ Kind::whole, {} }, juce::String::repeatedString ("9", 10000), wide), 1000.0);
}
