// Renders the demo template through the whole processor at a fixed seed and writes the result as
// a 32-bit float WAV, so that two builds can be compared by ear or by numbers:
//     vesk_demo_render OUT.wav [SECONDS]
// 48 kHz, 512-sample blocks, playing from the first block, nothing but the template's own notes.

#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: vesk_demo_render OUT.wav [SECONDS]");

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    const auto seconds = argc >= 3 ? juce::String (argv[2]).getDoubleValue() : 60.0;

    if (! (seconds > 0.0))
        return fail ("the length must be a positive number of seconds");

    auto processor = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;

    if (! processor->openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, false))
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
