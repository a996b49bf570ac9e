/*
 * Moves bytes between memory and the host's streams in loops that advance by the count each call
 * reports, once it is checked against the size asked for.
 */
#include "clap/ClapState.h"

namespace ClapState
{
bool writeAll (const clap_ostream* stream, const void* data, size_t size)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = stream->write (stream, bytes, (uint64_t) size);
        // Zero counts as failure too, since the loop would otherwise never end.
        if (written <= 0 || (uint64_t) written > size)
            return false;
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

bool readAll (const clap_istream* stream, juce::MemoryBlock& data)
{
    data.reset();
    if (stream == nullptr || stream->read == nullptr)
        return false;
    char chunk[16384];
    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));
        // Earlier chunks stay in data after a failure, so only the result tells.
        if (got < 0 || (uint64_t) got > sizeof (chunk))
            return false;
        if (got == 0)
            return data.getSize() > 0;
        data.append (chunk, (size_t) got);
    }
}
} // namespace ClapState
