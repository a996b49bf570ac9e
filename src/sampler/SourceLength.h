#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  A reader's length comes from the file's own header, which a damaged or hostile file can set to
    anything; decoding would then allocate for frames that aren't there. These limits tie the
    length to the encoded bytes actually present.
*/
namespace SourceLength
{
    /** Frames a compressed stream (FLAC, Ogg Vorbis) is taken to hold at most per encoded byte.
        Nothing in these streams ties the length they claim to the bytes that follow, and the
        codecs themselves could pack thousands of frames into a byte (a constant FLAC frame of
        65535 frames in about a dozen bytes), so a bound at the codecs' limit lets a file of a
        few kilobytes that claims a billion frames decode to tens of millions of frames of nothing.
        Real encoders stay far below: digital silence, the most compressible audio there is, comes
        out of the reference FLAC encoder at 250 to 700 frames per byte (blocks of 4096 to 16384
        frames) and out of the Ogg Vorbis encoder at its lowest quality at up to about 860; real
        sounds at a few frames per byte.
    */
    constexpr juce::int64 maxCompressedFramesPerByte = 1024;

    /** The reader's length, limited to what `encodedBytes` bytes of its format can hold: for the
        uncompressed formats (WAV and AIFF) the bytes divided by the size of a frame, for the
        others maxCompressedFramesPerByte frames per byte.

        `conversionRatio` is the factor by which a conversion of the audio multiplies its frames
        (the output rate over the source rate). Frames that PCM bytes hold are really there, and so
        is their conversion; for a compressed stream the bound is only the most it could hold, and
        a conversion that multiplies the frames (resampling 1 kHz to 44.1 kHz multiplies them by
        44.1) is held to the same bound for what it produces.
    */
    juce::int64 plausibleFrames (const juce::AudioFormatReader& reader, juce::int64 encodedBytes,
                                 double conversionRatio = 1.0);
}
