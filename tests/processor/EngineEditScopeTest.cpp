#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using ProcessorTest::FakeAudioThread;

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
