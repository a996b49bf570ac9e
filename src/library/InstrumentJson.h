#pragma once

#include "sampler/Instrument.h"

#include <memory>

/*  Reads the program's own plain instrument description: a JSON object with an optional "name"
    and a "zones" array, each zone naming its sample "file" (relative to the JSON file's folder, or
    absolute) with optional "rootNote", "loNote", "hiNote", "loVelocity", "hiVelocity",
    "roundRobin", "name", "gainDb", "pan" and "loop" {"enabled", "start", "end"}. Values convert
    the way the framework converts JSON values (a numeric text gives its number, true 1, null 0),
    saturating instead of overflowing.

    Strict: one bad zone fails the whole file. A pure function of the file and the sample files it
    names; any thread but the audio thread.
*/
namespace InstrumentJson
{
    /** The instrument, or null with the reason in error (emptied first). */
    std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error);
}
