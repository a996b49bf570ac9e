#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  A reader's length comes from the file's own header, which a damaged or hostile file can set to
    anything; decoding would then allocate for frames that aren't there. These limits tie the
    length to the encoded bytes actually present.
*/
namespace SourceLength
{
    /** Frames the most compressible stream of a supported codec can hold per encoded byte, with
        room to spare: a constant FLAC frame carries at most 65535 frames in about a dozen bytes,
        an Ogg Vorbis packet at most 4096 new frames in no less than two bytes of page.
    */
    constexpr juce::int64 maxCompressedFramesPerByte = 8192;

    /** The reader's length, limited to what `encodedBytes` bytes of its format can hold: for the
        uncompressed formats (WAV and AIFF) the bytes divided by the size of a frame, for the
        others maxCompressedFramesPerByte frames per byte.
    */
    juce::int64 plausibleFrames (const juce::AudioFormatReader& reader, juce::int64 encodedBytes);
}
