// The import results window as the whole editor opens it for a real Auto-Map: it goes with the
// editor at once, a second import's window keeps the keys on the sine, and it stays above exactly
// while the foreground is the program's.

#include "AutoMapTestSupport.h"
#include "ImportResultsTestSupport.h"

using AutoMapTest::tone;
using ImportResultsTest::child;
using ImportResultsTest::rowsOf;

namespace
{
// A folder whose first tone is named C4 but sounds D4: the Auto-Map opens the results window.
juce::File misnamedFolder (AutoMapTest::Window& w, const juce::String& name = "Misnamed")
{
    const auto folder = w.library.scratch / name;
    tone (folder, "Lead_C4.wav", 62);
    tone (folder, "Lead_E4.wav", 64);
    return folder;
}

ImportResultsDialogContent* contentOf (juce::DialogWindow* window)
{
    return window != nullptr ? dynamic_cast<ImportResultsDialogContent*> (window->getContentComponent()) : nullptr;
}

// Every results window on the desktop, shown or not (one hidden and waiting for its deletion counts).
int resultsWindowsOnTheDesktop()
{
    int count = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (juce::Desktop::getInstance().getComponent (i));
            w != nullptr && w->getName() == "Auto-Map Import Results")
            ++count;
    return count;
}

// The RMS of the processor's first output channel over a block after a channel-16 note (the keys).
float keysLevel (VeskSamplerAudioProcessor& processor)
{
    constexpr int block = 480;
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> audio (std::max (processor.getTotalNumOutputChannels(), 2), block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (16, 69, (juce::uint8) 100), 0);
    audio.clear();
    processor.processBlock (audio, midi);
    midi.clear();
    audio.clear();
    processor.processBlock (audio, midi);
    return audio.getRMSLevel (0, 0, block);
}
} // namespace

// The editor closed with the window open, a preview playing and a note choice's rebuild posted:
// the window goes with the editor (not a turn later), its content gives the keys back and stops
// the preview while the processor lives, and nothing of it runs once the processor is gone too
// (the AddressSanitizer build watches).
TEST (ImportResultsInTheEditor, ClosingTheEditorTakesTheWindowAtOnce)
{
    AutoMapTest::Window w;
    w.autoMap (misnamedFolder (w));
    auto* content = contentOf (AutoMapTest::Window::resultsWindow());
    ASSERT_NE (content, nullptr);
    auto& voice = w.processor->getTestVoice();
    EXPECT_EQ (voice.getMode(), 1);

    auto rows = rowsOf (*content);
    ASSERT_EQ (rows.size(), 2u);
    child<juce::Button> (*rows[0], "play").triggerClick();
    InstrumentTest::pumpFor (20);
    ASSERT_TRUE (w.processor->getPreview().isPlaying());
    child<juce::ComboBox> (*rows[1], "note").setSelectedId (70, juce::sendNotificationSync);

    w.editor = nullptr; // no message loop turn in between
    EXPECT_EQ (resultsWindowsOnTheDesktop(), 0);
    EXPECT_EQ (voice.getMode(), 0);
    EXPECT_FALSE (w.processor->getPreview().isPlaying());

    w.processor = nullptr;
    InstrumentTest::pumpFor (150);
}

// A second Auto-Map while the first one's window is open: the old window, deleted a turn after
// the new one chose "Sine tone", leaves the keys to it, and a key on channel 16 sounds the sine.
TEST (ImportResultsInTheEditor, TwoImportsInARowKeepTheKeysOnTheSine)
{
    AutoMapTest::Window w;
    w.autoMap (misnamedFolder (w, "First"));
    juce::Component::SafePointer<juce::DialogWindow> first (AutoMapTest::Window::resultsWindow());
    ASSERT_NE (first.getComponent(), nullptr);

    w.autoMap (misnamedFolder (w, "Second"));
    InstrumentTest::pumpFor (100);
    EXPECT_EQ (first.getComponent(), nullptr) << "the first window is deleted";
    auto* second = contentOf (AutoMapTest::Window::resultsWindow());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (resultsWindowsOnTheDesktop(), 1);
    EXPECT_EQ (child<juce::ComboBox> (*second, "keys").getText(), "Sine tone");
    EXPECT_EQ (w.processor->getTestVoice().getMode(), 1);
    EXPECT_EQ (w.processor->getSampler().getFileResults().front().file.getParentDirectory().getFileName(), "Second");

    // The sine is heard; with the keys' mode back at 0 the note would reach the sampler, where
    // channel 16 holds nothing.
    EXPECT_GT (keysLevel (*w.processor), 0.05f);
}

// The poll keeps the window above the others while the foreground is nobody's or the program's,
// and lets it go under another program's window.
TEST (ImportResultsInTheEditor, ThePollKeepsTheWindowInFrontWhileTheForegroundIsOurs)
{
    AutoMapTest::Window w;
    w.autoMap (misnamedFolder (w));
    juce::Component::SafePointer<juce::DialogWindow> window (AutoMapTest::Window::resultsWindow());
    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_TRUE (window->isAlwaysOnTop()) << "shown while the seam's foreground is ours";

    const struct
    {
        vesk::ForegroundOwner owner;
        bool onTop;
    } cases[] {
        { vesk::ForegroundOwner::another, false },
        { vesk::ForegroundOwner::another, false },
        { vesk::ForegroundOwner::none, true },
        { vesk::ForegroundOwner::another, false },
        { vesk::ForegroundOwner::ours, true },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        w.seam.foreground = cases[i].owner;
        w.editor->runPollPass();
        ASSERT_NE (window.getComponent(), nullptr);
        EXPECT_EQ (window->isAlwaysOnTop(), cases[i].onTop);
        EXPECT_TRUE (window->isOnDesktop());
    }
}
