/*
 * Turns parameter gestures and finished edits into steps of one juce::UndoManager. The start of a
 * gesture stores its value and context in pending; its end, or an early flush, goes through
 * finishGesture, which records a ParameterAction if the value moved. Other edits arrive through
 * perform as a pair of functions. Undo and redo flush pending gestures first, and the applying
 * flag keeps the values they set from being recorded as new steps.
 */
#include "processor/UndoHistory.h"

#include <cmath>
#include <vector>

namespace
{
// Values closer than this are the same value: a drag that ends where it began is no edit.
constexpr float sameValue = 0.000001f;

// A step is named after its parameter, without the prefix the generative controls share.
juce::String stepName (const juce::RangedAudioParameter& parameter)
{
    auto name = parameter.getName (64);
    // The prefix is five characters long, so "Gen. Volume" becomes "Volume".
    if (name.startsWith ("Gen. "))
        name = name.substring (5);
    return name;
}

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==================================================================================================
UndoHistory::ParameterAction::ParameterAction (UndoHistory& owner, int index, float before, float after, EditContext where,
                                               bool perPart)
    : history (&owner), parameterIndex (index), oldValue (before), newValue (after), context (where), partParameter (perPart)
{
}

bool UndoHistory::ParameterAction::perform()
{
    // The undo manager calls perform as soon as it is given the action. That first call is
    // swallowed, and later calls are redos.
    if (skipNextPerform)
    {
        skipNextPerform = false;
        return true;
    }
    history->setParameterWithoutRecording (parameterIndex, newValue, context, partParameter);
    return true;
}

bool UndoHistory::ParameterAction::undo()
{
    history->setParameterWithoutRecording (parameterIndex, oldValue, context, partParameter);
    return true;
}

UndoHistory::FunctionAction::FunctionAction (std::function<void()> undoFn, std::function<void()> redoFn)
    : undoFunction (std::move (undoFn)), redoFunction (std::move (redoFn))
{
}

bool UndoHistory::FunctionAction::perform()
{
    // Running redoFunction on this first call would make the caller's edit twice.
    if (skipNextPerform)
    {
        skipNextPerform = false;
        return true;
    }
    redoFunction();
    return true;
}

bool UndoHistory::FunctionAction::undo()
{
    undoFunction();
    return true;
}

//==================================================================================================
UndoHistory::UndoHistory (juce::AudioProcessor& processorWithParameters) : processor (processorWithParameters) {}

UndoHistory::~UndoHistory()
{
    // The parameters keep plain pointers to their listeners, so the history must be taken off
    // before it goes away.
    stopListening();
}

void UndoHistory::setCallbacks (Callbacks newCallbacks)
{
    callbacks = std::move (newCallbacks);
}

void UndoHistory::changed()
{
    if (callbacks.onChange)
        callbacks.onChange();
}

juce::RangedAudioParameter* UndoHistory::rangedParameter (int index) const
{
    const auto& list = processor.getParameters();
    // Null covers both an index out of range and a parameter that is not a ranged one; the callers
    // then do nothing.
    if (index < 0 || index >= list.size())
        return nullptr;
    return dynamic_cast<juce::RangedAudioParameter*> (list[index]);
}

//==================================================================================================
void UndoHistory::perform (const juce::String& name, std::function<void()> undoFunction, std::function<void()> redoFunction)
{
    // Inside an open transaction the step joins it and its own name is dropped.
    if (transactionDepth == 0)
        manager.beginNewTransaction (name);
    manager.perform (new FunctionAction (std::move (undoFunction), std::move (redoFunction)));
}

void UndoHistory::beginTransaction (const juce::String& name)
{
    if (transactionDepth == 0)
        manager.beginNewTransaction (name);
    ++transactionDepth;
}

void UndoHistory::endTransaction()
{
    // Held at 0 so that an end left over after clear() cannot push the depth to -1, at which no
    // new transaction would begin.
    transactionDepth = std::max (transactionDepth - 1, 0);
}

bool UndoHistory::undo()
{
    // A drag still held becomes a step here, and that step is the one undone.
    finishAllGestures();
    if (! manager.canUndo())
        return false;
    manager.undo();
    changed();
    return true;
}

bool UndoHistory::redo()
{
    // A gesture recorded here is a new step, which discards the steps that could have been redone,
    // so redo then returns false.
    finishAllGestures();
    if (! manager.canRedo())
        return false;
    manager.redo();
    changed();
    return true;
}

void UndoHistory::clear()
{
    manager.clearUndoHistory();
    pending.clear();
    transactionDepth = 0;
}

void UndoHistory::startListening()
{
    if (listening)
        return;
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
    listening = true;
}

void UndoHistory::stopListening()
{
    if (! listening)
        return;
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    listening = false;
}

//==================================================================================================
void UndoHistory::setParameterWithoutRecording (int parameterIndex, float normalisedValue, const EditContext& context,
                                                bool restoreContext)
{
    auto* parameter = rangedParameter (parameterIndex);
    if (parameter == nullptr)
        return;

    {
        // The gesture calls below come back into parameterGestureChanged on this thread, which
        // ignores them while the flag is set. The context is restored under the flag too.
        const juce::ScopedValueSetter<bool> notRecording (applying, true);

        // A per-part value goes back onto the part it was changed on.
        if (restoreContext && callbacks.restoreContext)
            callbacks.restoreContext (context);

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalisedValue);
        parameter->endChangeGesture();
    }
    // Called after the flag has been put back, so gestures that start in the callback can be
    // recorded.
    changed();
}

void UndoHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (applying || ! onMessageThread())
        return;

    // Needs no check for ignored parameters: they never got a pending entry, so finishGesture
    // returns at once.
    if (! gestureIsStarting)
    {
        finishGesture (parameterIndex);
        return;
    }

    auto* parameter = rangedParameter (parameterIndex);
    if (parameter == nullptr || (callbacks.isIgnoredParameter && callbacks.isIgnoredParameter (parameter->getParameterID())))
        return;

    // A second start of a parameter whose gesture is still open finishes the first one.
    finishGesture (parameterIndex);
    pending[parameterIndex] = { parameter->getValue(), callbacks.captureContext ? callbacks.captureContext() : EditContext {} };
}

void UndoHistory::finishGesture (int index)
{
    const auto found = pending.find (index);
    if (found == pending.end())
        return;
    const auto gesture = found->second;
    // Erased before the early returns below, so an entry is used up whatever comes of it; the loop
    // in finishAllGestures relies on this to end.
    pending.erase (found);

    auto* parameter = rangedParameter (index);
    if (parameter == nullptr)
        return;

    const auto newValue = parameter->getValue();
    // Values are normalised: a move from 0.5 to 0.51 is recorded, while one that returns to 0.5
    // leaves no step.
    if (std::abs (newValue - gesture.startValue) < sameValue)
        return;

    if (transactionDepth == 0)
        manager.beginNewTransaction (stepName (*parameter));

    const auto perPart = callbacks.isPartParameter && callbacks.isPartParameter (parameter->getParameterID());
    manager.perform (new ParameterAction (*this, index, gesture.startValue, newValue, gesture.context, perPart));
}

void UndoHistory::finishPartGestures()
{
    if (applying || ! onMessageThread() || ! callbacks.isPartParameter)
        return;
    // The indices are collected first because finishGesture erases from pending, which would
    // invalidate the iterator of a loop running over it.
    std::vector<int> held;
    for (const auto& [index, gesture] : pending)
        if (auto* parameter = rangedParameter (index); parameter != nullptr && callbacks.isPartParameter (parameter->getParameterID()))
            held.push_back (index);
    for (const auto index : held)
        finishGesture (index);
}

void UndoHistory::finishAllGestures()
{
    while (! pending.empty())
        finishGesture (pending.begin()->first);
}
