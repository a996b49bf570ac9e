#include "ProcessorTestSupport.h"

#include "engine/TemplateContainer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTest;

TEST (PartSync, SelectedPartIndexAndChannel)
{
    struct Case { int parts; float selected; int index; int channel; };
    const Case cases[] = { { 0, 1, 0, 1 }, { 0, 9, 0, 1 }, { 3, 9, 2, 3 }, { 3, 2, 1, 2 }, { 3, 1, 0, 1 }, { 15, 15, 14, 15 } };
    for (const auto& c : cases)
    {
        auto p = withParts (c.parts);
        setPlain (*p, ParamIds::selectedPart, c.selected);
        EXPECT_EQ (p->getSelectedPartIndex(), c.index) << c.parts << " parts, selected " << c.selected;
        EXPECT_EQ (p->getSelectedPartChannel(), c.channel) << c.parts << " parts, selected " << c.selected;
    }
}

TEST (PartSync, PushShowsChoicesAtTheNearestItemWithTiesToTheLower)
{
    struct Case { float multiplier; float chordRate; float lookAhead; int clockIndex; int chordIndex; int lookAheadIndex; };
    const Case cases[] = {
        { 3.0f, 0.375f, 3.0f, 3, 0, 1 },   // ties go to the smaller item
        { 1.0f, 1.5f, 6.0f, 2, 2, 2 },
        { 0.25f, 4.0f, 8.0f, 0, 4, 3 },
        { 10.0f, 0.1f, 0.5f, 4, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto p = withParts (2);
        auto& pt = part (*p, 1);
        pt.tempoMultiplier = c.multiplier;
        pt.chordRate = c.chordRate;
        pt.lookAheadMeasures = c.lookAhead;
        p->selectPart (1);
        EXPECT_EQ ((int) plain (*p, ParamIds::clockDiv), c.clockIndex) << c.multiplier;
        EXPECT_EQ ((int) plain (*p, ParamIds::chordRate), c.chordIndex) << c.chordRate;
        EXPECT_EQ ((int) plain (*p, ParamIds::lookAheadMeasures), c.lookAheadIndex) << c.lookAhead;
    }
}

TEST (PartSync, ParametersReachTheSelectedPartOnly)
{
    auto p = withParts (3);
    p->selectPart (1);
    setPlain (*p, ParamIds::pitchRangeLow, 40);
    setPlain (*p, ParamIds::clockDiv, 4);
    setPlain (*p, ParamIds::chordRate, 0);
    setPlain (*p, ParamIds::randomizeRunNoteLength, 1);
    setPlain (*p, ParamIds::partGain, -12.0f);
    p->applyParametersToEngine();

    const auto& pt = part (*p, 1);
    EXPECT_EQ (pt.pitchRangeLow, 40);
    EXPECT_EQ (pt.tempoMultiplier, 4.0f);
    EXPECT_EQ (pt.chordRate, 0.25f);
    EXPECT_TRUE (pt.randomizeRunNoteLength);
    EXPECT_FLOAT_EQ (pt.gainDb, -12.0f);
    EXPECT_NE (part (*p, 0).pitchRangeLow, 40);
    EXPECT_NE (part (*p, 2).pitchRangeLow, 40);
}

TEST (PartSync, PauseTargetAndWatchPartRules)
{
    struct Case { float shown; int stored; };
    // Part 2 of 3 is selected (index 1): itself and parts beyond the list store "none".
    const Case cases[] = { { 0, -1 }, { 1, 0 }, { 2, -1 }, { 3, 2 }, { 4, -1 }, { 16, -1 } };
    for (const auto& c : cases)
    {
        auto p = withParts (3);
        p->selectPart (1);
        setPlain (*p, ParamIds::pauseTargetPart, c.shown);
        p->applyParametersToEngine();
        EXPECT_EQ (part (*p, 1).pauseTargetPart, c.stored) << c.shown;
    }

    auto p = withParts (2);
    part (*p, 1).pauseTargetPart = -1;
    part (*p, 1).lookAheadWatchPart = -1;
    p->selectPart (1);
    EXPECT_EQ (plain (*p, ParamIds::pauseTargetPart), 0.0f); // "None"
    EXPECT_EQ (plain (*p, ParamIds::lookAheadWatchPart), 0.0f);

    // Look-ahead on with a chance, watching part 1; a chance of 0 switches it off again.
    setPlain (*p, ParamIds::lookAheadProbability, 0.5f);
    setPlain (*p, ParamIds::lookAheadWatchPart, 0);
    p->applyParametersToEngine();
    EXPECT_TRUE (part (*p, 1).lookAheadEnabled);
    EXPECT_EQ (part (*p, 1).lookAheadWatchPart, 0);
    setPlain (*p, ParamIds::lookAheadProbability, 0.0f);
    p->applyParametersToEngine();
    EXPECT_FALSE (part (*p, 1).lookAheadEnabled);
}

TEST (PartSync, MasterEffectsModeReroutesTheEffectParameters)
{
    auto p = withParts (2);
    auto& t = *p->getEngine().tmpl;
    t.masterReverbMix = 0.8f;
    t.masterDelaySyncDivision = 3;
    part (*p, 0).reverbMix = 0.2f;

    p->setMasterFxEditing (true);
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::reverbMix), 0.8f);
    EXPECT_EQ (plain (*p, ParamIds::delaySyncDivision), 3.0f);
    EXPECT_TRUE (p->isPartParameter (ParamIds::reverbMix));

    setPlain (*p, ParamIds::reverbMix, 0.5f);
    setPlain (*p, ParamIds::chorusEnabled, 1.0f);
    setPlain (*p, ParamIds::reverbFreeze, 1.0f);
    p->applyParametersToEngine();
    EXPECT_FLOAT_EQ (t.masterReverbMix, 0.5f);
    EXPECT_TRUE (t.masterChorusEnabled);
    EXPECT_FLOAT_EQ (part (*p, 0).reverbMix, 0.2f);
    EXPECT_FALSE (part (*p, 0).chorusEnabled);
    EXPECT_FALSE (p->getEngine().partReverbFreeze[0]);
    EXPECT_TRUE (p->getMasterStrip().getReverb().isFreezeOn());

    p->setMasterFxEditing (false);
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::reverbMix), 0.2f);
    EXPECT_EQ (plain (*p, ParamIds::reverbFreeze), 0.0f);
    setPlain (*p, ParamIds::delayEnabled, 1.0f);
    p->applyParametersToEngine();
    EXPECT_TRUE (part (*p, 0).delayEnabled);
    EXPECT_FALSE (t.masterDelayEnabled);

    // With no parts only the master effects are shown.
    auto empty = withParts (0);
    empty->getEngine().tmpl->masterReverbRoomSize = 0.9f;
    empty->setMasterFxEditing (true);
    EXPECT_FLOAT_EQ (plain (*empty, ParamIds::reverbRoomSize), 0.9f);
}

// Showing a part and reading it back must not change it, including what the parameters cannot
// show: a lane chance while the lane is off, the arpeggio chance while arpeggio is off, and
// values between the items of a choice.
TEST (PartSync, ShowingAPartAndReadingItBackKeepsThePart)
{
    auto p = withParts (3);
    auto& pt = part (*p, 1);
    pt.automation[(size_t) AutomationTarget::Volume].chance = 0.7f; // lane off
    pt.chordArpeggiate = false;
    pt.chordArpeggiateProbability = 0.4f;
    pt.tempoMultiplier = 3.0f;
    pt.chordRate = 0.375f;
    pt.lookAheadMeasures = 3.0f;
    pt.attack = 0.0123f;
    pt.filterCutoff = 1234.5f;
    pt.glideAmount = 33.3f;
    pt.reverbRoomSize = 0.777f;
    pt.delaySyncDivision = 5;
    const auto before = *p->getEngine().tmpl;

    p->selectPart (1);
    for (int block = 0; block < 3; ++block)
        p->applyParametersToEngine();
    p->selectPart (0);
    p->selectPart (1);
    p->applyParametersToEngine();

    EXPECT_EQ (GenerativeTemplate::toJsonString (*p->getEngine().tmpl), GenerativeTemplate::toJsonString (before));
    EXPECT_TRUE (*p->getEngine().tmpl == before);
}

TEST (PartSync, HostMovingTheSelectedPartShowsThatPartWithoutCopyingIntoIt)
{
    auto p = withParts (2);
    part (*p, 1).pitchRangeLow = 30;
    part (*p, 0).pitchRangeLow = 50;
    p->selectPart (0);

    // A host thread moves it: blocks before the message thread has caught up copy nothing.
    std::thread host ([&] { setPlain (*p, ParamIds::selectedPart, 2); });
    host.join();
    p->applyParametersToEngine();
    EXPECT_EQ (part (*p, 1).pitchRangeLow, 30);
    EXPECT_EQ (part (*p, 0).pitchRangeLow, 50);

    // Moved on the message thread, the parameters show the new part at once.
    setPlain (*p, ParamIds::selectedPart, 1);
    EXPECT_EQ (plain (*p, ParamIds::pitchRangeLow), 50.0f);
    setPlain (*p, ParamIds::selectedPart, 2);
    EXPECT_EQ (plain (*p, ParamIds::pitchRangeLow), 30.0f);
}

TEST (PartSync, GlobalsAndGains)
{
    auto p = withParts (1);
    struct Case { float db; float gain; };
    const Case cases[] = { { -100.0f, 0.0f }, { -6.0f, 0.501187f }, { 0.0f, 1.0f }, { 12.0f, 3.981072f } };
    for (const auto& c : cases)
    {
        setPlain (*p, ParamIds::masterGain, c.db);
        p->applyParametersToEngine();
        EXPECT_NEAR (p->getSampler().masterGain.load(), c.gain, 1.0e-5) << c.db;
    }

    p->getEngine().tmpl->loudnessTrimDb = -6.0f;
    setPlain (*p, ParamIds::tempo, 96.0f);
    setPlain (*p, ParamIds::meter, 4.0f); // 6/8
    p->applyParametersToEngine();
    const auto& t = *p->getEngine().tmpl;
    EXPECT_NEAR (p->getSampler().templateGain.load(), 0.501187f, 1.0e-5);
    EXPECT_EQ (t.tempoBpm, 96.0);
    EXPECT_EQ (t.meterNumerator, 6);
    EXPECT_EQ (t.meterDenominator, 8);

    // The global parameters read back from a template.
    auto& live = *p->getEngine().tmpl;
    live.key = 5;
    live.mode = 1;
    live.tempoBpm = 140.0;
    live.meterNumerator = 7;
    live.meterDenominator = 4; // not in the list: 4/4
    p->syncGlobalParametersFromTemplate();
    EXPECT_EQ (plain (*p, ParamIds::keyRoot), 5.0f);
    EXPECT_EQ (plain (*p, ParamIds::keyMode), 1.0f);
    EXPECT_EQ (plain (*p, ParamIds::tempo), 140.0f);
    EXPECT_EQ (plain (*p, ParamIds::meter), 2.0f);
}

TEST (PartSync, KeyParametersAreIgnoredWhileTheScheduleOwnsTheKey)
{
    auto p = withParts (1);
    KeyScaleList schedule;
    schedule.enabled = true;
    p->setKeyScaleSchedule (schedule);
    const auto key = p->getEngine().tmpl->key;
    setPlain (*p, ParamIds::keyRoot, (float) ((key + 3) % 12));
    p->applyParametersToEngine();
    EXPECT_EQ (p->getEngine().tmpl->key, key);

    schedule.enabled = false;
    p->setKeyScaleSchedule (schedule);
    p->applyParametersToEngine();
    EXPECT_EQ (p->getEngine().tmpl->key, (key + 3) % 12);
}

TEST (PartSync, ABlockWhileTheMessageThreadHoldsThePartsStillMovesTempoAndStrips)
{
    auto p = withParts (1);
    setPlain (*p, ParamIds::pitchRangeLow, 20);
    setPlain (*p, ParamIds::tempo, 77.0f);
    setPlain (*p, ParamIds::reverbEnabled, 1.0f);
    p->applyParametersToEngine(); // the part now has its reverb on

    setPlain (*p, ParamIds::pitchRangeLow, 10);
    setPlain (*p, ParamIds::tempo, 150.0f);
    p->getEngine().tmpl->masterDelayEnabled = true;
    {
        // The message thread holds the part-sync lock; the audio thread's block runs meanwhile.
        const juce::ScopedLock lock (p->getPartSyncLock());
        std::thread audio ([&] { p->applyParametersToEngine(); });
        audio.join();
    }
    EXPECT_EQ (part (*p, 0).pitchRangeLow, 20);
    EXPECT_EQ (p->getEngine().tmpl->tempoBpm, 150.0);
    EXPECT_TRUE (p->getSampler().getStrip (1).getReverb().isEnabled());
    EXPECT_TRUE (p->getMasterStrip().getDelay().isEnabled());

    p->applyParametersToEngine();
    EXPECT_EQ (part (*p, 0).pitchRangeLow, 10);
}

TEST (PartSync, PartColours)
{
    auto p = withParts (0);
    EXPECT_EQ (p->getPartColour (-3).getARGB(), 0xff5cb85cu);
    EXPECT_EQ (p->getPartColour (3).getARGB(), 0xff3f6faeu);

    const auto fifth = p->getPartColour (4);
    for (int fixed = 0; fixed < 4; ++fixed)
    {
        const auto d = std::abs (fifth.getHue() - p->getPartColour (fixed).getHue());
        EXPECT_GE (std::min (d, 1.0f - d), 1.0f / 12.0f - 1.0e-3f);
    }
    EXPECT_EQ (p->getPartColour (4), fifth); // stable for the processor's life
    EXPECT_EQ (p->getPartColour (9), p->getPartColour (9));
}
