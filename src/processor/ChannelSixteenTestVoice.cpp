#include "processor/ChannelSixteenTestVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The correction that takes the step out of a naive waveform where it jumps down by 2 at phase
// 0, smoothing one sample on either side of the jump.
double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const auto x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }

    if (t > 1.0 - dt)
    {
        const auto x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }

    return 0.0;
}

double waveAt (int mode, double t, double dt) noexcept
{
    switch (mode)
    {
        case ChannelSixteenTestVoice::squareTone:
        {
            auto half = t + 0.5;
            if (half >= 1.0)
                half -= 1.0;
            return (t < 0.5 ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (half, dt);
        }
        case ChannelSixteenTestVoice::sawTone:
            return 2.0 * t - 1.0 - polyBlep (t, dt);
        default:
            return std::sin (twoPi * t);
    }
}
} // namespace

void ChannelSixteenTestVoice::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Room for a busy block's events, so routing never has to grow it on the audio thread.
    scratch.ensureSize (8192);
}

void ChannelSixteenTestVoice::releaseAll() noexcept
{
    for (auto& slot : slots)
        slot.held = false;
}

void ChannelSixteenTestVoice::route (juce::MidiBuffer& midi) noexcept
{
    if (mode.load() == off)
    {
        if (anyActive.load (std::memory_order_relaxed))
            releaseAll();
        return;
    }

    scratch.clear();
    bool consumedAny = false;

    // The raw bytes are read rather than a juce::MidiMessage made of each event, which would
    // allocate for a long system-exclusive message.
    for (const auto event : midi)
    {
        const auto* bytes = event.data;
        const bool channelMessage = event.numBytes >= 3 && (bytes[0] & 0x0f) == midiChannel - 1;
        const auto kind = bytes[0] & 0xf0;
        const bool noteOn = channelMessage && kind == 0x90;
        const bool noteOff = channelMessage && kind == 0x80;
        const bool allOff = channelMessage && kind == 0xb0 && (bytes[1] == 123 || bytes[1] == 120);

        if (! (noteOn || noteOff || allOff))
        {
            scratch.addEvent (bytes, event.numBytes, event.samplePosition);
            continue;
        }

        consumedAny = true;

        if (allOff)
        {
            releaseAll();
            continue;
        }

        auto& slot = slots[(size_t) juce::jlimit (0, 127, (int) bytes[1])];

        if (noteOn && bytes[2] > 0)
        {
            if (! slot.active)
            {
                slot.phase = 0.0;
                slot.envelope = 0.0;
            }
            slot.active = true;
            slot.held = true;
            anyActive.store (true, std::memory_order_relaxed);
        }
        else
        {
            slot.held = false;
        }
    }

    // The kept events go back into midi itself rather than swapping the two buffers: they fit in
    // the room midi already had, while a swap would leave scratch with the caller's storage,
    // however small, and the next busy block would grow it here on the audio thread.
    if (consumedAny)
    {
        midi.clear();
        for (const auto event : scratch)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);
    }
}

void ChannelSixteenTestVoice::render (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! anyActive.load (std::memory_order_relaxed))
        return;

    const auto currentMode = mode.load();
    const auto attack = 1.0 / (sampleRate * 0.005);
    const auto release = 1.0 / (sampleRate * 0.06);
    const auto level = 0.3 * (currentMode == sineTone ? 1.0 : 0.6);
    bool stillActive = false;

    for (int note = 0; note < (int) slots.size(); ++note)
    {
        auto& slot = slots[(size_t) note];
        if (! slot.active)
            continue;

        const auto dt = 440.0 * std::pow (2.0, (note - 69) / 12.0) / sampleRate;

        for (int i = 0; i < numSamples; ++i)
        {
            if (slot.held)
                slot.envelope = std::min (slot.envelope + attack, 1.0);
            else
                slot.envelope -= release;

            if (slot.envelope <= 0.0)
            {
                slot.envelope = 0.0;
                slot.active = false;
                break;
            }

            const auto s = (float) (slot.envelope * waveAt (currentMode, slot.phase, dt) * level);

            // Whole cycles are taken off, which matters only where a high note's step exceeds
            // one cycle at a very low sample rate.
            slot.phase += dt;
            if (slot.phase >= 1.0)
                slot.phase -= std::floor (slot.phase);

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] += s;
        }

        stillActive = stillActive || slot.active;
    }

    anyActive.store (stillActive, std::memory_order_relaxed);
}
