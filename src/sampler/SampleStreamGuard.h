#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Counts in an audio file's header that make the framework's readers work for what isn't there.
    An AIFF chunk of comments or markers states how many entries it holds, and the reader builds
    every one it is told of, reading on past the chunk and the file's end: a few bytes claiming
    65535 entries cost seconds, and a file can hold many such chunks. A FLAC stream states its
    length, and the reader takes it as it is, so a file of a kilobyte can claim a million frames
    that decode to silence made up after its last real frame. The FLAC decoder looks for its stream
    past any bytes that come first, so that stream can sit behind the header of another format.

    The guard hands the readers the file's bytes with those counts held to what the bytes can
    carry: an AIFF comment or marker count to the entries its chunk has room for (each takes at
    least 8 bytes; the chunk ends at its length or at the file's end), and each FLAC length that
    claims more than a real encoder packs into the stream's bytes, wherever the decoder finds the
    stream, set to "unknown", which makes the framework's reader count the frames the stream
    really holds by decoding it once.
*/
namespace SampleStreamGuard
{
    /** A FLAC stream claiming more than this many frames per byte has its length counted. Real
        sounds take a few frames per byte, digital silence up to several hundred; counting such a
        file costs one extra decoding and gives the same length.
    */
    constexpr juce::int64 countedFramesPerByte = 16;

    /** `source` as the audio readers should see it: the same stream when nothing needs holding,
        otherwise a stream over it that gives the same bytes but for the held counts. Reads
        from the stream's start; the stream returned is positioned where `source` was.
    */
    std::unique_ptr<juce::InputStream> wrap (std::unique_ptr<juce::InputStream> source);
}
