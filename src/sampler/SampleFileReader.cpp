/*
 * Tries the registered formats in order and returns the first reader that one of them makes for
 * the file's guarded bytes.
 */
#include "SampleFileReader.h"

#include "SampleStreamGuard.h"
#include "common/RegularFile.h"

namespace SampleFileReader
{
std::unique_ptr<juce::AudioFormatReader> create (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! RegularFile::isReadable (file, RegularFile::mediaCap))
        return nullptr;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        // Each attempt opens the file anew: release() gives the stream away, and true makes a
        // failing format delete it.
        if (auto stream = SampleStreamGuard::wrap (RegularFile::open (file, RegularFile::mediaCap)))
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
    }

    return nullptr;
}
}
