#pragma once

#include <juce_core/juce_core.h>

// The about text of an instrument saved into the library, put together from the optional form of
// the naming alert.
struct InstrumentAboutFields
{
    juce::String instrument, signalChain, recordedAt, when, anythingElse;
};

// The signal chain as one line: line breaks become spaces, "=>" and "→" are read as "->", the
// pieces between arrows are trimmed, empty ones dropped, and the rest joined with " → ".
juce::String normaliseSignalChain (const juce::String& typed);

// The lines "Instrument: ...", "Signal chain: ...", "Recorded at <place>, <time>" (or either alone)
// and the trimmed "Anything else", each only when not empty, joined by "\n".
juce::String buildInstrumentAboutText (const InstrumentAboutFields& fields);
