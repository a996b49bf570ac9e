#pragma once

#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ProcessorTest
{
// Sets a host parameter to a plain value, as a host or the editor would.
inline void setPlain (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void setPlain (VeskSamplerAudioProcessor& p, const juce::String& id, float value)
{
    setPlain (p.parameters, id, value);
}

inline float plain (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return parameters.getRawParameterValue (id)->load();
}

inline float plain (const VeskSamplerAudioProcessor& p, const juce::String& id)
{
    return plain (p.parameters, id);
}

// A host transport the test moves by hand.
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        return info;
    }

    void set (double bpm, double ppq, bool isPlaying, std::optional<double> lastBar = std::nullopt, int num = 4, int den = 4)
    {
        info = {};
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (isPlaying);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, den });
        if (lastBar.has_value())
            info.setPpqPositionOfLastBarStart (*lastBar);
    }

    PositionInfo info;
    bool present = true;
};

// A processor whose empty template got `parts` stock parts, with part 1 shown.
inline std::unique_ptr<VeskSamplerAudioProcessor> withParts (int parts)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (int i = 0; i < parts; ++i)
            p->getEngine().addPart();
    }
    p->selectPart (0);
    p->syncGlobalParametersFromTemplate();
    return p;
}

inline GenerativePart& part (VeskSamplerAudioProcessor& p, int index)
{
    return p.getEngine().tmpl->parts[(size_t) index];
}

// Calls the processor on a thread of its own the way the framework's wrappers do: under the
// callback lock, only while processing is not suspended, with the MIDI buffer cleared before each
// block. afterBlock, when given, sees each block's MIDI on that thread, afterOutput its output.
struct FakeAudioThread
{
    using BlockCallback = std::function<void (const juce::MidiBuffer&)>;
    using OutputCallback = std::function<void (const juce::AudioBuffer<float>&)>;

    explicit FakeAudioThread (VeskSamplerAudioProcessor& p, int blockSize = 64, BlockCallback afterBlock = {},
                              OutputCallback afterOutput = {})
        : processor (p), onBlock (std::move (afterBlock)), onOutput (std::move (afterOutput))
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this, blockSize]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            while (! stop)
            {
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    if (! processor.isSuspended())
                    {
                        midi.clear();
                        processor.processBlock (buffer, midi);
                        if (onBlock)
                            onBlock (midi);
                        if (onOutput)
                            onOutput (buffer);
                        ++blocks;
                        if (editing)
                            ++blocksDuringEdit;
                    }
                }
                std::this_thread::yield();
            }
        });
    }

    ~FakeAudioThread() { join(); }

    void join()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    // Waits until the thread has rendered `count` more blocks (a minute only catches a hang).
    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        while (blocks.load() < target && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    VeskSamplerAudioProcessor& processor;
    BlockCallback onBlock;
    OutputCallback onOutput;
    std::atomic<bool> stop { false }, editing { false };
    std::atomic<int> blocks { 0 }, blocksDuringEdit { 0 };
    std::thread thread;
};
} // namespace ProcessorTest
