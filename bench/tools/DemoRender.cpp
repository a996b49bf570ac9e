// Renders the demo template through the whole processor at a fixed seed and writes the result as
// a 32-bit float WAV, so that two builds can be compared by ear or by numbers:
//     vesk_demo_render OUT.wav [SECONDS] [fifteen]
// 48 kHz, 512-sample blocks, playing from the first block, nothing but the template's own notes.
// With "fifteen" the demo is grown to the processor benchmark's 15 parts with every effect on.
//     vesk_demo_render --compare A.wav B.wav
// prints the largest difference between two renders' samples in dBFS.

#include "../FullDemo.h"

#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr juce::int64 seed = 42;

int fail (const juce::String& message)
{
    std::cerr << "vesk_demo_render: " << message << std::endl;
    return 1;
}

// The largest sample difference of two renders of the same length and layout, in dBFS.
int compare (const juce::File& a, const juce::File& b)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> readers[2];
    const juce::File files[2] { a, b };

    for (int r = 0; r < 2; ++r)
    {
        readers[r].reset (wav.createReaderFor (files[r].createInputStream().release(), true));
        if (readers[r] == nullptr)
            return fail ("cannot read " + files[r].getFullPathName());
    }

    const auto channels = (int) readers[0]->numChannels;
    if (channels != (int) readers[1]->numChannels || readers[0]->lengthInSamples != readers[1]->lengthInSamples)
        return fail ("the renders differ in channels or length");

    constexpr int chunk = 65536;
    juce::AudioBuffer<float> left (channels, chunk), right (channels, chunk);
    float largest = 0.0f;

    for (juce::int64 start = 0; start < readers[0]->lengthInSamples; start += chunk)
    {
        const auto n = (int) std::min ((juce::int64) chunk, readers[0]->lengthInSamples - start);
        readers[0]->read (&left, 0, n, start, true, true);
        readers[1]->read (&right, 0, n, start, true, true);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                largest = std::max (largest, std::abs (left.getSample (c, i) - right.getSample (c, i)));
    }

    std::cout << "largest difference: " << largest << " ("
              << (largest > 0.0f ? juce::String (20.0 * std::log10 ((double) largest), 1) + " dBFS" : juce::String ("none"))
              << ")" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: vesk_demo_render OUT.wav [SECONDS] [fifteen] | --compare A.wav B.wav");

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (juce::String (argv[1]) == "--compare")
        return argc == 4 ? compare (here.getChildFile (argv[2]), here.getChildFile (argv[3]))
                         : fail ("usage: vesk_demo_render --compare A.wav B.wav");

    const auto target = here.getChildFile (juce::String (argv[1]));
    const bool fifteen = argc >= 4 && juce::String (argv[3]) == "fifteen";
    const auto seconds = argc >= 3 ? juce::String (argv[2]).getDoubleValue() : 60.0;

    if (! (seconds > 0.0))
        return fail ("the length must be a positive number of seconds");

    auto processor = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;

    if (fifteen ? ! loadFullDemo (*processor, allEffects, error)
                : ! processor->openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, false))
        return fail ("the demo did not open: " + error);

    processor->getEngine().random.setSeed (seed);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->setPlaying (true);

    juce::TemporaryFile temporary (target);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (! stream->openedOk())
            return fail ("cannot write " + temporary.getFile().getFullPathName());

        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return fail ("cannot make a WAV writer");

        stream.release();
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = (juce::int64) (seconds * sampleRate / blockSize);

    for (juce::int64 b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        processor->processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, blockSize))
            return fail ("writing failed");
    }

    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot move the render to " + target.getFullPathName());

    std::cout << target.getFullPathName() << ": " << blocks * blockSize << " frames" << std::endl;
    return 0;
}
