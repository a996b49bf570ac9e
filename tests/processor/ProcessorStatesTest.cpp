/*
 * Checks how named states are stored, recalled and deleted, and which one counts as current. Each
 * test builds a processor with withParts, changes parameters or engine fields, then compares what
 * the call under test left behind. Two tests append a captured state straight to the template's
 * list, so recallState has to make it current; the others use storeState. Parameters and parts
 * hold separate values, and applyParametersToEngine copies the former into the selected part.
 */
#include "ProcessorTestSupport.h"

#include "processor/UndoHistory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
// Runs blocks on the test's own thread. It keeps a reference, so the processor must outlive it.
// Preparing at 48 kHz is what makes measureSamples fit.
struct Blocks
{
    explicit Blocks (VeskSamplerAudioProcessor& processor) : p (processor) { p.prepareToPlay (48000.0, 512); }

    void run (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            midi.clear();
            p.processBlock (audio, midi);
        }
    }

    VeskSamplerAudioProcessor& p;
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;
};

// Four beats of 0.5 s last 2 s, and 2 x 48000 = 96000.
constexpr juce::int64 measureSamples = 96000; // 4/4 at 120 BPM and 48 kHz
} // namespace

// A part comes in from -60 dB at once: the selected part through its volume parameter, which the
// next copy carries into the part, any other part straight in its gainDb. No step is recorded.
TEST (ProcessorStates, TheSelectedPartRampsThroughItsParameterAndTheOthersThroughTheirGain)
{
    auto p = withParts (2);
    setPlain (*p, ParamIds::partGain, -6.0f);
    part (*p, 1).gainDb = -6.0f;
    auto state = p->captureState ("In");
    for (auto& entry : state.parts)
        entry.volumeDb = -10.0f;
    p->getEngine().tmpl->states.push_back (state);
    p->getEngine().partMuted[0] = true;
    p->getEngine().partMuted[1] = true;

    ASSERT_EQ (p->recallState ("In", 2.0), juce::String());
    EXPECT_FALSE (p->isSuspended());
    EXPECT_FLOAT_EQ (plain (*p, ParamIds::partGain), -60.0f);
    EXPECT_FLOAT_EQ (part (*p, 1).gainDb, -60.0f);
    EXPECT_FALSE ((bool) p->getEngine().partMuted[0]);
    EXPECT_FALSE ((bool) p->getEngine().partMuted[1]);
    p->applyParametersToEngine();
    EXPECT_FLOAT_EQ (part (*p, 0).gainDb, -60.0f);

    EXPECT_EQ (p->getCurrentStateName(), "In");
    // Both levels still stand at -60 dB, 50 below the state's -10, yet a running ramp must not
    // count as a difference.
    EXPECT_FALSE (p->currentStateDiffers()); // the ramps run
    EXPECT_FALSE (p->getUndoHistory().getManager().canUndo());
}

TEST (ProcessorStates, StoringTakesTheParametersNotYetCopiedAndAMoveOfThemIsADifference)
{
    auto p = withParts (2);
    setPlain (*p, ParamIds::filterCutoff, 900.0f);
    setPlain (*p, ParamIds::partGain, -4.0f);
    juce::String error;
    ASSERT_TRUE (p->storeState ("Here", error)) << error;
    EXPECT_FALSE (p->isSuspended());
    // The test never calls applyParametersToEngine, so storeState itself has to fetch the values
    // set above. This reference points into the states list and must not be used after the delete
    // below.
    const auto& state = p->getEngine().tmpl->states.back();
    EXPECT_NEAR (state.parts[0].values.at ("filterCutoff"), 900.0, 0.5);
    EXPECT_FLOAT_EQ (state.parts[0].volumeDb, -4.0f);
    EXPECT_FALSE (p->currentStateDiffers());

    setPlain (*p, ParamIds::partGain, -3.5f);
    EXPECT_TRUE (p->currentStateDiffers());
    // The lower-case name must still find "Here", and deleting the current state leaves no current
    // name.
    EXPECT_TRUE (p->deleteState ("here"));
    EXPECT_EQ (p->getCurrentStateName(), juce::String());
}

// A state that starts an arrangement sends a playing engine back to measure 1; one with its own
// measure goes there; a stopped engine does not move.
TEST (ProcessorStates, RecallRestartsAPlayingEngineOnly)
{
    struct Case
    {
        const char* what;
        int restartAtMeasure;
        bool playing;
        juce::int64 positionAfterNextBlock;
    };
    const Case cases[] {
        { "arrangement, playing", 0, true, 512 },
        { "measure 3, playing", 3, true, 2 * measureSamples + 512 },
        { "measure 3, stopped and started later", 3, false, 512 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = withParts (1);
        Blocks blocks (*p);
        p->setPlaying (true);
        // 300 x 512 = 153600 samples, past the 96000 of measure 1, so a jump back can be told from
        // playing on.
        blocks.run (300);
        ASSERT_GT (p->getEngine().playPosition(), measureSamples);
        if (! c.playing)
        {
            p->setPlaying (false);
            blocks.run (1);
        }

        auto state = p->captureState ("Go");
        state.restartAtMeasure = c.restartAtMeasure;
        state.arrangement.enabled = true;
        state.arrangement.changes.resize (1);
        p->getEngine().tmpl->states.push_back (state);
        ASSERT_EQ (p->recallState ("Go", 0.0), juce::String());

        // Started after the recall, the engine plays from the beginning: 512 rather than 192512
        // shows that no jump to measure 3 was left pending.
        if (! c.playing)
            p->setPlaying (true);
        blocks.run (1);
        EXPECT_EQ (p->getEngine().playPosition(), c.positionAfterNextBlock);
    }
}

// The state of the template that was replaced is forgotten; a template with named states starts
// in its first one.
TEST (ProcessorStates, OpeningATemplateForgetsTheCurrentState)
{
    struct Case { const char* firstState; const char* expected; };
    const Case cases[] = { { nullptr, "" }, { "Bright", "Bright" } };

    for (const auto& c : cases)
    {
        TestSupport::TempFolder scratch;
        GenerativeTemplate t;
        t.name = "Other";
        t.parts.resize (1);
        if (c.firstState != nullptr)
        {
            TemplateState state;
            state.name = c.firstState;
            t.states.push_back (state);
        }
        juce::String error;
        const auto file = scratch / "Other.vtp";
        ASSERT_TRUE (t.saveToFile (file, error)) << error;

        auto p = withParts (1);
        // Makes a state current first, so that the empty name expected in the first case proves it
        // was forgotten.
        ASSERT_TRUE (p->storeState ("Calm", error));
        ASSERT_EQ (p->getCurrentStateName(), "Calm");
        ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
        EXPECT_EQ (p->getCurrentStateName(), juce::String (c.expected));
    }
}
