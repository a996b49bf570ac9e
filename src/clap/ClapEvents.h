#pragma once

#include "clap/ClapInterface.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The host's event list of one block turned into what the processor takes: notes (both dialects)
// and raw MIDI into a MIDI buffer at their sample positions, parameter values handed on in list
// order, and the transport into a play head. Nothing here allocates: the MIDI buffer is given
// room once (reserve) and events past that room are dropped.
namespace ClapEvents
{
// Where the block's parameter values go. They all apply from the block's first sample, as the
// framework's VST3 wrapper applies them, so both plug-ins sound the same under automation.
struct ParameterTarget
{
    virtual ~ParameterTarget() = default;
    virtual void setParameterFromHost (clap_id id, double value) = 0;
};

// The host's transport as the processor's play head. The processor reads it during the block on
// the thread that wrote it.
class Transport final : public juce::AudioPlayHead
{
public:
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    // No transport from the host: a free-running block without a position.
    void clear() noexcept { position = {}; }
    void set (const clap_event_transport& transport) noexcept;
    juce::Optional<PositionInfo> getPosition() const override { return position; }

private:
    PositionInfo position;
    double sampleRate = 44100.0;
};

// The room reserve() gives a MIDI buffer, in bytes: thousands of events a block.
constexpr int midiBufferBytes = 32768;
void reserve (juce::MidiBuffer& midi);

// Decodes every core event of the list: events of other spaces, of unknown types or smaller than
// their type's struct are skipped, times past the block are taken as its last sample, keys and
// channels outside the MIDI range are ignored (-1, "every key" or "every channel", is honoured for
// note-offs and chokes), and port indices other than the one note port (or -1) are ignored.
// `frames` is at least 1. Without a target, parameter values are skipped; without a buffer, notes.
void decode (const clap_input_events* events,
             uint32_t frames,
             juce::MidiBuffer* midi,
             ParameterTarget* parameters,
             Transport* transport);
} // namespace ClapEvents
