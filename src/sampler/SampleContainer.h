#pragma once

#include "common/FileConstants.h"

#include <juce_core/juce_core.h>

#include <memory>

/*  The sample container (".vsmp"): the tag "VESKSMP1" followed by the bytes of one ordinary audio
    file (WAV, AIFF, FLAC or Ogg Vorbis), padded and enciphered with the container cipher. The
    program reads such files and never writes them. Stateless; safe on any thread but the audio
    thread.
*/
namespace SampleContainer
{
    /** The 8 ASCII bytes that start every sample container, without a terminator. */
    inline constexpr const auto& tag = FileConstants::sampleContainerTag;
    constexpr size_t tagSize = FileConstants::tagSize;

    /** True when the file can be opened and its first 8 bytes are the tag. */
    bool beginsWithTag (const juce::File& file);

    /** True when the file has the ".vsmp" extension (any letter case) and begins with the tag. */
    bool isContainerFile (const juce::File& file);

    /** A stream over the deciphered audio file held in a container, or null when the file can't
        be read whole or doesn't begin with the tag.
    */
    std::unique_ptr<juce::MemoryInputStream> openDeciphered (const juce::File& file);

    /** Deciphers a block with the container cipher and removes its padding; a block that isn't a
        whole number of cipher blocks stays as stored. Used for sample containers and for the
        audio blocks of instrument files.
    */
    void decipherInPlace (juce::MemoryBlock& bytes);
}
