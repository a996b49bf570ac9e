#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Calls the processor the way the framework's wrappers do: under the callback lock, and only
// while processing is not suspended.
struct FakeAudioThread
{
    explicit FakeAudioThread (VeskSamplerAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 64);
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            while (! stop)
            {
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    if (! processor.isSuspended())
                    {
                        processor.processBlock (buffer, midi);
                        ++blocks;
                        if (editing)
                            ++blocksDuringEdit;
                    }
                }
                std::this_thread::yield();
            }
        });
    }

    ~FakeAudioThread()
    {
        stop = true;
        thread.join();
    }

    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        for (int i = 0; i < 10000 && blocks.load() < target; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    VeskSamplerAudioProcessor& processor;
    std::atomic<bool> stop { false }, editing { false };
    std::atomic<int> blocks { 0 }, blocksDuringEdit { 0 };
    std::thread thread;
};
} // namespace

TEST (EngineEditScope, NoBlockRunsInsideTheScopeAndNestedScopesKeepAudioHeld)
{
    VeskSamplerAudioProcessor processor;
    FakeAudioThread audio (processor);
    audio.waitForBlocks (10);

    {
        VeskSamplerAudioProcessor::EngineEditScope outer (processor);
        audio.editing = true;
        {
            VeskSamplerAudioProcessor::EngineEditScope inner (processor);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        // The inner scope has closed, the outer one still holds audio off.
        EXPECT_TRUE (processor.isSuspended());
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        audio.editing = false;
    }

    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (audio.blocksDuringEdit.load(), 0);
    const auto before = audio.blocks.load();
    audio.waitForBlocks (10);
    EXPECT_GE (audio.blocks.load(), before + 10) << "audio did not resume after the scope";

    // A stray close never resumes audio that another scope holds, nor goes below zero.
    processor.endEngineEdit();
    EXPECT_FALSE (processor.isSuspended());
    processor.beginEngineEdit();
    EXPECT_TRUE (processor.isSuspended());
    processor.endEngineEdit();
    EXPECT_FALSE (processor.isSuspended());
}
