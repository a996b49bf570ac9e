#pragma once

#include "Instrument.h"
#include "InstrumentReaders.h"

#include <memory>

/*  Picks the reader of an instrument file by its extension: ".vin" is an instrument file, ".sfz"
    an SFZ file and anything else an instrument description in JSON (letter case ignored). SFZ and
    JSON go to the readers given; without one, that kind gets a clear error.
*/
namespace SamplerEngineReaders
{
    std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error, const InstrumentReaders& readers);

    /** "No playable samples in " and the file's name. */
    juce::String noPlayableSamples (const juce::File& file);
}
