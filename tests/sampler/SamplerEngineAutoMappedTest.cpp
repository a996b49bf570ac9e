// The auto-mapped instrument under review: edits rewrite the zones of existing sounds instead of
// decoding again, transposition keeps its limits, and renames reach the channel.

#include "SamplerTestSupport.h"
#include "library/AutoMapper.h"
#include "sampler/SamplerEngine.h"

#include <gtest/gtest.h>

namespace
{
using namespace SamplerTestSupport;

// Gives each test an engine that already holds a four-take auto-mapped instrument. Tests then edit
// through the engine and look at two views that must agree: the file results (where each take is
// placed and why) and the zones of the sounds in the synth.
class AutoMappedFixture : public ::testing::Test
{
protected:
    static constexpr int channel = 4;

    // Declared before the engine, so it is destroyed after it and the folder outlasts the sounds
    // made from its files.
    ScratchFolder scratch { "vesk-engine-automapped" };
    SamplerEngine engine;

    // Four takes of a folder: name notes 48, 55, 62, 69; the detected pitch of the second
    // differs from its name, the third has none.
    std::vector<AutoMapper::FileResult> results()
    {
        const int nameNotes[] { 48, 55, 62, 69 };
        const int detected[] { 48, 56, -1, 69 };
        std::vector<AutoMapper::FileResult> list;

        for (int i = 0; i < 4; ++i)
        {
            AutoMapper::FileResult r;
            r.file = scratch.file ("take" + String (i) + ".wav");

            // SetUp may run more than once in a test; the takes are then reused instead of made
            // again.
            if (! r.file.existsAsFile())
                soxSynth (r.file, { "-r", "44100", "-b", "16", "-c", "1" }, { "0.05", "sine", String (200 + 100 * i) });

            r.nameNote = nameNotes[i];
            r.detectedNote = detected[i];
            // Every take starts on the note from its name, whatever pitch was detected.
            r.placedNote = r.autoNote = nameNotes[i];
            // 0 when the detected note agrees with the name, 2 when it differs, 3 when there is
            // none: the takes get 0, 2, 3, 0.
            r.status = r.autoStatus = detected[i] == nameNotes[i] ? 0 : (detected[i] == -1 ? 3 : 2);
            list.push_back (r);
        }

        return list;
    }

    void SetUp() override
    {
        // The rules go in before the instrument, so they are in place for each later edit.
        engine.setAutoMappingRules (AutoMapper::rules());
        auto list = results();
        auto instrument = AutoMapper::buildInstrument ("Folder", list);
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on an
        // installed instrument.
        ASSERT_NE (instrument, nullptr);
        ASSERT_TRUE (engine.installAutoMapped (channel, std::move (instrument), list));
    }

    int soundsOnChannel() const
    {
        auto count = 0;
        // getSynth() isn't const; the cast is only for counting and nothing is changed through it.
        auto& synth = const_cast<SamplerEngine&> (engine).getSynth();

        // The synth keeps the sounds of all channels in one list, so each lookup has to filter by
        // channel.
        for (int i = 0; i < synth.getNumSoundsInList(); ++i)
            if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel)
                ++count;

        return count;
    }

    // The base name of the file of the channel's sound that answers the note, or empty.
    String fileAnswering (int note)
    {
        auto& synth = engine.getSynth();

        for (int i = 0; i < synth.getNumSoundsInList(); ++i)
            if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel && s->zone.answersNote (note))
                return s->zone.sampleFile.getFileNameWithoutExtension();

        return {};
    }

    // Borrowed from the sound of that take, or null when the take has none. An edit can remove the
    // sound, so ask again after each one instead of keeping the pointer.
    const Zone* soundZoneOf (int take)
    {
        auto& synth = engine.getSynth();

        for (int i = 0; i < synth.getNumSoundsInList(); ++i)
            if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel
                                                      && s->zone.sampleFile == scratch.file ("take" + String (take) + ".wav"))
                return &s->zone;

        return nullptr;
    }
};

TEST_F (AutoMappedFixture, MovingAFileRebuildsWithoutDecoding)
{
    ASSERT_EQ (soundsOnChannel(), 4);
    EXPECT_EQ (engine.getChannelName (channel), "Folder");
    // Take 0 has the lowest root, 48, and so also answers the keys below it.
    EXPECT_EQ (fileAnswering (40), "take0");

    // The counters are static and already include the four decodes of SetUp. From here on they add
    // up across all the edits in this test.
    SamplerSound::resetLoadStats();
    ASSERT_TRUE (engine.placeFileResult (0, 100));
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 0);
    EXPECT_EQ (soundsOnChannel(), 4);

    // Take 0 now sits at the top: it answers 100 and the keys above the old top take.
    ASSERT_NE (soundZoneOf (0), nullptr);
    EXPECT_EQ (soundZoneOf (0)->rootNote, 100);
    EXPECT_EQ (fileAnswering (120), "take0");
    // With take 0 gone to the top, take 1 is the lowest and takes over the bottom keys.
    EXPECT_EQ (fileAnswering (10), "take1");
    // 1 marks a take placed away from its automatic note.
    EXPECT_EQ (engine.getFileResults()[0].status, 1);
    EXPECT_TRUE (engine.getFileResults()[0].placedByUser);

    // Off the keyboard: the sound goes; back on: exactly that file is decoded again.
    ASSERT_TRUE (engine.placeFileResult (1, -1));
    // Note -1 means unplaced: the result stays in the list, with status 5, but loses its sound.
    EXPECT_EQ (soundsOnChannel(), 3);
    EXPECT_EQ (soundZoneOf (1), nullptr);
    EXPECT_EQ (engine.getFileResults()[1].status, 5);

    ASSERT_TRUE (engine.placeFileResult (1, 55));
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 1);
    EXPECT_EQ (soundsOnChannel(), 4);
    // 55 is this take's automatic note, so its automatic status, 2, comes back instead of 1.
    EXPECT_EQ (engine.getFileResults()[1].status, 2);
}

TEST_F (AutoMappedFixture, CollisionsUnplaceTheLoserUntilTheWinnerMovesAway)
{
    // Take 2 put on take 3's note: the user's placement wins.
    ASSERT_TRUE (engine.placeFileResult (2, 69));
    // 6 marks a take that lost its note to another one. It is unplaced as well and so has no
    // sound.
    EXPECT_EQ (engine.getFileResults()[3].status, 6);
    EXPECT_EQ (engine.getFileResults()[3].placedNote, -1);
    EXPECT_EQ (soundsOnChannel(), 3);
    EXPECT_EQ (soundZoneOf (3), nullptr);

    ASSERT_TRUE (engine.placeFileResult (2, 80));
    // The loser is not moved by hand: once 69 is free, resolving the placements again gives it
    // back its note and its original status.
    EXPECT_EQ (engine.getFileResults()[3].placedNote, 69);
    EXPECT_EQ (engine.getFileResults()[3].status, 0);
    EXPECT_EQ (soundsOnChannel(), 4);

    // Whole-folder switches leave the user's placements alone.
    ASSERT_TRUE (engine.useDetectedNotesForAll());
    // The detected note of take 1 is 56 against 55 from its name, so the switch moves it and the
    // status becomes 1.
    EXPECT_EQ (engine.getFileResults()[1].placedNote, 56);
    EXPECT_EQ (engine.getFileResults()[1].status, 1);
    EXPECT_EQ (engine.getFileResults()[2].placedNote, 80);
    ASSERT_TRUE (engine.useNameNotesForAll());
    EXPECT_EQ (engine.getFileResults()[1].placedNote, 55);
    EXPECT_EQ (engine.getFileResults()[2].placedNote, 80);
    ASSERT_NE (soundZoneOf (1), nullptr);
    EXPECT_EQ (soundZoneOf (1)->rootNote, 55);
}

TEST_F (AutoMappedFixture, TransposeKeepsItsLimitsAndSurvivesRebuilds)
{
    String error;
    ASSERT_TRUE (engine.transposeAutoMapped (2, error)) << error;
    // 48 + 2 = 50. The bottom edge of the lowest zone stays at 0, so no keys fall silent below it.
    EXPECT_EQ (soundZoneOf (0)->rootNote, 50);
    EXPECT_EQ (soundZoneOf (0)->loNote, 0);

    // Index -1 names no file, so the placements stay as they are and the zones are rebuilt from
    // them. The shift must be applied again exactly once: 48 still gives 50, not 52.
    ASSERT_TRUE (engine.placeFileResult (-1, 0));   // no move: resolve and rebuild only
    EXPECT_EQ (engine.getAutoMappedTranspose(), 2);
    EXPECT_EQ (soundZoneOf (0)->rootNote, 50);
    EXPECT_EQ (soundZoneOf (3)->rootNote, 71);
    EXPECT_EQ (engine.getAutoMapped()->zones[3].rootNote, 71);

    // Placed notes get the shift too, clamped to the keyboard: 125 + 2 plays at 127.
    ASSERT_TRUE (engine.placeFileResult (3, 125));
    EXPECT_EQ (engine.getAutoMapped()->zones[3].rootNote, 127);
    ASSERT_TRUE (engine.placeFileResult (0, 1));
    EXPECT_EQ (engine.getAutoMapped()->zones[0].rootNote, 3);

    struct Case
    {
        int semitones;
        bool ok;
    };

    // The roots now run from 3 to 127. Up 1 would reach 128 and down 4 would reach -1, so both are
    // refused; down 3 just fits at 0. The order matters, since the last case really moves the
    // zones.
    for (const auto& c : { Case { 1, false }, Case { -4, false }, Case { -3, true } })
    {
        SCOPED_TRACE (c.semitones);
        const auto before = engine.getAutoMappedTranspose();
        EXPECT_EQ (engine.transposeAutoMapped (c.semitones, error), c.ok);
        // The string still holds the previous refusal when the last case runs, so success has to
        // empty it.
        EXPECT_EQ (error, c.ok ? "" : "Can't shift further - a sample would go out of MIDI range.");
        // A refused shift leaves the total untouched, while an accepted one adds to it: 2 - 3 =
        // -1.
        EXPECT_EQ (engine.getAutoMappedTranspose(), before + (c.ok ? c.semitones : 0));
    }

    EXPECT_EQ (soundZoneOf (0)->rootNote, 0);

    engine.clearAutoMapped();
    EXPECT_FALSE (engine.transposeAutoMapped (1, error));
    EXPECT_EQ (error, "No auto-mapped instrument to transpose.");
}

TEST_F (AutoMappedFixture, RenameAboutClearAndOtherInstallsEndTheReview)
{
    engine.renameAutoMapped ("Strings");
    engine.setAutoMappedAbout ("Bowed");
    EXPECT_EQ (engine.getChannelName (channel), "Strings");
    EXPECT_EQ (engine.getChannelAbout (channel), "Bowed");
    // Forces a rebuild after the rename; the new name must not fall back to "Folder".
    ASSERT_TRUE (engine.useNameNotesForAll());
    EXPECT_EQ (engine.getAutoMapped()->name, "Strings");

    // Remapping carries the review to the new channel.
    int mapping[17];
    // Starts with every channel mapped to itself, then swaps two, so no two channels land on the
    // same one. Seventeen entries let the channel number serve as the index.
    for (int c = 0; c < 17; ++c)
        mapping[c] = c;
    mapping[channel] = 7;
    mapping[7] = channel;
    engine.remapChannels (mapping);
    EXPECT_EQ (engine.getAutoMappedChannel(), 7);
    EXPECT_EQ (engine.getChannelName (7), "Strings");

    engine.clearChannel (7);
    EXPECT_TRUE (engine.getFileResults().empty());
    EXPECT_EQ (engine.getAutoMapped(), nullptr) << "clearing its channel forgets the instrument under review";
    // With nothing under review, rebuilding and placing report false.
    EXPECT_FALSE (engine.rebuildAutoMapped());
    EXPECT_FALSE (engine.placeFileResult (0, 60));

    engine.clearAutoMapped();
    EXPECT_EQ (engine.getAutoMapped(), nullptr);
    // Clearing forgets the instrument but not the channel number it last had.
    EXPECT_EQ (engine.getAutoMappedChannel(), 7);
    EXPECT_FALSE (engine.hasChannelInstrument (7));
}
// Only what happens to the import's own channel ends the review.
TEST_F (AutoMappedFixture, ClearingOrLoadingItsChannelForgetsTheInstrumentOthersDoNot)
{
    struct Case { const char* name; std::function<void (SamplerEngine&)> act; bool forgotten; };
    const auto wav = scratch.file ("other.wav");
    soxSynth (wav, { "-r", "44100", "-b", "16", "-c", "1" }, { "0.05", "sine", "440" });
    // Installs a one-zone instrument on the given channel, as an ordinary load would. The file is
    // captured by value, and a new instrument is made on each call because installing takes
    // ownership.
    auto instrumentOn = [wav] (SamplerEngine& e, int c)
    {
        auto other = std::make_unique<Instrument>();
        other->name = "Other";
        Zone zone;
        zone.sampleFile = wav;
        other->zones.push_back (zone);
        return e.installInstrument (c, std::move (other));
    };
    const Case cases[] {
        { "clear another channel", [] (SamplerEngine& e) { e.clearChannel (channel + 1); }, false },
        { "load another channel", [&] (SamplerEngine& e) { EXPECT_TRUE (instrumentOn (e, channel + 1)); }, false },
        { "clear its channel", [] (SamplerEngine& e) { e.clearChannel (channel); }, true },
        { "load its channel", [&] (SamplerEngine& e) { EXPECT_TRUE (instrumentOn (e, channel)); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Installs the takes again, because an earlier case may have ended the review or left its
        // own sounds behind. Installing also sets the transposition back to 0, which is why each
        // case expects exactly 1 after its single shift.
        SetUp();
        String error;
        ASSERT_TRUE (engine.transposeAutoMapped (1, error)) << error;
        c.act (engine);
        EXPECT_EQ (engine.getAutoMapped() == nullptr, c.forgotten);
        EXPECT_EQ (engine.getFileResults().empty(), c.forgotten);
        // Read before the next line, whose call shifts once more when the instrument is still
        // there.
        EXPECT_EQ (engine.getAutoMappedTranspose(), c.forgotten ? 0 : 1);
        EXPECT_EQ (engine.transposeAutoMapped (1, error), ! c.forgotten);
        if (c.forgotten)
            EXPECT_EQ (error, "No auto-mapped instrument to transpose.");
    }
}
} // namespace
