/*
 * Sends an instrument file to the one reader its extension selects and passes on that reader's
 * result and error text unchanged.
 */
#include "SamplerEngineReaders.h"
#include "InstrumentContainer.h"

namespace SamplerEngineReaders
{
std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error, const InstrumentReaders& readers)
{
    error.clear();
    const auto extension = file.getFileExtension();

    if (extension.equalsIgnoreCase (".vin"))
        return InstrumentContainer::read (file, error);

    const auto isSfz = extension.equalsIgnoreCase (".sfz");
    // A reader that is not set tests false here, and control falls through to the error messages
    // below.
    if (const auto& reader = isSfz ? readers.sfz : readers.json)
        return reader (file, error);

    if (isSfz)
        error = "SFZ files can't be loaded yet: " + file.getFullPathName();
    else
        error = "Instrument descriptions in JSON can't be loaded yet: " + file.getFullPathName();

    return nullptr;
}

juce::String noPlayableSamples (const juce::File& file)
{
    return "No playable samples in " + file.getFileName();
}
}
