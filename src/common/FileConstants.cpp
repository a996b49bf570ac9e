/*
 * Recognises a file by its first bytes; isTaggedFile compares the extension first, so a mismatch
 * there opens nothing.
 */
#include "common/FileConstants.h"

#include "common/RegularFile.h"

#include <cstring>

namespace FileConstants
{
bool fileBeginsWith (const juce::File& file, const char* tag)
{
    const auto in = RegularFile::open (file, RegularFile::mediaCap);
    char head[tagSize];
    // A file shorter than the tag fails the length test before any comparison.
    return in != nullptr && in->read (head, (int) tagSize) == (int) tagSize && std::memcmp (head, tag, tagSize) == 0;
}

bool isTaggedFile (const juce::File& file, const juce::String& extension, const char* tag)
{
    return file.getFileExtension().equalsIgnoreCase (extension) && fileBeginsWith (file, tag);
}
} // namespace FileConstants
