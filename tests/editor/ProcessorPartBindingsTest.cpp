#include "editor/ProcessorPartBindings.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace WidgetTest;
using ProcessorTest::part;
using ProcessorTest::setPlain;

namespace
{
void makeMidiPart (VeskSamplerAudioProcessor& p, int index, std::vector<int> notes)
{
    const VeskSamplerAudioProcessor::EngineEditScope scope (p);
    part (p, index).kind = PartKind::Midi;
    PartMidiSequence sequence;
    for (size_t i = 0; i < notes.size(); ++i)
        sequence.notes.push_back ({ (double) i, 1.0, notes[i], 100 });
    sequence.loopLengthBeats = 4.0;
    p.getEngine().setPartMidiSequence (index, sequence);
}
} // namespace

// The keyboard's wash: the range parameters of a generative part (so it follows a drag), the
// notes of a MIDI part, none for a MIDI part without notes or a template without parts; the
// release of a flash is the channel envelope's.
TEST (ProcessorPartBindings, KeyboardReadsTheSelectedPartAndTheChannelRelease)
{
    auto p = ProcessorTest::withParts (3);
    makeMidiPart (*p, 1, { 60, 67, 64 });
    makeMidiPart (*p, 2, {});
    auto parts = makeKeyboardParts (*p);
    EXPECT_EQ (parts.count(), 3);
    EXPECT_EQ (parts.colour (0), p->getPartColour (0));

    struct Case
    {
        int selected;
        std::optional<std::pair<int, int>> range;
    };
    // The MIDI part's notes as the processor reports them (moved into the template's key).
    int midiLow = 0, midiHigh = 0;
    p->getMidiPartNoteRange (1, midiLow, midiHigh);
    ASSERT_EQ (midiHigh - midiLow, 7);
    for (const auto& c : { Case { 0, std::pair { 40, 70 } }, Case { 1, std::pair { midiLow, midiHigh } }, Case { 2, std::nullopt } })
    {
        p->selectPart (c.selected);
        if (c.selected == 0)
        {
            setPlain (*p, "generativePitchRangeLow", 40.0f);
            setPlain (*p, "generativePitchRangeHigh", 70.0f);
        }
        EXPECT_EQ (parts.selected(), c.selected);
        int low = -1, high = -1;
        const auto has = parts.selectedRange (low, high);
        EXPECT_EQ (has, c.range.has_value()) << c.selected;
        if (has && c.range)
            EXPECT_EQ (std::pair (low, high), *c.range) << c.selected;
    }

    auto empty = ProcessorTest::withParts (0);
    int low = 0, high = 0;
    EXPECT_FALSE (makeKeyboardParts (*empty).selectedRange (low, high));

    for (const auto& [channel, release] : { std::pair { 1, 0.05f }, std::pair { 16, 2.0f } })
        p->getSampler().setChannelEnvelope (channel, { 0.01f, 0.1f, 0.8f, release });
    EXPECT_NEAR (parts.releaseSeconds (1), 0.05, 1e-6);
    EXPECT_NEAR (parts.releaseSeconds (16), 2.0, 1e-6);
    EXPECT_NEAR (parts.releaseSeconds (2), 0.3, 1e-6) << "the default release";
    for (const auto outside : { -1, 17, 1000 })
        EXPECT_EQ (parts.releaseSeconds (outside), 0.0) << outside;
}

// The range model reads the engine's flags and the stored fields; indexes past the 16 flags
// read as neither muted nor soloed.
TEST (ProcessorPartBindings, RangeModelReadsFlagsAndStoredFields)
{
    auto p = ProcessorTest::withParts (3);
    ProcessorPartRangeModel model (*p);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        part (*p, 2).pitchRangeLow = 30;
        part (*p, 2).pitchRangeHigh = 90;
        part (*p, 2).gainDb = -100.0f;
        part (*p, 1).kind = PartKind::Drum;
    }
    p->getEngine().partMuted[1] = true;
    p->getEngine().partSoloed[2] = true;
    int low = 0, high = 0;
    model.storedRange (2, low, high);
    EXPECT_EQ (std::pair (low, high), std::pair (30, 90));
    EXPECT_EQ (model.storedGainDb (2), -100.0f);
    EXPECT_TRUE (model.isDrumPart (1));
    EXPECT_FALSE (model.isMidiPart (1));
    EXPECT_TRUE (model.isMuted (1));
    EXPECT_FALSE (model.isMuted (0));
    EXPECT_TRUE (model.isSoloed (2));
    for (const auto index : { -1, 16, 99 })
    {
        EXPECT_FALSE (model.isMuted (index)) << index;
        EXPECT_FALSE (model.isSoloed (index)) << index;
    }
    EXPECT_NE (model.parameter ("generativePitchRangeLow"), nullptr);
    EXPECT_EQ (model.parameter ("noSuchParameter"), nullptr);
    model.selectPart (2);
    EXPECT_EQ (p->getSelectedPartIndex(), 2);
}

// The keyboard and the strip paint and read the parts while a thread renders blocks and the
// selected part's values move (run it under ThreadSanitizer to see the reads are safe).
TEST (ProcessorPartBindings, PaintingBesideABlockThread)
{
    auto p = ProcessorTest::withParts (4);
    makeMidiPart (*p, 1, { 48, 72 });
    VeskKeyboardComponent keyboard (makeKeyboardParts (*p), p->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard);
    keyboard.setKeyWidth (10.0f);
    keyboard.setBounds (0, 0, 760, 60);
    ProcessorPartRangeModel model (*p);
    PartRangeStrip strip (model, keyboard);
    strip.setSize (760, 56);

    p->setPlaying (true);
    ProcessorTest::FakeAudioThread audio (*p);
    audio.waitForBlocks (10);
    for (int i = 0; i < 60; ++i)
    {
        p->selectPart (i % 4);
        setPlain (*p, "generativePitchRangeLow", (float) (30 + i % 10));
        setPlain (*p, "generativePartGain", (float) -(i % 7));
        p->keyboardState.noteOn (1 + i % 4, 60 + i % 12, 1.0f);
        snapshot (keyboard);
        snapshot (strip);
        strip.timerCallback();
        if (i % 10 == 9)
        {
            keyboard.collectTriggeredNotes();
            audio.waitForBlocks (1); // blocks run between the changes however busy the machine is
        }
    }
    audio.join();
    EXPECT_GE (audio.blocks.load(), 16);
    EXPECT_FALSE (keyboard.getFlashes().empty());
}

// The plain editor shows the keyboard on the selected part's channel with the strip above it,
// and its Stop turns the held notes into fading flashes.
TEST (ProcessorPartBindings, TheEditorShowsTheKeyboardAndTheStrip)
{
    auto p = ProcessorTest::withParts (3);
    p->selectPart (2);
    VeskSamplerAudioProcessorEditor editor (*p);
    VeskKeyboardComponent* keyboard = nullptr;
    PartRangeStrip* strip = nullptr;
    juce::Button* play = nullptr;
    for (auto* child : editor.getChildren())
    {
        keyboard = keyboard != nullptr ? keyboard : dynamic_cast<VeskKeyboardComponent*> (child);
        strip = strip != nullptr ? strip : dynamic_cast<PartRangeStrip*> (child);
        if (auto* b = dynamic_cast<WordmarkImageButton*> (child))
            play = b;
    }
    ASSERT_NE (keyboard, nullptr);
    ASSERT_NE (strip, nullptr);
    ASSERT_NE (play, nullptr);
    EXPECT_EQ (keyboard->getMidiChannel(), 3);
    // The strip over the keyboard along the bottom of the window.
    EXPECT_EQ (keyboard->getBottom(), editor.getHeight() - 42);
    EXPECT_LT (strip->getBottom(), keyboard->getY());
    EXPECT_EQ (strip->getX(), keyboard->getX());
    EXPECT_EQ (strip->getWidth(), keyboard->getWidth());
    EXPECT_TRUE (keyboard->isVisible() && strip->isVisible());

    p->selectPart (0);
    pump (600); // the window's poll runs every 250 ms
    EXPECT_EQ (keyboard->getMidiChannel(), 1) << "follows the selection";

    play->triggerClick();
    pump (20);
    ASSERT_TRUE (p->isPlaying());
    p->keyboardState.noteOn (2, 64, 1.0f);
    play->triggerClick();
    pump (20);
    EXPECT_FALSE (p->isPlaying());
    ASSERT_EQ (keyboard->getFlashes().size(), 1u);
    EXPECT_EQ (keyboard->getFlashes()[0].note, 64);
    EXPECT_EQ (keyboard->getFlashes()[0].part, 1);
    EXPECT_FALSE (p->keyboardState.isNoteOn (2, 64));
}
