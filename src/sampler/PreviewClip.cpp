/*
 * Loads the opening stretch of an audio file, first refusing channel counts, lengths and rates it
 * can't use. Memory is reserved only after those checks, and the length is capped before it sizes
 * the buffer.
 */
#include "sampler/PreviewClip.h"

#include "sampler/SampleFileReader.h"
#include "sampler/SourceLength.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace PreviewClip
{
bool read (juce::AudioFormatManager& formats, const juce::File& file, Clip& clip)
{
    const auto reader = SampleFileReader::create (formats, file);

    if (reader == nullptr || reader->numChannels == 0 || reader->numChannels > maxSourceChannels
        || reader->lengthInSamples < 1)
        return false;

    const auto rate = reader->sampleRate;

    if (! (std::isfinite (rate) && rate > 0.0 && rate <= maxSampleRate))
        return false;

    // A header that claims more frames than its bytes can hold is damaged: nothing of it is played.
    if (SourceLength::plausibleFrames (*reader, file.getSize()) < reader->lengthInSamples)
        return false;

    // At the highest accepted rate this is 23,040,000 frames, so the casts to int below can't
    // overflow.
    const auto frames = std::min (reader->lengthInSamples, (juce::int64) (maxSeconds * rate));
    const auto channels = (int) std::min<unsigned int> (reader->numChannels, (unsigned int) maxChannels);

    // A tiny rate gets here: 0.01 Hz gives 0.3, cut to 0 frames.
    if (frames < 1)
        return false;

    try
    {
        juce::AudioBuffer<float> audio (channels, (int) frames);

        if (! reader->read (&audio, 0, (int) frames, 0, true, true))
            return false;

        // Handed over only after a successful read, so a failure leaves the caller's clip alone.
        clip.audio = std::move (audio);
        clip.sampleRate = rate;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    return true;
}
}
