// Feeds arbitrary bytes to the instrument file reader, both as a whole instrument file and as the
// manifest of a file the program lays out itself (so the JSON reader and the zone layout see
// hostile input behind a valid tag and cipher), then builds the sounds of the zones found, which
// reads, deciphers and decodes their audio blocks.
#include "common/ContainerCipher.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerSound.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

namespace
{
const juce::File& folder() { return FuzzSupport::folder ("vesk-fuzz-instrument-"); }
juce::AudioFormatManager& formats() { return FuzzSupport::formats(); }

// An enciphered 64-frame WAV: a manifest zone whose "sampleLength" is its size (the seeds use it)
// decodes real audio.
const juce::MemoryBlock& audioTail()
{
    static const juce::MemoryBlock tail = [] {
        juce::MemoryBlock wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (wav, false), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> buffer (1, 64);
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, (float) std::sin (i * 0.3) * 0.5f);
            writer->writeFromAudioSampleBuffer (buffer, 0, 64);
        }
        return ContainerCipher::encipherWithPadding (wav.getData(), wav.getSize());
    }();
    return tail;
}

void readAndBuild (const juce::File& file)
{
    juce::String error;
    InstrumentContainer::readName (file);
    InstrumentContainer::isInstrumentFile (file);

    if (auto instrument = InstrumentContainer::read (file, error))
        for (size_t i = 0; i < std::min<size_t> (instrument->zones.size(), 4); ++i)
            for (const auto lowMemory : { false, true })
                juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (instrument->zones[i], formats(), 1, lowMemory));
}

void append32 (juce::MemoryBlock& out, size_t v)
{
    const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) v);
    out.append (&le, 4);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto raw = folder().getChildFile ("raw.vin");
    raw.replaceWithData (data, size);
    readAndBuild (raw);

    const auto name = ContainerCipher::encipherWithPadding ("Fuzz", 4);
    const auto manifest = ContainerCipher::encipherWithPadding (data, size);
    juce::MemoryBlock laidOut (InstrumentContainer::tag, InstrumentContainer::tagSize);
    append32 (laidOut, name.getSize());
    laidOut.append (name.getData(), name.getSize());
    append32 (laidOut, manifest.getSize());
    laidOut.append (manifest.getData(), manifest.getSize());
    laidOut.append (audioTail().getData(), audioTail().getSize());

    const auto file = folder().getChildFile ("laid-out.vin");
    file.replaceWithData (laidOut.getData(), laidOut.getSize());
    readAndBuild (file);
    return 0;
}
