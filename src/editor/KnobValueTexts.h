#pragma once

#include <juce_core/juce_core.h>

/*  What a knob's text box shows for a value and what a typed entry means, by the kind of value
    the knob holds: a level reads 35%, a gain -6.0 dB, a pan 3L, a rest "OFF" and a division
    "1/8T". Values are in the parameter's own units.

    Typed numbers are read as the tool windows' fields read them: the leading number, 0 when the
    text starts with none, and words such as "nan" or "inf" are no number. valueFromText clamps
    what it reads into the knob's range, so every result is finite.
*/
namespace KnobValueTexts
{
enum class Kind
{
    percent,     // v x 100 rounded, "%"; typed: number / 100
    hundredths,  // v x 100 rounded; typed: number / 100
    whole,       // v rounded and the unit; typed: integer
    measures,    // the word at 0 or less (when there is one), else v rounded
    division,    // the note division's name; typed text is the parameter's own business
    lookAhead,   // "OFF" at 0 % or less, else a percent
    rate,        // two decimals, " Hz"
    cutoff,      // v rounded, " Hz"
    resonance,   // 0..100 over the 0.1..10 range
    glide,       // v rounded
    gain,        // "-∞ dB" at -100 or less, else one decimal and " dB"
    pan          // "C", or 1..10 and the side
};

struct Format
{
    Kind kind = Kind::whole;
    juce::String unit; // the unit of a whole value, or the word of a measures value
};

juce::String textFromValue (const Format& format, double value);

// The value typed text means, within range (a format without a reading of its own gives the
// leading number).
double valueFromText (const Format& format, const juce::String& text, juce::Range<double> range);

// The 13 note divisions, fastest first.
const juce::StringArray& divisionNames();

// A typed value made safe for a knob: not a number becomes 0, then everything is clamped.
double finiteWithin (double value, juce::Range<double> range);
} // namespace KnobValueTexts
