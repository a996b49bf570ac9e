#include "SamplerEngineReaders.h"
#include "InstrumentContainer.h"

namespace SamplerEngineReaders
{
std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error)
{
    error.clear();
    const auto extension = file.getFileExtension();

    if (extension.equalsIgnoreCase (".vin"))
        return InstrumentContainer::read (file, error);

    if (extension.equalsIgnoreCase (".sfz"))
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
