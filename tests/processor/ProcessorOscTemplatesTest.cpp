#include "control/OscCommands.h"
#include "control/OscServer.h"
#include "library/LibraryTestSupport.h"
#include "library/VeskLibrary.h"
#include "processor/ProcessorOscTarget.h"
#include "processor/TemplatePreloadCache.h"
#include "../control/OscTestSupport.h"
#include "ProcessorTestSupport.h"
#include "SineInstruments.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
const char* const localhost = "127.0.0.1";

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

osc::Message from (const juce::String& sender, const juce::String& address, std::vector<osc::Argument> arguments)
{
    return { address, std::move (arguments), sender };
}

// Hands the message to the processor as its receiver does; the OSC problem after it.
juce::String handle (VeskSamplerAudioProcessor& p, const osc::Message& m)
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

#define REQUIRE_REPLY_PORT(port) \
    if (! (port).bound) \
        GTEST_SKIP() << "UDP port 8001 on 127.0.0.1 is taken by another program";
} // namespace

// A load answers its sender with progress 1.0 and ready once the template opened, whether the
// processor opens it or an open editor's callback does; a damaged file gets neither, and its
// reader's message becomes the OSC problem. The bytes are those oscsend writes.
TEST (OscReplyPort, ALoadIsAnsweredOnlyWhenTheTemplateOpened)
{
    ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    ScratchLibrary library;
    const auto song = library.add ("Song", 2);
    const auto damaged = library.addDamaged ("Damaged");

    juce::String readerMessage;
    {
        auto probe = withParts (0);
        ASSERT_FALSE (probe->openTemplateFile (damaged, readerMessage, false));
        ASSERT_TRUE (readerMessage.isNotEmpty());
    }

    for (const bool throughEditor : { false, true })
    {
        SCOPED_TRACE (throughEditor ? "through the editor's callback" : "without an editor");
        auto p = withParts (0);
        if (throughEditor)
            p->openTemplateFileCallback = [&p] (const juce::File& file)
            {
                // What the editor's loading does; it shows its problems itself.
                juce::String error;
                if (p->openTemplateFile (file, error, true))
                    p->commitEdit();
            };

        replies.texts.clear();
        replies.datagrams.clear();
        EXPECT_EQ (handle (*p, from (localhost, "/vesk/template/load", { "damaged" })), readerMessage);
        replies.settle();
        EXPECT_TRUE (replies.texts.isEmpty()) << replies.texts.joinIntoString ("; ");

        EXPECT_EQ (handle (*p, from (localhost, "/vesk/template/load", { "song", 2.0f })), "");
        ASSERT_TRUE (replies.waitFor (2));
        replies.settle();
        EXPECT_EQ (replies.texts, (juce::StringArray { "/vesk/template/progress s:song f:1", "/vesk/template/ready s:song" }));
        ASSERT_EQ (replies.datagrams.size(), 2u);
        EXPECT_EQ (replies.datagrams[0], OscTest::oscsend ({ "/vesk/template/progress", "sf", "song", "1.0" }));
        EXPECT_EQ (replies.datagrams[1], OscTest::oscsend ({ "/vesk/template/ready", "s", "song" }));
        EXPECT_EQ (p->getCurrentTemplateFile(), song);
        EXPECT_FALSE (p->isTemplateModified());
        EXPECT_TRUE (p->isPlaying());
    }
}

// A preload tells its sender how far it got, below 1, while it decodes, then ready; no other
// command answers, and no message without a sender.
TEST (OscReplyPort, APreloadReportsItsProgressAndNothingElseAnswers)
{
    ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    ScratchLibrary library;
    SineInstruments sines (3);
    library.add ("Decoded", 3, sines.paths, { "Calm" });
    auto p = withParts (0);

    ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/preload", { "Decoded" })), "");
    ASSERT_TRUE (replies.waitFor (1));
    ASSERT_TRUE (OscTest::runUntil ([&] { replies.collect(); return replies.texts.contains ("/vesk/template/ready s:Decoded"); }));
    replies.settle();
    ASSERT_GE (replies.texts.size(), 2);
    EXPECT_EQ (replies.texts[replies.texts.size() - 1], "/vesk/template/ready s:Decoded");
    float last = 0.0f;
    for (int i = 0; i < replies.texts.size() - 1; ++i)
    {
        std::vector<osc::Message> parsed;
        juce::String error;
        ASSERT_TRUE (osc::parsePacket (replies.datagrams[(size_t) i].data(), replies.datagrams[(size_t) i].size(), parsed, error));
        ASSERT_EQ (parsed.size(), 1u);
        EXPECT_EQ (parsed[0].address, "/vesk/template/progress");
        ASSERT_EQ (parsed[0].arguments.size(), 2u);
        EXPECT_EQ (parsed[0].arguments[0].text, "Decoded");
        EXPECT_EQ (parsed[0].arguments[1].type, 'f');
        const auto fraction = (float) parsed[0].arguments[1].number;
        EXPECT_GT (fraction, 0.0f);
        EXPECT_LT (fraction, 1.0f);
        EXPECT_GE (fraction, last);
        last = fraction;
    }
    EXPECT_EQ (p->getTemplatePreloadCache().size(), 1);

    replies.texts.clear();
    const std::pair<osc::Message, juce::String> quiet[] {
        { from (localhost, "/vesk/play", {}), {} },
        { from (localhost, "/vesk/stop", {}), {} },
        { from (localhost, "/vesk/template/unload", { "Decoded" }), {} },
        { from (localhost, "/vesk/template/unload_all", {}), {} },
        { from (localhost, "/vesk/template/load", { "Nope" }), "/vesk/template/load: no template named \"Nope\" in the VESK Library" },
        { from (localhost, "/vesk/tempo", { 90.0f }), {} },
        { from ({}, "/vesk/template/load", { "Decoded" }), {} },
        { from ({}, "/vesk/template/preload", { "Decoded" }), {} },
        { from (localhost, "/vesk/state", { "Calm" }), {} },
    };
    for (const auto& [m, problem] : quiet)
        EXPECT_EQ (handle (*p, m), problem) << m.address;
    ASSERT_TRUE (OscTest::runUntil ([&] { return p->getTemplatePreloadCache().size() == 1; }));
    replies.settle (500);
    EXPECT_TRUE (replies.texts.isEmpty()) << replies.texts.joinIntoString ("; ");
}

// A load of a template whose preload runs waits for it and then loads the decoded sounds;
// unload_all before the preload ends cancels the load, and nothing answers.
TEST (OscReplyPort, ALoadWaitsForTheRunningPreloadOfItsFile)
{
    ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    ScratchLibrary library;
    SineInstruments sines (3);
    const auto file = library.add ("Waited", 3, sines.paths);

    for (const bool unloadAllFirst : { false, true })
    {
        SCOPED_TRACE (unloadAllFirst ? "unload_all before it ends" : "the preload ends");
        auto p = withParts (0);
        replies.texts.clear();
        bool preloaded = false;
        ASSERT_EQ (p->preloadTemplate (file, {}, [&] { preloaded = true; }), juce::String());
        ASSERT_TRUE (p->isTemplatePreloading (file));

        EXPECT_EQ (handle (*p, from (localhost, "/vesk/template/load", { "Waited", 3.0f })), "");
        EXPECT_NE (p->getCurrentTemplateFile(), file) << "loaded before the preload ended";
        EXPECT_FALSE (p->isPlaying());

        if (unloadAllFirst)
        {
            EXPECT_EQ (handle (*p, from (localhost, "/vesk/template/unload_all", {})), "");
            ASSERT_TRUE (OscTest::runUntil ([&] { return ! p->isTemplatePreloading (file); }));
            replies.settle (500);
            EXPECT_FALSE (preloaded);
            EXPECT_NE (p->getCurrentTemplateFile(), file);
            EXPECT_FALSE (p->isPlaying());
            EXPECT_TRUE (replies.texts.isEmpty()) << replies.texts.joinIntoString ("; ");
            EXPECT_EQ (p->getTemplatePreloadCache().size(), 0);
            continue;
        }

        ASSERT_TRUE (replies.waitFor (2));
        EXPECT_TRUE (preloaded);
        EXPECT_EQ (p->getCurrentTemplateFile(), file);
        EXPECT_TRUE (p->isPlaying());
        EXPECT_EQ (replies.texts, (juce::StringArray { "/vesk/template/progress s:Waited f:1", "/vesk/template/ready s:Waited" }));
    }
}

// A processor destroyed while a load waits for a preload, and while the preload holds its reply
// callbacks, sends nothing afterwards and touches nothing that went with it.
TEST (OscReplyPort, NothingWaitingOutlivesTheProcessor)
{
    ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    ScratchLibrary library;
    SineInstruments sines (3);
    library.add ("Gone", 3, sines.paths);
    {
        auto p = withParts (0);
        ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/preload", { "Gone" })), "");
        ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/load", { "Gone", 2.0f })), "");
    }
    replies.settle (1500);
    for (const auto& text : replies.texts)
        EXPECT_FALSE (text.startsWith ("/vesk/template/ready")) << text;
    EXPECT_FALSE (replies.texts.contains ("/vesk/template/progress s:Gone f:1"));
}
