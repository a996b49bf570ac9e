#include "editor/rules/DrumPatternTestSupport.h"

#include "TestSupport.h"

#include <cmath>
#include <map>

namespace
{
using namespace DrumPatternTest;

// Reads a MIDI file with python3-mido: one "tick channel key" line per note-on.
const char* const readNoteOns = R"(
import sys, mido
tick = 0
for message in mido.merge_tracks(mido.MidiFile(sys.argv[1]).tracks):
    tick += message.time
    if message.type == 'note_on' and message.velocity > 0:
        print(tick, message.channel + 1, message.note)
)";

// What the grid shows is what the engine plays: cells painted with the mouse, a ratchet of 3 and a
// 50 % chance from the cell menu, rendered on the demo kit and read back from a MIDI file.
TEST (DrumPatternMidiRender, PaintedStepsPlayWithTheirRatchetAndChance)
{
    Rig rig (lanesOn ({ 36, 38, 42 }));
    auto& p = *rig.processor;
    p.setPartDrumSettings (drumPart, 16, 2, 0.0f, 1);
    rig.panel->timerCallback();

    WidgetTest::click (*rig.panel, rig.cell (0, 0));                   // kick on 1
    WidgetTest::click (*rig.panel, rig.cell (0, 8));                   // and on 9, at 50 %
    WidgetTest::drag (*rig.panel, rig.cell (1, 4), rig.cell (1, 12));  // snare on 5 and 13
    WidgetTest::click (*rig.panel, rig.cell (2, 2));                   // hat on 3, ratchet 3
    rig.panel->showCellMenu (0, 8);
    rig.answerLastMenu (12);
    rig.panel->showCellMenu (2, 2);
    rig.answerLastMenu (23);
    ASSERT_EQ (rig.lanes()[0].probabilities[8], 50);
    ASSERT_EQ (rig.lanes()[2].ratchets[2], 3);

    // Only the drums play.
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (p);
        for (int i = 0; i < p.getPartCount(); ++i)
            p.getEngine().partMuted[(size_t) i] = i != drumPart;
    }
    p.getEngine().random.setSeed (7);
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    p.prepareToPlay (rate, block);
    p.setPlaying (true);

    const auto& part = rig.part();
    const auto samplesPerStep = 0.25 * 60.0 / (p.getEngine().currentTempo() * part.tempoMultiplier) * rate;
    constexpr int loops = 8;
    const auto total = (juce::int64) std::ceil (samplesPerStep * 16 * loops);

    juce::MidiMessageSequence notes;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (juce::int64 done = 0; done < total; done += block)
    {
        midi.clear();
        p.processBlock (buffer, midi);
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn() && done + metadata.samplePosition < total)
            {
                auto m = metadata.getMessage();
                m.setTimeStamp (std::round ((double) (done + metadata.samplePosition) / samplesPerStep * 240.0));
                notes.addEvent (m);
            }
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960); // a step is 240 ticks
    file.addTrack (notes);
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("drums", ".mid");
    {
        juce::FileOutputStream out (path);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }
    const auto read = TestSupport::runProcess ({ VESK_SYSTEM_PYTHON, "-c", readNoteOns, path.getFullPathName() });
    path.deleteFile();
    ASSERT_EQ (read.exitCode, 0) << read.output;

    // Per key, how many note-ons each step of the pattern got over all loops.
    std::map<int, std::map<int, int>> perStep;
    juce::StringArray lines;
    lines.addLines (read.output.trim());
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, false);
        ASSERT_EQ (fields.size(), 3) << line;
        EXPECT_EQ (fields[1].getIntValue(), part.midiChannel) << line;
        const auto step = (int) std::floor (fields[0].getDoubleValue() / 240.0 + 0.25) % 16;
        perStep[fields[2].getIntValue()][step] += 1;
    }

    const auto steps = [&] (int key)
    {
        juce::StringArray s;
        for (const auto& [step, count] : perStep[key])
            s.add (juce::String (step) + "x" + juce::String (count));
        return s.joinIntoString (" ");
    };
    EXPECT_EQ (steps (38), "4x8 12x8");
    EXPECT_EQ (steps (42), "2x24"); // three on the ratchet step of every loop
    EXPECT_EQ (perStep[36][0], loops);
    EXPECT_GT (perStep[36][8], 0) << steps (36);
    EXPECT_LT (perStep[36][8], loops) << steps (36);
    EXPECT_EQ (perStep[36].size(), 2u) << steps (36);
    EXPECT_EQ (perStep.size(), 3u);
}
} // namespace
