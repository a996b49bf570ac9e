#pragma once

#include "FuzzSupport.h"
#include "sampler/Instrument.h"
#include "sampler/SamplerSound.h"

#include <cmath>

// What the two description-reader targets share: a scratch folder with a short WAV in it and
// one below it, for the seeds to name, and the sounds of the first zones read.
namespace FuzzReaderFolder
{
inline void writeWav (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (wav, false), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 64);
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, (float) std::sin (i * 0.3) * 0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, 64);
    }
    file.replaceWithData (wav.getData(), wav.getSize());
}

inline const juce::File& withSamples (const char* prefix)
{
    static const juce::File folder = [prefix] {
        const auto& f = FuzzSupport::folder (prefix);
        writeWav (f.getChildFile ("a.wav"));
        writeWav (f.getChildFile ("Samples/b.wav"));
        return f;
    }();
    return folder;
}

inline void buildSounds (const Instrument& instrument)
{
    for (size_t i = 0; i < std::min<size_t> (instrument.zones.size(), 4); ++i)
        juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (instrument.zones[i], FuzzSupport::formats(), 1, false));
}
} // namespace FuzzReaderFolder
