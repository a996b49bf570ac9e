#pragma once

#include "sampler/Instrument.h"

#include <functional>
#include <memory>

/*  What the sampler needs of the instrument-description readers, which live in the library layer
    above it: one reader for SFZ files and one for instrument JSON. The processor fills them in
    with the library's readers, so that the sampler depends on nothing above it; an empty reader
    refuses its kind of file.
*/
struct InstrumentReaders
{
    /** Reads the file into an instrument, or gives null with the reason in the error text. */
    using Reader = std::function<std::unique_ptr<Instrument> (const juce::File&, juce::String&)>;

    Reader sfz;
    Reader json;
};
