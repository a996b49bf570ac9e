/*
 * Turns a zone's audio into packed integer samples. The constructor asks the shared cache first,
 * but only for zones with a container range, then opens the source, checks its claimed length and
 * has it decoded in blocks of floats that are converted one at a time. setAudio comes last, so a
 * check or read that fails returns with no audio and 0 frames. Timers and atomic counters shared
 * by the whole process record the work.
 */
#include "SamplerSound.h"

#include "DecodedAudioCache.h"
#include "SampleContainer.h"
#include "SampleFileReader.h"
#include "SampleStreamGuard.h"
#include "common/RegularFile.h"
#include "SourceLength.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace
{
struct Counters
{
    std::atomic<juce::int64> readMicros { 0 }, decryptMicros { 0 }, decodeMicros { 0 }, convertMicros { 0 };
    std::atomic<int> zonesDecoded { 0 }, cacheHits { 0 };
};

Counters& counters()
{
    static Counters c;
    return c;
}

// Bounds the float buffer in decode: 65536 frames x 2 channels x 4 bytes is 512 KiB.
constexpr int decodeBlockFrames = 65536;

enum class StoredForm { sixteen, sixteenDithered, twentyFour };

// A 32-bit xorshift with a fixed start, so low-memory audio comes out the same on every decode.
class DitherSource
{
public:
    std::uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // A triangular value in (-1, 1): the difference of two uniform 24-bit fractions.
    double nextTriangular() noexcept
    {
        constexpr double scale = 1.0 / 16777216.0;
        // Two statements fix the order of the draws; within one expression it would be
        // unspecified, and the result could differ between compilers.
        const auto r1 = next();
        const auto r2 = next();
        return (double) (r1 >> 8) * scale - (double) (r2 >> 8) * scale;
    }

private:
    // Must not be 0, which xorshift maps to itself for good.
    std::uint32_t state = 0x5645534Bu;
};

// Clamps and rounds to the nearest whole number, halves to even, as the default rounding mode
// does: adding and taking away 1.5 x 2^52 leaves no fraction bits in a double. NaN, which no
// real source holds, is silence. Written without calls or branches so the loops vectorise.
inline int quantise (double scaled, double lo, double hi) noexcept
{
    // 2.5 gives 2 and 3.5 gives 4. Compiler options that let floating-point sums be regrouped
    // would cancel the two steps.
    constexpr double roundingShift = 6755399441055744.0;
    // Has to come before the clamp: both comparisons are false for NaN, which would otherwise
    // reach the int conversion.
    const auto finite = scaled == scaled ? scaled : 0.0;
    const auto clamped = finite < lo ? lo : (finite > hi ? hi : finite);
    return (int) ((clamped + roundingShift) - roundingShift);
}

void convertBlock (const float* source, int count, std::uint8_t* dest, StoredForm form, DitherSource& dither)
{
    switch (form)
    {
        case StoredForm::twentyFour:
            for (int i = 0; i < count; ++i)
            {
                // 1.0 scales to 8388608, one more than 24 bits can hold, and is clamped to
                // 8388607. 0.5 becomes 0x400000, stored as 00 00 40.
                const auto v = quantise ((double) source[i] * 8388608.0, -8388608.0, 8388607.0);
                dest[3 * i] = (std::uint8_t) v;
                dest[3 * i + 1] = (std::uint8_t) (v >> 8);
                dest[3 * i + 2] = (std::uint8_t) (v >> 16);
            }
            break;

        case StoredForm::sixteen:
            for (int i = 0; i < count; ++i)
            {
                const auto v = quantise ((double) source[i] * 32768.0, -32768.0, 32767.0);
                dest[2 * i] = (std::uint8_t) v;
                dest[2 * i + 1] = (std::uint8_t) (v >> 8);
            }
            break;

        case StoredForm::sixteenDithered:
            for (int i = 0; i < count; ++i)
            {
                // The noise is added after scaling, so it spans just under one 16-bit step each
                // way. A steady quarter step then averages out to its level instead of rounding to
                // 0 each time.
                const auto v = quantise ((double) source[i] * 32768.0 + dither.nextTriangular(), -32768.0, 32767.0);
                dest[2 * i] = (std::uint8_t) v;
                dest[2 * i + 1] = (std::uint8_t) (v >> 8);
            }
            break;
    }
}

// A null reader means the source could not be opened. encodedBytes is the size before decoding,
// passed with the reader to the length check.
struct Source
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 encodedBytes = 0;
};

// Loads the range whole, deciphers it in place and opens a reader on it. The bytes move into the
// reader's stream, so the file is closed before decoding starts.
Source openContainerRange (const Zone& zone, juce::AudioFormatManager& formats)
{
    auto& c = counters();
    juce::MemoryBlock block;

    {
        SamplerSound::LoadTimer timer (c.readMicros);
        const auto in = RegularFile::open (zone.containerFile, RegularFile::mediaCap);

        // The range is checked against the file before any memory is set aside for it.
        if (in == nullptr || zone.containerOffset < 0 || zone.containerLength > in->getTotalLength() - zone.containerOffset
            || ! in->setPosition (zone.containerOffset))
            return {};

        block.setSize ((size_t) zone.containerLength, false);

        for (juce::int64 done = 0; done < zone.containerLength;)
        {
            // read counts in int, so at most 2^30 bytes are asked for at once: 2.5 GiB takes three
            // reads. A short read gives up the whole zone.
            const auto chunk = (int) std::min<juce::int64> (zone.containerLength - done, 1 << 30);

            if (in->read (static_cast<char*> (block.getData()) + done, chunk) != chunk)
                return {};

            done += chunk;
        }
    }

    {
        SamplerSound::LoadTimer timer (c.decryptMicros);
        SampleContainer::decipherInPlace (block);
    }

    SamplerSound::LoadTimer timer (c.decodeMicros);
    Source source;
    // Taken before the block is moved away below.
    source.encodedBytes = (juce::int64) block.getSize();
    source.reader.reset (formats.createReaderFor (SampleStreamGuard::wrap (std::make_unique<juce::MemoryInputStream> (std::move (block)))));
    return source;
}

// Handles whole files. A container that cannot be deciphered is not retried as ordinary audio, and
// its encodedBytes is the deciphered size.
Source openSampleFile (const Zone& zone, juce::AudioFormatManager& formats)
{
    const auto& file = zone.sampleFile;
    Source source;

    if (! RegularFile::isReadable (file, RegularFile::mediaCap))
        return source;

    if (SampleContainer::isContainerFile (file))
    {
        if (auto stream = SampleContainer::openDeciphered (file))
        {
            source.encodedBytes = (juce::int64) stream->getDataSize();
            source.reader.reset (formats.createReaderFor (SampleStreamGuard::wrap (std::move (stream))));
        }

        return source;
    }

    source.encodedBytes = file.getSize();
    source.reader = SampleFileReader::create (formats, file);
    return source;
}

// Keeps only one block as floats at a time. A failed read gives null rather than partial audio;
// running out of memory throws to the constructor, which catches it. Needs at least one frame and
// one channel, which the constructor has checked.
std::shared_ptr<const SamplerSound::Audio> decode (juce::AudioFormatReader& reader, int frames, bool lowMemory)
{
    auto& c = counters();
    const bool deep = reader.usesFloatingPointData || reader.bitsPerSample > 16;
    // A 24-bit or float source takes 3 bytes a sample, or 2 with lowMemory; a 16-bit integer one
    // takes 2 either way, undithered.
    const auto form = ! deep ? StoredForm::sixteen : (lowMemory ? StoredForm::sixteenDithered : StoredForm::twentyFour);
    const size_t bytesPerSample = form == StoredForm::twentyFour ? 3 : 2;
    const int channels = (int) std::min<unsigned int> (reader.numChannels, 2);

    auto audio = std::make_shared<SamplerSound::Audio>();
    audio->left.resize ((size_t) frames * bytesPerSample);

    if (channels == 2)
        audio->right.resize ((size_t) frames * bytesPerSample);

    // Only the channels that are kept are read: the framework gives the reader's first two.
    juce::AudioBuffer<float> block (channels, std::min (frames, decodeBlockFrames));
    // Shared by both channels in turn, so left and right get different noise.
    DitherSource dither;

    for (int start = 0; start < frames; start += decodeBlockFrames)
    {
        const auto count = std::min (decodeBlockFrames, frames - start);

        {
            SamplerSound::LoadTimer timer (c.decodeMicros);

            if (! reader.read (&block, 0, count, start, true, true))
                return nullptr;
        }

        SamplerSound::LoadTimer timer (c.convertMicros);
        const auto offset = (size_t) start * bytesPerSample;
        convertBlock (block.getReadPointer (0), count, audio->left.data() + offset, form, dither);

        if (channels == 2)
            convertBlock (block.getReadPointer (1), count, audio->right.data() + offset, form, dither);
    }

    audio->sampleRate = reader.sampleRate;
    audio->is24Bit = form == StoredForm::twentyFour;
    audio->numFrames = frames;
    audio->numChannels = channels;
    return audio;
}
}

//==============================================================================
SamplerSound::LoadTimer::LoadTimer (std::atomic<juce::int64>& counterToAddTo) noexcept
    : counter (counterToAddTo), start (std::chrono::steady_clock::now())
{
}

// Runs on early returns too, so failed loads are timed as well.
SamplerSound::LoadTimer::~LoadTimer()
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    counter.fetch_add ((juce::int64) std::chrono::duration_cast<std::chrono::microseconds> (elapsed).count());
}

//==============================================================================
SamplerSound::SamplerSound (const Zone& z, juce::AudioFormatManager& formats, int channel, bool lowMemory)
    : zone (z), midiChannel (channel)
{
    auto& cache = DecodedAudioCache::shared();
    const bool cached = zone.hasContainerRange();
    // lowMemory goes into the key because it changes the stored form of deep sources.
    const auto key = cached ? DecodedAudioCache::keyFor (zone, lowMemory) : juce::String();

    if (cached)
    {
        if (auto shared = cache.find (key))
        {
            setAudio (std::move (shared));
            counters().cacheHits.fetch_add (1);
            return;
        }
    }

    auto source = cached ? openContainerRange (zone, formats) : openSampleFile (zone, formats);

    // Frame counts here are int, so a longer 64-bit length is refused rather than cut off by the
    // cast below.
    if (source.reader == nullptr || source.reader->numChannels == 0
        || source.reader->lengthInSamples < 1 || source.reader->lengthInSamples > INT_MAX)
        return;

    const auto frames = (int) SourceLength::plausibleFrames (*source.reader, source.encodedBytes);

    if (frames < 1)
        return;

    std::shared_ptr<const Audio> decoded;

    try
    {
        decoded = decode (*source.reader, frames, lowMemory);
    }
    catch (const std::bad_alloc&)
    {
        // Audio too large for the memory left gives a sound without audio, like any other failure.
    }

    if (decoded == nullptr)
        return;

    setAudio (decoded);
    counters().zonesDecoded.fetch_add (1);

    if (cached)
        cache.store (key, decoded);
}

SamplerSound::~SamplerSound() = default;

// Copies the format beside the pointer. The argument must not be null; both callers check first.
void SamplerSound::setAudio (std::shared_ptr<const Audio> a)
{
    audio = std::move (a);
    sampleRate = audio->sampleRate;
    is24Bit = audio->is24Bit;
    numFrames = audio->numFrames;
    numChannels = audio->numChannels;
}

bool SamplerSound::appliesToNote (int midiNoteNumber)        { return zone.answersNote (midiNoteNumber); }
bool SamplerSound::appliesToChannel (int midiChannelNumber)  { return midiChannelNumber == midiChannel; }
// JUCE's own note handling does not make this test; PolySynth::noteOn does.
bool SamplerSound::appliesToVelocity (int v) const noexcept  { return zone.answersVelocity (v); }

SamplerSound::LoadStats SamplerSound::getLoadStats()
{
    auto& c = counters();
    LoadStats s;
    s.readMicros = c.readMicros.load();
    s.decryptMicros = c.decryptMicros.load();
    s.decodeMicros = c.decodeMicros.load();
    s.convertMicros = c.convertMicros.load();
    s.zonesDecoded = c.zonesDecoded.load();
    s.cacheHits = c.cacheHits.load();
    return s;
}

// A timer still running adds its time after the reset.
void SamplerSound::resetLoadStats()
{
    auto& c = counters();
    c.readMicros.exchange (0);
    c.decryptMicros.exchange (0);
    c.decodeMicros.exchange (0);
    c.convertMicros.exchange (0);
    c.zonesDecoded.exchange (0);
    c.cacheHits.exchange (0);
}
