// The drum chooser's audition on the demo kit, with blocks rendered on a thread of their own: what
// a click puts into the next block, that it sounds, and every way the note ends. Then its layout,
// and both call-outs going with the panel that opened them while a drum sounds.

#include "editor/rules/DrumCallOutTestHost.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace DrumCallOutTest;

namespace
{
// Looks at direct children only, and gives null when the content is null.
juce::ListBox* listOf (juce::Component* content) { return childOf<juce::ListBox> (content); }

void clickRow (juce::Component* content, int row)
{
    auto* list = listOf (content);
    ASSERT_NE (list, nullptr);
    // The qualified name is needed, as the function being defined hides the one in DrumCallOutTest
    // that takes a ListBox.
    DrumCallOutTest::clickRow (*list, row);
}

// The note messages and the output of every block the audio thread renders.
struct BlockRecorder
{
    // A note-on or note-off as it appeared in a block; block is the zero-based number of that
    // block.
    struct Note
    {
        bool on;
        int channel, key;
        float velocity;
        int block;
    };

    // Taken by every method here, because the audio thread writes these fields while the test
    // reads them.
    std::mutex lock;
    std::vector<Note> notes;
    int blocks = 0;
    // Two channels of 48000 samples, one second at the rate the WAV file is written with.
    juce::AudioBuffer<float> out { 2, 48000 };
    int written = 0;
    bool capturing = false; // the output is kept from when the test asks, until out is full

    void onBlock (const juce::MidiBuffer& midi)
    {
        const std::lock_guard<std::mutex> hold (lock);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                notes.push_back ({ m.isNoteOn(), m.getChannel(), m.getNoteNumber(), m.getFloatVelocity(), blocks });
        }
        // Counted after the messages are stored, so the notes of the first block carry 0.
        ++blocks;
    }

    void onOutput (const juce::AudioBuffer<float>& buffer)
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (! capturing)
            return;
        // Cuts the last block to the room left: with 47960 samples written, a block of 64 adds 40.
        // Once out is full this is 0 and nothing more is copied. The block must have at least two
        // channels.
        const auto n = std::min (buffer.getNumSamples(), out.getNumSamples() - written);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, written, buffer, c, 0, n);
        written += n;
    }

    // Returns a copy, so the test can examine it while rendering goes on.
    std::vector<Note> notesNow()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return notes;
    }

    void startCapture()
    {
        const std::lock_guard<std::mutex> hold (lock);
        capturing = true;
    }

    int samplesNow()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return written;
    }
};

// The chooser's content is also its note timer. Reaching it this way lets a test run the callback
// itself instead of waiting for the interval.
juce::Timer* timerOf (juce::Component* content) { return dynamic_cast<juce::Timer*> (content); }
} // namespace

TEST (DrumChooserAudition, AClickSoundsTheDrumOnThePartsChannelUntilItsTimeIsUp)
{
    DemoDrums demo;
    ASSERT_TRUE (demo.selected);
    const auto channel = demo.channel();
    // Declared before the audio thread, whose callbacks refer to it, so that it is destroyed after
    // that thread.
    BlockRecorder recorder;
    ProcessorTest::FakeAudioThread audio (
        *demo.processor, 64, [&] (const juce::MidiBuffer& m) { recorder.onBlock (m); },
        [&] (const juce::AudioBuffer<float>& b) { recorder.onOutput (b); });
    audio.waitForBlocks (8);

    demo.host.openChooser (-1);
    auto* content = contentOf (demo.host.chooser.getComponent());
    clickRow (content, 1); // Snare
    audio.waitForBlocks (4);

    // The list is never cleared, so the counts here run 1, 3 and 4, and a stray note at any
    // earlier point would also fail them.
    auto notes = recorder.notesNow();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].on);
    EXPECT_EQ (notes[0].channel, channel);
    EXPECT_EQ (notes[0].key, 38);
    // MIDI velocity has 127 steps above zero, so the tolerance is half a step: 0.85 becomes
    // 108/127, about 0.8504, which passes, while 107/127, about 0.8425, does not.
    EXPECT_NEAR (notes[0].velocity, 0.85f, 0.5f / 127.0f);

    // A second click ends the first before the next drum sounds.
    recorder.startCapture();
    // Capture is already on, so the start of the kick is in the recording.
    clickRow (content, 0); // Kick
    audio.waitForBlocks (4);
    notes = recorder.notesNow();
    ASSERT_EQ (notes.size(), 3u);
    // The list keeps the order of the messages, so the snare's note-off must come before the
    // kick's note-on even when both are in one block.
    EXPECT_FALSE (notes[1].on);
    EXPECT_EQ (notes[1].key, 38);
    EXPECT_TRUE (notes[2].on);
    EXPECT_EQ (notes[2].key, 36);
    EXPECT_EQ (notes[2].channel, channel);

    // A fifth of a second of the kick, then its time is up.
    while (recorder.samplesNow() < 9600)
        audio.waitForBlocks (16);
    timerOf (content)->timerCallback();
    audio.waitForBlocks (4);
    notes = recorder.notesNow();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_FALSE (notes[3].on);
    EXPECT_EQ (notes[3].key, 36);
    EXPECT_EQ (notes[3].channel, channel);
    // The callback must stop the timer as well as end the note.
    EXPECT_FALSE (timerOf (content)->isTimerRunning());
    // The output is read below without the lock, so the audio thread has to be finished first.
    audio.join();

    // What was heard, written to a file and measured by numpy.
    TestSupport::TempFolder dir;
    const auto wav = dir / "audition.wav";
    {
        // The inner scope destroys the writer, which completes and closes the file before the tool
        // opens it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (recorder.out, 0, 9600);
    }
    const auto result = TestSupport::runPythonTool ("analyse_wav.py", { wav.getFullPathName(), "0:9600" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto rms = juce::JSON::parse (result.output)[0]["rms"];
    ASSERT_EQ (rms.size(), 2) << result.output;
    // Takes the louder channel, so a drum panned to one side still counts. The floor of 1.0e-12
    // keeps silence finite, at -240 dB, and the limit of -60 dB below is an RMS of 0.001.
    const auto louderDb = 20.0 * std::log10 (std::max (std::max ((double) rms[0], (double) rms[1]), 1.0e-12));
    RecordProperty ("auditionRmsDb", juce::String (louderDb, 1).toStdString());
    EXPECT_GT (louderDb, -60.0) << result.output;
}

TEST (DrumChooserAudition, ClosingTheChooserInAnyWayEndsASoundingDrum)
{
    struct Case
    {
        const char* what;
        std::function<void (Host&)> close;
    };
    // triggerClick only posts a message, so the first case has not closed the box when its
    // function returns; settle runs the message loop for it.
    const Case cases[] = {
        { "Close", [] (Host& h) { buttonOf (contentOf (h.chooser.getComponent()), "Close")->triggerClick(); } },
        { "a click outside", [] (Host& h) { h.chooser->inputAttemptWhenModal(); } },
        { "the chooser deleted", [] (Host& h) { h.closeBoxes(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DemoDrums demo;
        demo.host.openChooser (-1);
        clickRow (contentOf (demo.host.chooser.getComponent()), 2); // Closed Hat
        // Without this, a click that never sounded would pass the final check. No audio thread is
        // needed, as the click shows in the keyboard state at once.
        ASSERT_TRUE (demo.processor->keyboardState.isNoteOn (demo.channel(), 42));
        c.close (demo.host);
        settle();
        EXPECT_EQ (demo.host.chooser.getComponent(), nullptr);
        EXPECT_TRUE (boxesOnDesktop().empty());
        EXPECT_FALSE (demo.processor->keyboardState.isNoteOn (demo.channel(), 42));
    }
}

TEST (DrumChooserAudition, TheLayoutFillsTheBoxAndIsCutAtSmallSizes)
{
    DemoDrums demo;
    demo.host.openChooser (-1);
    auto* content = contentOf (demo.host.chooser.getComponent());
    ASSERT_NE (content, nullptr);
    // The box places its content at an offset of its own, so only the size is compared.
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 250, 340));

    auto* label = childOf<juce::Label> (content);
    auto* list = listOf (content);
    auto* action = buttonOf (content, "Add");
    auto* close = buttonOf (content, "Close");
    ASSERT_TRUE (label != nullptr && list != nullptr && action != nullptr && close != nullptr);
    EXPECT_EQ (label->getText(), "Click a drum to hear it.");
    // A margin of 8 on both sides leaves 234 of the 250 width. Two buttons of 114 with a gap of 6
    // fill it, and the button row ends at 332, 8 above the bottom edge.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 8, 234, 20));
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (8, 28, 234, 270));
    EXPECT_EQ (action->getBounds(), juce::Rectangle<int> (8, 304, 114, 28));
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (128, 304, 114, 28));
    EXPECT_EQ (list->getRowHeight(), 22);

    // Sizes too small for the full layout: a width of 16 is used up by the margins alone, and 4
    // and 0 are below them. Children may shrink to nothing but must not stick out.
    for (const auto size : { juce::Point<int> (30, 60), juce::Point<int> (16, 16), juce::Point<int> (4, 200), juce::Point<int> (0, 0) })
    {
        content->setSize (size.x, size.y);
        for (auto* child : content->getChildren())
        {
            EXPECT_TRUE (content->getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty())
                << size.toString() << ": " << child->getBounds().toString();
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST (DrumChooserAudition, BothCallOutsGoWithThePanelBeforeTheProcessor)
{
    // The panel closed with a drum sounding and a Euclidean drag held, then the processor deleted:
    // nothing is left on the desktop to reach it later.
    auto demo = std::make_unique<DemoDrums>();
    // The demo is on the heap so that the test can choose when the processor goes, and check the
    // desktop again afterwards.
    demo->host.openChooser (-1);
    clickRow (contentOf (demo->host.chooser.getComponent()), 0);
    ASSERT_TRUE (demo->processor->keyboardState.isNoteOn (demo->channel(), 36));

    demo->host.openEuclidean (0);
    auto* slider = childOf<juce::Slider> (contentOf (demo->host.euclidean.getComponent()), 1);
    ASSERT_NE (slider, nullptr);
    // No mouse-up follows, so the slider is still being dragged when its box is deleted.
    slider->mouseDown (WidgetTest::mouseEvent (*slider, { 10.0f, 10.0f }, WidgetTest::left));
    slider->mouseDrag (WidgetTest::mouseEvent (*slider, { 60.0f, 10.0f }, WidgetTest::left, 1, { 10.0f, 10.0f }));

    ASSERT_EQ (boxesOnDesktop().size(), 2u);
    // Deletes both boxes directly, so the desktop and the note are checked before the message loop
    // has run.
    demo->host.closeBoxes();
    EXPECT_TRUE (boxesOnDesktop().empty());
    EXPECT_FALSE (demo->processor->keyboardState.isNoteOn (demo->channel(), 36));
    demo.reset();
    // Runs messages still waiting after the processor has gone, so a late callback that used it
    // would show up here.
    settle();
    EXPECT_TRUE (boxesOnDesktop().empty());
}
