#include "EditorTestSupport.h"


using namespace EditorTest;

namespace
{
int windowsTitled (const juce::String& title)
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == title)
            ++n;
    return n;
}

// A MIDI file of a few notes, written where the test can import it.
juce::File writeMidiFile (const juce::File& folder)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 8; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 240.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 240.0 + 200.0);
    }
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto target = folder.getChildFile ("notes.mid");
    juce::FileOutputStream out (target);
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (file.writeTo (out));
    return target;
}
} // namespace

// Closing the window while its timers still wait (the MIDI re-import's 400 ms after an option
// change, the library question's 700 ms, a ring's one-second text) runs nothing of it later; then
// the processor goes too.
TEST (EditorLifetime, ClosingDuringTheWaitsRunsNothingLater)
{
    TestSupport::TempFolder folder;
    const auto midi = writeMidiFile (folder.dir);
    for (const auto* option : { "generativeMidiSnapTriplets", "generativeMidiMelodyOnly", "generativeMidiNoteLengthQuantize" })
    {
        auto p = ProcessorTest::withParts (2);
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            p->getEngine().setPartKind (1, PartKind::Midi, midi);
        }
        p->selectPart (1);
        auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*p);
        if (auto* box = [&]() -> juce::ComboBox* {
                for (auto& [c, id] : editor->getControlParameterIds())
                    if (id == option)
                        return dynamic_cast<juce::ComboBox*> (const_cast<juce::Component*> (c));
                return nullptr; }())
            box->setSelectedItemIndex (2, juce::sendNotificationSync);
        else
            for (auto& [c, id] : editor->getControlParameterIds())
                if (id == option)
                    dynamic_cast<juce::Button*> (const_cast<juce::Component*> (c))->setToggleState (true, juce::sendNotificationSync);
        WidgetTest::pump (100);
        editor = nullptr;
        WidgetTest::pump (1200);
        p = nullptr;
        WidgetTest::pump (50);
    }
}

// Closing the window with its States window open deletes that window with it, and nothing of
// either runs once the processor is gone as well.
TEST (EditorLifetime, ClosingWithAToolWindowOpen)
{
    auto p = ProcessorTest::withParts (2);
    auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*p);
    editor->showStatesDialog();
    EXPECT_EQ (windowsTitled ("States"), 1);
    editor = nullptr;
    EXPECT_EQ (windowsTitled ("States"), 0);
    WidgetTest::pump (300);
    p = nullptr;
    WidgetTest::pump (50);
}

// The processor's two callbacks reach the window while it is open and are emptied when it closes;
// a template request for an empty path, a folder or a missing file does nothing.
TEST (EditorLifetime, TheProcessorsCallbacksFollowTheWindow)
{
    auto p = ProcessorTest::withParts (1);
    auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*p);
    ASSERT_TRUE (p->onStateChanged != nullptr);
    ASSERT_TRUE (p->onLoadTemplateFile != nullptr);
    TestSupport::TempFolder folder;
    const auto before = p->getTemplateName();
    for (const auto& file : { juce::File(), folder.dir, folder.dir.getChildFile ("missing.vtp") })
    {
        p->onLoadTemplateFile (file);
        WidgetTest::pump (20);
        EXPECT_EQ (p->getTemplateName(), before);
        EXPECT_EQ (p->getPartCount(), 1);
    }
    p->onLoadTemplateFile (demoTemplate);
    WidgetTest::pump (20);
    EXPECT_GT (p->getPartCount(), 1) << "the demo opened through the window";
    p->onStateChanged();
    editor = nullptr;
    EXPECT_TRUE (p->onStateChanged == nullptr);
    EXPECT_TRUE (p->onLoadTemplateFile == nullptr);
}
