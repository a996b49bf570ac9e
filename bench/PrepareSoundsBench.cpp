// Preparing an instrument of 60 FLAC zones (2 s of stereo 16-bit audio each) on one channel, with
// one decoder thread and with four, including the hand-back to the message thread.
#include <benchmark/benchmark.h>

#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerEngine.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
constexpr int numZones = 60;

struct PrepareFixture
{
    PrepareFixture()
    {
        // The folder must exist before sox writes into it.
        folder.createDirectory();
        Instrument instrument;
        instrument.name = "Sixty";

        for (int i = 0; i < numZones; ++i)
        {
            const auto wav = folder.getChildFile ("z" + juce::String (i) + ".wav");
            const auto flac = wav.withFileExtension (".flac");
            // The sine rises by 10 Hz per zone, from 100 to 690 Hz, so each zone has its own audio
            // to decode.
            run ("sox -r 44100 -c 2 -b 16 -n -r 44100 -c 2 -b 16 '" + wav.getFullPathName() + "' synth 2 pinknoise"
                 + " pinknoise synth 2 sine mix " + juce::String (100 + 10 * i) + " vol 0.5");
            run ("flac -s -f -o '" + flac.getFullPathName() + "' '" + wav.getFullPathName() + "'");
            wav.deleteFile();

            Zone z;
            z.sampleFile = flac;
            // Each zone covers a single note, from 30 for the first to 89 for the last, all inside
            // the 0 to 127 range requested below.
            z.loNote = z.hiNote = z.rootNote = 30 + i;
            instrument.zones.push_back (z);
        }

        juce::String error;
        if (! InstrumentContainer::write (instrument, vin, error))
            failed = error;
    }

    ~PrepareFixture()    { folder.deleteRecursively(); }

    void run (const juce::String& command)
    {
        // A failure is only recorded, because a constructor has no benchmark state to report to;
        // the benchmark checks the text before timing.
        if (std::system (command.toRawUTF8()) != 0)
            failed = "command failed: " + command;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // Members initialise in declaration order, so folder has to stay above vin, which is built
    // from it.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesk-prepare-bench", "") };
    juce::File vin { folder.getChildFile ("sixty.vin") };
    juce::String failed;
};

PrepareFixture& fixture()
{
    // Built on the first call and shared by both thread counts, so the files are encoded once and
    // removed at process exit.
    static PrepareFixture f;
    return f;
}

void prepareSixtyFlacZones (benchmark::State& state)
{
    auto& f = fixture();

    if (f.failed.isNotEmpty())
    {
        state.SkipWithError (f.failed.toRawUTF8());
        return;
    }

    SamplerEngine engine;
    engine.decoderThreadLimit = (int) state.range (0);

    for (auto _ : state)
    {
        std::shared_ptr<SamplerEngine::PreparedSounds> prepared;
        // The callback captures both locals by reference, so the round must not end before it has
        // run. A plain bool is enough because the loop below dispatches the callback on this
        // thread.
        auto done = false;

        engine.prepareSoundsAsync (1, f.vin, [&] (std::shared_ptr<SamplerEngine::PreparedSounds> p, const juce::String&)
                                   { prepared = std::move (p); done = true; }, 0, 127, {});

        // This thread has to pump the message queue itself, or the result would never be
        // delivered. Sleeping 1 ms when the queue is empty leaves the processor to the decoders,
        // at the cost of up to about a millisecond of delay in noticing the result.
        while (! done)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        // A partial result counts as failure too, since fewer than 60 sounds would make the time
        // look better than it is.
        if (prepared == nullptr || (int) prepared->sounds.size() != numZones)
        {
            state.SkipWithError ("prepare failed");
            return;
        }

        // Dropped inside the timing so that the next round decodes again instead of sharing.
        prepared.reset();
    }

    state.counters["zones"] = numZones;
}
} // namespace

// Wall time is what counts here: the decoding happens on other threads while this one mostly
// sleeps, so its own processor time would miss the work.
BENCHMARK (prepareSixtyFlacZones)->ArgName ("threads")->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime();
