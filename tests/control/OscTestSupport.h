#pragma once

#include "control/OscPacket.h"
#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <initializer_list>
#include <vector>

// Small helpers of the OSC tests: packets written byte by byte, and a short text per message.
namespace OscTest
{
using Bytes = std::vector<std::uint8_t>;

// A packet built piece by piece, each piece as it stands on the wire.
struct Packet
{
    Bytes bytes;

    Packet& raw (std::initializer_list<int> values)
    {
        for (auto v : values)
            bytes.push_back ((std::uint8_t) v);
        return *this;
    }

    // The text, its zero byte and the padding to a multiple of 4.
    Packet& str (const char* text)
    {
        for (const auto* p = text; *p != 0; ++p)
            bytes.push_back ((std::uint8_t) *p);
        do
            bytes.push_back (0);
        while (bytes.size() % 4 != 0);
        return *this;
    }

    Packet& int32 (std::uint32_t v)
    {
        return raw ({ (int) (v >> 24) & 0xFF, (int) (v >> 16) & 0xFF, (int) (v >> 8) & 0xFF, (int) v & 0xFF });
    }

    Packet& bundleHeader() { return str ("#bundle").int32 (0).int32 (1); }

    // An element of a bundle: its size, then its bytes.
    Packet& element (const Packet& inner) { return elementWithSize (inner, (std::uint32_t) inner.bytes.size()); }

    Packet& elementWithSize (const Packet& inner, std::uint32_t size)
    {
        int32 (size);
        bytes.insert (bytes.end(), inner.bytes.begin(), inner.bytes.end());
        return *this;
    }
};

inline Packet message (const char* address) { return Packet().str (address); }

// "address" then " tag:value" per argument: numbers as %.17g, texts as they are, blobs by size.
inline juce::String summary (const osc::Message& m)
{
    auto text = m.address;
    for (const auto& a : m.arguments)
    {
        text << ' ' << juce::String::charToString ((juce::juce_wchar) (std::uint8_t) a.type) << ':';
        if (a.type == 's' || a.type == 'S')
            text << a.text;
        else if (a.type == 'b')
            text << (int) a.blob.getSize();
        else
        {
            char number[40];
            std::snprintf (number, sizeof (number), "%.17g", a.number);
            text << number;
        }
    }
    return text;
}

inline juce::StringArray summaries (const std::vector<osc::Message>& messages)
{
    juce::StringArray list;
    for (const auto& m : messages)
        list.add (summary (m));
    return list;
}

// The bytes of a hex text.
inline Bytes fromHex (const juce::String& hex)
{
    Bytes bytes;
    const auto text = hex.trim();
    for (int i = 0; i + 1 < text.length(); i += 2)
        bytes.push_back ((std::uint8_t) text.substring (i, i + 2).getHexValue32());
    return bytes;
}

inline Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

// What `oscsend -` writes for one message.
inline Bytes oscsend (const juce::StringArray& arguments)
{
    juce::StringArray args { "oscsend", "-" };
    args.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return {};
    juce::MemoryOutputStream out;
    // The packet is binary: read it as bytes, not text.
    char buffer[4096];
    for (;;)
    {
        const auto n = process.readProcessOutput (buffer, sizeof (buffer));
        if (n <= 0)
            break;
        out.write (buffer, (size_t) n);
    }
    process.waitForProcessToFinish (10000);
    return toBytes (out.getMemoryBlock());
}
} // namespace OscTest

#include <juce_events/juce_events.h>

// The framework's own step of its message loop; its modal loops are not compiled in.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace OscTest
{
// Runs the message loop until done() or the time-out.
template <typename Predicate>
bool runUntil (Predicate done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

// One line of a child's output: read a byte at a time, since a larger read waits for the whole
// buffer or the end of the output.
inline juce::String readLine (juce::ChildProcess& process)
{
    std::string line;
    char c = 0;
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;
    return juce::String (line);
}

// Starts a command of the tool that prints a port first and goes on running; the port, or -1.
inline int startTool (juce::ChildProcess& process, const juce::String& command)
{
    const juce::StringArray args { VESK_SYSTEM_PYTHON,
                                   juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/osc_tool.py").getFullPathName(),
                                   command };
    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return -1;
    const auto port = readLine (process).trim().getIntValue();
    return port > 0 ? port : -1;
}

// Runs the message loop for a while, for checks that something does not happen.
inline void runFor (int ms)
{
    runUntil ([] { return false; }, ms);
}

// A UDP port on 127.0.0.1 that nothing held a moment ago. Tests bind what this gives, so that
// test processes running side by side never meet on a port.
inline int freePort()
{
    juce::DatagramSocket probe (false);
    probe.setEnablePortReuse (false);
    if (! probe.bindToPort (0, "127.0.0.1"))
        return -1;
    return probe.getBoundPort();
}

// Starts something on a free port, trying a few in case another process took one meanwhile.
template <typename Start>
int startOnFreePort (Start start)
{
    for (int attempt = 0; attempt < 20; ++attempt)
        if (const auto port = freePort(); port > 0 && start (port))
            return port;
    return -1;
}
} // namespace OscTest
