#pragma once

#include <juce_events/juce_events.h>

// Hands memory the allocator keeps after a large release back to the system. Freed sample audio
// stays in the allocator's free lists (its blocks are too large to be reused by much else, and the
// allocator's threshold for mapping blocks of their own rises with each one freed), so after a
// template switch the process would keep the old template's size as resident memory. The trim
// runs later on the message thread, outside any edit scope, and several requests in one message
// make one trim. Message thread only.
class HeapTrimmer : private juce::AsyncUpdater
{
public:
    ~HeapTrimmer() override;

    // Trims once the current message is handled.
    void request();

private:
    void handleAsyncUpdate() override;
};
