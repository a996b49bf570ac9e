#pragma once

#include "control/OscPacket.h"
#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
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
