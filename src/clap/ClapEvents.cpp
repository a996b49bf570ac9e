/*
 * Turns one block's list of host events into MIDI messages, parameter calls and a play-head
 * position. decode walks the list once, in order, and hands each event by its type to addNote,
 * addMidi, the parameter target or Transport::set. Both MIDI paths end in add, which drops what
 * does not fit in midiBufferBytes, so reserve has to give the buffer that room before decode fills
 * it. Transport::set works out sample positions from the stored sample rate, so setSampleRate
 * comes before it.
 */
#include "clap/ClapEvents.h"

#include <cmath>

namespace ClapEvents
{
namespace
{
// Host times are fixed point with 31 fraction bits: 3 << 30 divided by 1 << 31 is 1.5 beats.
double beats (clap_beattime t) noexcept { return (double) t / (double) CLAP_BEATTIME_FACTOR; }
double seconds (clap_sectime t) noexcept { return (double) t / (double) CLAP_SECTIME_FACTOR; }

// Adds a message of up to three bytes if the reserved room has space for it, so that the buffer
// never grows on the audio thread. A buffer event takes its time, its length and its bytes.
void add (juce::MidiBuffer& midi, const juce::MidiMessage& message, int time)
{
    // A three-byte note-on takes 4 + 2 + 3 = 9 bytes, so 3640 of them fit in 32768.
    const auto bytes = (int) (sizeof (int32_t) + sizeof (uint16_t)) + message.getRawDataSize();
    if (midi.data.size() + bytes <= midiBufferBytes)
        midi.addEvent (message, time);
}

bool validPort (int port) noexcept { return port == 0 || port == -1; }

void addNote (juce::MidiBuffer& midi, const clap_event_note& note, uint16_t type, int time)
{
    if (! validPort (note.port_index) || note.key < -1 || note.key > 127 || note.channel < -1 || note.channel > 15)
        return;

    if (type == CLAP_EVENT_NOTE_ON)
    {
        // A note starts on one key of one channel: wildcards name no note to start.
        if (note.key < 0 || note.channel < 0 || ! std::isfinite (note.velocity))
            return;
        // The framework counts channels from 1, so channel 0 becomes 1. NaN was refused above
        // because jlimit would let it through.
        add (midi, juce::MidiMessage::noteOn (note.channel + 1, note.key, (float) juce::jlimit (0.0, 1.0, note.velocity)), time);
        return;
    }

    // A note-off or a choke: -1 stands for every key, every channel, or both.
    const auto velocity = std::isfinite (note.velocity) ? (float) juce::jlimit (0.0, 1.0, note.velocity) : 0.0f;
    // Channel -1 gives the loop 0 to 15, channel 5 gives 5 to 5. With key 60 and channel -1,
    // sixteen note-offs go out.
    const int firstChannel = note.channel < 0 ? 0 : note.channel;
    const int lastChannel = note.channel < 0 ? 15 : note.channel;
    for (int channel = firstChannel; channel <= lastChannel; ++channel)
    {
        // One controller message per channel stands in for 128 note-offs.
        if (note.key < 0)
            add (midi, juce::MidiMessage::allNotesOff (channel + 1), time);
        else
            add (midi, juce::MidiMessage::noteOff (channel + 1, note.key, type == CLAP_EVENT_NOTE_CHOKE ? 0.0f : velocity), time);
    }
}

void addMidi (juce::MidiBuffer& midi, const clap_event_midi& event, int time)
{
    // The port is unsigned in this struct, so the -1 that validPort accepts for notes has no
    // counterpart here.
    if (event.port_index != 0)
        return;
    const auto status = event.data[0];
    // Running status and system exclusive need bytes this event does not carry.
    if (status < 0x80 || status == 0xf0 || status == 0xf7)
        return;
    // The status byte decides how many bytes count: 0x90 gives 3, 0xc0 gives 2, and then the third
    // byte is neither checked nor passed on.
    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
    for (int i = 1; i < length; ++i)
        if (event.data[i] > 0x7f)
            return;
    add (midi, juce::MidiMessage (event.data, length, 0.0), time);
}

// Compares the event's own size with the struct before the cast, so a short event is not read past
// its end. A larger one is accepted, as the known fields come first.
template <typename Event>
const Event* as (const clap_event_header* header) noexcept
{
    return header->size >= sizeof (Event) ? reinterpret_cast<const Event*> (header) : nullptr;
}
} // namespace

void Transport::set (const clap_event_transport& t) noexcept
{
    // Starting from an empty position keeps fields the host does not flag this time from surviving
    // from an earlier event.
    position = {};
    const auto flags = t.flags;
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite (t.tempo) && t.tempo > 0.0)
        position.setBpm (t.tempo);
    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && t.tsig_num > 0 && t.tsig_denom > 0)
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { (int) t.tsig_num, (int) t.tsig_denom });
    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        position.setPpqPosition (beats (t.song_pos_beats));
        position.setPpqPositionOfLastBarStart (beats (t.bar_start));
        position.setBarCount (t.bar_number);
        // Loop points are given in beats, so they are set only when the beats timeline is valid.
        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            position.setLoopPoints (juce::AudioPlayHead::LoopPoints { beats (t.loop_start_beats), beats (t.loop_end_beats) });
    }
    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const auto s = seconds (t.song_pos_seconds);
        position.setTimeInSeconds (s);
        // 1.5 s at 48000 Hz gives sample 72000; rounding absorbs the small error of the product.
        position.setTimeInSamples ((int64_t) std::llround (s * sampleRate));
    }
    position.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    position.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    position.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
}

// This is the step that allocates, so it belongs in the setup before processing.
void reserve (juce::MidiBuffer& midi)
{
    midi.clear();
    midi.ensureSize ((size_t) midiBufferBytes);
}

void decode (const clap_input_events* events,
             uint32_t frames,
             juce::MidiBuffer* midi,
             ParameterTarget* parameters,
             Transport* transport)
{
    // With zero frames, the frames - 1 below would wrap to the largest unsigned value.
    if (events == nullptr || events->size == nullptr || events->get == nullptr || frames == 0)
        return;

    const auto count = events->size (events);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = events->get (events, i);
        // Type numbers have a meaning only within their space, so the space is checked before the
        // type.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        // In a block of 512 frames, time 600 becomes 511.
        const auto time = (int) juce::jmin (header->time, frames - 1);

        switch (header->type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
            case CLAP_EVENT_NOTE_CHOKE:
                if (const auto* note = as<clap_event_note> (header); note != nullptr && midi != nullptr)
                    addNote (*midi, *note, header->type, time);
                break;

            case CLAP_EVENT_MIDI:
                if (const auto* event = as<clap_event_midi> (header); event != nullptr && midi != nullptr)
                    addMidi (*midi, *event, time);
                break;

            case CLAP_EVENT_PARAM_VALUE:
                // No time is passed on, so of two values for one parameter in a block the later
                // one in the list arrives last.
                if (const auto* value = as<clap_event_param_value> (header); value != nullptr && parameters != nullptr)
                    parameters->setParameterFromHost (value->param_id, value->value);
                break;

            case CLAP_EVENT_TRANSPORT:
                if (const auto* t = as<clap_event_transport> (header); t != nullptr && transport != nullptr)
                    transport->set (*t);
                break;

            default:
                break;
        }
    }
}
} // namespace ClapEvents
