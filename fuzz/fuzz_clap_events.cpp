// Feeds the CLAP wrapper's event decoding arbitrary event lists: the input is cut into events of
// up to 120 bytes each (a length byte, then the event's bytes from its header on), given to the
// decoder as one block's list, and the notes and parameter values it makes are played by a
// processor. Each event sits in storage as large as the largest event the decoder reads, as a host
// keeps it; what the header says of its size, time, space and type is the fuzzer's.
#include "clap/ClapEvents.h"
#include "clap/ClapParams.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include "FuzzTarget.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct alignas (8) EventStorage
{
    uint8_t bytes[128];
};

struct List
{
    std::vector<EventStorage> events;
    clap_input_events in { this,
                           [] (const clap_input_events* l) { return (uint32_t) static_cast<List*> (l->ctx)->events.size(); },
                           [] (const clap_input_events* l, uint32_t i) -> const clap_event_header*
                           {
                               auto& e = static_cast<List*> (l->ctx)->events;
                               return i < e.size() ? reinterpret_cast<const clap_event_header*> (e[i].bytes) : nullptr;
                           } };
};

struct Player
{
    static constexpr int blockSize = 512;
    VeskSamplerAudioProcessor processor;
    ClapParams params { processor };
    ClapEvents::Transport transport;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> audio { 2, blockSize };

    Player()
    {
        processor.setPlayHead (&transport);
        processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        transport.setSampleRate (48000.0);
        ClapEvents::reserve (midi);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and never destroyed: the framework's own statics are gone by the time the
    // process's exit handlers would run their destructors.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto& player = *new Player();
    juce::ignoreUnused (framework);

    if (size < 2)
        return 0;
    const auto frames = (uint32_t) (1 + (data[0] | (data[1] << 8)) % Player::blockSize);
    List list;
    for (size_t at = 2; at < size;)
    {
        const auto length = std::min<size_t> ({ (size_t) data[at] % 121, size - at - 1 });
        EventStorage e {};
        std::memcpy (e.bytes, data + at + 1, length);
        list.events.push_back (e);
        at += 1 + length;
    }

    player.midi.clear();
    ClapEvents::decode (&list.in, frames, &player.midi, &player.params, &player.transport);
    for (const auto m : player.midi)
        if (m.samplePosition < 0 || m.samplePosition >= (int) frames)
            __builtin_trap();

    juce::AudioBuffer<float> block (player.audio.getArrayOfWritePointers(), 2, (int) frames);
    block.clear();
    player.processor.processBlock (block, player.midi);
    return 0;
}
