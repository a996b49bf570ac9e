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

// A change of an import option reads the selected MIDI part's file again 400 ms later; closing
// the window within that wait (or within the library question's 700 ms, or a ring's one-second
// text) runs nothing of it later. Then the processor goes too.
TEST (EditorLifetime, TheReimportRunsOnlyWhileTheWindowLives)
{
    TestSupport::TempFolder folder;
    const auto midi = writeMidiFile (folder.dir);
    for (const auto* option : { "generativeMidiSnapTriplets", "generativeMidiMelodyOnly", "generativeMidiNoteLengthQuantize" })
        for (const auto closeEarly : { false, true })
        {
            auto p = ProcessorTest::withParts (2);
            {
                const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
                p->getEngine().setPartKind (1, PartKind::Midi, midi);
            }
            p->selectPart (1);
            auto notes = [&] { return p->getEngine().transposedPartNotes (1, -1, -1000).size(); };
            ASSERT_EQ (notes(), 0u);
            auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*p);
            for (auto& [c, id] : editor->getControlParameterIds())
                if (id == option)
                {
                    auto* control = const_cast<juce::Component*> (c);
                    if (auto* box = dynamic_cast<juce::ComboBox*> (control))
                        box->setSelectedItemIndex (2, juce::sendNotificationSync);
                    else
                        dynamic_cast<juce::Button*> (control)->setToggleState (true, juce::sendNotificationSync);
                }
            WidgetTest::pump (100);
            if (closeEarly)
                editor = nullptr;
            for (int waited = 0; waited < 3000 && notes() == 0; waited += 50)
                WidgetTest::pump (50);
            EXPECT_EQ (notes(), closeEarly ? 0u : 8u) << option << (closeEarly ? " closed early" : "");
            editor = nullptr;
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
