#pragma once

#include "clap/ClapInterface.h"

#include <juce_core/juce_core.h>

// The processor's state bytes through the host's streams, which may take or give fewer bytes than
// asked for in one call.
namespace ClapState
{
// Writes every byte, calling again after a short write; false when the stream fails or takes none.
bool writeAll (const clap_ostream* stream, const void* data, size_t size);
// Reads to the end of the stream; false when it fails or gives no byte at all.
bool readAll (const clap_istream* stream, juce::MemoryBlock& data);
} // namespace ClapState
