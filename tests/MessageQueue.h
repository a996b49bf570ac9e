#pragma once

// The framework's own step of its message loop (not in its public headers): delivers one message
// already posted, for tests that pump the loop themselves.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
