#pragma once

#include "control/OscServer.h"
#include "library/LibraryTestSupport.h"
#include "library/VeskLibrary.h"
#include "../control/OscTestSupport.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

// A scratch library to find templates in, messages as the receiver hands them to the processor,
// and a listener on the port the processor answers on.
namespace OscReplyTest
{
inline const char* const localhost = "127.0.0.1";

// A library of its own: a settings folder naming a scratch root, with a Templates folder.
struct ScratchLibrary
{
    ScratchLibrary()
    {
        EXPECT_TRUE (templates.createDirectory());
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        EXPECT_TRUE (file->saveIfNeeded());
    }

    // A template in its own folder: `parts` parts, part i playing instrument i when given, and
    // the named states.
    juce::File add (const juce::String& name, int parts, const juce::StringArray& instruments = {},
                    const juce::StringArray& states = {})
    {
        GenerativeTemplate t;
        t.name = name;
        t.parts.resize ((size_t) parts);
        for (int i = 0; i < parts; ++i)
        {
            t.parts[(size_t) i].midiChannel = i + 1;
            if (i < instruments.size())
                t.parts[(size_t) i].instrument = juce::File (instruments[i]);
        }
        for (const auto& state : states)
        {
            TemplateState s;
            s.name = state;
            t.states.push_back (s);
        }
        const auto file = templates.getChildFile (name + "/" + name + ".vtp");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        juce::String error;
        EXPECT_TRUE (t.saveToFile (file, error)) << error;
        return file;
    }

    juce::File addDamaged (const juce::String& name)
    {
        const auto file = templates.getChildFile (name + "/" + name + ".vtp");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText ("{ \"parts\": [ { \"name\": "));
        return file;
    }

    LibraryTest::ScratchSettings settings;
    juce::File root = settings.scratch / "VESK";
    juce::File templates = root.getChildFile ("Templates");
};

inline osc::Message from (const juce::String& sender, const juce::String& address, std::vector<osc::Argument> arguments)
{
    return { address, std::move (arguments), sender };
}

// Hands the message to the processor as its receiver does; the OSC problem after it.
inline juce::String handle (VeskSamplerAudioProcessor& p, const osc::Message& m)
{
    p.getOscServer().onMessage (m);
    return p.getLastOscProblem();
}

// The datagrams that reach UDP port 8001 on 127.0.0.1, while the message loop runs.
struct ReplyPort
{
    ReplyPort()
    {
        socket.setEnablePortReuse (false);
        bound = socket.bindToPort (VeskSamplerAudioProcessor::oscReplyPort, localhost);
    }

    void collect()
    {
        while (socket.waitUntilReady (true, 0) == 1)
        {
            char buffer[65536];
            juce::String ip;
            int port = 0;
            const auto n = socket.read (buffer, (int) sizeof (buffer), false, ip, port);
            if (n <= 0)
                break;
            datagrams.emplace_back (buffer, buffer + n);
            std::vector<osc::Message> parsed;
            juce::String error;
            osc::parsePacket (buffer, (size_t) n, parsed, error);
            for (const auto& m : parsed)
                texts.add (OscTest::summary (m));
        }
    }

    bool waitFor (int count, int timeoutMs = 20000)
    {
        return OscTest::runUntil ([&] { collect(); return texts.size() >= count; }, timeoutMs);
    }

    // Whatever arrives within a while.
    void settle (int ms = 300)
    {
        OscTest::runUntil ([&] { collect(); return false; }, ms);
    }

    juce::DatagramSocket socket { false };
    bool bound = false;
    std::vector<OscTest::Bytes> datagrams;
    juce::StringArray texts;
};
} // namespace OscReplyTest

#define REQUIRE_REPLY_PORT(port) \
    if (! (port).bound) \
        GTEST_SKIP() << "UDP port 8001 on 127.0.0.1 is taken by another program";
