#pragma once

#include "Zone.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

/*  One zone made playable on one MIDI channel: a copy of the zone and its audio decoded into
    16-bit or packed 24-bit integers.

    The audio comes from a byte range of an instrument file, a sample container or an ordinary
    audio file. Audio decoded from instrument files is shared process-wide through a cache of weak
    references, so the same zone built again while any sound still holds its audio is decoded once.

    Construction decodes and never fails visibly: a zone whose audio can't be found, opened,
    deciphered or decoded gives a sound with no audio (0 frames), which no voice plays. Sounds are
    built on loading threads (several at once) and on the message thread; a finished sound's audio
    never changes, so the audio thread may read it while others do. Only `midiChannel` and the
    mapping fields of `zone` change later, under the synthesiser's lock.
*/
class SamplerSound : public juce::SynthesiserSound
{
public:
    /** Decoded audio, created once and then only read; shared by every sound built from it. */
    struct Audio
    {
        /** Per channel: numFrames x 2 bytes (16-bit signed little-endian) or numFrames x 3 bytes
            (24-bit signed little-endian, low byte first), no gaps. `right` is empty for one channel.
        */
        std::vector<std::uint8_t> left;
        std::vector<std::uint8_t> right;
        double sampleRate = 44100.0;
        bool is24Bit = false;
        int numFrames = 0;
        int numChannels = 0;
    };

    /** Process-wide counters of the work done building sounds; times in microseconds. */
    struct LoadStats
    {
        juce::int64 readMicros = 0;
        juce::int64 decryptMicros = 0;
        juce::int64 decodeMicros = 0;
        juce::int64 convertMicros = 0;
        int zonesDecoded = 0;
        int cacheHits = 0;
    };

    /** Adds the time from its construction to its destruction, in whole microseconds of a
        monotonic clock, to a counter.
    */
    class LoadTimer
    {
    public:
        explicit LoadTimer (std::atomic<juce::int64>& counterToAddTo) noexcept;
        ~LoadTimer();

        LoadTimer (const LoadTimer&) = delete;
        LoadTimer& operator= (const LoadTimer&) = delete;

    private:
        std::atomic<juce::int64>& counter;
        const std::chrono::steady_clock::time_point start;
    };

    /** Builds the sound and decodes its audio. With `lowMemory` set, sources of more than 16 bits
        are kept as dithered 16-bit data instead of 24-bit.
    */
    SamplerSound (const Zone& zone, juce::AudioFormatManager& formats, int midiChannel, bool lowMemory);
    ~SamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannelNumber) override;
    bool appliesToVelocity (int midiVelocity) const noexcept;

    /** A snapshot of the counters, each read atomically. */
    static LoadStats getLoadStats();

    /** Sets every counter to 0. */
    static void resetLoadStats();

    Zone zone;
    std::shared_ptr<const Audio> audio;
    double sampleRate = 44100.0;
    bool is24Bit = false;
    int numFrames = 0;
    int numChannels = 0;
    int midiChannel = 1;

private:
    void setAudio (std::shared_ptr<const Audio>);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSound)
};
