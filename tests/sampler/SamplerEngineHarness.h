/*
 * Drives a sampler engine offline so that a test can place MIDI events at exact sample times,
 * render, and measure the result. Sounds go in through add and events into a map keyed by absolute
 * sample; render then hands each event to the engine in the block that contains it and appends the
 * audio to out. Both position and out grow by the same amount in render, so an index into out is
 * also a time on the event clock. Events have to be queued before the render call that covers
 * their time. For analysis the whole buffer goes through a WAV file to a Python tool, whose JSON
 * comes back as one Analysis per window.
 */
#pragma once

// An engine with sine or constant zones made by sox, rendered block by block into one long buffer
// that can be written to WAV and analysed by the numpy tool (frequency, RMS per channel).

#include "SamplerTestSupport.h"
#include "TestSupport.h"
#include "sampler/SamplerEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <vector>

namespace SamplerEngineHarness
{
using namespace SamplerTestSupport;

struct Analysis
{
    // Stays 0, with rms empty, for a window the tool gave no result for.
    double freq = 0.0;
    std::vector<double> rms;
};

class Rig
{
public:
    explicit Rig (double rate = 44100.0, int blockSize = 512, int outputChannels = 2)
        : sampleRate (rate), block (blockSize), channels (outputChannels)
    {
        formats.registerBasicFormats();
        engine.prepareToPlay (rate, blockSize, outputChannels);
    }

    // A mono 16-bit file of the given sox synth arguments ("sine 441", or "sine 0" with a DC
    // shift for a constant), at the given rate, made once per rig.
    File fixture (const String& name, const StringArray& synth, double rate = 44100.0, const StringArray& effects = {})
    {
        // The name alone decides whether a file is reused, so it must carry whatever changes the
        // audio, as sine does with pitch, length and rate.
        const auto file = scratch.file (name);

        if (! file.existsAsFile())
        {
            // Dither is off (-D) so that a constant stays exactly constant. The first group of
            // format options describes the null input (-n), the second the output file.
            StringArray args { "sox", "-D", "-r", String ((int) rate), "-b", "16", "-c", "1", "-n",
                               "-r", String ((int) rate), "-b", "16", "-c", "1", file.getFullPathName(), "synth" };
            args.addArray (synth);
            args.addArray (effects);
            mustRun (args);
        }

        return file;
    }

    File sine (double hz, double seconds = 1.0, double rate = 44100.0)
    {
        return fixture ("sine" + String (hz) + "_" + String (seconds) + "_" + String ((int) rate) + ".wav",
                        { String (seconds), "sine", String (hz) }, rate);
    }

    // A constant 0.5: a sine of 0 Hz shifted up.
    File constant (double seconds = 1.0)
    {
        return fixture ("dc" + String (seconds) + ".wav", { String (seconds), "sine", "0" }, 44100.0, { "dcshift", "0.5" });
    }

    SamplerSound* add (const Zone& zone, int channel = 1)
    {
        juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formats, channel, false));
        // A sample that failed to decode is reported here with its path, not later as puzzling
        // silence.
        EXPECT_GT (sound->numFrames, 0) << zone.sampleFile.getFullPathName();
        engine.getSynth().addSound (sound.get());
        engine.getSynth().reserveNoteOnStorage();
        return sound.get();
    }

    static Zone zoneFor (const File& file, int root = 60)
    {
        Zone z;
        z.sampleFile = file;
        z.rootNote = root;
        return z;
    }

    // Flat envelope (no attack, full sustain) so that levels can be read directly.
    void flatEnvelope (int channel = 1, float release = 0.3f)
    {
        engine.setChannelEnvelope (channel, { 0.0f, 0.1f, 1.0f, release });
    }

    void noteOn (int sample, int note, float velocity = 1.0f, int channel = 1)
    {
        // Events at the same sample keep the order of the calls, so a note-off queued before a
        // note-on is also sent first.
        events[sample].push_back (juce::MidiMessage::noteOn (channel, note, velocity));
    }

    void noteOff (int sample, int note, int channel = 1)
    {
        events[sample].push_back (juce::MidiMessage::noteOff (channel, note));
    }

    void pitchWheel (int sample, int value, int channel = 1)
    {
        events[sample].push_back (juce::MidiMessage::pitchWheel (channel, value));
    }

    // Renders from the current position for the given number of samples, appending to `out`.
    void render (int numSamples)
    {
        const auto start = out.getNumSamples();
        out.setSize (channels, start + numSamples, true, true);
        juce::AudioBuffer<float> blockBuffer (channels, block);

        for (int done = 0; done < numSamples; done += block)
        {
            // The last block may be short: 1000 samples in blocks of 512 render as 512 and 488,
            // and the next call starts a new block at 1000.
            const auto n = std::min (block, numSamples - done);
            juce::MidiBuffer midi;
            const auto blockStart = position;

            // The range is half open, so with blocks of 512 an event at sample 512 goes to the
            // second block at offset 0 and to no other.
            for (auto it = events.lower_bound (blockStart); it != events.end() && it->first < blockStart + n; ++it)
                for (const auto& m : it->second)
                    midi.addEvent (m, it->first - blockStart);

            blockBuffer.clear();
            engine.renderNextBlock (blockBuffer, midi, n, nullptr);

            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, start + done, blockBuffer, c, 0, n);

            position += n;
        }
    }

    File writeWav (const String& name) const
    {
        const auto file = scratch.file (name);
        // A JUCE file stream opens an existing file at its end, so an earlier render has to go
        // first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the stream and completes the file when it is destroyed on return.
        // At 32 bits the samples are floats, so levels above 1 survive.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              (unsigned int) channels, 32, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (out, 0, out.getNumSamples());

        return file;
    }

    // Writes what was rendered and has the numpy tool analyse the given windows (in samples).
    std::vector<Analysis> analyse (const std::vector<std::pair<int, int>>& windows)
    {
        StringArray args { writeWav ("render.wav").getFullPathName() };

        for (const auto& w : windows)
            args.add (String (w.first) + ":" + String (w.second));

        const auto result = TestSupport::runPythonTool ("analyse_wav.py", args);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        std::vector<Analysis> analyses;
        const auto parsed = juce::JSON::parse (result.output);

        if (auto* list = parsed.getArray())
        {
            for (const auto& item : *list)
            {
                Analysis a;
                a.freq = (double) item["freq"];

                if (auto* levels = item["rms"].getArray())
                    for (const auto& v : *levels)
                        a.rms.push_back ((double) v);

                analyses.push_back (a);
            }
        }

        EXPECT_EQ (analyses.size(), windows.size()) << result.output;
        // A failed expectation doesn't stop the test, so the result is padded to let callers index
        // every window they asked for.
        analyses.resize (windows.size());
        return analyses;
    }

    int activeVoices()
    {
        auto count = 0;

        for (int i = 0; i < engine.getSynth().getNumVoices(); ++i)
            count += engine.getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;

        return count;
    }

    // The first active voice, for looking at its state.
    SamplerVoice* firstActiveVoice()
    {
        for (int i = 0; i < engine.getSynth().getNumVoices(); ++i)
            if (engine.getSynth().getVoice (i)->isVoiceActive())
                return dynamic_cast<SamplerVoice*> (engine.getSynth().getVoice (i));

        return nullptr;
    }

    float at (int channel, int sample) const    { return out.getSample (channel, sample); }

    ScratchFolder scratch { "vesk-engine-test" };
    // Declared before engine and therefore destroyed after it, as is scratch.
    juce::AudioFormatManager formats;
    SamplerEngine engine;
    double sampleRate;
    int block;
    int channels;
    int position = 0;
    std::map<int, std::vector<juce::MidiMessage>> events;
    juce::AudioBuffer<float> out;
};
} // namespace SamplerEngineHarness
