#pragma once

#include "control/OscServer.h"

namespace BenchOsc
{
// Starts the server on a port of 127.0.0.1 that was free a moment before; -1 when none could be
// had in a few tries.
inline int startOnFreePort (OscServer& server)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        juce::DatagramSocket probe (false);
        probe.setEnablePortReuse (false);
        probe.bindToPort (0, "127.0.0.1");
        const auto candidate = probe.getBoundPort();
        probe.shutdown();
        juce::String error;
        if (candidate > 0 && server.start (candidate, error))
            return candidate;
    }
    return -1;
}
} // namespace BenchOsc
