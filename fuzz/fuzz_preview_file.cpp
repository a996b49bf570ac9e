// Feeds arbitrary bytes to the preview's read of a file's start, as a file of each audio type the
// first byte chooses (the formats are picked by extension). Whatever the header claims, the read
// ends, and what it keeps is at most 30 seconds of two channels at the highest rate it takes.
#include "sampler/PreviewClip.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const char* const extensions[] { ".wav", ".aiff", ".flac", ".ogg" };
    const auto file = FuzzSupport::folder ("vesk-fuzz-preview-").getChildFile ("preview")
                          .withFileExtension (extensions[size > 0 ? data[0] % 4 : 0]);
    file.replaceWithData (data, size);

    PreviewClip::Clip clip;
    if (PreviewClip::read (FuzzSupport::formats(), file, clip))
    {
        const auto mostFrames = (int) (PreviewClip::maxSeconds * PreviewClip::maxSampleRate);
        if (clip.audio.getNumChannels() < 1 || clip.audio.getNumChannels() > PreviewClip::maxChannels
            || clip.audio.getNumSamples() < 1 || clip.audio.getNumSamples() > mostFrames
            || clip.audio.getNumSamples() > (int) (PreviewClip::maxSeconds * clip.sampleRate) + 1)
            std::abort();
    }

    file.deleteFile();
    return 0;
}
