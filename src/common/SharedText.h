#pragma once

#include <juce_core/juce_core.h>

// A text that one thread replaces while others read it.
//
// A plain juce::String member is not safe for this: a reader copying it takes the storage pointer
// and then raises its reference count, and in between the writer may swap in a new text and free
// the old one. Here the swap and every copy happen under a spin lock, and the writer lets go of
// the old storage only after unlocking, so a reader always ends up with a whole text that stays
// alive. The audio thread only tries the lock (tryGet) and never waits.
class SharedText
{
public:
    SharedText() = default;
    explicit SharedText (const juce::String& initial) : text (initial) {}

    SharedText (const SharedText&) = delete;
    SharedText& operator= (const SharedText&) = delete;

    // Replaces the text. The previous storage is released outside the lock.
    void set (juce::String newText);

    // A copy of the current text; waits for a writer that holds the lock (only for the swap).
    juce::String get() const;

    // A copy of the current text into out, or false (out unchanged) when a writer holds the lock
    // right now. The copy itself allocates nothing; out's previous text is released.
    bool tryGet (juce::String& out) const;

private:
    mutable juce::SpinLock lock;
    juce::String text;
};
