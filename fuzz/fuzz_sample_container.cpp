// Feeds arbitrary bytes to the sample decoding paths: as the audio file inside a sample container
// (so every decoder sees hostile input behind a valid tag and cipher), as a container file as it
// is, and as an audio file for the 16-bit 44.1 kHz converter.
#include "common/ContainerCipher.h"
#include "sampler/SampleContainer.h"
#include "sampler/SamplerSound.h"
#include "sampler/SixteenBit44kConverter.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

namespace
{
const juce::File& folder() { return FuzzSupport::folder ("vesk-fuzz-sample-"); }
juce::AudioFormatManager& formats() { return FuzzSupport::formats(); }

void build (const juce::File& file)
{
    Zone zone;
    zone.sampleFile = file;

    for (const auto lowMemory : { false, true })
        juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formats(), 1, lowMemory));
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto payload = ContainerCipher::encipherWithPadding (data, size);
    juce::MemoryBlock container (SampleContainer::tag, SampleContainer::tagSize);
    container.append (payload.getData(), payload.getSize());

    const auto wrapped = folder().getChildFile ("wrapped.vsmp");
    wrapped.replaceWithData (container.getData(), container.getSize());
    build (wrapped);

    const auto raw = folder().getChildFile ("raw.vsmp");
    raw.replaceWithData (data, size);
    build (raw);
    SampleContainer::openDeciphered (raw);

    // The converter picks the format by extension, so the first byte chooses one.
    static const char* const extensions[] { ".wav", ".aiff", ".flac", ".ogg" };
    const auto plain = folder().getChildFile ("plain").withFileExtension (extensions[size > 0 ? data[0] % 4 : 0]);
    plain.replaceWithData (data, size);
    ConvertedSample converted;
    juce::String error;
    readSampleAs16Bit44k (plain, formats(), converted, error);
    plain.deleteFile();
    return 0;
}
