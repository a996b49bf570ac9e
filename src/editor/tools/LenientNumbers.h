#pragma once

#include <juce_core/juce_core.h>

// How the tool windows' text fields read a typed number: the leading number of the text, with
// the spaces, tabs and line breaks before it skipped, and 0 when the text does not start with one.
// Words such as "nan" or "inf" are no number; what a field does with the value (clamping,
// scaling) is its own rule.

// An optional sign, digits with an optional point, and an optional exponent ("12.5abc" is 12.5,
// " -3e2 " is -300). A value beyond the range of a double saturates at its largest finite value
// of that sign, so the result is always finite.
double readLenientDecimal (const juce::String& text);

// An optional sign and digits ("12.9" is 12); a value beyond the range of an int saturates.
int readLenientWholeNumber (const juce::String& text);
