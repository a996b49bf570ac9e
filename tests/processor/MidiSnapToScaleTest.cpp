/*
 * Checks the two ways of turning on scale snapping, for the MIDI parts together or for one part
 * that must hold a given file. Both tests build the same three parts, a Generative one between two
 * MIDI ones, act once and read the flags. A new processor for each case keeps a flag from carrying
 * over.
 */
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

// Snapping MIDI parts to the template's scale from the message thread: every MIDI part, or one
// part while it still holds a given file; the selected part's parameter shows it.

namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> midiAndGenerative (int selected)
{
    auto p = ProcessorTest::withParts (3);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        ProcessorTest::part (*p, 0).kind = PartKind::Midi;
        ProcessorTest::part (*p, 0).importedMidi = juce::File ("/tmp/a.mid");
        ProcessorTest::part (*p, 2).kind = PartKind::Midi;
        ProcessorTest::part (*p, 2).importedMidi = juce::File ("/tmp/c.mid");
    }
    p->selectPart (selected);
    return p;
}
} // namespace

TEST (MidiSnapToScale, EveryMidiPartSnapsAndTheSelectedShowsIt)
{
    for (const int selected : { 0, 1 })
    {
        auto p = midiAndGenerative (selected);
        p->snapMidiPartsToScale();
        EXPECT_TRUE (ProcessorTest::part (*p, 0).midiSnapToScale);
        EXPECT_FALSE (ProcessorTest::part (*p, 1).midiSnapToScale);
        EXPECT_TRUE (ProcessorTest::part (*p, 2).midiSnapToScale);
        // With the Generative part 1 selected the parameter stays at 0, although parts 0 and 2
        // have snapped.
        EXPECT_EQ (ProcessorTest::plain (*p, "generativeMidiSnapToScale"), selected == 0 ? 1.0f : 0.0f);
    }
}

TEST (MidiSnapToScale, OnePartSnapsOnlyWhileItHoldsTheFile)
{
    // The second case names part 0's file for part 2, and neither may snap. Index 5 is past the
    // three parts and is refused.
    const struct
    {
        int index;
        const char* file;
        bool snapped;
    } cases[] = { { 2, "/tmp/c.mid", true }, { 2, "/tmp/a.mid", false }, { 1, "", false }, { 5, "/tmp/c.mid", false } };
    for (const auto& c : cases)
    {
        auto p = midiAndGenerative (1);
        const auto file = juce::String (c.file).isEmpty() ? juce::File() : juce::File (c.file);
        EXPECT_EQ (p->snapMidiPartToScale (c.index, file), c.snapped) << c.index << c.file;
        EXPECT_EQ (ProcessorTest::part (*p, 2).midiSnapToScale, c.snapped && c.index == 2);
        EXPECT_FALSE (ProcessorTest::part (*p, 0).midiSnapToScale);
    }
}
