// Feeds arbitrary bytes to the SFZ reader as an SFZ file in a scratch folder that holds a short
// WAV ("a.wav", and "Samples/b.wav") for the seeds to name, then builds the sounds of the first
// zones found, which decodes their samples.
#include "library/SfzReader.h"
#include "sampler/SamplerSound.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "FuzzReaderFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& folder = FuzzReaderFolder::withSamples ("vesk-fuzz-sfz-");
    const auto file = folder.getChildFile ("fuzz.sfz");
    file.replaceWithData (data, size);

    juce::String error;
    if (auto instrument = SfzReader::read (file, error))
        FuzzReaderFolder::buildSounds (*instrument);
    return 0;
}
