/*
 * Drives the processor's part-list edits (remove, duplicate, move, reorder, add) and its edits of
 * rules, drum settings and drum lanes, and checks that everything kept per part stays together.
 * The helpers put sine instruments A, B, C and so on onto channels 1, 2, 3, so the state after an
 * edit reads as a short word such as "BCA". That word comes either from the stored paths and
 * loaded names or from rendered audio. Other cases edit while a second thread renders blocks, or
 * move a fake clock and run the message loop so that volume ramps finish.
 */
#include "ProcessorTestSupport.h"
#include "SineInstruments.h"

#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <juce_audio_formats/juce_audio_formats.h>

using namespace ProcessorTest;

// The framework's own step of its message loop (its modal loops are not compiled in).
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
// Each of `count` parts loads instrument k on its channel, as a template's parts would.
std::unique_ptr<VeskSamplerAudioProcessor> withInstruments (const SineInstruments& instruments, int count)
{
    auto p = withParts (count);
    for (int i = 0; i < count; ++i)
    {
        // The loaded sounds and the path in the session are set by separate calls, and
        // channelLetters compares the two, so both are needed here. Channels count from 1, part
        // indices from 0.
        EXPECT_TRUE (p->loadInstrumentPathOnChannel (instruments.paths[i], i + 1));
        p->getTemplateSession().setChannelInstrumentPath (i + 1, instruments.paths[i]);
    }
    return p;
}

// Per part, in order, the letter of the instrument its channel's path names and of the sounds
// its channel holds: "AB" when both agree, "A?" when they differ.
juce::String channelLetters (VeskSamplerAudioProcessor& p)
{
    juce::String out;
    const auto& paths = p.getTemplateSession().getChannelInstrumentPaths();
    const auto count = (int) p.getEngine().tmpl->parts.size();
    for (int i = 0; i < count; ++i)
    {
        // The path list is indexed by channel number, so part i reads slot i + 1.
        const auto fromPath = juce::File (paths[(size_t) i + 1]).getFileNameWithoutExtension();
        const auto loaded = p.getSampler().getChannelName (i + 1);
        // Holds after every operation: the part at index i plays on channel i + 1, so a reordered
        // list must also renumber its channels.
        EXPECT_EQ (part (p, i).midiChannel, i + 1);
        // A mismatch prints both names, as in "A?B". A channel with neither path nor sounds prints
        // "-", as a newly added part does.
        out << (fromPath == loaded ? (fromPath.isEmpty() ? "-" : fromPath) : fromPath + "?" + loaded);
    }
    return out;
}

juce::String everything (VeskSamplerAudioProcessor& p)
{
    // Joins the template's JSON, the channel letters and the selected index into one string, so a
    // single comparison shows whether a refused operation changed any of them.
    return GenerativeTemplate::toJsonString (*p.getEngine().tmpl) + channelLetters (p)
           + juce::String (p.getSelectedPartIndex());
}

// Runs the message loop for a while, so that timers fire.
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Plays note 69 on each part's channel in turn, through the on-screen keyboard with the transport
// stopped, into one WAV; numpy names the strongest frequency of each part's window, which gives
// the letter of the instrument the part sounds (or '?' when it matches none, '-' for silence).
juce::String soundingLetters (VeskSamplerAudioProcessor& p, const SineInstruments& instruments)
{
    // 48 blocks of 512 samples give each part 24576 samples, 0.512 s at 48 kHz.
    constexpr int block = 512, blocksPerPart = 48; // the note, then its release tail dies away
    const auto count = (int) p.getEngine().tmpl->parts.size();
    // Levels are evened out first: a duplicate starts at -100 dB and would otherwise be reported
    // as silent although its instrument is right.
    for (int i = 0; i < count; ++i)
        part (p, i).gainDb = 0.0f;
    p.prepareToPlay (48000.0, block);

    juce::AudioBuffer<float> all (2, count * blocksPerPart * block);
    all.clear();
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        p.keyboardState.noteOn (i + 1, 69, 0.8f);
        for (int b = 0; b < blocksPerPart; ++b)
        {
            // The key is held for blocks 0 to 11. The other 36 blocks, 384 ms, let the release
            // fade before the next part's note, so that its window holds one pitch.
            if (b == 12)
                p.keyboardState.noteOff (i + 1, 69, 0.0f);
            // The buffer is passed by reference and reused, so it is emptied to keep one block's
            // events out of the next block's input.
            midi.clear();
            p.processBlock (audio, midi);
            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, (i * blocksPerPart + b) * block, audio, ch, 0, block);
        }
    }

    const auto wav = instruments.temp / "rendered.wav";
    wav.deleteFile();
    {
        // The inner scope destroys the writer before the script runs; until then the WAV header
        // and the last samples may not be in the file.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 2, 24, {}, 0));
        if (writer == nullptr)
            return "no writer";
        writer->writeFromAudioSampleBuffer (all, 0, all.getNumSamples());
    }

    juce::StringArray args { VESK_SYSTEM_PYTHON, juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/analyse_wav.py").getFullPathName(),
                             wav.getFullPathName() };
    // Each window covers blocks 2 to 11 of a part, leaving out the onset and the release. Part 0
    // gives "1024:6144" and part 1, which starts at block 48, gives "25600:30720".
    for (int i = 0; i < count; ++i)
        args.add (juce::String ((i * blocksPerPart + 2) * block) + ":" + juce::String ((i * blocksPerPart + 12) * block));
    juce::ChildProcess python;
    if (! python.start (args))
        return "no python";
    const auto windows = juce::JSON::parse (python.readAllProcessOutput());

    juce::String letters;
    for (int i = 0; i < count; ++i)
    {
        const auto freq = (double) windows[i].getProperty ("freq", 0.0);
        const auto rms = (double) windows[i].getProperty ("rms", juce::var())[0];
        // Silence is decided first: a level under 0.001 gives '-' and skips the search below, so a
        // stray frequency measured in near silence cannot name an instrument.
        juce::juce_wchar letter = rms < 1.0e-3 ? '-' : '?';
        // A match may be off by 2 percent, about a third of a semitone. The first instrument
        // within that range wins, and '?' stays when there is none.
        for (int k = 0; letter == '?' && k < instruments.paths.size(); ++k)
            if (std::abs (freq / SineInstruments::frequencyOf (k) - 1.0) < 0.02)
                letter = (juce::juce_wchar) ('A' + k);
        letters += juce::String::charToString (letter);
    }
    return letters;
}

void recordAStep (VeskSamplerAudioProcessor& p)
{
    // Both actions are empty: the step only makes canUndo() true beforehand, so that a later false
    // shows that the operation cleared the history.
    p.getUndoHistory().perform ("Step", [] {}, [] {});
}
} // namespace

TEST (PartListOperations, KeepChannelsInstrumentsAndSelectionInStepWithThePartList)
{
    SineInstruments instruments (4);

    struct Case
    {
        const char* what;
        int parts;
        int selected; // index before the operation
        // removePart, duplicatePart and movePart take part numbers from 1, while applyPartOrder
        // takes indices from 0, like the two selection fields.
        std::function<bool (VeskSamplerAudioProcessor&)> run;
        bool result;
        const char* letters; // after; nullptr: nothing changed
        int selectedAfter;
        // True where the list stays as it was. That covers refusals and also move (1, 1), which
        // reports success without changing anything; an edit that does change the list drops the
        // undo steps.
        bool undoKept;
    };

    // The selection rule depends on the operation. Duplicate and add select the new part, and move
    // selects the moved one: after move (1, 3) part A sits at index 2, and so does the selection.
    // Remove keeps the index, lowered when it would pass the end, so removing part 1 with C
    // selected leaves index 2, now D. A reorder follows the selected part: A goes from index 0 to
    // 2 under { 2, 1, 0 }.
    const Case cases[] = {
        { "remove 2 of 4", 4, 0, [] (auto& p) { return p.removePart (2); }, true, "ACD", 0, false },
        { "remove the selected last part", 4, 3, [] (auto& p) { return p.removePart (4); }, true, "ABC", 2, false },
        { "remove an earlier part keeps the selected number", 4, 2, [] (auto& p) { return p.removePart (1); }, true, "BCD", 2, false },
        { "remove 0", 3, 0, [] (auto& p) { return p.removePart (0); }, false, nullptr, 0, true },
        { "remove 4 of 3", 3, 0, [] (auto& p) { return p.removePart (4); }, false, nullptr, 0, true },
        { "duplicate 1 of 3", 3, 2, [] (auto& p) { return p.duplicatePart (1); }, true, "AABC", 1, false },
        { "duplicate 3 of 3", 3, 0, [] (auto& p) { return p.duplicatePart (3); }, true, "ABCC", 3, false },
        { "duplicate 0", 3, 0, [] (auto& p) { return p.duplicatePart (0); }, false, nullptr, 0, true },
        { "duplicate 4 of 3", 3, 0, [] (auto& p) { return p.duplicatePart (4); }, false, nullptr, 0, true },
        { "move (1, 1)", 3, 0, [] (auto& p) { return p.movePart (1, 1); }, true, nullptr, 0, true },
        { "move (1, 3)", 3, 1, [] (auto& p) { return p.movePart (1, 3); }, true, "BCA", 2, false },
        { "move (3, 1)", 3, 0, [] (auto& p) { return p.movePart (3, 1); }, true, "CAB", 0, false },
        { "move (0, 1)", 3, 0, [] (auto& p) { return p.movePart (0, 1); }, false, nullptr, 0, true },
        { "move (1, 4) of 3", 3, 0, [] (auto& p) { return p.movePart (1, 4); }, false, nullptr, 0, true },
        { "order of the wrong length", 3, 0, [] (auto& p) { return p.applyPartOrder ({ 1, 0 }); }, false, nullptr, 0, true },
        { "order with a repeat", 3, 0, [] (auto& p) { return p.applyPartOrder ({ 0, 0, 1 }); }, false, nullptr, 0, true },
        { "order out of range", 3, 0, [] (auto& p) { return p.applyPartOrder ({ 0, 1, 3 }); }, false, nullptr, 0, true },
        { "order keeps the selected part selected", 3, 0, [] (auto& p) { return p.applyPartOrder ({ 2, 1, 0 }); }, true, "CBA", 2, false },
        { "add", 2, 0, [] (auto& p) { return p.addPart(); }, true, "AB-", 2, false },
    };

    for (const auto& c : cases)
    {
        auto p = withInstruments (instruments, c.parts);
        p->selectPart (c.selected);
        recordAStep (*p);
        const auto before = everything (*p);
        const auto lettersBefore = channelLetters (*p);

        EXPECT_EQ (c.run (*p), c.result) << c.what;
        // Checked for refused operations as well: returning with processing still suspended would
        // leave the plugin silent.
        EXPECT_FALSE (p->isSuspended()) << c.what;
        if (c.letters == nullptr)
        {
            EXPECT_EQ (everything (*p), before) << c.what;
            EXPECT_EQ (channelLetters (*p), lettersBefore) << c.what;
        }
        else
        {
            EXPECT_EQ (channelLetters (*p), juce::String (c.letters)) << c.what;
            EXPECT_EQ (p->getSelectedPartIndex(), c.selectedAfter) << c.what;
            // The selected-part parameter counts from 1, so it must read one more than the index.
            EXPECT_EQ (juce::roundToInt (plain (*p, ParamIds::selectedPart)), c.selectedAfter + 1) << c.what;
        }
        EXPECT_EQ (p->getUndoHistory().getManager().canUndo(), c.undoKept) << c.what;
    }
}

TEST (PartListOperations, TheCopyStartsSilentAndFifteenPartsRefuseMore)
{
    SineInstruments instruments (1);
    auto p = withInstruments (instruments, 1);
    // The source gets a level of its own to show that the copy does not inherit it: the copy sits
    // at -100 dB, yet channel 2 names the same instrument file.
    part (*p, 0).gainDb = -3.0f;
    ASSERT_TRUE (p->duplicatePart (1));
    EXPECT_FLOAT_EQ (part (*p, 1).gainDb, -100.0f);
    EXPECT_EQ (p->getTemplateSession().getChannelInstrumentPaths()[2], instruments.paths[0]);

    // All three ways of adding a part must refuse at 15, and the comparison shows that none of
    // them left a partial change behind.
    auto full = withParts (15);
    const auto before = everything (*full);
    EXPECT_FALSE (full->duplicatePart (1));
    EXPECT_FALSE (full->addPart());
    EXPECT_FALSE (full->addDrumPart());
    EXPECT_EQ (everything (*full), before);
}

TEST (PartListOperations, RemovingAPartDropsItsRampAndRenumbersTheLaterOnes)
{
    // The ramps read this variable as their clock, so time stands still until the test moves it.
    // It is declared before the processor because the clock lambda refers to it and must not
    // outlive it.
    double now = 0.0;
    auto p = withParts (4);
    p->setMillisecondClock ([&now] { return now; });
    for (int i = 1; i < 4; ++i)
        part (*p, i).gainDb = -6.0f;
    auto state = p->captureState ("Quiet");
    // Each target differs, so a final level tells which ramp drove a part. If the removed part's
    // ramp stayed at index 1, the part now there would end at -30 instead of -20.
    state.parts[1].volumeDb = -30.0f;
    state.parts[2].volumeDb = -20.0f;
    state.parts[3].volumeDb = -40.0f;
    p->getEngine().tmpl->states.push_back (state);
    ASSERT_EQ (p->recallState ("Quiet", 1.0), juce::String());

    ASSERT_TRUE (p->removePart (2));
    now = 5000.0; // every ramp is over at its next step
    // The ramps advance on the message loop, so moving the clock alone changes no gain.
    pumpMessages (200);

    EXPECT_FLOAT_EQ (part (*p, 1).gainDb, -20.0f) << "part 3 moved to index 1 with its ramp";
    EXPECT_FLOAT_EQ (part (*p, 2).gainDb, -40.0f) << "part 4 moved to index 2 with its ramp";
}

TEST (PartListOperations, RulesAndDrumSettingsAreClamped)
{
    auto p = withParts (2);
    ASSERT_TRUE (p->addDrumPart());
    const auto drum = part (*p, 2);
    EXPECT_EQ (drum.kind, (int) PartKind::Drum);
    EXPECT_EQ (drum.velocityMin, 1);
    EXPECT_EQ (drum.velocityMax, 127);
    EXPECT_TRUE (drum.drumLanes.empty());

    PartRules rules;
    // The values 150, -5 and 200 lie outside 0 to 100 on purpose; the valid 50s fill the rest of
    // the scale.
    rules.scale.fill (50);
    rules.scale[0] = 150;
    rules.scale[1] = -5;
    rules.rhythm.fill (200);
    rules.scaleIsDefault = false;

    const auto drumBefore = GenerativeTemplate::toJsonString (*p->getEngine().tmpl);
    // A true result does not mean that the rules were stored: a Drum part and a missing index also
    // return true. The JSON comparison below shows that neither call wrote anything.
    EXPECT_TRUE (p->setPartRules (2, rules)) << "a Drum part";
    EXPECT_TRUE (p->setPartRules (7, rules)) << "no such part";
    EXPECT_EQ (GenerativeTemplate::toJsonString (*p->getEngine().tmpl), drumBefore);

    ASSERT_TRUE (p->setPartRules (0, rules));
    EXPECT_EQ (part (*p, 0).scaleRule[0], 100);
    EXPECT_EQ (part (*p, 0).scaleRule[1], 0);
    EXPECT_EQ (part (*p, 0).rhythmRule[3], 100);
    EXPECT_FALSE (part (*p, 0).scaleRuleIsDefault);

    // The flag in these rules is still false from above. The part is marked as default all the
    // same, because its weights equal the mode's row.
    rules.scale = defaultScaleRule (p->getEngine().tmpl->mode);
    ASSERT_TRUE (p->setPartRules (0, rules));
    EXPECT_TRUE (part (*p, 0).scaleRuleIsDefault) << "the mode's own scale weights";

    struct Drum { int steps, resolution; float swing; int unit; int expectSteps, expectResolution; float expectSwing; int expectUnit; };
    // Inputs come first, then the expected results. The limits are steps 1 to 32, resolution 0 to
    // 5, swing 0 to 1 and unit 1 to 2: in the second row 40, 9, 1.5 and 3 become 32, 5, 1 and 2.
    // The last row is in range and passes unchanged.
    const Drum drums[] = {
        { 0, 2, 0.5f, 1, 1, 2, 0.5f, 1 },
        { 40, 9, 1.5f, 3, 32, 5, 1.0f, 2 },
        { -3, -1, -0.5f, 0, 1, 0, 0.0f, 1 },
        { 12, 3, 0.25f, 2, 12, 3, 0.25f, 2 },
    };
    for (const auto& d : drums)
    {
        p->setPartDrumSettings (2, d.steps, d.resolution, d.swing, d.unit);
        EXPECT_EQ (part (*p, 2).drumSteps, d.expectSteps) << d.steps;
        EXPECT_EQ (part (*p, 2).drumResolution, d.expectResolution) << d.resolution;
        EXPECT_FLOAT_EQ (part (*p, 2).drumSwing, d.expectSwing) << d.swing;
        EXPECT_EQ (part (*p, 2).drumSwingUnit, d.expectUnit) << d.unit;
    }
    EXPECT_FALSE (p->isSuspended());
}

// A Scale table that follows the key is the row of the template's mode, whatever its array holds
// (the audio thread rewrites that array at a mode change) and whatever row the writer read before
// the mode moved on.
TEST (PartListOperations, AFollowingScaleIsTheRowOfTheModeInForce)
{
    auto p = withParts (1);
    const auto stale = p->rulesOfPart (0);
    ASSERT_TRUE (stale.scaleIsDefault);
    {
        // The direct writes to the template happen inside an edit scope, which ends before the
        // rules are read back.
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().tmpl->mode = 1;
        // Sevens stand in for outdated contents; a read that trusted the array would return them
        // instead of the row of mode 1.
        part (*p, 0).scaleRule.fill (7);
    }
    EXPECT_EQ (p->rulesOfPart (0).scale, defaultScaleRule (1));

    // This copy still carries the scale row read before the mode changed. As its default flag is
    // set, the write must store the row of mode 1 and still keep the edited next-note weight.
    auto edited = stale;
    edited.nextNote[3] = 42;
    ASSERT_TRUE (p->setPartRules (0, edited));
    EXPECT_EQ (part (*p, 0).scaleRule, defaultScaleRule (1));
    EXPECT_TRUE (part (*p, 0).scaleRuleIsDefault);
    EXPECT_EQ (part (*p, 0).nextNoteRule[3], 42);

    // A custom table is read and written as it is.
    edited.scale.fill (7);
    edited.scaleIsDefault = false;
    ASSERT_TRUE (p->setPartRules (0, edited));
    EXPECT_EQ (p->rulesOfPart (0), edited);
}

// Every part sounds its own instrument's pitch after each operation.
TEST (PartListOperations, EveryPartSoundsItsOwnInstrumentAfterEachOperation)
{
    SineInstruments instruments (4);
    struct Case { const char* what; int parts; std::function<bool (VeskSamplerAudioProcessor&)> run; const char* letters; };
    // An order lists, for each new position, the old index of the part to put there: { 2, 0, 1 }
    // turns ABC into CAB. The added part has no instrument, so its window must be silent.
    const Case cases[] = {
        { "as loaded", 4, [] (auto&) { return true; }, "ABCD" },
        { "remove 2 of 4", 4, [] (auto& p) { return p.removePart (2); }, "ACD" },
        { "duplicate 1 of 3", 3, [] (auto& p) { return p.duplicatePart (1); }, "AABC" },
        { "move (1, 3)", 3, [] (auto& p) { return p.movePart (1, 3); }, "BCA" },
        { "order 3, 1, 2", 3, [] (auto& p) { return p.applyPartOrder ({ 2, 0, 1 }); }, "CAB" },
        { "add", 2, [] (auto& p) { return p.addPart(); }, "AB-" },
    };
    for (const auto& c : cases)
    {
        auto p = withInstruments (instruments, c.parts);
        ASSERT_TRUE (c.run (*p)) << c.what;
        EXPECT_EQ (soundingLetters (*p, instruments), juce::String (c.letters)) << c.what;
    }
}

// The rule tables and drum settings change with processing suspended, so a rendering thread never
// reads them half-written (a ThreadSanitizer build checks this case).
TEST (PartListOperations, RulesAndDrumSettingsChangeWhileABlockThreadRenders)
{
    auto p = withParts (2);
    ASSERT_TRUE (p->addDrumPart());
    for (int i = 0; i < 3; ++i)
        part (*p, i).gainDb = -20.0f;
    p->setPlaying (true);
    FakeAudioThread audio (*p);
    // Waits until blocks are being rendered, so that the edits really overlap with the audio
    // thread.
    audio.waitForBlocks (20);

    PartRules rules;
    for (int round = 0; round < 200; ++round)
    {
        // Every value stays within its limits, so clamping cannot hide a lost write. Scale and
        // rhythm values change from round to round, and round % 2 alternates between the two
        // pitched parts.
        rules.scale.fill (round % 101);
        rules.nextNote.fill (50);
        rules.harmony.fill (50);
        rules.rhythm.fill ((round * 7) % 101);
        rules.scaleIsDefault = false;
        ASSERT_TRUE (p->setPartRules (round % 2, rules));
        p->setPartDrumSettings (2, 1 + round % 32, round % 6, (float) (round % 10) / 10.0f, 1 + round % 2);
        if (round % 10 == 9)
            audio.waitForBlocks (1); // blocks run between the changes however busy the machine is
    }
    audio.waitForBlocks (20);
    // The thread is joined before the parts are read, since these reads do not suspend processing.
    audio.join();

    // The last round, 199, is odd and so wrote to part index 1: 1393 % 101 is 80. The drum part
    // ends with 1 + 7 = 8 steps.
    EXPECT_EQ (part (*p, 1).rhythmRule[0], (199 * 7) % 101);
    EXPECT_EQ (part (*p, 2).drumSteps, 1 + 199 % 32);
    EXPECT_GT (audio.blocks.load(), 40);
}

// New drum lanes replace the part's whole set while a block thread plays it: the thread hears the
// new keys and never a half-moved vector; a part number out of range drops the lanes unused, and
// the number of lanes is not limited.
TEST (PartListOperations, DrumLanesAreSwappedWhileABlockThreadPlays)
{
    auto p = withParts (1);
    ASSERT_TRUE (p->addDrumPart());
    const auto channel = part (*p, 1).midiChannel;
    const auto lanesOn = [] (std::initializer_list<int> keys, size_t extra = 0)
    {
        std::vector<DrumLane> lanes;
        for (auto key : keys)
        {
            DrumLane lane;
            lane.key = key;
            // Each step gets a velocity, so a lane made from a key sounds throughout the pattern;
            // the extra lanes keep their default contents.
            lane.velocities.fill (100);
            lanes.push_back (lane);
        }
        for (size_t i = 0; i < extra; ++i)
            lanes.push_back (DrumLane {});
        return lanes;
    };

    // The counters are atomic because the block thread adds to them while the test clears and
    // reads them. They are declared before the thread object, so they outlive its callback.
    std::array<std::atomic<int>, 128> heard {};
    p->setPlaying (true);
    FakeAudioThread audio (*p, 512, [&] (const juce::MidiBuffer& midi)
    {
        // Only note-ons on the drum part's channel count, so the notes of the first part cannot
        // disturb the result.
        for (const auto m : midi)
            if (m.getMessage().isNoteOn() && m.getMessage().getChannel() == channel)
                ++heard[(size_t) m.getMessage().getNoteNumber()];
    });

    const auto hearsOnly = [&] (int key)
    {
        // Counting restarts after the lanes were swapped, so any note on an old key from here on
        // is a failure. An empty string means success; otherwise the text names the wrong or
        // missing key.
        for (auto& h : heard)
            h = 0;
        audio.waitForBlocks (400);
        for (int k = 0; k < 128; ++k)
            if (k != key && heard[(size_t) k] > 0)
                return "also heard key " + std::to_string (k);
        return heard[(size_t) key] > 0 ? std::string() : "never heard key " + std::to_string (key);
    };

    p->setPartDrumLanes (1, lanesOn ({ 40 }));
    EXPECT_EQ (hearsOnly (40), "");
    p->setPartDrumLanes (1, lanesOn ({ 42 }));
    EXPECT_EQ (hearsOnly (42), "");

    // Index 5 is past the two parts and -1 lies before them: key 42 must go on sounding alone, and
    // key 44 must not be heard.
    p->setPartDrumLanes (5, lanesOn ({ 44 }));
    p->setPartDrumLanes (-1, lanesOn ({ 44 }));
    EXPECT_EQ (hearsOnly (42), "") << "lanes for no such part";
    ASSERT_EQ (part (*p, 1).drumLanes.size(), 1u);

    // One keyed lane plus 199 default ones makes 200.
    p->setPartDrumLanes (1, lanesOn ({ 45 }, 199));
    audio.waitForBlocks (20);
    audio.join();
    EXPECT_EQ (part (*p, 1).drumLanes.size(), 200u);
    EXPECT_EQ (part (*p, 1).drumLanes[0].key, 45);
    EXPECT_FALSE (p->isSuspended());
}

// A reload of the parts' instruments reads every MIDI part's file again; a part whose file has gone
// since keeps the notes it plays instead of falling silent, and the report says why the file was
// not read again.
TEST (PartListOperations, AMidiPartKeepsItsNotesWhenItsFileIsGoneAtAReload)
{
    TestSupport::TempFolder temp;
    const auto midi = temp / "riff.mid";
    // The fixture is copied because the test deletes the file later.
    ASSERT_TRUE (juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/e_major_scale.mid").copyFileTo (midi));

    auto p = withParts (3);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        part (*p, 2).kind = PartKind::Midi;
        part (*p, 2).importedMidi = midi;
    }
    p->reloadPartInstruments();
    const auto notes = p->getEngine().transposedPartNotes (2, 0, 0);
    // Without this check, two empty note lists would compare equal below and the test would pass
    // with nothing kept.
    ASSERT_FALSE (notes.empty());

    ASSERT_TRUE (midi.deleteFile());
    // This second reload finds no file, so the notes must be those of the first reload, and the
    // report must give the full path of the missing file.
    p->reloadPartInstruments();
    EXPECT_EQ (p->getEngine().transposedPartNotes (2, 0, 0), notes);
    EXPECT_TRUE (p->getTemplateSession().getMissingInstrumentReport().joinIntoString ("\n").contains (midi.getFullPathName()));
}
