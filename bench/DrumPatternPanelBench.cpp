#include <benchmark/benchmark.h>

#include "editor/DialogSeam.h"
#include "editor/rules/DrumPatternPanel.h"
#include "processor/VeskSamplerAudioProcessor.h"

// The drum pattern panel on the message thread: painting the rows names every shown lane from
// the kit's sound list, the 33 ms timer folds every lane into its change signature, and each
// painted cell is one lane edit that holds audio processing suspended while the lanes go in.
namespace
{
constexpr int kitKeys = 40;
constexpr int soundsPerKey = 32;
constexpr int channel = 10;

// A kit of 40 keys with 32 velocity layers each (1,280 sounds of one short sample); only the
// top layer of a key is named, so every name walks most of the list.
juce::File writeKit (const juce::File& folder)
{
    const auto wav = folder.getChildFile ("tick.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tick (1, 64);
        tick.clear();
        tick.setSample (0, 0, 0.5f);
        writer->writeFromAudioSampleBuffer (tick, 0, 64);
    }

    juce::String zones;
    for (int k = 0; k < kitKeys; ++k)
        for (int v = 0; v < soundsPerKey; ++v)
        {
            const auto key = 36 + k;
            zones << (zones.isEmpty() ? "" : ",") << "{\"file\": \"tick.wav\", \"rootNote\": " << key << ", \"loNote\": " << key
                  << ", \"hiNote\": " << key << ", \"loVelocity\": " << v * 4 << ", \"hiVelocity\": " << v * 4 + 3
                  << (v == soundsPerKey - 1 ? ", \"name\": \"Pad " + juce::String (key) + "\"" : juce::String()) << "}";
        }
    const auto file = folder.getChildFile ("kit.json");
    file.replaceWithText ("{\"name\": \"Big Kit\", \"zones\": [" + zones + "]}");
    return file;
}

struct PanelRig
{
    explicit PanelRig (int lanes)
    {
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
            processor.getEngine().addPart();
        }
        auto& part = processor.getEngine().tmpl->parts[0];
        part.kind = PartKind::Drum;
        part.midiChannel = channel;
        part.drumSteps = 32;
        std::vector<DrumLane> list ((size_t) lanes);
        for (int i = 0; i < lanes; ++i)
        {
            list[(size_t) i].key = 36 + i % kitKeys;
            for (int s = 0; s < DrumLane::maxSteps; s += 3)
                list[(size_t) i].velocities[(size_t) s] = 100;
        }
        processor.setPartDrumLanes (0, std::move (list));
        processor.selectPart (0);
        panel.setBounds (0, 0, 1240, 202);
        panel.setVisible (true);
        panel.refreshFromPart();
    }

    VeskSamplerAudioProcessor processor;
    vesk::rules::DrumPatternPanel panel { processor, vesk::realDialogSeam() };
};

void drumPatternPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::createTempFile ("drumbench");
    folder.createDirectory();
    PanelRig rig (kitKeys);
    juce::String error;
    if (! rig.processor.getSampler().loadInstrumentForChannel (channel, writeKit (folder), error))
        state.SkipWithError (error.toRawUTF8());

    juce::Image image (juce::Image::ARGB, 1240, 202, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.panel.paint (g);
        benchmark::ClobberMemory();
    }
    folder.deleteRecursively();
}

void drumPatternTimer (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PanelRig rig (GenerativePart::maxDrumLanes);
    int n = 0;
    for (auto _ : state)
    {
        // A changed lane each time, so that every pass also refreshes the controls.
        if (state.range (0) != 0)
            rig.processor.getEngine().tmpl->parts[0].drumLanes[63].velocities[1] = (std::uint8_t) (++n % 2);
        rig.panel.timerCallback();
        benchmark::ClobberMemory();
    }
}

void drumPatternEditLanes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PanelRig rig (GenerativePart::maxDrumLanes);
    int n = 0;
    for (auto _ : state)
    {
        rig.panel.editLanes ([v = (std::uint8_t) (++n % 2)] (std::vector<DrumLane>& lanes) { lanes[10].velocities[5] = v; });
        benchmark::ClobberMemory();
    }
}

// Only the part of an edit that holds processing suspended: the lanes handed to the part.
void drumPatternSuspended (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PanelRig rig (GenerativePart::maxDrumLanes);
    auto lanes = rig.processor.getEngine().tmpl->parts[0].drumLanes;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto copy = lanes;
        state.ResumeTiming();
        rig.processor.setPartDrumLanes (0, std::move (copy));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (drumPatternPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (drumPatternTimer)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (drumPatternEditLanes)->Unit (benchmark::kMicrosecond);
BENCHMARK (drumPatternSuspended)->Unit (benchmark::kMicrosecond);
