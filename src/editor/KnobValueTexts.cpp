/*
 * Turns knob values into their display text and typed text back into values. Both directions
 * switch on the format's kind, so a scale changed in textFromValue needs the inverse change in
 * valueFromText. Typed values pass through finiteWithin last, which keeps them inside the knob's
 * range whatever was entered.
 */
#include "editor/KnobValueTexts.h"

#include "editor/tools/LenientNumbers.h"

#include <cmath>

namespace KnobValueTexts
{
namespace
{
double leadingNumber (const juce::String& text) { return readLenientDecimal (text); }
double leadingInteger (const juce::String& text) { return readLenientWholeNumber (text); }

juce::String rounded (double v) { return juce::String (juce::roundToInt (v)); }

// Empty, the knob's word, "off" in any case or the infinity sign all mean 0 measures.
double measuresFromText (const juce::String& typed, const juce::String& word)
{
    const auto text = typed.trim();
    if (text.isEmpty() || (word.isNotEmpty() && text == word) || text.equalsIgnoreCase ("off")
        || text == juce::String::fromUTF8 ("\xe2\x88\x9e"))
        return 0.0;
    return leadingNumber (text);
}

juce::String panText (double v)
{
    // Ten steps to each side: 0.34 shows as 3R, and -0.04 rounds to 0 and shows as C.
    const auto a = juce::roundToInt (v * 10.0);
    if (a == 0)
        return "C";
    return juce::String (std::abs (a)) + (a > 0 ? "R" : "L");
}

// The side from the last character, the amount from the digits alone: 3L, L3 and 7 all read.
double panFromText (const juce::String& typed)
{
    // Upper case lets a small l count as left: "3l" becomes -0.3, and "20L" is held at -1.
    const auto text = typed.trim().toUpperCase();
    if (text.isEmpty() || text == "C")
        return 0.0;
    const auto side = text.getLastCharacter() == 'L' ? -1.0 : 1.0;
    const auto digits = text.retainCharacters ("0123456789");
    return juce::jlimit (-1.0, 1.0, side * leadingNumber (digits) / 10.0);
}
} // namespace

const juce::StringArray& divisionNames()
{
    // Ordered from shortest to longest. The position in the list is the knob's value, so
    // reordering or inserting a name changes what existing values mean.
    static const juce::StringArray names { "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8", "1/4T",
                                           "1/8.", "1/4", "1/2T", "1/4.", "1/2", "1/1" };
    return names;
}

double finiteWithin (double value, juce::Range<double> range)
{
    // NaN fails every comparison and would pass through jlimit untouched. Infinities need no such
    // step, as they end at the range's limits.
    if (std::isnan (value))
        value = 0.0;
    return juce::jlimit (range.getStart(), range.getEnd(), value);
}

juce::String textFromValue (const Format& format, double v)
{
    switch (format.kind)
    {
        case Kind::percent:    return rounded (v * 100.0) + "%";
        case Kind::hundredths: return rounded (v * 100.0);
        case Kind::whole:      return rounded (v) + format.unit;
        case Kind::measures:
            // Zero measures show the knob's word if it has one, otherwise the digit.
            return juce::roundToInt (v) <= 0 && format.unit.isNotEmpty() ? format.unit : rounded (v);
        case Kind::division:   return divisionNames()[juce::jlimit (0, divisionNames().size() - 1, juce::roundToInt (v))];
        case Kind::lookAhead:
        {
            const auto percent = juce::roundToInt (v * 100.0);
            return percent <= 0 ? juce::String ("OFF") : juce::String (percent) + "%";
        }
        case Kind::rate:       return juce::String (v, 2) + " Hz";
        case Kind::cutoff:     return rounded (v) + " Hz";
        // Maps 0.1..10 onto 0..100, so 5.05 shows as 50; typing 50 gives 5.05 again.
        case Kind::resonance:  return rounded ((v - 0.1) / 9.9 * 100.0);
        case Kind::glide:      return rounded (v);
        case Kind::gain:
            return v <= -100.0 ? juce::String::fromUTF8 ("-\xe2\x88\x9e dB") : juce::String (v, 1) + " dB";
        case Kind::pan:        return panText (v);
    }
    // Reached only by a kind outside the cases above.
    return rounded (v);
}

double valueFromText (const Format& format, const juce::String& text, juce::Range<double> range)
{
    double v = 0.0;
    switch (format.kind)
    {
        case Kind::percent:
        case Kind::hundredths:
        // These kinds are shown times 100, so "50%" is stored as 0.5.
        case Kind::lookAhead:  v = leadingNumber (text) / 100.0; break;
        case Kind::whole:      v = leadingInteger (text); break;
        case Kind::measures:   v = measuresFromText (text, format.unit); break;
        case Kind::resonance:  v = leadingNumber (text) / 100.0 * 9.9 + 0.1; break;
        case Kind::pan:        v = panFromText (text); break;
        case Kind::division:
        case Kind::rate:
        case Kind::cutoff:
        case Kind::glide:
        case Kind::gain:       v = leadingNumber (text); break;
    }
    return finiteWithin (v, range);
}
} // namespace KnobValueTexts
