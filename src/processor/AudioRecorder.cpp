#include "processor/AudioRecorder.h"

#include "common/SaveTemporary.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace
{
constexpr int streamBufferBytes = 32768;

// How long the writing thread sleeps when the FIFO is empty. The audio thread never wakes it
// (waking takes the thread's lock), so this is also the longest a block waits in the FIFO.
constexpr int idleWaitMs = 5;

int fadeLengthFor (double sampleRate)
{
    return std::max (0, (int) (sampleRate * AudioRecorder::fadeSeconds));
}

/*  Writes a stream of samples to a writer with the take's fades applied on the way.

    The fade length d is 50 ms, or half the take when that is shorter, so it is known only once the
    take has reached 100 ms: until then every sample is held. After that the first d samples go
    out faded in, and the last d samples always stay held in a ring, since any of them may turn
    out to be the end. finish fades out what is held and closes the writer.
*/
class FadingWriter
{
public:
    FadingWriter (std::unique_ptr<juce::AudioFormatWriter> w, int channels, double sampleRate)
        : writer (std::move (w)),
          numChannels (channels),
          fullFade (fadeLengthFor (sampleRate)),
          head (channels, std::max (1, 2 * fullFade)),
          ring (channels, std::max (1, fullFade)),
          scratch (channels, std::max (1, fullFade)),
          pointers ((size_t) channels)
    {
        holding = fullFade > 0;
    }

    ~FadingWriter() { finish(); }

    // data[c] points at the first of numSamples samples of channel c.
    void write (const float* const* data, int numSamples)
    {
        if (numSamples <= 0 || writer == nullptr)
            return;

        length += numSamples;

        if (fullFade == 0)
        {
            emit (data, numSamples);
            return;
        }

        int done = 0;

        while (done < numSamples)
        {
            if (holding)
            {
                const auto count = std::min (numSamples - done, 2 * fullFade - held);
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::copy (head.getWritePointer (c, held), data[c] + done, count);
                held += count;
                done += count;

                if (held == 2 * fullFade)
                {
                    // The take is at least 100 ms long: its fade-in is 50 ms.
                    fadeIn (head, fullFade);
                    emit (head, 0, fullFade);
                    for (int c = 0; c < numChannels; ++c)
                        juce::FloatVectorOperations::copy (ring.getWritePointer (c), head.getReadPointer (c, fullFade), fullFade);
                    ringPosition = 0;
                    holding = false;
                }
            }
            else
            {
                // The oldest held samples go out; the new ones take their place in the ring.
                const auto count = std::min (numSamples - done, fullFade - ringPosition);
                for (int c = 0; c < numChannels; ++c)
                {
                    juce::FloatVectorOperations::copy (scratch.getWritePointer (c), ring.getReadPointer (c, ringPosition), count);
                    juce::FloatVectorOperations::copy (ring.getWritePointer (c, ringPosition), data[c] + done, count);
                }
                emit (scratch, 0, count);
                ringPosition = (ringPosition + count) % fullFade;
                done += count;
            }
        }
    }

    // Fades out and writes what is held, then deletes the writer, which finishes the file. True
    // when every write succeeded.
    bool finish()
    {
        if (writer == nullptr)
            return ! failed;

        if (fullFade > 0)
        {
            if (holding)
            {
                const auto d = held / 2;
                fadeIn (head, d);
                fadeOut (head, held, d);
                emit (head, 0, held);
            }
            else
            {
                // Unroll the ring, oldest first, into the last fullFade samples of the take.
                const auto first = fullFade - ringPosition;
                for (int c = 0; c < numChannels; ++c)
                {
                    juce::FloatVectorOperations::copy (scratch.getWritePointer (c), ring.getReadPointer (c, ringPosition), first);
                    juce::FloatVectorOperations::copy (scratch.getWritePointer (c, first), ring.getReadPointer (c), ringPosition);
                }
                fadeOut (scratch, fullFade, fullFade);
                emit (scratch, 0, fullFade);
            }
        }

        writer.reset();
        return ! failed;
    }

    juce::int64 getLength() const noexcept { return length; }

private:
    // Sample j of the first d is multiplied by j / d.
    void fadeIn (juce::AudioBuffer<float>& buffer, int d)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = buffer.getWritePointer (c);
            for (int j = 0; j < d; ++j)
                x[j] = (float) ((double) x[j] * j / d);
        }
    }

    // Of the first n samples, sample n-1-k of the last d is multiplied by k / d.
    void fadeOut (juce::AudioBuffer<float>& buffer, int n, int d)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = buffer.getWritePointer (c);
            for (int k = 0; k < d; ++k)
                x[n - 1 - k] = (float) ((double) x[n - 1 - k] * k / d);
        }
    }

    void emit (const juce::AudioBuffer<float>& buffer, int start, int count)
    {
        for (int c = 0; c < numChannels; ++c)
            pointers[(size_t) c] = buffer.getReadPointer (c, start);
        emit (pointers.data(), count);
    }

    void emit (const float* const* data, int count)
    {
        if (count > 0 && ! writer->writeFromFloatArrays (data, numChannels, count))
            failed = true;
    }

    std::unique_ptr<juce::AudioFormatWriter> writer;
    const int numChannels;
    const int fullFade;
    juce::AudioBuffer<float> head, ring, scratch;
    std::vector<const float*> pointers;
    bool holding = false;
    int held = 0;
    int ringPosition = 0;
    juce::int64 length = 0;
    bool failed = false;
};

// True when the file opens as audio with exactly that many samples and channels.
bool readsBackWith (juce::AudioFormatManager& manager, const juce::File& file, juce::int64 length, int numChannels)
{
    const std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file.createInputStream()));
    return reader != nullptr && reader->lengthInSamples == length && (int) reader->numChannels == numChannels;
}

// A temporary file beside the target with a writer on it, or null with the temporary removed.
struct OpenedWriter
{
    juce::File temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool created = false;
};

OpenedWriter openWriterBeside (const juce::File& target, int formatIndex, double sampleRate, int numChannels)
{
    OpenedWriter result;
    result.temporary = SaveTemporary::besideTarget (target);

    auto stream = std::make_unique<juce::FileOutputStream> (result.temporary, streamBufferBytes);
    if (! stream->openedOk())
        return result;

    result.created = true;
    result.writer = AudioRecorder::createWriter (formatIndex, stream.get(), sampleRate, numChannels);

    if (result.writer != nullptr)
        stream.release();
    else
    {
        stream.reset();
        result.temporary.deleteFile();
    }

    return result;
}
} // namespace

//==================================================================================================
// One take: the FIFO the audio thread fills and the writing thread drains into the file.
class AudioRecorder::Take : private juce::TimeSliceClient
{
public:
    Take (juce::TimeSliceThread& recordingThread, std::unique_ptr<juce::AudioFormatWriter> writer, int channels, double sampleRate)
        : fifo (fifoSamples),
          samples (channels, fifoSamples),
          numChannels (channels),
          fader (std::move (writer), channels, sampleRate),
          thread (recordingThread),
          readPointers ((size_t) channels)
    {
        samples.clear();
        channelData = samples.getArrayOfWritePointers();
        thread.addTimeSliceClient (this);
    }

    ~Take() override { finish(); }

    // Audio thread. False when the block does not fit or has too few channels.
    bool push (const juce::AudioBuffer<float>& block, int numSamples) noexcept
    {
        if (block.getNumChannels() < numChannels)
            return false;

        const auto n = std::min (numSamples, block.getNumSamples());
        if (n <= 0)
            return true;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (n, start1, size1, start2, size2);
        if (size1 + size2 < n)
            return false;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* source = block.getReadPointer (c);
            std::copy (source, source + size1, channelData[c] + start1);
            std::copy (source + size1, source + size1 + size2, channelData[c] + start2);
        }

        fifo.finishedWrite (size1 + size2);
        return true;
    }

    // Message thread, once the audio thread can no longer reach the take: writes what is left,
    // fades the end and closes the file. True when every write succeeded.
    bool finish()
    {
        if (! finished)
        {
            finished = true;
            // Waits for a slice the writing thread may be in the middle of.
            thread.removeTimeSliceClient (this);
            while (drain())
            {}
            ok = fader.finish();
        }
        return ok;
    }

    juce::int64 getLength() const noexcept { return fader.getLength(); }

private:
    // Writes until the FIFO is empty: the thread pauses a millisecond after every slice, which
    // would otherwise cap how fast a full FIFO is emptied.
    int useTimeSlice() override
    {
        auto wrote = false;
        while (drain())
            wrote = true;
        return wrote ? 0 : idleWaitMs;
    }

    bool drain()
    {
        const auto ready = fifo.getNumReady();
        if (ready <= 0)
            return false;

        int start1, size1, start2, size2;
        fifo.prepareToRead (ready, start1, size1, start2, size2);
        feed (start1, size1);
        feed (start2, size2);
        fifo.finishedRead (size1 + size2);
        return true;
    }

    void feed (int start, int count)
    {
        if (count <= 0)
            return;
        for (int c = 0; c < numChannels; ++c)
            readPointers[(size_t) c] = channelData[c] + start;
        fader.write (readPointers.data(), count);
    }

    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> samples;
    float* const* channelData = nullptr; // the FIFO's storage, fixed for the take's life
    const int numChannels;
    FadingWriter fader;
    juce::TimeSliceThread& thread;
    std::vector<const float*> readPointers;
    bool finished = false, ok = false;
};

//==================================================================================================
AudioRecorder::AudioRecorder (juce::TimeSliceThread& recordingThread)
    : backgroundThread (recordingThread)
{
    formatManager.registerBasicFormats();
}

AudioRecorder::~AudioRecorder()
{
    stop();
}

juce::String AudioRecorder::formatFailureText (int channels, double rate)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << std::setprecision (15) << rate;
    return "This format couldn't write " + juce::String (channels) + " channels at " + juce::String (text.str()) + "Hz.";
}

bool AudioRecorder::start (const juce::File& target, int format, double rate, int channels, juce::String& error)
{
    stop();

    // The take goes to a temporary file, so the chosen path keeps what it had until the take is
    // complete; a start that fails leaves it untouched.
    auto opened = openWriterBeside (target, format, rate, channels);

    if (! opened.created)
    {
        error = "Couldn't create " + target.getFullPathName();
        return false;
    }

    if (opened.writer == nullptr)
    {
        error = formatFailureText (channels, rate);
        return false;
    }

    file = target;
    temporaryFile = opened.temporary;
    formatIndex = format;
    sampleRate = rate;
    numChannels = channels;
    skippedBlocks.store (0);

    auto newTake = std::make_unique<Take> (backgroundThread, std::move (opened.writer), channels, rate);
    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        take.swap (newTake);
    }

    recording.store (true);
    return true;
}

void AudioRecorder::stop()
{
    recording.store (false);

    std::unique_ptr<Take> finished;
    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        finished.swap (take);
    }

    if (finished == nullptr)
        return;

    const auto written = finished->finish();
    const auto length = finished->getLength();
    finished.reset();

    // Only a complete take replaces what the path held. One that failed, or whose file another
    // program removed, changes nothing there.
    if (written && readsBackWith (formatManager, temporaryFile, length, numChannels))
        temporaryFile.replaceFileIn (file);
}

void AudioRecorder::writeBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! recording.load())
        return;

    const juce::SpinLock::ScopedTryLockType lock (writerLock);

    if (! lock.isLocked())
    {
        skippedBlocks.fetch_add (1);
        return;
    }

    if (take != nullptr && ! take->push (buffer, numSamples))
        skippedBlocks.fetch_add (1);
}

std::unique_ptr<juce::AudioFormatWriter> AudioRecorder::createWriter (int format, juce::OutputStream* stream,
                                                                      double rate, int channels)
{
    if (stream == nullptr || ! (rate > 0.0) || ! std::isfinite (rate) || channels <= 0)
        return {};

    const auto count = (unsigned int) channels;
    juce::AudioFormatWriter* writer = nullptr;

    switch (format)
    {
        case wav:
        {
            juce::WavAudioFormat wavFormat;
            writer = wavFormat.createWriterFor (stream, rate, juce::AudioChannelSet::canonicalChannelSet (channels), 24, {}, 0);
            break;
        }
        case aiff:
        {
            juce::AiffAudioFormat aiffFormat;
            writer = aiffFormat.createWriterFor (stream, rate, count, 24, {}, 0);
            break;
        }
        case flac:
        {
            juce::FlacAudioFormat flacFormat;
            writer = flacFormat.createWriterFor (stream, rate, count, 24, {}, 0);
            break;
        }
        case oggVorbis:
        {
            juce::OggVorbisAudioFormat oggFormat;
            const auto quality = std::max (0, oggFormat.getQualityOptions().size() - 2);
            writer = oggFormat.createWriterFor (stream, rate, count, 0, {}, quality);
            break;
        }
        default:
            break;
    }

    return std::unique_ptr<juce::AudioFormatWriter> (writer);
}

//==================================================================================================
void rewriteAudioFileWithFades (juce::AudioFormatManager& manager, const juce::File& file, int formatIndex,
                                double sampleRate, int numChannels)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file.createInputStream()));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return;

    const auto length = reader->lengthInSamples;
    auto opened = openWriterBeside (file, formatIndex, sampleRate, numChannels);
    if (opened.writer == nullptr)
        return;

    bool ok = true;
    {
        FadingWriter fader (std::move (opened.writer), numChannels, sampleRate);
        constexpr int blockSamples = 65536;
        juce::AudioBuffer<float> block (numChannels, blockSamples);

        for (juce::int64 position = 0; position < length; position += blockSamples)
        {
            const auto count = (int) std::min<juce::int64> (blockSamples, length - position);
            ok = reader->read (&block, 0, count, position, true, true) && ok;
            fader.write (block.getArrayOfReadPointers(), count);
        }

        ok = fader.finish() && ok;
    }
    reader.reset();

    // Nothing of the take is touched until its faded copy is complete.
    if (ok && readsBackWith (manager, opened.temporary, length, numChannels))
        opened.temporary.replaceFileIn (file);
    else
        opened.temporary.deleteFile();
}
