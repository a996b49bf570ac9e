// Switching templates: how long processing stays suspended in openTemplateFile with nothing
// preloaded (cold) and after the preload's onDone (warm), the preload's own decode time, and the
// suspension of removePart, which reloads every instrument. Eight parts, each with its own
// instrument of about 20 MB of FLAC zones.
#include <benchmark/benchmark.h>

#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerSound.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
constexpr int numParts = 8;
constexpr int zonesPerInstrument = 10;

struct SwitchFixture
{
    SwitchFixture()
    {
        folder.createDirectory();
        GenerativeTemplate t;
        t.name = "Eight";
        for (int p = 0; p < numParts && failed.isEmpty(); ++p)
        {
            Instrument instrument;
            instrument.name = "I" + juce::String (p);
            for (int i = 0; i < zonesPerInstrument; ++i)
            {
                const auto wav = folder.getChildFile ("i" + juce::String (p) + "z" + juce::String (i) + ".wav");
                const auto flac = wav.withFileExtension (".flac");
                // 12 s of stereo noise with a tone: about 2 MB of FLAC.
                run ("sox -r 44100 -c 2 -b 16 -n '" + wav.getFullPathName() + "' synth 12 whitenoise synth 12 sine mix "
                     + juce::String (100 + 37 * p + 11 * i) + " vol 0.5");
                run ("flac -s -f -o '" + flac.getFullPathName() + "' '" + wav.getFullPathName() + "'");
                wav.deleteFile();

                Zone z;
                z.sampleFile = flac;
                z.loNote = 12 * i;
                z.hiNote = 12 * i + 11;
                z.rootNote = 12 * i + 6;
                instrument.zones.push_back (z);
            }
            const auto vin = folder.getChildFile ("I" + juce::String (p) + ".vin");
            juce::String error;
            if (! InstrumentContainer::write (instrument, vin, error))
                failed = error;

            GenerativePart part;
            part.midiChannel = p + 1;
            part.instrument = vin;
            t.parts.push_back (part);
        }

        juce::String error;
        if (failed.isEmpty() && ! t.saveToFile (templateFile, error))
            failed = error;
    }

    ~SwitchFixture() { folder.deleteRecursively(); }

    void run (const juce::String& command)
    {
        if (std::system (command.toRawUTF8()) != 0)
            failed = "command failed: " + command;
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesk-switch-bench", "") };
    juce::File templateFile { folder.getChildFile ("Eight.vtp") };
    juce::String failed;
};

// The files are made once for the three benchmarks and removed at exit. The framework is set up
// by each benchmark for its own run, not here: shut down at exit, after main, it would delete its
// objects while the statics they use are being destroyed.
SwitchFixture& fixture()
{
    static SwitchFixture f;
    return f;
}

double secondsOf (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

// The time openTemplateFile holds processing suspended: the whole call runs in the edit scope.
double timedOpen (VeskSamplerAudioProcessor& p, const juce::File& file)
{
    juce::String error;
    const auto start = std::chrono::steady_clock::now();
    p.openTemplateFile (file, error, false);
    return secondsOf (std::chrono::steady_clock::now() - start);
}

void openCold (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        SamplerSound::resetLoadStats();
        state.SetIterationTime (timedOpen (p, f.templateFile));
        state.counters["zonesDecoded"] = SamplerSound::getLoadStats().zonesDecoded;
    }
}

void openWarm (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    double preloadSeconds = 0.0;
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        p.preloadTemplate (f.templateFile, {}, [&] { done = true; });
        while (! done)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        preloadSeconds = secondsOf (std::chrono::steady_clock::now() - start);

        SamplerSound::resetLoadStats();
        state.SetIterationTime (timedOpen (p, f.templateFile));
        state.counters["zonesDecoded"] = SamplerSound::getLoadStats().zonesDecoded;
        state.counters["preloadMs"] = preloadSeconds * 1000.0;
    }
}

void removePartSuspension (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& f = fixture();
    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }
    for (auto _ : state)
    {
        VeskSamplerAudioProcessor p;
        timedOpen (p, f.templateFile);
        const auto start = std::chrono::steady_clock::now();
        p.removePart (1);
        state.SetIterationTime (secondsOf (std::chrono::steady_clock::now() - start));
    }
}
} // namespace

BENCHMARK (openCold)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openWarm)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (removePartSuspension)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
