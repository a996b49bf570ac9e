// The CLAP wrapper's parts that need no host: event decoding, the state streams, and the way the
// editor's edits reach the host.
#include "clap/ClapEvents.h"
#include "clap/ClapParams.h"
#include "clap/ClapState.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Events
{
    std::vector<std::vector<uint8_t>> list;
    clap_input_events in { this,
                           [] (const clap_input_events* l) { return (uint32_t) static_cast<Events*> (l->ctx)->list.size(); },
                           [] (const clap_input_events* l, uint32_t i)
                           { return reinterpret_cast<const clap_event_header*> (static_cast<Events*> (l->ctx)->list[i].data()); } };

    template <typename Event>
    Event& add (uint16_t type, uint32_t time = 0)
    {
        list.emplace_back (sizeof (Event) + 8, 0);
        auto& e = *reinterpret_cast<Event*> (list.back().data());
        e.header = { (uint32_t) sizeof (Event), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        return e;
    }

    clap_event_note& note (uint16_t type, int key, int channel, uint32_t time = 0)
    {
        auto& n = add<clap_event_note> (type, time);
        n.note_id = -1;
        n.port_index = 0;
        n.key = (int16_t) key;
        n.channel = (int16_t) channel;
        n.velocity = 1.0;
        return n;
    }
};

std::vector<juce::String> describe (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> out;
    for (const auto m : midi)
        out.push_back (juce::String (m.samplePosition) + " " + m.getMessage().getDescription());
    return out;
}

struct Recorder final : ClapEvents::ParameterTarget
{
    std::vector<std::pair<clap_id, double>> values;
    void setParameterFromHost (clap_id id, double value) override { values.emplace_back (id, value); }
};
} // namespace

// Notes of both dialects land at their sample positions; wildcards end every key or channel;
// everything out of range, of another space or smaller than its type is skipped.
TEST (ClapEvents, DecodesNotesAndMidiAtTheirPositionsAndSkipsWhatIsOutOfRange)
{
    Events events;
    events.note (CLAP_EVENT_NOTE_ON, 60, 0, 10);
    events.note (CLAP_EVENT_NOTE_OFF, 60, 0, 20);
    events.note (CLAP_EVENT_NOTE_CHOKE, 62, 3, 30);
    events.note (CLAP_EVENT_NOTE_OFF, -1, 1, 40);   // every key of channel 2
    events.note (CLAP_EVENT_NOTE_OFF, 64, -1, 50);  // key 64 of every channel
    auto& midi = events.add<clap_event_midi> (CLAP_EVENT_MIDI, 60);
    midi.data[0] = 0x91;
    midi.data[1] = 67;
    midi.data[2] = 90;
    events.note (CLAP_EVENT_NOTE_ON, 61, 0, 9999);  // past the block: its last sample

    // None of these is a note.
    events.note (CLAP_EVENT_NOTE_ON, 128, 0);
    events.note (CLAP_EVENT_NOTE_ON, 60, 16);
    events.note (CLAP_EVENT_NOTE_ON, -1, 0);
    events.note (CLAP_EVENT_NOTE_ON, 60, -1);
    events.note (CLAP_EVENT_NOTE_ON, 60, 0).port_index = 2;
    events.note (CLAP_EVENT_NOTE_ON, 60, 0).velocity = std::numeric_limits<double>::quiet_NaN();
    events.note (CLAP_EVENT_NOTE_ON, 60, 0).header.space_id = 1;
    events.note (CLAP_EVENT_NOTE_ON, 60, 0).header.size = sizeof (clap_event_note) - 1;
    auto& badData = events.add<clap_event_midi> (CLAP_EVENT_MIDI);
    badData.data[0] = 0x90;
    badData.data[1] = 200;
    auto& runningStatus = events.add<clap_event_midi> (CLAP_EVENT_MIDI);
    runningStatus.data[0] = 0x40;
    auto& otherPort = events.add<clap_event_midi> (CLAP_EVENT_MIDI);
    otherPort.data[0] = 0x90;
    otherPort.port_index = 1;

    juce::MidiBuffer buffer;
    ClapEvents::reserve (buffer);
    ClapEvents::decode (&events.in, 512, &buffer, nullptr, nullptr);
    const auto got = describe (buffer);

    std::vector<juce::String> expected {
        "10 Note on C3 Velocity 127 Channel 1",
        "20 Note off C3 Velocity 127 Channel 1",
        "30 Note off D3 Velocity 0 Channel 4",
        "40 All notes off Channel 2",
    };
    for (int channel = 1; channel <= 16; ++channel)
        expected.push_back ("50 Note off E3 Velocity 127 Channel " + juce::String (channel));
    expected.push_back ("60 Note on G3 Velocity 90 Channel 2");
    expected.push_back ("511 Note on C#3 Velocity 127 Channel 1");
    EXPECT_EQ (got, expected);
}

// A flood of events fills the room reserved for the block and no more: the buffer never grows on
// the audio thread.
TEST (ClapEvents, AFloodOfNotesStopsAtTheReservedRoom)
{
    Events events;
    for (int i = 0; i < 20000; ++i)
        events.note (CLAP_EVENT_NOTE_OFF, -1, -1);
    juce::MidiBuffer buffer;
    ClapEvents::reserve (buffer);
    const auto* before = buffer.data.begin();
    ClapEvents::decode (&events.in, 512, &buffer, nullptr, nullptr);
    EXPECT_EQ (buffer.data.begin(), before);
    EXPECT_LE (buffer.data.size(), ClapEvents::midiBufferBytes);
    EXPECT_GT (buffer.getNumEvents(), 1000);
}

// Parameter values go to the target in list order; the transport becomes the play head's position.
TEST (ClapEvents, HandsOnParameterValuesAndTheTransport)
{
    Events events;
    auto& a = events.add<clap_event_param_value> (CLAP_EVENT_PARAM_VALUE, 5);
    a.param_id = 7;
    a.value = 0.25;
    auto& t = events.add<clap_event_transport> (CLAP_EVENT_TRANSPORT, 6);
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
            | CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    t.tempo = 96.0;
    t.song_pos_beats = 10 * CLAP_BEATTIME_FACTOR + CLAP_BEATTIME_FACTOR / 2;
    t.bar_start = 8 * CLAP_BEATTIME_FACTOR;
    t.bar_number = 2;
    t.loop_start_beats = 4 * CLAP_BEATTIME_FACTOR;
    t.loop_end_beats = 12 * CLAP_BEATTIME_FACTOR;
    t.tsig_num = 3;
    t.tsig_denom = 4;
    auto& b = events.add<clap_event_param_value> (CLAP_EVENT_PARAM_VALUE, 7);
    b.param_id = 9;
    b.value = -3.0;
    events.add<clap_event_param_value> (CLAP_EVENT_PARAM_VALUE).header.size = 20; // too small

    Recorder recorder;
    ClapEvents::Transport transport;
    ClapEvents::decode (&events.in, 64, nullptr, &recorder, &transport);
    EXPECT_EQ (recorder.values, (std::vector<std::pair<clap_id, double>> { { 7, 0.25 }, { 9, -3.0 } }));

    const auto position = transport.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getBpm(), 96.0);
    EXPECT_EQ (*position->getPpqPosition(), 10.5);
    EXPECT_EQ (*position->getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 3);
    EXPECT_EQ (position->getTimeSignature()->denominator, 4);
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_TRUE (position->getIsLooping());
    EXPECT_EQ (position->getLoopPoints()->ppqEnd, 12.0);

    // A transport with values that make no sense gives no tempo and no meter.
    t.tempo = std::numeric_limits<double>::infinity();
    t.tsig_denom = 0;
    ClapEvents::decode (&events.in, 64, nullptr, nullptr, &transport);
    EXPECT_FALSE (transport.getPosition()->getBpm().hasValue());
    EXPECT_FALSE (transport.getPosition()->getTimeSignature().hasValue());
}

// The host's streams may move a few bytes a call; a stream that fails, or ends before its first
// byte, fails the whole read.
TEST (ClapState, StreamsCopeWithShortReadsAndWritesAndFailures)
{
    struct Stream
    {
        std::vector<uint8_t> bytes;
        size_t position = 0, chunk = 3;
        int64_t failWith = 1;
    } s;

    clap_ostream out { &s, [] (const clap_ostream* o, const void* data, uint64_t size) -> int64_t
    {
        auto& st = *static_cast<Stream*> (o->ctx);
        if (st.failWith <= 0)
            return st.failWith;
        const auto n = std::min<uint64_t> (size, st.chunk);
        st.bytes.insert (st.bytes.end(), (const uint8_t*) data, (const uint8_t*) data + n);
        return (int64_t) n;
    } };
    clap_istream in { &s, [] (const clap_istream* i, void* data, uint64_t size) -> int64_t
    {
        auto& st = *static_cast<Stream*> (i->ctx);
        if (st.failWith < 0)
            return st.failWith;
        const auto n = std::min<uint64_t> ({ size, st.chunk, st.bytes.size() - st.position });
        std::memcpy (data, st.bytes.data() + st.position, n);
        st.position += n;
        return (int64_t) n;
    } };

    const char text[] = "the processor's state, moved three bytes at a time";
    ASSERT_TRUE (ClapState::writeAll (&out, text, sizeof (text)));
    juce::MemoryBlock read;
    ASSERT_TRUE (ClapState::readAll (&in, read));
    EXPECT_EQ (read, juce::MemoryBlock (text, sizeof (text)));

    s.failWith = 0; // a stream that takes nothing: no endless loop
    EXPECT_FALSE (ClapState::writeAll (&out, text, sizeof (text)));
    s.failWith = -1;
    EXPECT_FALSE (ClapState::writeAll (&out, text, sizeof (text)));
    s.position = 0;
    EXPECT_FALSE (ClapState::readAll (&in, read));
    s = {};
    EXPECT_FALSE (ClapState::readAll (&in, read)); // empty
}

// The editor's gesture on a parameter reaches the host as begin, values and end, in order; values
// the host itself sent are not echoed back.
TEST (ClapParams, EditorEditsReachTheHostAsGestureAndValueEvents)
{
    VeskSamplerAudioProcessor processor;
    ClapParams params (processor);
    auto* gain = processor.parameters.getParameter ("masterGain");
    ASSERT_NE (gain, nullptr);
    const auto gainId = ClapParams::idFor ("masterGain");

    std::vector<std::vector<uint8_t>> pushed;
    clap_output_events out { &pushed, [] (const clap_output_events* o, const clap_event_header* h)
    {
        auto* b = reinterpret_cast<const uint8_t*> (h);
        static_cast<std::vector<std::vector<uint8_t>>*> (o->ctx)->emplace_back (b, b + h->size);
        return true;
    } };

    gain->beginChangeGesture();
    gain->setValueNotifyingHost (gain->convertTo0to1 (-6.0f));
    gain->endChangeGesture();
    params.setParameterFromHost (gainId, -20.0); // from the host: applied, not sent back
    params.sendQueuedEdits (&out);

    ASSERT_EQ (pushed.size(), 3u);
    const auto type = [&] (size_t i) { return reinterpret_cast<const clap_event_header*> (pushed[i].data())->type; };
    EXPECT_EQ (type (0), CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (type (1), CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (type (2), CLAP_EVENT_PARAM_GESTURE_END);
    const auto& value = *reinterpret_cast<const clap_event_param_value*> (pushed[1].data());
    EXPECT_EQ (value.param_id, gainId);
    EXPECT_NEAR (value.value, -6.0, 1.0e-4);
    EXPECT_EQ (reinterpret_cast<const clap_event_param_gesture*> (pushed[2].data())->param_id, gainId);

    double now = 0.0;
    ASSERT_TRUE (params.getValue (gainId, now));
    EXPECT_NEAR (now, -20.0, 1.0e-4);

    pushed.clear();
    params.sendQueuedEdits (&out);
    EXPECT_TRUE (pushed.empty());
}
