#include <benchmark/benchmark.h>

#include "editor/instruments/ImportResultsDialogContent.h"
#include "library/AutoMapper.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <functional>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// The import results window on the message thread. Every change rebuilds all its rows, each with
// a note list of 129 items: over 200 and 2,000 results a rebuild must stay well below what a user
// notices after a click. A placement is the note list's change through to the rebuilt rows: the
// sampler's rebuild of the instrument, then the posted rebuild of the rows.
namespace
{
juce::File toneFile()
{
    static const juce::File file = []
    {
        const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-import-tone.wav");
        juce::MemoryBlock wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (wav, false), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> buffer (1, 2205);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.06f));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        f.replaceWithData (wav.getData(), wav.getSize());
        return f;
    }();
    return file;
}

// `count` results over one short tone: the first 128 on their own notes, the others left off the
// keyboard by collisions, every fourth of the placed ones worth a look.
std::unique_ptr<VeskSamplerAudioProcessor> pendingImport (int count)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().addPart();
    }
    p->selectPart (0);

    std::vector<AutoMapping::FileResult> results ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto& r = results[(size_t) i];
        r.file = toneFile();
        r.nameNote = r.autoNote = i % 128;
        r.detectedNote = i % 4 == 0 ? (i + 1) % 128 : i % 128;
        r.placedNote = i < 128 ? i : -1;
        r.status = r.autoStatus = i >= 128 ? 6 : (i % 4 == 0 ? 2 : 0);
    }
    p->getSampler().installAutoMapped (p->getSelectedPartChannel(), AutoMapper::buildInstrument ("Bench", results), results);
    return p;
}

void pumpPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

std::vector<ImportResultsDialogContent::Row*> rowsOf (juce::Component& content)
{
    std::vector<ImportResultsDialogContent::Row*> rows;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* row = dynamic_cast<ImportResultsDialogContent::Row*> (child))
                rows.push_back (row);
            else
                walk (*child);
        }
    };
    walk (content);
    return rows;
}

void rebuildRows (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = pendingImport ((int) state.range (0));
    {
        ImportResultsDialogContent content (*p);
        for (auto _ : state)
        {
            content.rebuildRows();
            benchmark::ClobberMemory();
        }
        state.counters["rows"] = (double) rowsOf (content).size();
    }
}

// One file moved between two notes and back, each move through to the rebuilt rows.
void placeFileRoundTrip (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto p = pendingImport ((int) state.range (0));
    {
        ImportResultsDialogContent content (*p);
        int note = 64;
        for (auto _ : state)
        {
            auto* list = dynamic_cast<juce::ComboBox*> (rowsOf (content).front()->findChildWithID ("note"));
            note = note == 64 ? 0 : 64;
            list->setSelectedId (note + 2, juce::sendNotificationSync);
            pumpPending();
        }
    }
    pumpPending();
}
} // namespace

BENCHMARK (rebuildRows)->Name ("ImportResults/rebuildRows")->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (placeFileRoundTrip)->Name ("ImportResults/placeFile")->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond);
