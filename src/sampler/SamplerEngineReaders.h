#pragma once

#include "Instrument.h"

#include <memory>

/*  Picks the reader of an instrument file by its extension. Instrument files (".vin") are the one
    kind read so far; SFZ files and instrument descriptions in JSON get a clear error.
*/
namespace SamplerEngineReaders
{
    std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error);

    /** "No playable samples in " and the file's name. */
    juce::String noPlayableSamples (const juce::File& file);
}
