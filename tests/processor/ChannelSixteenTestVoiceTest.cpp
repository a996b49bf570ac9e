#include "processor/ChannelSixteenTestVoice.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 441; // 10 ms

struct Event
{
    juce::MidiMessage message;
    int time;
};

juce::MidiBuffer bufferOf (const std::vector<Event>& events)
{
    juce::MidiBuffer midi;
    for (const auto& e : events)
        midi.addEvent (e.message, e.time);
    return midi;
}

std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto meta : midi)
        events.push_back ({ meta.getMessage(), meta.samplePosition });
    return events;
}

bool sameEvents (const std::vector<Event>& a, const std::vector<Event>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i].message;
        const auto& y = b[i].message;
        if (a[i].time != b[i].time || x.getRawDataSize() != y.getRawDataSize()
            || std::memcmp (x.getRawData(), y.getRawData(), (size_t) x.getRawDataSize()) != 0)
            return false;
    }
    return true;
}

// Holds a voice and the mono output it has rendered so far; every block first routes its MIDI.
struct Player
{
    explicit Player (int mode)
    {
        voice.prepare (rate);
        voice.setMode (mode);
    }

    void block (std::vector<Event> events = {}, int numSamples = blockSize)
    {
        auto midi = bufferOf (events);
        voice.route (midi);
        const auto start = out.size();
        out.resize (start + (size_t) numSamples, 0.0f);
        float* channels[] = { out.data() + start };
        voice.render (channels, 1, numSamples);
    }

    float peak (int from, int to) const
    {
        float p = 0.0f;
        for (int i = from; i < to; ++i)
            p = std::max (p, std::abs (out[(size_t) i]));
        return p;
    }

    // Upward zero crossings per second between two samples.
    double hertz (int from, int to) const
    {
        int crossings = 0, first = -1, last = -1;
        for (int i = from + 1; i < to; ++i)
            if (out[(size_t) i - 1] < 0.0f && out[(size_t) i] >= 0.0f)
            {
                if (first < 0)
                    first = i;
                last = i;
                ++crossings;
            }
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    ChannelSixteenTestVoice voice;
    std::vector<float> out;
};

const auto on16 = juce::MidiMessage::noteOn (16, 69, (juce::uint8) 100);
const auto off16 = juce::MidiMessage::noteOff (16, 69);
} // namespace

TEST (ChannelSixteenTestVoice, SineToneRisesInFiveMillisecondsAndFadesInSixty)
{
    Player p (ChannelSixteenTestVoice::sineTone);
    p.block ({ { on16, 0 } });
    for (int b = 0; b < 9; ++b)
        p.block();

    EXPECT_TRUE (p.voice.isAnyActive());
    EXPECT_LT (p.peak (0, 110), 0.3f * 0.55f);               // still rising 2.5 ms in
    EXPECT_NEAR (p.peak (221, 441), 0.3f, 5.0e-4f);          // full level from 5 ms
    EXPECT_NEAR (p.hertz (441, 4410), 440.0, 0.5);

    // Released at the start of the 11th block: gone within 60 ms (2646 samples).
    p.block ({ { off16, 0 } });
    for (int b = 0; b < 6; ++b)
        p.block();

    const int released = 10 * blockSize;
    EXPECT_GT (p.peak (released, released + 441), 0.2f);
    EXPECT_LT (p.peak (released + 1764, released + 2205), 0.3f * 0.34f);
    EXPECT_EQ (p.peak (released + 2646, (int) p.out.size()), 0.0f);
    EXPECT_FALSE (p.voice.isAnyActive());
}

TEST (ChannelSixteenTestVoice, TakesOnlyChannelSixteenNotesOutOfTheStreamWhileAWaveformIsChosen)
{
    const std::vector<Event> incoming {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0 },
        { juce::MidiMessage::controllerEvent (16, 7, 100), 5 },
        { on16, 10 },
        { juce::MidiMessage::noteOff (3, 62), 20 },
        { juce::MidiMessage::pitchWheel (16, 9000), 30 },
        { juce::MidiMessage::noteOn (16, 72, (juce::uint8) 80), 40 },
        { juce::MidiMessage::createSysExMessage (std::vector<juce::uint8> (300, 0x11).data(), 300), 50 },
        { juce::MidiMessage::allNotesOff (2), 60 },
    };
    // The channel-16 note-ons removed, the rest in its order at its times.
    std::vector<Event> kept (incoming);
    kept.erase (kept.begin() + 5);
    kept.erase (kept.begin() + 2);

    struct Case
    {
        int mode;
        bool consumes;
    };

    for (const auto c : { Case { 0, false }, Case { 1, true }, Case { 2, true }, Case { 3, true } })
    {
        SCOPED_TRACE (c.mode);
        ChannelSixteenTestVoice voice;
        voice.prepare (rate);
        voice.setMode (c.mode);

        auto midi = bufferOf (incoming);
        voice.route (midi);
        EXPECT_TRUE (sameEvents (eventsOf (midi), c.consumes ? kept : incoming));
        EXPECT_EQ (voice.isAnyActive(), c.consumes);
    }
}

TEST (ChannelSixteenTestVoice, WaveformsHaveTheirLevelAndShape)
{
    // Note 57 (220 Hz): about 200 samples per cycle.
    const auto on = juce::MidiMessage::noteOn (16, 57, (juce::uint8) 100);

    for (const int mode : { ChannelSixteenTestVoice::squareTone, ChannelSixteenTestVoice::sawTone })
    {
        SCOPED_TRACE (mode);
        Player p (mode);
        p.block ({ { on, 0 } });
        for (int b = 0; b < 9; ++b)
            p.block();

        // From 5 ms on, at the 0.6 level of the sharper tones (0.18).
        const int from = 441, to = 4410;
        int plateau = 0, positive = 0, rising = 0;
        for (int i = from; i < to; ++i)
        {
            const auto s = p.out[(size_t) i];
            plateau += std::abs (std::abs (s) - 0.18f) < 1.0e-5f;
            positive += s > 0.0f;
            rising += s > p.out[(size_t) i - 1];
        }

        EXPECT_NEAR (p.hertz (from, to), 220.0, 0.5);
        EXPECT_LE (p.peak (from, to), 0.18f * 1.01f);
        EXPECT_NEAR (positive, (to - from) / 2, 60);

        if (mode == ChannelSixteenTestVoice::squareTone)
        {
            // Flat at +0.18 or -0.18 except the two samples softened around each edge.
            EXPECT_GT (plateau, (to - from) - 2 * 2 * 40);
        }
        else
        {
            // A ramp upward, dropping once per cycle.
            EXPECT_GT (rising, (to - from) - 2 * 40);
            EXPECT_NEAR (p.peak (from, to), 0.18f, 0.01f);
        }
    }
}

TEST (ChannelSixteenTestVoice, ReleasesOnNoteOffVelocityZeroAllNotesOffAndSwitchingOff)
{
    struct Case
    {
        const char* what;
        std::vector<Event> release;
        int modeAfter;
        bool keepsTheRelease; // the releasing message stays in the MIDI stream
        bool otherNoteSounds; // note 76, started with note 69, is still held
    };

    const std::vector<Case> cases {
        { "note-off", { { off16, 0 } }, 1, false, true },
        { "note-on with velocity 0", { { juce::MidiMessage::noteOn (16, 69, (juce::uint8) 0), 0 } }, 1, false, true },
        { "all notes off (CC 123)", { { juce::MidiMessage::controllerEvent (16, 123, 0), 0 } }, 1, false, false },
        { "all sound off (CC 120)", { { juce::MidiMessage::controllerEvent (16, 120, 0), 0 } }, 1, false, false },
        { "switched off: the note-on goes to the sampler", { { on16, 0 } }, 0, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player p (ChannelSixteenTestVoice::sineTone);
        p.block ({ { on16, 0 }, { juce::MidiMessage::noteOn (16, 76, (juce::uint8) 100), 0 } });
        p.block();

        p.voice.setMode (c.modeAfter);
        auto midi = bufferOf (c.release);
        p.voice.route (midi);
        EXPECT_EQ (midi.getNumEvents(), c.keepsTheRelease ? 1 : 0);

        for (int b = 0; b < 7; ++b)
            p.block();

        EXPECT_EQ (p.voice.isAnyActive(), c.otherNoteSounds);
        EXPECT_EQ (p.peak ((int) p.out.size() - blockSize, (int) p.out.size()) > 0.0f, c.otherNoteSounds);
    }

    // What does not release: a note-off on another channel, other controllers on channel 16, and
    // all notes off on another channel.
    Player p (ChannelSixteenTestVoice::sineTone);
    p.block ({ { on16, 0 } });
    for (int b = 0; b < 10; ++b)
        p.block ({ { juce::MidiMessage::noteOff (1, 69), 0 },
                   { juce::MidiMessage::controllerEvent (16, 7, 0), 0 },
                   { juce::MidiMessage::controllerEvent (16, 121, 0), 0 },
                   { juce::MidiMessage::allNotesOff (15), 0 } });
    EXPECT_TRUE (p.voice.isAnyActive());
    EXPECT_NEAR (p.peak ((int) p.out.size() - blockSize, (int) p.out.size()), 0.3f, 1.0e-3f);
}

TEST (ChannelSixteenTestVoice, RoutesAndRendersWithoutAllocatingAfterPrepare)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    ChannelSixteenTestVoice voice;
    voice.prepare (rate);
    voice.setMode (ChannelSixteenTestVoice::squareTone);

    // The host's buffer starts with no room to spare and is refilled every block with a varying
    // number of events, the way a host reuses one buffer. The host may grow its own buffer; the
    // voice must not make it grow anything on its side.
    juce::MidiBuffer host;
    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    const std::vector<juce::uint8> sysex (200, 0x22);

    for (int block = 0; block < 40; ++block)
    {
        host.clear();
        host.addEvent (juce::MidiMessage::noteOn (16, 40 + block % 24, (juce::uint8) 100), 0);
        // Every fourth block is busier than any before it.
        const auto others = block % 4 == 1 ? 20 * (block / 4 + 1) : block % 3;
        for (int i = 0; i < others; ++i)
            host.addEvent (juce::MidiMessage::controllerEvent (1 + i % 15, 1, i % 128), i % 512);
        host.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 100);
        host.addEvent (juce::MidiMessage::noteOff (16, 40 + (block + 12) % 24), 300);
        const auto expectedKept = host.getNumEvents() - 2;

        AllocationCounter allocations;
        voice.route (host);
        voice.render (channels, 2, 512);
        const auto count = allocations.count();

        EXPECT_EQ (count, 0) << "block " << block;
        EXPECT_EQ (host.getNumEvents(), expectedKept) << "block " << block;
    }

    EXPECT_TRUE (voice.isAnyActive());
}
