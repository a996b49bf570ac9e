#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>

// The program's one undo stack, on the framework's undo manager. It records two kinds of step:
// parameter gestures, which it watches itself as a listener of every parameter of its processor,
// and every other edit as a named pair of functions that the caller hands over once the edit is
// made. Each parameter step keeps the context it was made in (the selected part, the master-effects
// mode) and restores it before the value is set again, so that the value lands on the part it was
// changed on and the user sees the control that moves.
//
// Message thread only. Gestures announced on other threads (a host's automation or audio thread)
// are not recorded, so host automation never enters the history.
class UndoHistory : public juce::AudioProcessorParameter::Listener
{
public:
    // Where an edit was made.
    struct EditContext
    {
        int selectedPartIndex = 0;
        bool masterFxEditing = false;
    };

    // What the history asks its owner; set once, right after construction.
    struct Callbacks
    {
        std::function<EditContext()> captureContext;
        std::function<void (const EditContext&)> restoreContext;
        std::function<bool (const juce::String& parameterId)> isPartParameter;    // mirrors the selected part
        std::function<bool (const juce::String& parameterId)> isIgnoredParameter; // gestures never recorded
        std::function<void()> onChange; // after the history set a value or stepped
    };

    // One parameter gesture: the parameter went from oldValue to newValue (normalised).
    class ParameterAction : public juce::UndoableAction
    {
    public:
        ParameterAction (UndoHistory& owner, int index, float before, float after, EditContext where, bool perPart);

        bool perform() override;
        bool undo() override;

    private:
        UndoHistory* history;
        int parameterIndex;
        float oldValue, newValue;
        EditContext context;
        bool partParameter;
        bool skipNextPerform = true; // the value is already in place when the step is recorded
    };

    // Any other edit, as the function that puts things back and the one that makes the edit again.
    class FunctionAction : public juce::UndoableAction
    {
    public:
        FunctionAction (std::function<void()> undoFn, std::function<void()> redoFn);

        bool perform() override;
        bool undo() override;

    private:
        std::function<void()> undoFunction, redoFunction;
        bool skipNextPerform = true; // the caller made the edit before recording it
    };

    // At most 2000 units (every step counts 10) while more than 100 transactions are kept.
    static constexpr int maxUnits = 2000;
    static constexpr int minTransactions = 100;

    explicit UndoHistory (juce::AudioProcessor& processorWithParameters);
    ~UndoHistory() override;

    void setCallbacks (Callbacks newCallbacks);

    // Records an edit that the caller has already applied; running neither function now.
    void perform (const juce::String& name, std::function<void()> undoFunction, std::function<void()> redoFunction);

    // Every step until the matching endTransaction joins one transaction; the outermost name wins.
    void beginTransaction (const juce::String& name);
    void endTransaction();

    // Records the gestures still held on the parameters that show the selected part, as they stand
    // now, as if they had ended: the parameters are about to show another part, and what they
    // would read at the gestures' ends would be that part's values. Nothing while the history sets
    // a value itself or off the message thread.
    void finishPartGestures();

    // A gesture still held is recorded first. False when there was nothing to step over.
    bool undo();
    bool redo();

    void clear();

    // Adds or removes the history as a listener of every parameter, once.
    void startListening();
    void stopListening();

    // Sets a parameter as an undo step does: not recorded, the context restored first when asked.
    void setParameterWithoutRecording (int parameterIndex, float normalisedValue, const EditContext& context, bool restoreContext);

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // For the editors: whether there is a step to undo or redo, and its name.
    const juce::UndoManager& getManager() const noexcept { return manager; }

private:
    struct PendingGesture
    {
        float startValue = 0.0f;
        EditContext context;
    };

    juce::RangedAudioParameter* rangedParameter (int index) const;
    void finishGesture (int index);
    void finishAllGestures();
    void changed();

    juce::AudioProcessor& processor;
    Callbacks callbacks;
    juce::UndoManager manager { maxUnits, minTransactions };
    std::map<int, PendingGesture> pending;
    int transactionDepth = 0;
    bool applying = false;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
