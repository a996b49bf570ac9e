#include "PartsTestSupport.h"

// Mute, solo and a new scale from the window while another thread renders blocks: the flags are
// single atomics the block reads, and the scale's snap is written with the block suspended. Run
// under ThreadSanitizer to see the threads meet.

using PartsTest::PartsWindow;

TEST (PartRowThreads, MuteSoloAndScaleWhileBlocksRender)
{
    PartsWindow w ({ { 1, "" }, { 0, "" }, { 1, "" } }, 0);
    auto* scale = w.view.first<juce::ComboBox> ([] (juce::ComboBox& b) { return b.indexOfItemId (32) >= 0; });
    ASSERT_NE (scale, nullptr);
    ProcessorTest::FakeAudioThread audio (w.proc());
    w.proc().setPlaying (true);
    audio.waitForBlocks (5);
    for (int i = 0; i < 60; ++i)
    {
        w.proc().selectPart (i % 3);
        w.press ("Mute");
        w.press ("Solo");
        w.press (i % 2 == 0 ? "Solo" : "Mute");
        scale->setSelectedId (1 + (i % 5), juce::sendNotificationSync);
    }
    audio.waitForBlocks (5);
    audio.join();
    EXPECT_GE (audio.blocks.load(), 10);
    EXPECT_TRUE (w.part (0).midiSnapToScale);
    EXPECT_TRUE (w.part (2).midiSnapToScale);
}
