// Feeds arbitrary bytes to the OSC parser as one datagram, describes every message it yields as
// the receiver does, then encodes each message the encoder can write and parses it again: the
// second reading must give the same message.
#include "control/OscPacket.h"
#include "control/OscServer.h"

#include "FuzzTarget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
bool encodable (const osc::Message& m)
{
    for (const auto& a : m.arguments)
        if (std::strchr ("ihfdsSbTFNI", a.type) == nullptr || a.type == 0)
            return false;
    return true;
}

bool sameNumber (double a, double b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

// Compared by hand: the framework's comparison of two empty blocks hands a null pointer to memcmp.
bool sameBlob (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

bool same (const osc::Message& a, const osc::Message& b)
{
    if (a.address != b.address || a.arguments.size() != b.arguments.size())
        return false;
    for (size_t i = 0; i < a.arguments.size(); ++i)
    {
        const auto& x = a.arguments[i];
        const auto& y = b.arguments[i];
        if (x.type != y.type || ! sameNumber (x.number, y.number) || x.text != y.text || ! sameBlob (x.blob, y.blob))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<osc::Message> messages;
    juce::String error;
    osc::parsePacket (data, size, messages, error);

    for (const auto& m : messages)
    {
        juce::ignoreUnused (OscServer::describeMessage (m));
        if (! encodable (m))
            continue;

        const auto encoded = osc::encodeMessage (m.address, m.arguments);
        std::vector<osc::Message> again;
        juce::String againError;
        if (! osc::parsePacket (encoded.getData(), encoded.getSize(), again, againError) || again.size() != 1
            || ! same (m, again[0]))
            std::abort();
    }
    return 0;
}
