// Decoding throughput of FLAC and Ogg Vorbis zones (three minutes of stereo audio in each format),
// from their own files and from an instrument file, next to ffmpeg decoding the same files in the
// same run ("ffmpeg -i x -f null -"), so the ratio can be read off one report.
#include <benchmark/benchmark.h>

#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerSound.h"

#include <cstdlib>

namespace
{
constexpr int filesPerFormat = 3;
constexpr int secondsPerFile = 60;

// The constructor makes the audio files and one instrument file holding the same FLAC and Ogg
// zones. A failing step does not stop it: the message goes into failed, a later failure replacing
// an earlier one, and the benchmarks check failed before they start timing.
struct Fixtures
{
    Fixtures()
    {
        folder.createDirectory();
        formats.registerBasicFormats();
        Instrument instrument;

        for (int i = 0; i < filesPerFormat; ++i)
        {
            const auto wav = folder.getChildFile ("take" + juce::String (i) + ".wav");
            // Noise on both channels, then a sine mixed in whose pitch differs per file: 110 * (i
            // + 2) gives 220, 330 and 440 Hz for the three takes.
            run ("sox -r 44100 -c 2 -b 16 -n -r 44100 -c 2 -b 16 '" + wav.getFullPathName() + "' synth "
                 + juce::String (secondsPerFile) + " pinknoise pinknoise synth " + juce::String (secondsPerFile)
                 + " sine mix " + juce::String (110 * (i + 2)) + " vol 0.5");
            flac.push_back (wav.withFileExtension (".flac"));
            ogg.push_back (wav.withFileExtension (".ogg"));
            run ("flac -s -f -o '" + flac.back().getFullPathName() + "' '" + wav.getFullPathName() + "'");
            run ("oggenc -Q -o '" + ogg.back().getFullPathName() + "' '" + wav.getFullPathName() + "'");
            wav.deleteFile();
        }

        // A clip of 10 ms per file measures what starting ffmpeg costs, apart from decoding.
        for (int i = 0; i < filesPerFormat; ++i)
        {
            tiny.push_back (folder.getChildFile ("tiny" + juce::String (i) + ".flac"));
            run ("sox -r 44100 -c 2 -b 16 -n -r 44100 -c 2 -b 16 '" + tiny.back().getFullPathName() + "' synth 0.01 sine 440");
        }

        // FLAC zones go in first and Ogg zones second. The instrument benchmarks split stored at
        // filesPerFormat, taking 0 to 2 as FLAC and 3 to 5 as Ogg, so a change of order here would
        // swap their rows.
        for (const auto& f : flac)
            instrument.zones.push_back (zoneFor (f));
        for (const auto& f : ogg)
            instrument.zones.push_back (zoneFor (f));

        juce::String error;
        const auto vin = folder.getChildFile ("bench.vin");
        if (! InstrumentContainer::write (instrument, vin, error))
            failed = error;
        else if (auto read = InstrumentContainer::read (vin, error))
            stored = read->zones;
        else
            failed = error;
    }

    ~Fixtures()    { folder.deleteRecursively(); }

    static Zone zoneFor (const juce::File& f)
    {
        Zone z;
        z.sampleFile = f;
        return z;
    }

    void run (const juce::String& command)
    {
        if (std::system (command.toRawUTF8()) != 0)
            failed = "command failed: " + command;
    }

    // A name not yet in use, so the recursive delete in the destructor removes just what this run
    // wrote.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesk-decode-bench", "") };
    juce::AudioFormatManager formats;
    std::vector<juce::File> flac, ogg, tiny;
    std::vector<Zone> stored;
    juce::String failed;
};

Fixtures& fixtures()
{
    // Built on the first call, which comes while a benchmark's arguments are worked out and so
    // before its timed loop, then shared by the later benchmarks; the destructor runs at program
    // exit.
    static Fixtures f;
    return f;
}

void decodeZones (benchmark::State& state, const std::vector<Zone>& zones)
{
    auto& f = fixtures();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }

    juce::int64 frames = 0;
    // Google Benchmark may call this function several times with growing iteration counts, so
    // clearing the shared load statistics keeps earlier runs out of the averages below.
    SamplerSound::resetLoadStats();

    for (auto _ : state)
        for (const auto& zone : zones)
        {
            // The sound is released at once, so instrument-file zones are decoded every time.
            juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, f.formats, 1, false));
            frames += sound->numFrames;
        }

    state.SetItemsProcessed (frames);
    // Frames over 44100 give seconds of audio, and kIsRate divides them by the elapsed time: one
    // pass over three files is 180 audio seconds, so a pass of 0.5 s reads 360.
    state.counters["audio_seconds_per_second"] = benchmark::Counter ((double) frames / 44100.0, benchmark::Counter::kIsRate);

    // Where the time goes, in milliseconds per iteration.
    const auto stats = SamplerSound::getLoadStats();
    // Microseconds summed over the run become milliseconds per pass: 90000 over 30 iterations is 3
    // ms.
    const auto perIteration = [&state] (juce::int64 micros) { return (double) micros / 1000.0 / (double) state.iterations(); };
    state.counters["read_ms"] = perIteration (stats.readMicros);
    state.counters["decrypt_ms"] = perIteration (stats.decryptMicros);
    state.counters["decode_ms"] = perIteration (stats.decodeMicros);
    state.counters["convert_ms"] = perIteration (stats.convertMicros);
}

std::vector<Zone> zonesOf (const std::vector<juce::File>& files)
{
    std::vector<Zone> zones;
    for (const auto& f : files)
        zones.push_back (Fixtures::zoneFor (f));
    return zones;
}

// The frame count is worked out from secondsPerClip rather than measured, so it must match the
// files' length: three 60 s files make 7,938,000 frames per iteration, three 0.01 s clips 1,323.
void ffmpegDecode (benchmark::State& state, const std::vector<juce::File>& files, double secondsPerClip = secondsPerFile)
{
    auto& f = fixtures();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }

    for (auto _ : state)
        for (const auto& file : files)
            if (std::system (("ffmpeg -nostdin -v error -threads 1 -i '" + file.getFullPathName() + "' -f null -").toRawUTF8()) != 0)
                state.SkipWithError ("ffmpeg failed");

    const auto frames = (double) state.iterations() * (double) files.size() * secondsPerClip * 44100.0;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["audio_seconds_per_second"] = benchmark::Counter (frames / 44100.0, benchmark::Counter::kIsRate);
}

void decodeFlacFiles (benchmark::State& s)            { decodeZones (s, zonesOf (fixtures().flac)); }
void decodeOggFiles (benchmark::State& s)             { decodeZones (s, zonesOf (fixtures().ogg)); }
void decodeFlacFromInstrument (benchmark::State& s)   { decodeZones (s, { fixtures().stored.begin(), fixtures().stored.begin() + filesPerFormat }); }
void decodeOggFromInstrument (benchmark::State& s)    { decodeZones (s, { fixtures().stored.begin() + filesPerFormat, fixtures().stored.end() }); }
void ffmpegFlac (benchmark::State& s)                 { ffmpegDecode (s, fixtures().flac); }
void ffmpegOgg (benchmark::State& s)                  { ffmpegDecode (s, fixtures().ogg); }
// Launches as many processes per iteration as the other ffmpeg rows, so its time can be taken off
// theirs to leave the decoding.
void ffmpegStartup (benchmark::State& s)              { ffmpegDecode (s, fixtures().tiny, 0.01); }
}

// ffmpeg works in child processes, whose processor time is not counted in this process's own, so
// the rows are timed by the wall clock to stay comparable.
BENCHMARK (decodeFlacFiles)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (decodeFlacFromInstrument)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (ffmpegFlac)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (decodeOggFiles)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (decodeOggFromInstrument)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (ffmpegOgg)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (ffmpegStartup)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
