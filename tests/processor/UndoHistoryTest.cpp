/*
 * Checks how UndoHistory turns parameter gestures and recorded function pairs into undo steps. The
 * start of a gesture fixes the old value and the edit context, its end records a step if the value
 * has moved, and undo brings the context back before it sets the value. Transactions gather
 * several steps under one name. Most tests drive the parameters of a small host that the history
 * listens to, and read the outcome from the parameter values, the undo manager's descriptions and
 * the counters behind the callbacks.
 */
#include "processor/UndoHistory.h"
#include "BareProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
// The smallest processor with parameters: what the history listens to and sets.
class ParameterHost : public TestSupport::BareProcessor
{
public:
    // The processor takes ownership of each parameter in addParameter, so the pointers kept here
    // are never deleted by this class. The short ids are what the history's callbacks are asked
    // about; the long names supply the step names. With ranges from 0 to 1 the normalised value
    // equals the plain one, and the defaults, 0.5 for cutoff and gain, are what undo is expected
    // to return to.
    ParameterHost()
    {
        addParameter (cutoff = new juce::AudioParameterFloat ({ "cutoff", 1 }, "Gen. Filter Cutoff", 0.0f, 1.0f, 0.5f));
        addParameter (chance = new juce::AudioParameterFloat ({ "chance", 1 }, "Gen. Filter Resonance Automation %", 0.0f, 1.0f, 0.0f));
        addParameter (gain = new juce::AudioParameterFloat ({ "gain", 1 }, "Master Gain", 0.0f, 1.0f, 0.5f));
        addParameter (selected = new juce::AudioParameterFloat ({ "selected", 1 }, "Gen. Selected Part", 0.0f, 1.0f, 0.0f));
    }

    juce::AudioProcessorParameter *cutoff, *chance, *gain, *selected;
};

// A history on the host with every callback counted; "cutoff" and "chance" mirror a part, and
// "selected" is never recorded.
struct HistoryFixture
{
    HistoryFixture()
    {
        UndoHistory::Callbacks callbacks;
        // Hands out the context as it is at that moment. A test can change it after a gesture has
        // begun and then see which of the two was stored.
        callbacks.captureContext = [this] { ++captures; return context; };
        callbacks.restoreContext = [this] (const UndoHistory::EditContext& c)
        {
            restored.push_back (c);
            // Notes the cutoff at the moment of the call, which shows whether the context came
            // back before or after the value was set.
            valueWhenRestored = host.cutoff->getValue();
        };
        callbacks.isPartParameter = [] (const juce::String& id) { return id == "cutoff" || id == "chance"; };
        callbacks.isIgnoredParameter = [] (const juce::String& id) { return id == "selected"; };
        callbacks.onChange = [this] { ++changes; };
        history.setCallbacks (std::move (callbacks));
        // Only now, with the callbacks in place, can a gesture reach the history.
        history.startListening();
    }

    // Static and given only the parameter, so that it can also be run from another thread.
    static void drag (juce::AudioProcessorParameter& parameter, float to)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (to);
        parameter.endChangeGesture();
    }

    // How many steps undo can go back, and the name of the newest; the history is emptied.
    int undoableSteps()
    {
        // Undoes until nothing is left, which puts the parameters back as well. Anything a test
        // wants to know about the newest step has to be read before this call.
        int steps = 0;
        while (history.undo())
            ++steps;
        return steps;
    }

    // The history refers to the host, so the host is declared first and destroyed after it.
    ParameterHost host;
    UndoHistory history { host };
    UndoHistory::EditContext context { 2, false };
    std::vector<UndoHistory::EditContext> restored;
    // Below the parameters' range, so it can't be taken for a real reading before the first
    // restore.
    float valueWhenRestored = -1.0f;
    int captures = 0, changes = 0;
};
} // namespace

// Which gestures become steps, and under which name.
TEST (UndoHistory, GesturesBecomeStepsOnlyWhenTheyMoveARecordedParameterOnTheMessageThread)
{
    // A case with 0 steps has an empty name, because an empty history has no description to give.
    struct Case
    {
        const char* what;
        std::function<void (HistoryFixture&)> gesture;
        int steps;
        juce::String name; // of the newest step
    };

    const std::vector<Case> cases {
        { "a drag to a new value", [] (HistoryFixture& f) { f.drag (*f.host.cutoff, 0.8f); }, 1, "Filter Cutoff" },
        { "the name keeps what follows the dropped prefix", [] (HistoryFixture& f) { f.drag (*f.host.chance, 0.3f); }, 1,
          "Filter Resonance Automation %" },
        { "a name without the prefix stays whole", [] (HistoryFixture& f) { f.drag (*f.host.gain, 0.1f); }, 1, "Master Gain" },
        { "a drag that ends on its start value",
          [] (HistoryFixture& f)
          {
              // Only the two ends count: from 0.5 by way of 0.9 back to 0.5 is no change, so there
              // is no step.
              f.host.cutoff->beginChangeGesture();
              f.host.cutoff->setValueNotifyingHost (0.9f);
              f.host.cutoff->setValueNotifyingHost (0.5f);
              f.host.cutoff->endChangeGesture();
          },
          0, {} },
        { "a parameter that is never recorded", [] (HistoryFixture& f) { f.drag (*f.host.selected, 0.7f); }, 0, {} },
        { "a gesture on another thread",
          [] (HistoryFixture& f) { std::thread ([&f] { HistoryFixture::drag (*f.host.cutoff, 0.8f); }).join(); }, 0, {} },
        { "a gesture end without a start",
          [] (HistoryFixture& f)
          {
              f.host.cutoff->setValueNotifyingHost (0.8f);
              // Calls the listener method directly, since the parameter itself never began a
              // gesture. The value did change, but without a start there is no old value to go
              // back to.
              f.history.parameterGestureChanged (f.host.cutoff->getParameterIndex(), false);
          },
          0, {} },
        { "two starts of one parameter: the first is finished",
          [] (HistoryFixture& f)
          {
              // The second start closes the first gesture at 0.7 and begins another there. The
              // steps are 0.5 to 0.7 and 0.7 to 0.9.
              const auto index = f.host.cutoff->getParameterIndex();
              f.history.parameterGestureChanged (index, true);
              f.host.cutoff->setValueNotifyingHost (0.7f);
              f.history.parameterGestureChanged (index, true);
              f.host.cutoff->setValueNotifyingHost (0.9f);
              f.history.parameterGestureChanged (index, false);
          },
          2, "Filter Cutoff" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HistoryFixture f;
        c.gesture (f);
        // The name has to be read first, because counting the steps empties the history.
        EXPECT_EQ (f.history.getManager().getUndoDescription(), c.name);
        EXPECT_EQ (f.undoableSteps(), c.steps);
    }
}

TEST (UndoHistory, AParameterStepChangesNothingWhenRecordedThenUndoAndRedoSetItsTwoValues)
{
    HistoryFixture f;
    f.drag (*f.host.cutoff, 0.8f);
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.8f);
    // The drag has already set the value, so recording it neither applies anything again nor
    // reports a change.
    EXPECT_EQ (f.changes, 0);
    EXPECT_TRUE (f.restored.empty());

    // The context is the one of the gesture's start, and it is back before the value moves.
    f.context = { 0, true };
    ASSERT_TRUE (f.history.undo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.5f);
    ASSERT_EQ (f.restored.size(), 1u);
    // Still part 2, although the context was changed after the drag: the step carries its own.
    EXPECT_EQ (f.restored[0].selectedPartIndex, 2);
    EXPECT_FALSE (f.restored[0].masterFxEditing);
    // The cutoff still had its dragged value when the context came back. In the other order the
    // old value would be set while a different part was selected.
    EXPECT_FLOAT_EQ (f.valueWhenRestored, 0.8f);
    EXPECT_GE (f.changes, 1);

    // Setting the value is not a new gesture of its own.
    ASSERT_TRUE (f.history.redo());
    // If undo or redo recorded the value they set as a step of its own, the checks of what can be
    // undone and redone would not come out like this.
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.8f);
    EXPECT_FALSE (f.history.getManager().canRedo());
    EXPECT_TRUE (f.history.getManager().canUndo());

    // A parameter that mirrors no part keeps the selection as it is.
    f.restored.clear();
    // The gain is not named by isPartParameter, so its step leaves the context alone in both
    // directions.
    f.drag (*f.host.gain, 0.2f);
    ASSERT_TRUE (f.history.undo());
    EXPECT_TRUE (f.restored.empty());
    EXPECT_FLOAT_EQ (f.host.gain->getValue(), 0.5f);
}

TEST (UndoHistory, StepsInsideATransactionUndoTogetherUnderTheOutermostName)
{
    HistoryFixture f;
    // The first begin gives the whole group its name; the inner begin and the names of the steps
    // don't replace it.
    f.history.beginTransaction ("Arrange: Come In");
    f.drag (*f.host.cutoff, 0.8f);
    f.history.beginTransaction ("Inner");
    f.drag (*f.host.gain, 0.1f);
    int undone = 0, redone = 0;
    // Recorded only; neither function runs here. It joins the two drags in the open transaction.
    f.history.perform ("Also inner", [&] { ++undone; }, [&] { ++redone; });
    // Closes the inner transaction only. The group ends with the second call, so each begin needs
    // its own end.
    f.history.endTransaction();
    f.history.endTransaction();

    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Arrange: Come In");
    ASSERT_TRUE (f.history.undo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (f.host.gain->getValue(), 0.5f);
    EXPECT_EQ (undone, 1);
    // All three steps went back in a single undo, and none is left over.
    EXPECT_FALSE (f.history.getManager().canUndo());

    ASSERT_TRUE (f.history.redo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (f.host.gain->getValue(), 0.1f);
    EXPECT_EQ (redone, 1);
}

// Ending more transactions than were begun leaves none open: the next steps stand on their own.
TEST (UndoHistory, AnExtraEndTransactionLeavesNoTransactionOpen)
{
    HistoryFixture f;
    f.history.beginTransaction ("First");
    f.history.endTransaction();
    // One end too many. If it were counted, the next begin would merely make up for it, and
    // "Second" would not open a transaction of its own.
    f.history.endTransaction();

    f.history.beginTransaction ("Second");
    f.drag (*f.host.cutoff, 0.8f);
    f.history.endTransaction();
    f.drag (*f.host.gain, 0.1f);

    // The gain was dragged after the transaction had ended, so it stands as a step of its own on
    // top of "Second".
    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Master Gain");
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Second");
    EXPECT_EQ (f.undoableSteps(), 1);
}

TEST (UndoHistory, UndoDuringAHeldDragRecordsTheDragFirst)
{
    HistoryFixture f;
    f.host.cutoff->beginChangeGesture();
    f.host.cutoff->setValueNotifyingHost (0.9f);

    // Nothing was recorded before this, so undo can succeed only because the held drag is first
    // made into a step, from 0.5 to 0.9.
    ASSERT_TRUE (f.history.undo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.5f);
    ASSERT_TRUE (f.history.redo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.9f);

    // The drag's own end no longer has anything to record.
    f.host.cutoff->endChangeGesture();
    // The late end must not add a second step for the same movement; one step in all remains.
    EXPECT_FALSE (f.history.getManager().canRedo());
    EXPECT_EQ (f.undoableSteps(), 1);
}

// Before another part comes into the parameters, the part gestures still held are recorded as
// they stand, in the context they began in; what the parameters then read is no part of them. A
// held gesture of a parameter of no part goes on to its end.
TEST (UndoHistory, FinishingPartGesturesRecordsThemWhereTheyStandAndLeavesTheOthersHeld)
{
    HistoryFixture f;
    f.host.cutoff->beginChangeGesture();
    f.host.gain->beginChangeGesture();
    f.host.cutoff->setValueNotifyingHost (0.8f);
    f.host.gain->setValueNotifyingHost (0.1f);

    // Records the cutoff from 0.5 to 0.8 and leaves the gain's gesture open.
    f.history.finishPartGestures();
    f.context = { 4, false };
    f.host.cutoff->setValueNotifyingHost (0.3f); // the other part's value
    f.host.gain->setValueNotifyingHost (0.2f);
    // Finds no open gesture, so the 0.3 is never recorded. The end of the gain's gesture below
    // still records 0.5 to 0.2.
    f.host.cutoff->endChangeGesture();
    f.host.gain->endChangeGesture();

    const auto& manager = f.history.getManager();
    // The newest is first. The order follows when the steps were recorded, not when the gestures
    // began.
    EXPECT_EQ (manager.getUndoDescriptions(), (juce::StringArray { "Master Gain", "Filter Cutoff" }));
    ASSERT_TRUE (f.history.undo());
    EXPECT_FLOAT_EQ (f.host.gain->getValue(), 0.5f);
    ASSERT_TRUE (f.history.undo());
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.5f);
    ASSERT_TRUE (f.history.redo());
    // Back to where the gesture was finished, 0.8, and not to the 0.3 that came from the other
    // part.
    EXPECT_FLOAT_EQ (f.host.cutoff->getValue(), 0.8f);
    ASSERT_FALSE (f.restored.empty());
    // The context of the gesture's start, not part 4, which was selected before the gesture's own
    // end arrived.
    EXPECT_EQ (f.restored.back().selectedPartIndex, 2);
}

TEST (UndoHistory, AnEmptyHistoryStepsNowhereAndCallsNoHook)
{
    HistoryFixture f;
    EXPECT_FALSE (f.history.undo());
    EXPECT_FALSE (f.history.redo());
    EXPECT_EQ (f.changes, 0);
    // Reading the context belongs to recording; a step that can't be taken doesn't ask for it.
    EXPECT_EQ (f.captures, 0);
    EXPECT_TRUE (f.restored.empty());
}

TEST (UndoHistory, AFunctionStepRunsNeitherFunctionWhenRecordedThenEachOnItsStep)
{
    HistoryFixture f;
    std::vector<juce::String> calls;
    // The undo function comes first, the redo function second. The caller has already made the
    // change, so neither may run now.
    f.history.perform ("Change Drum Kit", [&] { calls.push_back ("undo"); }, [&] { calls.push_back ("redo"); });
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Change Drum Kit");

    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.redo());
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (calls, (std::vector<juce::String> { "undo", "redo", "undo" }));
    // One for each of the three steps taken; recording added none.
    EXPECT_EQ (f.changes, 3);
}

TEST (UndoHistory, KeepsTheNewestTwoHundredOneActionSteps)
{
    HistoryFixture f;
    int newestUndone = -1;
    // Each undo function holds its own copy of i and writes it to the shared variable, which ends
    // up naming the step that was undone last.
    for (int i = 0; i < 250; ++i)
        f.history.perform ("Step " + juce::String (i), [&newestUndone, i] { newestUndone = i; }, [] {});

    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Step 249");
    EXPECT_EQ (f.undoableSteps(), 200);
    // Of the steps 0 to 249 the oldest 50 were dropped. Undo goes from 249 down to 50, which makes
    // 200.
    EXPECT_EQ (newestUndone, 50);
}

TEST (UndoHistory, ClearDropsStepsHeldGesturesAndOpenTransactions)
{
    HistoryFixture f;
    // Sets up three things for clear() to drop: a recorded step, an open transaction and a gesture
    // still held.
    f.drag (*f.host.cutoff, 0.8f);
    f.history.beginTransaction ("Open");
    f.host.gain->beginChangeGesture();
    f.host.gain->setValueNotifyingHost (0.1f);

    f.history.clear();
    EXPECT_FALSE (f.history.getManager().canUndo());
    // The gain moved from 0.5 to 0.1, but the start of the gesture was forgotten, so its end has
    // nothing to record.
    f.host.gain->endChangeGesture();
    EXPECT_FALSE (f.history.getManager().canUndo());

    // No transaction is open any more: a new step has its own name.
    f.drag (*f.host.cutoff, 0.2f);
    // The transaction was never ended. Had it survived, this drag would have gone in under "Open".
    EXPECT_EQ (f.history.getManager().getUndoDescription(), "Filter Cutoff");
}

TEST (UndoHistory, AStoppedHistoryHearsNoGesture)
{
    HistoryFixture f;
    f.history.stopListening();
    // The value moves to 0.8 all the same, but no step is made.
    f.drag (*f.host.cutoff, 0.8f);
    EXPECT_FALSE (f.history.getManager().canUndo());

    f.history.startListening();
    f.drag (*f.host.cutoff, 0.2f);
    // Only the second drag is there: starting again doesn't make up for what was missed in
    // between.
    EXPECT_EQ (f.undoableSteps(), 1);
}
