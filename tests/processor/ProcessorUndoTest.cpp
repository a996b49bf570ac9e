#include "ProcessorTestSupport.h"

#include "processor/UndoHistory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTest;

namespace
{
juce::RangedAudioParameter& parameter (VeskSamplerAudioProcessor& p, const juce::String& id)
{
    auto* found = p.parameters.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *found;
}

// A drag of a parameter to a plain value, as a knob or a host makes it.
void drag (VeskSamplerAudioProcessor& p, const juce::String& id, float to)
{
    auto& param = parameter (p, id);
    param.beginChangeGesture();
    param.setValueNotifyingHost (param.convertTo0to1 (to));
    param.endChangeGesture();
}
} // namespace

// A per-part step goes back onto the part it was made on: that part is selected again first (the
// last part when fewer exist now), and the part shown meanwhile keeps its own value.
TEST (ProcessorUndo, APartStepSelectsItsPartBeforeTheValueIsSet)
{
    struct Case
    {
        const char* what;
        int partsAtUndo;
        int selectedOnUndo;
    };
    for (const auto& c : { Case { "part 3 still there", 3, 2 }, Case { "part 3 removed: the last part", 2, 1 } })
    {
        SCOPED_TRACE (c.what);
        auto p = withParts (3);
        const auto before = part (*p, 2).filterCutoff;
        p->selectPart (2);
        drag (*p, ParamIds::filterCutoff, 900.0f);
        p->applyParametersToEngine();
        ASSERT_FLOAT_EQ (part (*p, 2).filterCutoff, 900.0f);

        if (c.partsAtUndo < 3)
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            p->getEngine().removePart (2);
        }
        p->selectPart (0);
        const auto firstCutoff = part (*p, 0).filterCutoff;

        ASSERT_TRUE (p->getUndoHistory().undo());
        EXPECT_EQ (p->getSelectedPartIndex(), c.selectedOnUndo);
        EXPECT_NEAR (plain (*p, ParamIds::filterCutoff), before, 0.5f);
        p->applyParametersToEngine();
        EXPECT_FLOAT_EQ (part (*p, 0).filterCutoff, firstCutoff);
        EXPECT_NEAR (part (*p, c.selectedOnUndo).filterCutoff, before, 0.5f);
    }
}

TEST (ProcessorUndo, AStepMadeOnTheMasterEffectsReturnsToThemFirst)
{
    auto p = withParts (2);
    p->setMasterFxEditing (true);
    const auto before = p->getEngine().tmpl->masterReverbMix;
    drag (*p, ParamIds::reverbMix, 0.9f);
    p->applyParametersToEngine();
    ASSERT_FLOAT_EQ (p->getEngine().tmpl->masterReverbMix, 0.9f);

    p->setMasterFxEditing (false);
    const auto partMix = part (*p, 0).reverbMix;
    int refreshes = 0;
    p->onStateChanged = [&] { ++refreshes; };

    ASSERT_TRUE (p->getUndoHistory().undo());
    EXPECT_TRUE (p->isMasterFxEditing());
    p->applyParametersToEngine();
    EXPECT_NEAR (p->getEngine().tmpl->masterReverbMix, before, 1.0e-4f);
    EXPECT_FLOAT_EQ (part (*p, 0).reverbMix, partMix);
    EXPECT_GE (refreshes, 1);
}

// The part choice and the transport switches are no edits; nor is anything a host moves from its
// own threads.
TEST (ProcessorUndo, SomeGesturesNeverBecomeSteps)
{
    struct Case
    {
        const juce::String& id;
        float to;
        bool onAnotherThread;
    };
    const Case cases[] {
        { ParamIds::selectedPart, 2.0f, false },
        { ParamIds::metronomeEnabled, 1.0f, false },
        { ParamIds::syncToHostTransport, 1.0f, false },
        { ParamIds::filterCutoff, 900.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto p = withParts (2);
        if (c.onAnotherThread)
            std::thread ([&] { drag (*p, c.id, c.to); }).join();
        else
            drag (*p, c.id, c.to);
        EXPECT_FALSE (p->getUndoHistory().getManager().canUndo());
    }

    // The same drag on the message thread is one.
    auto p = withParts (2);
    drag (*p, ParamIds::filterResonanceAutomationChance, 0.5f);
    EXPECT_EQ (p->getUndoHistory().getManager().getUndoDescription(), "Filter Resonance Automation %");
}

// The steps belong to the template they were made on; a restored host state replaces it.
TEST (ProcessorUndo, RestoringAHostStateClearsTheHistory)
{
    auto p = withParts (2);
    juce::MemoryBlock chunk;
    p->getStateInformation (chunk);
    drag (*p, ParamIds::filterCutoff, 900.0f);
    ASSERT_TRUE (p->getUndoHistory().getManager().canUndo());

    p->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE (p->getUndoHistory().getManager().canUndo());
}
