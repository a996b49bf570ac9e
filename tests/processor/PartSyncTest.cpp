/*
 * Checks how a part sync carries values between the plug-in's parameters and the engine's
 * template, in both directions. Selecting a part, switching the master effects mode or syncing the
 * globals shows template values in the parameters; applying copies the parameters to the selected
 * part and the globals, and passes gains, glides and effects on to the sampler and the strips. The
 * parameters hold copies, so a test writes a template field before the call that shows it. Blocks
 * run on the test's own thread, except where a short-lived thread stands in for the host or the
 * audio thread.
 */
#include "BareProcessor.h"
#include "ProcessorTestSupport.h"

#include "processor/HostTransport.h"
#include "processor/ParameterSync.h"
#include "processor/PartSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace ProcessorTest;

namespace
{
// Holds the host parameters, as the processor does, and nothing else.
struct ParameterHost : TestSupport::BareProcessor
{
};

// A part sync over the processor's parameters and its own engine, sampler and master strip; the
// template got `parts` stock parts, with part 1 shown. No host transport reports anything.
struct Rig
{
    // The template is emptied first, so that it holds exactly `parts` parts, zero included. The
    // part is selected only once the parts exist, and the globals are read last, so parameters and
    // template agree before a test moves one side.
    explicit Rig (int parts)
    {
        engine.clearTemplate();
        for (int i = 0; i < parts; ++i)
            engine.addPart();
        // Counts from 0, whereas the selectedPart parameter counts from 1: selectPart (1) and a
        // parameter value of 2 both mean the second part.
        sync.selectPart (0);
        sync.syncGlobalParametersFromTemplate();
    }

    // Values are in the parameter's own units, such as dB, BPM or the index of a choice, not the 0
    // to 1 range a host uses.
    void set (const juce::String& id, float value) { setPlain (parameters, id, value); }
    float shown (const juce::String& id) const { return plain (parameters, id); }
    // Refers into the live template without taking the part-sync lock, so the index must name an
    // existing part and no block may be running on another thread.
    GenerativePart& part (int index) { return engine.tmpl->parts[(size_t) index]; }
    GenerativeTemplate& tmpl() { return *engine.tmpl; }

    // The order of these members matters: each is built from those above it, and the sync, which
    // is handed nearly all of them, must be built last and destroyed first.
    ParameterHost host;
    juce::AudioProcessorValueTreeState parameters { host, nullptr, "PARAMETERS", VeskSamplerAudioProcessor::createParameterLayout() };
    GenerativeEngine engine;
    SamplerEngine sampler;
    ChannelStrip masterStrip;
    Metronome metronome;
    std::atomic<float> syncToHost { 0.0f };
    HostTransport transport { engine, metronome, syncToHost };
    PartSync sync { parameters, engine, sampler, masterStrip, transport };
};
} // namespace

// The parameter can name a part that does not exist, so the index stops at the last one: 9 with 3
// parts gives index 2 and channel 3. With no parts the answer is still index 0 and channel 1, so
// index 0 does not prove that there is a part.
TEST (PartSync, SelectedPartIndexAndChannel)
{
    struct Case { int parts; float selected; int index; int channel; };
    const Case cases[] = { { 0, 1, 0, 1 }, { 0, 9, 0, 1 }, { 3, 9, 2, 3 }, { 3, 2, 1, 2 }, { 3, 1, 0, 1 }, { 15, 15, 14, 15 } };
    for (const auto& c : cases)
    {
        Rig rig (c.parts);
        rig.set (ParamIds::selectedPart, c.selected);
        EXPECT_EQ (rig.sync.getSelectedPartIndex(), c.index) << c.parts << " parts, selected " << c.selected;
        EXPECT_EQ (rig.sync.getSelectedPartChannel(), c.channel) << c.parts << " parts, selected " << c.selected;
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
        Rig rig (2);
        auto& pt = rig.part (1);
        pt.tempoMultiplier = c.multiplier;
        pt.chordRate = c.chordRate;
        pt.lookAheadMeasures = c.lookAhead;
        // The rig opens on part 1, so this is a real change of selection and reads the fields just
        // written.
        rig.sync.selectPart (1);
        EXPECT_EQ ((int) rig.shown (ParamIds::clockDiv), c.clockIndex) << c.multiplier;
        EXPECT_EQ ((int) rig.shown (ParamIds::chordRate), c.chordIndex) << c.chordRate;
        EXPECT_EQ ((int) rig.shown (ParamIds::lookAheadMeasures), c.lookAheadIndex) << c.lookAhead;
    }
}

// The way back from a choice stores the item's number and not its index: item 4 of the clock
// becomes 4.0 and item 0 of the chord rate becomes 0.25.
TEST (PartSync, ParametersReachTheSelectedPartOnly)
{
    Rig rig (3);
    rig.sync.selectPart (1);
    rig.set (ParamIds::pitchRangeLow, 40);
    rig.set (ParamIds::clockDiv, 4);
    rig.set (ParamIds::chordRate, 0);
    rig.set (ParamIds::randomizeRunNoteLength, 1);
    rig.set (ParamIds::partGain, -12.0f);
    rig.sync.applyParametersToEngine();

    const auto& pt = rig.part (1);
    EXPECT_EQ (pt.pitchRangeLow, 40);
    EXPECT_EQ (pt.tempoMultiplier, 4.0f);
    EXPECT_EQ (pt.chordRate, 0.25f);
    EXPECT_TRUE (pt.randomizeRunNoteLength);
    EXPECT_FLOAT_EQ (pt.gainDb, -12.0f);
    // These two checks tell something only as long as a stock part's low pitch is not 40.
    EXPECT_NE (rig.part (0).pitchRangeLow, 40);
    EXPECT_NE (rig.part (2).pitchRangeLow, 40);
}

// The pause target parameter keeps 0 for "none" and counts parts from 1, while the part stores an
// index with -1 for "none": 3 is stored as 2.
TEST (PartSync, PauseTargetAndWatchPartRules)
{
    struct Case { float shown; int stored; };
    // Part 2 of 3 is selected (index 1): itself and parts beyond the list store "none".
    const Case cases[] = { { 0, -1 }, { 1, 0 }, { 2, -1 }, { 3, 2 }, { 4, -1 }, { 16, -1 } };
    for (const auto& c : cases)
    {
        Rig rig (3);
        rig.sync.selectPart (1);
        rig.set (ParamIds::pauseTargetPart, c.shown);
        rig.sync.applyParametersToEngine();
        EXPECT_EQ (rig.part (1).pauseTargetPart, c.stored) << c.shown;
    }

    Rig rig (2);
    rig.part (1).pauseTargetPart = -1;
    rig.part (1).lookAheadWatchPart = -1;
    rig.sync.selectPart (1);
    EXPECT_EQ (rig.shown (ParamIds::pauseTargetPart), 0.0f); // "None"
    EXPECT_EQ (rig.shown (ParamIds::lookAheadWatchPart), 0.0f);

    // Look-ahead on with a chance, watching part 1; a chance of 0 switches it off again.
    rig.set (ParamIds::lookAheadProbability, 0.5f);
    // Unlike the pause target, this parameter has no item for "none": 0 already means part 1, and
    // a stored -1 merely shows as 0.
    rig.set (ParamIds::lookAheadWatchPart, 0);
    rig.sync.applyParametersToEngine();
    EXPECT_TRUE (rig.part (1).lookAheadEnabled);
    EXPECT_EQ (rig.part (1).lookAheadWatchPart, 0);
    rig.set (ParamIds::lookAheadProbability, 0.0f);
    rig.sync.applyParametersToEngine();
    EXPECT_FALSE (rig.part (1).lookAheadEnabled);
}

TEST (PartSync, MasterEffectsModeReroutesTheEffectParameters)
{
    Rig rig (2);
    auto& t = rig.tmpl();
    // The master mix differs from the part's 0.2 below, so each value read back tells which side
    // it came from.
    t.masterReverbMix = 0.8f;
    t.masterDelaySyncDivision = 3;
    rig.part (0).reverbMix = 0.2f;

    rig.sync.setMasterFxEditing (true);
    EXPECT_FLOAT_EQ (rig.shown (ParamIds::reverbMix), 0.8f);
    EXPECT_EQ (rig.shown (ParamIds::delaySyncDivision), 3.0f);
    // The reverb mix counts as a part parameter even while it edits the master effects.
    EXPECT_TRUE (rig.sync.isPartParameter (ParamIds::reverbMix));
    EXPECT_FALSE (rig.sync.isPartParameter (ParamIds::masterGain));

    rig.set (ParamIds::reverbMix, 0.5f);
    rig.set (ParamIds::chorusEnabled, 1.0f);
    rig.set (ParamIds::reverbFreeze, 1.0f);
    rig.sync.applyParametersToEngine();
    EXPECT_FLOAT_EQ (t.masterReverbMix, 0.5f);
    EXPECT_TRUE (t.masterChorusEnabled);
    EXPECT_FLOAT_EQ (rig.part (0).reverbMix, 0.2f);
    EXPECT_FALSE (rig.part (0).chorusEnabled);
    // Freeze is looked up in the engine's flags and in the strip itself, not in the template like
    // the other effect settings.
    EXPECT_FALSE (rig.engine.partReverbFreeze[0]);
    EXPECT_TRUE (rig.masterStrip.getReverb().isFreezeOn());

    rig.sync.setMasterFxEditing (false);
    EXPECT_FLOAT_EQ (rig.shown (ParamIds::reverbMix), 0.2f);
    EXPECT_EQ (rig.shown (ParamIds::reverbFreeze), 0.0f);
    // The mirror of the check above: once the mode is off, a move must land in the part and leave
    // the master alone.
    rig.set (ParamIds::delayEnabled, 1.0f);
    rig.sync.applyParametersToEngine();
    EXPECT_TRUE (rig.part (0).delayEnabled);
    EXPECT_FALSE (t.masterDelayEnabled);

    // With no parts only the master effects are shown.
    Rig empty (0);
    empty.tmpl().masterReverbRoomSize = 0.9f;
    empty.sync.setMasterFxEditing (true);
    EXPECT_FLOAT_EQ (empty.shown (ParamIds::reverbRoomSize), 0.9f);
}

// Showing a part and reading it back must not change it, including what the parameters cannot
// show: a lane chance while the lane is off, the arpeggio chance while arpeggio is off, and
// values between the items of a choice.
TEST (PartSync, ShowingAPartAndReadingItBackKeepsThePart)
{
    Rig rig (3);
    auto& pt = rig.part (1);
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
    // A full copy, taken before the part is first shown, so that any later write into the part
    // counts as a difference.
    const auto before = rig.tmpl();

    rig.sync.selectPart (1);
    // Copying the shown items back would already fail here: 0.375 shows as item 0, which stands
    // for 0.25. Several blocks also catch a value that drifts only on a later pass.
    for (int block = 0; block < 3; ++block)
        rig.sync.applyParametersToEngine();
    // Leaving and returning fills the parameters with part 1's values in between, none of which
    // may end up in part 2.
    rig.sync.selectPart (0);
    rig.sync.selectPart (1);
    rig.sync.applyParametersToEngine();

    // The text shows which field moved when this fails; the comparison after it works on the
    // objects themselves.
    EXPECT_EQ (GenerativeTemplate::toJsonString (rig.tmpl()), GenerativeTemplate::toJsonString (before));
    EXPECT_TRUE (rig.tmpl() == before);
}

TEST (PartSync, HostMovingTheSelectedPartShowsThatPartWithoutCopyingIntoIt)
{
    Rig rig (2);
    rig.part (1).pitchRangeLow = 30;
    rig.part (0).pitchRangeLow = 50;
    rig.sync.selectPart (0);

    // A host thread moves it: blocks before the message thread has caught up copy nothing.
    std::thread host ([&] { rig.set (ParamIds::selectedPart, 2); });
    host.join();
    // The selection already says part 2 while the other parameters still show part 1. Copying now
    // would overwrite part 2's 30 with part 1's 50. Nothing dispatches messages between the join
    // and this block, so the catch-up is still pending.
    rig.sync.applyParametersToEngine();
    EXPECT_EQ (rig.part (1).pitchRangeLow, 30);
    EXPECT_EQ (rig.part (0).pitchRangeLow, 50);

    // Moved on the message thread, the parameters show the new part at once.
    rig.set (ParamIds::selectedPart, 1);
    EXPECT_EQ (rig.shown (ParamIds::pitchRangeLow), 50.0f);
    rig.set (ParamIds::selectedPart, 2);
    EXPECT_EQ (rig.shown (ParamIds::pitchRangeLow), 30.0f);
}

TEST (PartSync, GlobalsAndGains)
{
    Rig rig (1);
    struct Case { float db; float gain; };
    // Gains are amplitude ratios, 10 to the power of dB / 20: -6 dB gives 0.501187 and 12 dB gives
    // 3.981072, while -100 dB is expected as silence.
    const Case cases[] = { { -100.0f, 0.0f }, { -6.0f, 0.501187f }, { 0.0f, 1.0f }, { 12.0f, 3.981072f } };
    for (const auto& c : cases)
    {
        rig.set (ParamIds::masterGain, c.db);
        rig.sync.applyParametersToEngine();
        EXPECT_NEAR (rig.sampler.masterGain.load(), c.gain, 1.0e-5) << c.db;
    }

    // The trim is written straight into the template and reaches the sampler as a gain of its own,
    // apart from the master gain.
    rig.tmpl().loudnessTrimDb = -6.0f;
    rig.set (ParamIds::tempo, 96.0f);
    rig.set (ParamIds::meter, 4.0f); // 6/8
    rig.sync.applyParametersToEngine();
    const auto& t = rig.tmpl();
    EXPECT_NEAR (rig.sampler.templateGain.load(), 0.501187f, 1.0e-5);
    EXPECT_EQ (t.tempoBpm, 96.0);
    EXPECT_EQ (t.meterNumerator, 6);
    EXPECT_EQ (t.meterDenominator, 8);

    // The global parameters read back from a template.
    auto& live = rig.tmpl();
    live.key = 5;
    live.mode = 1;
    live.tempoBpm = 140.0;
    live.meterNumerator = 7;
    live.meterDenominator = 4; // not in the list: 4/4
    rig.sync.syncGlobalParametersFromTemplate();
    EXPECT_EQ (rig.shown (ParamIds::keyRoot), 5.0f);
    EXPECT_EQ (rig.shown (ParamIds::keyMode), 1.0f);
    EXPECT_EQ (rig.shown (ParamIds::tempo), 140.0f);
    EXPECT_EQ (rig.shown (ParamIds::meter), 2.0f);
}

TEST (PartSync, KeyParametersAreIgnoredWhileTheScheduleOwnsTheKey)
{
    Rig rig (1);
    KeyScaleList schedule;
    schedule.enabled = true;
    rig.engine.setKeyScaleSchedule (schedule);
    const auto key = rig.tmpl().key;
    // Three semitones up, wrapped at 12, differs from the present key whatever it is and stays in
    // 0 to 11: 10 becomes 1.
    rig.set (ParamIds::keyRoot, (float) ((key + 3) % 12));
    rig.sync.applyParametersToEngine();
    EXPECT_EQ (rig.tmpl().key, key);

    schedule.enabled = false;
    rig.engine.setKeyScaleSchedule (schedule);
    // No parameter moved since the last block, so the key that was held back must take effect as
    // soon as the schedule lets go.
    rig.sync.applyParametersToEngine();
    EXPECT_EQ (rig.tmpl().key, (key + 3) % 12);
}

TEST (PartSync, ABlockWhileTheMessageThreadHoldsThePartsStillMovesTempoAndStrips)
{
    Rig rig (1);
    rig.set (ParamIds::pitchRangeLow, 20);
    rig.set (ParamIds::tempo, 77.0f);
    rig.set (ParamIds::reverbEnabled, 1.0f);
    rig.sync.applyParametersToEngine(); // the part now has its reverb on

    rig.set (ParamIds::pitchRangeLow, 10);
    rig.set (ParamIds::tempo, 150.0f);
    rig.tmpl().masterDelayEnabled = true;
    {
        // The message thread holds the part-sync lock; the audio thread's block runs meanwhile.
        const juce::ScopedLock lock (rig.sync.getPartSyncLock());
        // The lock is re-entrant, so a block on this thread would get it and prove nothing.
        // Joining while holding it also shows that the block does not wait for the lock, since the
        // test would otherwise hang here.
        std::thread audio ([&] { rig.sync.applyParametersToEngine(); });
        audio.join();
    }
    EXPECT_EQ (rig.part (0).pitchRangeLow, 20);
    EXPECT_EQ (rig.tmpl().tempoBpm, 150.0);
    EXPECT_TRUE (rig.sampler.getStrip (1).getReverb().isEnabled());
    EXPECT_TRUE (rig.masterStrip.getDelay().isEnabled());

    // The pitch that the blocked block left out is not lost; the next one copies it.
    rig.sync.applyParametersToEngine();
    EXPECT_EQ (rig.part (0).pitchRangeLow, 10);
}

// Stopped with the output silent, a block gives the sampler and the strips only what moved; each
// kind of move still reaches them in the next such block. Part 2 has its reverb on and part 1 a
// glide, so that the selected part and the tempo show in the channels.
TEST (PartSync, AQuietBlockStillGivesTheSamplerAndStripsWhatMovedSinceTheLastOne)
{
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> move;
        std::function<bool (Rig&)> reached;
    };
    // Taken from the function instead of a written number, so the row checks that the new tempo
    // arrives and not the formula. It relies on the 0.5 glide given to part 1 below and on a 4/4
    // meter.
    const auto glideAt60 = (float) ParameterSync::glideSeconds (0.5, 60.0, 4, 4);
    // Strips and channels are indexed by channel, so 1 belongs to the first part. Strip 16 follows
    // the part being shown, which is why its reverb comes on when part 2 is selected.
    const Case cases[] = {
        { "a part's effect parameter", [] (Rig& r) { r.set (ParamIds::reverbEnabled, 1.0f); },
          [] (Rig& r) { return r.sampler.getStrip (1).getReverb().isEnabled(); } },
        { "a part's gain parameter", [] (Rig& r) { r.set (ParamIds::partGain, -12.0f); },
          [] (Rig& r) { return r.sampler.getSynth().channelGainDb[1] == -12.0f; } },
        { "the tempo parameter", [] (Rig& r) { r.set (ParamIds::tempo, 60.0f); },
          [glideAt60] (Rig& r) { return std::abs (r.sampler.getSynth().channelGlideSeconds[1] - glideAt60) < 1.0e-6f; } },
        { "the selected part", [] (Rig& r) { r.sync.selectPart (1); },
          [] (Rig& r) { return r.sampler.getStrip (16).getReverb().isEnabled(); } },
        { "the master freeze", [] (Rig& r) { r.sync.setMasterReverbFreeze (true); },
          [] (Rig& r) { return r.masterStrip.getReverb().isFreezeOn(); } },
        { "an edit of the template that is reported", [] (Rig& r) { r.tmpl().masterDelayEnabled = true; r.sync.noteTemplateChanged(); },
          [] (Rig& r) { return r.masterStrip.getDelay().isEnabled(); } },
        { "a move while the message thread held the parts, copied by the block after",
          [] (Rig& r)
          {
              r.set (ParamIds::delayEnabled, 1.0f);
              const juce::ScopedLock lock (r.sync.getPartSyncLock());
              // This quiet block cannot copy the delay. If it counted the move as delivered all
              // the same, the quiet block after it would pass nothing on.
              std::thread audio ([&] { r.sync.applyParametersInBlock (true); });
              audio.join();
          },
          [] (Rig& r) { return r.sampler.getStrip (1).getDelay().isEnabled(); } },
    };
    for (const auto& c : cases)
    {
        Rig rig (2);
        rig.part (1).reverbEnabled = true;
        rig.part (0).glideAmount = 0.5f;
        rig.sync.applyParametersInBlock (true); // gives everything
        // With nothing left over from the setup, whatever arrives later must come from the row's
        // own move.
        rig.sync.applyParametersInBlock (true); // gives nothing
        ASSERT_FALSE (c.reached (rig)) << c.what;

        c.move (rig);
        rig.sync.applyParametersInBlock (true);
        EXPECT_TRUE (c.reached (rig)) << c.what;
    }

    // What nobody reports waits for a block that is not quiet.
    Rig rig (1);
    rig.sync.applyParametersInBlock (true);
    rig.sync.applyParametersInBlock (true);
    // The same edit as in the table, but without noteTemplateChanged, so a quiet block has no sign
    // that anything moved.
    rig.tmpl().masterDelayEnabled = true;
    rig.sync.applyParametersInBlock (true);
    EXPECT_FALSE (rig.masterStrip.getDelay().isEnabled());
    rig.sync.applyParametersInBlock (false);
    EXPECT_TRUE (rig.masterStrip.getDelay().isEnabled());
}
