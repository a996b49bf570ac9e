#include "processor/SamplePreviewPlayer.h"

#include "sampler/SampleFileReader.h"
#include "sampler/SampleFormats.h"
#include "sampler/SourceLength.h"

#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace
{
constexpr float previewGain = 0.8f;

// Written so that a rate that is not a number falls back too.
double usableRate (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
}
} // namespace

SamplePreviewPlayer::SamplePreviewPlayer()
{
    SampleFormats::registerAll (formats);
}

void SamplePreviewPlayer::start (juce::AudioBuffer<float> newAudio, double sourceRate, const juce::String& newName)
{
    auto newText = newName;

    {
        const juce::SpinLock::ScopedLockType hold (lock);
        std::swap (audio, newAudio);
        name.swapWith (newText);
        sourceSampleRate = usableRate (sourceRate);
        readPosition = 0.0;
        playing.store (true);
    }
    // newAudio and newText hold the previous preview and free it here, outside the lock.
}

bool SamplePreviewPlayer::startFile (const juce::File& file, juce::String& error)
{
    const auto fail = [&]
    {
        error = "Couldn't read audio file: " + file.getFullPathName();
        return false;
    };

    const auto reader = SampleFileReader::create (formats, file);

    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 1)
        return fail();

    // The header's length is checked against the bytes really there before anything is allocated.
    const auto frames = SourceLength::plausibleFrames (*reader, file.getSize());

    if (frames < 1 || frames > INT_MAX)
        return fail();

    try
    {
        juce::AudioBuffer<float> decoded ((int) reader->numChannels, (int) frames);

        if (! reader->read (&decoded, 0, (int) frames, 0, true, true))
            return fail();

        start (std::move (decoded), reader->sampleRate, file.getFileName());
    }
    catch (const std::bad_alloc&)
    {
        return fail();
    }

    error.clear();
    return true;
}

void SamplePreviewPlayer::stop()
{
    juce::String oldName;

    const juce::SpinLock::ScopedLockType hold (lock);
    playing.store (false);
    name.swapWith (oldName);
}

juce::String SamplePreviewPlayer::getPreviewName() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return playing.load() ? name : juce::String();
}

void SamplePreviewPlayer::setOutputSampleRate (double rate) noexcept
{
    outputSampleRate.store (usableRate (rate));
}

void SamplePreviewPlayer::mixInto (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! playing.load())
        return;

    const juce::SpinLock::ScopedTryLockType hold (lock);

    // Also checked under the lock: stop may have come between the first look and the lock.
    if (! hold.isLocked() || ! playing.load())
        return;

    const auto length = audio.getNumSamples();
    const auto sourceChannels = audio.getNumChannels();

    // Too short to interpolate: it stays marked as playing until it is stopped.
    if (length < 2 || sourceChannels < 1)
        return;

    const auto ratio = sourceSampleRate / outputSampleRate.load();

    for (int i = 0; i < numSamples; ++i)
    {
        if (readPosition >= (double) (length - 1))
        {
            playing.store (false);
            return;
        }

        const auto index = (int) readPosition;
        const auto fraction = (float) (readPosition - (double) index);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* source = audio.getReadPointer (c < sourceChannels ? c : sourceChannels - 1);
            channels[c][i] += previewGain * (source[index] + (source[index + 1] - source[index]) * fraction);
        }

        readPosition += ratio;
    }
}
