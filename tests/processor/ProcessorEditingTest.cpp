/*
 * Drives whole processors, without an audio device, through edits from parameters, setters, the
 * engine and the host, then compares the template with its committed form. commitEdit() sets that
 * form, so the modified checks go in the order commit, edit, ask. Further tests follow edits into
 * what is derived from them: the report of missing files, an instrument rebuilt after a note
 * collision, a snapshot started from the first state, and part colours. The drum lane test needs
 * no processor and calls its functions directly.
 */
#include "ProcessorTestSupport.h"

#include "library/AutoMapper.h"
#include "processor/DrumLanes.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ProcessorTest;

TEST (ProcessorEditing, TemplateCountsAsModifiedAgainstItsSavedForm)
{
    {
        // A fresh instance has nothing to save until something changes.
        VeskSamplerAudioProcessor fresh;
        EXPECT_FALSE (fresh.isTemplateModified());
        EXPECT_EQ (fresh.getTemplateDisplayName(), "Untitled");
    }

    auto p = withParts (2);
    EXPECT_TRUE (p->isTemplateModified()); // parts added since the start, nothing saved yet

    p->commitEdit();
    EXPECT_FALSE (p->isTemplateModified());

    // A parameter move reaches the part and counts as a change once the template is read.
    setPlain (*p, ParamIds::pitchRangeHigh, 70);
    // No block runs in this test, so the copy from parameters to the engine that a block would
    // make is asked for directly.
    p->applyParametersToEngine();
    EXPECT_TRUE (p->isTemplateModified());
    p->commitEdit();
    EXPECT_FALSE (p->isTemplateModified());

    // A difference in the last digits of a number is no change.
    part (*p, 1).attack += 1.0e-9f;
    EXPECT_FALSE (p->isTemplateModified());
    // This write goes straight to the part, past parameters and setters, and isTemplateModified()
    // still has to see it.
    part (*p, 1).attack = 2.5f;
    EXPECT_TRUE (p->isTemplateModified());
}

// The title's question, asked four times a second, compares only when something was reported
// changed: every kind of edit is reported, so each shows at the first call after it, and an undo
// back to the saved form shows as unmodified again.
TEST (ProcessorEditing, PolledModifiedSeesEveryKindOfEditAtOnce)
{
    // The play head is passed to each edit because the host's meter can change only through it;
    // the other edits ignore it.
    struct Case
    {
        const char* what;
        std::function<void (VeskSamplerAudioProcessor&, ScriptedPlayHead&)> edit;
    };
    // The transport is never started here, so this is a stopped block: it carries parameter and
    // host changes into the engine without advancing the music.
    const auto block = [] (VeskSamplerAudioProcessor& p)
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        p.processBlock (audio, midi);
    };
    const Case cases[] = {
        { "a part's parameter, copied by a stopped block", [&] (auto& p, auto&) { setPlain (p, ParamIds::partGain, -7.0f); block (p); } },
        { "a part's name", [] (auto& p, auto&) { p.setPartName (1, "Lead"); } },
        { "an edit in the edit scope", [] (auto& p, auto&) { p.setTemplateMoods ({ "Calm" }); } },
        { "the template's gain", [] (auto& p, auto&) { p.setTemplateGainDb (-3.0f); } },
        { "a part's mute", [] (auto& p, auto&) { p.getEngine().partMuted[1] = true; } },
        { "a channel's instrument", [] (auto& p, auto&) { p.getTemplateSession().setChannelInstrumentPath (2, "/nowhere/B.json"); } },
        { "the host's meter", [&] (auto& p, auto& head) { head.set (100.0, 0.0, false, std::nullopt, 3, 4); p.setPlayHead (&head); block (p); } },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case keeps one edit from hiding behind the change an earlier
        // one left.
        auto p = withParts (2);
        p->prepareToPlay (48000.0, 512);
        ScriptedPlayHead head;
        // Run before the commit, so that whatever a first block copies into the engine belongs to
        // the saved form and is not taken for the edit.
        block (*p);
        p->commitEdit();
        // Repeated polls settle the answer at unmodified, so the edit below must itself cause the
        // next comparison.
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE (p->pollTemplateModified()) << c.what;

        c.edit (*p, head);
        // The poll is asked first: it has to find the change alone, without help from the full
        // comparison on the next line.
        EXPECT_TRUE (p->pollTemplateModified()) << c.what;
        EXPECT_TRUE (p->isTemplateModified()) << c.what;
        // The head is declared after the processor and is destroyed before it, so the pointer must
        // be dropped while both still exist.
        p->setPlayHead (nullptr);
    }

    auto p = withParts (2);
    p->commitEdit();
    EXPECT_FALSE (p->pollTemplateModified());
    const auto before = part (*p, 0).name;
    p->setPartName (0, "Bass");
    // The first function undoes and the second redoes. The rename is already in place when it is
    // recorded, and the old name was copied beforehand, so undo() can bring back the committed
    // form.
    p->getUndoHistory().perform ("Rename", [&] { p->setPartName (0, before); }, [&] { p->setPartName (0, "Bass"); });
    EXPECT_TRUE (p->pollTemplateModified());
    ASSERT_TRUE (p->getUndoHistory().undo());
    EXPECT_FALSE (p->pollTemplateModified());
}

TEST (ProcessorEditing, SetKeyWritesBothParametersInsideTheEditScope)
{
    auto p = withParts (1);
    p->setKey (7, 1);
    EXPECT_EQ (plain (*p, ParamIds::keyRoot), 7.0f);
    EXPECT_EQ (plain (*p, ParamIds::keyMode), 1.0f);
    // Processing must not stay suspended once setKey() has returned.
    EXPECT_FALSE (p->isSuspended());
    // The key has to be in the parameters too: a value set in the engine alone would be
    // overwritten when they are next applied.
    p->applyParametersToEngine();
    EXPECT_EQ (p->getEngine().tmpl->key, 7);
    EXPECT_EQ (p->getEngine().tmpl->mode, 1);
}

// A template opens even when files its parts name are gone; each one is listed, so that the user
// learns why a part stays silent.
TEST (ProcessorEditing, OpeningATemplateListsMissingInstrumentsAndMidiFiles)
{
    TestSupport::TempFolder scratch;
    GenerativeTemplate t;
    t.name = "Gone";
    GenerativePart melody, loop;
    melody.name = "Melody";
    melody.instrument = scratch / "gone.vin";
    melody.midiChannel = 1;
    loop.name = "Loop";
    loop.kind = PartKind::Midi;
    loop.importedMidi = scratch / "gone.mid";
    loop.midiChannel = 2;
    t.parts = { melody, loop };
    juce::String error;
    const auto file = scratch / "Gone.vtp";
    ASSERT_TRUE (t.saveToFile (file, error)) << error;

    VeskSamplerAudioProcessor p;
    ASSERT_TRUE (p.openTemplateFile (file, error, false)) << error;
    // One line for each part with a missing file, in the parts' order. An instrument is given by
    // its path alone, a MIDI file with a text before its path.
    EXPECT_EQ (p.getTemplateSession().getMissingInstrumentReport().joinIntoString ("\n"),
               "Melody: " + (scratch / "gone.vin").getFullPathName()
                   + "\nLoop: MIDI file not found: " + (scratch / "gone.mid").getFullPathName());
}

// The processor gives its sampler the Auto-Mapper's rules: a file placed on a note another file
// holds settles the collision, and the channel's instrument is rebuilt from what stays placed.
TEST (ProcessorEditing, TheAutoMappedInstrumentFollowsTheMappersRules)
{
    TestSupport::TempFolder scratch;
    // The two files start apart, on notes 60 and 62, so the only collision is the one made below
    // by moving the second onto 60.
    std::vector<AutoMapper::FileResult> results (2);
    for (int i = 0; i < 2; ++i)
    {
        results[(size_t) i].file = scratch / ("take" + juce::String (i) + ".wav");
        results[(size_t) i].placedNote = results[(size_t) i].autoNote = 60 + 2 * i;
        results[(size_t) i].status = results[(size_t) i].autoStatus = 3;
    }

    VeskSamplerAudioProcessor p;
    auto& sampler = p.getSampler();
    ASSERT_TRUE (sampler.installAutoMapped (1, AutoMapper::buildInstrument ("Folder", results), results));
    ASSERT_TRUE (sampler.placeFileResult (1, 60));

    const auto& settled = sampler.getFileResults();
    // The sum leaves open which file wins: the winner holds 60 and the loser -1, giving 59. Had
    // both stayed on 60 it would be 120.
    EXPECT_EQ (settled[0].placedNote + settled[1].placedNote, 59) << "one of the two leaves the keyboard";
    EXPECT_EQ (settled[0].status == 6 || settled[1].status == 6, true);
    ASSERT_NE (sampler.getAutoMapped(), nullptr);
    EXPECT_EQ (sampler.getAutoMapped()->zones.size(), 1u);
}

// A snapshot is a copy of the live template with the first state's values laid over it, together
// with the instrument paths and mutes kept outside the template.
TEST (ProcessorEditing, SnapshotTakesTheStartingPointOfTheFirstState)
{
    auto p = withParts (2);
    p->getTemplateSession().setChannelInstrumentPath (2, "/instruments/Keys.vin");
    p->getEngine().partMuted[0] = true;

    TemplateState state;
    state.name = "Calm";
    state.key = 4;
    state.mode = 1;
    state.tempoBpm = 80.0f;
    state.parts.resize (2);
    state.parts[0].volumeDb = -3.0f;
    state.parts[1].muted = true;
    state.parts[1].values["restProbability"] = 0.25;
    p->getEngine().tmpl->states.push_back (state);
    const auto liveKey = p->getEngine().tmpl->key;

    const auto snapshot = p->snapshotTemplate();
    EXPECT_EQ (snapshot.key, 4);
    EXPECT_EQ (snapshot.mode, 1);
    EXPECT_EQ (snapshot.tempoBpm, 80.0);
    // This mute comes from the engine's partMuted, as the state does not mute part 0.
    EXPECT_TRUE (snapshot.parts[0].muted);
    EXPECT_EQ (snapshot.parts[0].gainDb, -3.0f);
    // A part muted by the state starts at -100 dB in the snapshot.
    EXPECT_EQ (snapshot.parts[1].gainDb, -100.0f);
    EXPECT_EQ (snapshot.parts[1].restProbability, 0.25);
    // Channel 2 belongs to the part at index 1, as channels count from 1.
    EXPECT_EQ (snapshot.parts[1].instrument.getFullPathName(), "/instruments/Keys.vin");
    EXPECT_EQ (snapshot.parts[0].instrument, juce::File());
    EXPECT_EQ (snapshot.parts[0].scaleRule, defaultScaleRule (1)); // follows the state's mode
    EXPECT_EQ (p->getEngine().tmpl->key, liveKey); // the live template is untouched
}

TEST (ProcessorEditing, PartColours)
{
    auto p = withParts (0);
    // An index below zero still yields a colour.
    EXPECT_EQ (p->getPartColour (-3).getARGB(), 0xff5cb85cu);
    EXPECT_EQ (p->getPartColour (3).getARGB(), 0xff3f6faeu);

    const auto fifth = p->getPartColour (4);
    for (int fixed = 0; fixed < 4; ++fixed)
    {
        // Hue is a circle from 0 to 1, so the shorter way round counts: hues 0.95 and 0.05 differ
        // by 0.9 but lie 0.1 apart. The least distance allowed is a twelfth of the circle, 30
        // degrees, less a small tolerance.
        const auto d = std::abs (fifth.getHue() - p->getPartColour (fixed).getHue());
        EXPECT_GE (std::min (d, 1.0f - d), 1.0f / 12.0f - 1.0e-3f);
    }
    EXPECT_EQ (p->getPartColour (4), fifth); // stable for the processor's life
    // Index 9 is first asked for here, with 5 to 8 skipped, so colours need not be requested in
    // order.
    EXPECT_EQ (p->getPartColour (9), p->getPartColour (9));
}

TEST (DrumLanes, NewKitKeepsTheLanesItStillHas)
{
    DrumLane snare;
    snare.key = 38;
    snare.velocities[0] = 90;
    DrumLane kick;
    kick.key = 36;
    kick.volume = 0.5f;
    DrumLane tom;
    tom.key = 45;

    // Lanes are matched by key, not by position: 36 and 38 keep their settings, 42 is new and 45
    // is dropped. The result runs 36, 38, 42, which is neither the old lanes' order nor that of
    // the keys passed in.
    const auto lanes = buildDrumLanes ({ snare, kick, tom }, { 36, 42, 38 });
    ASSERT_EQ (lanes.size(), 3u);
    EXPECT_EQ (lanes[0], kick);
    EXPECT_EQ (lanes[1], snare);
    EXPECT_EQ (lanes[2].key, 42);
    // Equal to a default lane with only its key set, so nothing of the dropped tom has carried
    // over.
    DrumLane fresh;
    fresh.key = 42;
    EXPECT_EQ (lanes[2], fresh);

    // Volumes are compared with a tolerance: 1.00004 still counts as the new lane's untouched
    // volume, 1.0002 does not.
    struct Case { float volume; bool equal; };
    for (const auto c : { Case { 1.00004f, true }, Case { 1.0002f, false } })
    {
        auto other = lanes;
        other[2].volume = c.volume;
        EXPECT_EQ (drumLanesEqual (lanes, other), c.equal) << c.volume;
    }
    auto shorter = lanes;
    shorter.pop_back();
    EXPECT_FALSE (drumLanesEqual (lanes, shorter));
    // One changed velocity in one lane is enough to make the sets differ.
    auto moved = lanes;
    moved[1].velocities[3] = 1;
    EXPECT_FALSE (drumLanesEqual (lanes, moved));
}
