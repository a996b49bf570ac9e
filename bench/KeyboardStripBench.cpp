#include <benchmark/benchmark.h>

#include "BenchProcessors.h"
#include "editor/ProcessorPartBindings.h"

// One paint of the on-screen keyboard at editor width with 15 parts holding notes and fading
// flashes, and one paint of the part range strip with 15 parts, one of them a MIDI part of
// 10,000 notes. The keyboard repaints every 33 ms and the strip every 66 ms, so each paint is
// worth a few milliseconds at most.
namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> fifteenParts()
{
    return benchProcessorWithParts (15, [] (GenerativeEngine& engine)
    {
        engine.tmpl->parts[3].kind = PartKind::Midi;
        PartMidiSequence sequence;
        for (int i = 0; i < 10000; ++i)
            sequence.notes.push_back ({ i * 0.25, 0.25, 36 + (i * 7) % 48, 100 });
        sequence.loopLengthBeats = 2500.0;
        engine.setPartMidiSequence (3, sequence);
        engine.tmpl->parts[5].kind = PartKind::Drum;
    });
}

// The processor and its keyboard at editor width.
struct Scene
{
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<VeskSamplerAudioProcessor> p = fifteenParts();
    VeskKeyboardComponent keyboard { makeKeyboardParts (*p), p->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard };

    Scene()
    {
        keyboard.setKeyWidth (16.0f);
        keyboard.setSize (1400, 72);
    }
};

void paintLoop (benchmark::State& state, juce::Component& c)
{
    juce::Image target (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        c.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

void keyboardPaint (benchmark::State& state)
{
    Scene scene;
    auto& p = scene.p;
    auto& keyboard = scene.keyboard;
    // Every part holds eight notes; each part's previous notes fade.
    for (int part = 0; part < 15; ++part)
        for (int n = 0; n < 8; ++n)
            p->keyboardState.noteOn (part + 1, 40 + part * 3 + n * 5, 1.0f);
    keyboard.collectTriggeredNotes();
    for (int part = 0; part < 15; ++part)
        for (int n = 0; n < 8; ++n)
            p->keyboardState.noteOn (part + 1, 42 + part * 3 + n * 5, 1.0f);
    paintLoop (state, keyboard);
    state.counters["flashes"] = (double) keyboard.getFlashes().size();
}

void stripPaint (benchmark::State& state)
{
    Scene scene;
    ProcessorPartRangeModel model (*scene.p);
    PartRangeStrip strip (model, scene.keyboard);
    strip.setSize (1400, 15 * PartRangeStrip::rowPitch);
    paintLoop (state, strip);
}
} // namespace

BENCHMARK (keyboardPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (stripPaint)->Unit (benchmark::kMillisecond);
