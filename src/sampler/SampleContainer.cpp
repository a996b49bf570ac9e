/*
 * Recognises sample containers by their leading tag and turns one into an in-memory stream over
 * its audio file, read whole and deciphered first.
 */
#include "SampleContainer.h"

#include "common/ContainerCipher.h"
#include "common/FileConstants.h"
#include "common/RegularFile.h"

#include <cstring>

namespace SampleContainer
{
bool beginsWithTag (const juce::File& file)
{
    return FileConstants::fileBeginsWith (file, tag);
}

bool isContainerFile (const juce::File& file)
{
    return FileConstants::isTaggedFile (file, FileConstants::sampleContainerExtension, tag);
}

std::unique_ptr<juce::MemoryInputStream> openDeciphered (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // The size is tested before memcmp, so a file shorter than the tag is refused without reading
    // past its bytes.
    if (! RegularFile::readAll (file, RegularFile::mediaCap, bytes) || bytes.getSize() < tagSize || std::memcmp (bytes.getData(), tag, tagSize) != 0)
        return nullptr;

    // The tag is stored in the clear, so it comes off before deciphering.
    bytes.removeSection (0, tagSize);
    decipherInPlace (bytes);
    return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
}

void decipherInPlace (juce::MemoryBlock& bytes)
{
    ContainerCipher::decipherInPlace (bytes);
}
}
