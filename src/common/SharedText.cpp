#include "common/SharedText.h"

void SharedText::set (juce::String newText)
{
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        text.swapWith (newText);
    }
    // newText now holds the old storage and frees it here, after readers can see the new one.
}

juce::String SharedText::get() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return text;
}

bool SharedText::tryGet (juce::String& out) const
{
    juce::String copy;
    {
        const juce::SpinLock::ScopedTryLockType hold (lock);
        if (! hold.isLocked())
            return false;
        copy = text;
    }
    out.swapWith (copy);
    return true;
}
