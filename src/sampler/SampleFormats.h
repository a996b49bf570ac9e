#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  The audio formats that sample files are read with. A format manager opens a file by asking the
    formats that claim its extension, and the framework's AIFF format, which reads AIFF-C as well,
    claims only ".aif" and ".aiff", so an AIFF-C file named ".aifc" would find no format and give
    no audio. Here the AIFF format claims ".aifc" too.
*/
namespace SampleFormats
{
    /** Registers the framework's basic formats, WAV first as the default, with the AIFF format
        also claiming ".aifc".
    */
    void registerAll (juce::AudioFormatManager& formats);
}
