/*
 * Times two menu builders against instrument files made on demand in a temp folder named after the
 * process id. Both benchmarks get their files from library(), which fills one folder per requested
 * count and points each instrument's single zone at one shared tone. That setup runs before the
 * timed loops, so they measure listing and menu building but no file creation.
 */
#include <benchmark/benchmark.h>

#include "editor/instruments/InstrumentMenus.h"
#include "sampler/InstrumentContainer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

// What the message thread spends opening the instrument menus: the library picker over a folder
// of 500 instruments (listing reads each file's head, then the category submenus), and the
// Instrument menu whose 10 recent labels each read a stored name.
namespace
{
const juce::File& folder()
{
    // The static initialiser runs once per process, so the wipe clears leftovers under a reused
    // process id but can't remove files made later in this run.
    static const juce::File f = [] {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-instruments-" + juce::String ((int) getpid()));
        dir.deleteRecursively();
        dir.createDirectory();
        return dir;
    }();
    return f;
}

juce::File tone()
{
    const auto wav = folder().getChildFile ("tone.wav");
    if (! wav.existsAsFile())
    {
        // 2205 samples at 44.1 kHz last 50 ms, and a step of 0.0627 radians per sample gives about
        // 440 Hz.
        juce::AudioBuffer<float> audio (1, 2205);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));
        std::unique_ptr<juce::OutputStream> out (wav.createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
        if (writer != nullptr)
        {
            // A created writer owns the stream and deletes it, so the pointer must let go here; if
            // no writer was made, it still frees the stream.
            out.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }
    return wav;
}

// count instrument files in a folder of their own, named across the categories.
juce::File library (int count)
{
    static const char* const kinds[] { "Piano", "Organ", "Guitar", "Violin", "Trumpet", "Flute", "Choir", "Snare Kit", "Synth Pad", "Zither" };
    const auto dir = folder().getChildFile ("Library " + juce::String (count));
    // An existing folder is reused as it stands, since the framework may call a benchmark function
    // several times while choosing its iteration count.
    if (dir.isDirectory())
        return dir;
    dir.createDirectory();

    Instrument instrument;
    Zone zone;
    zone.sampleFile = tone();
    instrument.zones.push_back (zone);
    for (int i = 0; i < count; ++i)
    {
        // The kinds repeat every ten files: i = 37 becomes "Snare Kit 37", and 500 files give 50
        // of each kind.
        instrument.name = juce::String (kinds[i % 10]) + " " + juce::String (i);
        juce::String error;
        InstrumentContainer::write (instrument, dir.getChildFile ("Instrument " + juce::String (i) + ".vin"), error);
    }
    return dir;
}

void pickerOverALibrary (benchmark::State& state)
{
    const auto dir = library ((int) state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (buildInstrumentPicker (InstrumentContainer::listAvailable (dir)));
}
BENCHMARK (pickerOverALibrary)->Arg (500)->Unit (benchmark::kMillisecond);

void instrumentMenuWithTenRecents (benchmark::State& state)
{
    juce::StringArray recents;
    for (const auto& file : library (10).findChildFiles (juce::File::findFiles, false, "*.vin"))
        recents.add (file.getFullPathName());

    for (auto _ : state)
        benchmark::DoNotOptimize (buildInstrumentMenu (recents));
}
BENCHMARK (instrumentMenuWithTenRecents)->Unit (benchmark::kMillisecond);
} // namespace
