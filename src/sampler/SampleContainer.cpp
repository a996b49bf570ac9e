#include "SampleContainer.h"

#include "common/RegularFile.h"
#include "engine/ContainerCipher.h"
#include "processor/ParameterIds.h"

#include <cstring>

namespace SampleContainer
{
bool beginsWithTag (const juce::File& file)
{
    const auto in = RegularFile::open (file, RegularFile::mediaCap);
    char head[tagSize];

    return in != nullptr && in->read (head, (int) tagSize) == (int) tagSize && std::memcmp (head, tag, tagSize) == 0;
}

bool isContainerFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (FileConstants::sampleContainerExtension) && beginsWithTag (file);
}

std::unique_ptr<juce::MemoryInputStream> openDeciphered (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! RegularFile::readAll (file, RegularFile::mediaCap, bytes) || bytes.getSize() < tagSize || std::memcmp (bytes.getData(), tag, tagSize) != 0)
        return nullptr;

    bytes.removeSection (0, tagSize);
    decipherInPlace (bytes);
    return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
}

void decipherInPlace (juce::MemoryBlock& bytes)
{
    ContainerCipher::decipherInPlace (bytes);
}
}
