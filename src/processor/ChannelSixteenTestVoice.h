#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// A plain built-in synth on MIDI channel 16, for checking MIDI routing without an instrument.
// While a waveform is chosen it takes the note-ons, note-offs and all-notes-off/all-sound-off
// controllers of channel 16 out of the MIDI stream (so the sampler never sees them) and plays
// each note as a band-limited tone with a 5 ms attack and a 60 ms release. Switched off, channel
// 16 goes to the sampler as any other channel and the tones still sounding fade out.
//
// prepare runs while audio is stopped, setMode from any thread at any time; route and render
// run on the audio thread and allocate nothing.
class ChannelSixteenTestVoice
{
public:
    enum Mode : int
    {
        off = 0,
        sineTone = 1,   // "Sine tone"
        squareTone = 2, // "Square tone"
        sawTone = 3     // "Saw tone"
    };

    static constexpr int midiChannel = 16;

    // A rate not above 0 counts as 44.1 kHz.
    void prepare (double sampleRate);

    // Takes this block's channel-16 note messages out of midi and starts or releases tones.
    void route (juce::MidiBuffer& midi) noexcept;

    // Adds the sounding tones to every channel.
    void render (float* const* channels, int numChannels, int numSamples) noexcept;

    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept        { return mode.load(); }
    bool isAnyActive() const noexcept   { return anyActive.load (std::memory_order_relaxed); }

private:
    struct Slot
    {
        bool active = false;
        bool held = false;
        double phase = 0.0;    // 0..1
        double envelope = 0.0; // 0..1
    };

    void releaseAll() noexcept;

    std::array<Slot, 128> slots;
    juce::MidiBuffer scratch;
    double sampleRate = 44100.0;
    std::atomic<int> mode { off };
    std::atomic<bool> anyActive { false };
};
