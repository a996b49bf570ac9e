#include "OscReplyTestSupport.h"
#include "processor/TemplatePreloadCache.h"
#include "SineInstruments.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTest;
using namespace OscReplyTest;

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
            p->onLoadTemplateFile = [&p] (const juce::File& file)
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
        EXPECT_EQ (replies.texts.joinIntoString (" | "), "/vesk/template/progress s:song f:1 | /vesk/template/ready s:song");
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
        EXPECT_EQ (replies.texts.joinIntoString (" | "), "/vesk/template/progress s:Waited f:1 | /vesk/template/ready s:Waited");
    }
}

// After unload_all the abandoned preload may still be running, but nothing would run a load
// waiting for it: a load then opens the template at once.
TEST (OscReplyPort, ALoadAfterUnloadAllDoesNotWaitForTheAbandonedPreload)
{
    ReplyPort replies;
    REQUIRE_REPLY_PORT (replies);
    ScratchLibrary library;
    SineInstruments sines (3);
    const auto file = library.add ("Waited", 3, sines.paths);
    auto p = withParts (0);

    ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/preload", { "Waited" })), "");
    ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/unload_all", {})), "");
    ASSERT_TRUE (p->isTemplatePreloading (file));
    ASSERT_EQ (handle (*p, from (localhost, "/vesk/template/load", { "Waited" })), "");
    EXPECT_EQ (p->getCurrentTemplateFile(), file);

    ASSERT_TRUE (OscTest::runUntil ([&] { return ! p->isTemplatePreloading (file); }));
    replies.settle (500);
    ASSERT_GE (replies.texts.size(), 2);
    EXPECT_EQ (replies.texts[0], "/vesk/template/progress s:Waited f:1");
    EXPECT_EQ (replies.texts[1], "/vesk/template/ready s:Waited");
    EXPECT_EQ (replies.texts.indexOf ("/vesk/template/ready s:Waited", false, 2), -1) << "the abandoned preload is never ready";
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

// The replies of a load and of a preload sent by python3-liblo to the running receiver reach a
// python3-liblo server and oscdump listening on port 8001: progress 1.0 and ready for the load,
// fractions below 1 and then ready for the preload.
TEST (OscReplyPort, RepliesReachALibloServerAndOscdump)
{
    if (! juce::File ("/usr/bin/oscdump").existsAsFile())
        GTEST_SKIP() << "oscdump is not installed";
    {
        const ReplyPort probe;
        REQUIRE_REPLY_PORT (probe);
    }
    ScratchLibrary library;
    SineInstruments sines (3);
    library.add ("Song", 2);
    library.add ("Decoded", 3, sines.paths);
    const auto tool = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/osc_tool.py").getFullPathName();
    const auto commands = library.settings.scratch / "commands.txt";
    ASSERT_TRUE (commands.replaceWithText ("/vesk/template/load s Song\n/vesk/template/preload s Decoded\n"));

    struct Listener
    {
        const char* what;
        juce::StringArray command;
        bool quoted; // oscdump writes texts in double quotes and floats with six decimals
    };
    const Listener listeners[] {
        { "python3-liblo", { VESK_SYSTEM_PYTHON, tool, "reply-server", "8001", "1000" }, false },
        { "oscdump", { "oscdump", "-L", "8001" }, true },
    };
    const juce::String progress = "/vesk/template/progress sf ", ready = "/vesk/template/ready s ";
    for (const auto& listener : listeners)
    {
        SCOPED_TRACE (listener.what);
        auto p = withParts (0);
        const auto port = OscTest::startOnFreePort ([&] (int candidate)
        {
            p->setOscSettings (true, candidate);
            return p->getOscServer().isRunning();
        });
        ASSERT_GT (port, 0);

        const auto quoted = listener.quoted;
        const auto name = [&] (const char* text) { return quoted ? "\"" + juce::String (text) + "\"" : juce::String (text); };
        const auto lastReady = ready + name ("Decoded");

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (listener.command, juce::ChildProcess::wantStdOut));
        juce::StringArray lines;
        std::atomic<bool> read { false };
        std::thread reader ([&]
        {
            for (;;)
            {
                auto line = OscTest::readLine (child).trim();
                if (line.isEmpty())
                    break; // the listener ended
                // oscdump puts the time tag first; the liblo server prints its port.
                if (line.containsChar (' ') && line.upToFirstOccurrenceOf (" ", false, false).containsOnly ("0123456789abcdef."))
                    line = line.fromFirstOccurrenceOf (" ", false, false);
                if (line == "8001")
                    continue;
                lines.add (line);
                if (line == lastReady)
                    break;
            }
            read = true;
        });
        OscTest::runFor (500); // the listener binds its port

        ASSERT_EQ (TestSupport::runProcess ({ VESK_SYSTEM_PYTHON, tool, "send", juce::String (port), commands.getFullPathName() }).exitCode, 0);
        OscTest::runUntil ([&] { return read.load(); }, 20000);
        child.kill();
        reader.join();

        const auto all = lines.joinIntoString (" | ");
        ASSERT_GE (lines.size(), 4) << all;
        EXPECT_EQ (lines[0], progress + name ("Song") + (quoted ? " 1.000000" : " 1.0")) << all;
        EXPECT_EQ (lines[1], ready + name ("Song")) << all;
        for (int i = 2; i < lines.size() - 1; ++i)
        {
            ASSERT_TRUE (lines[i].startsWith (progress + name ("Decoded") + " ")) << all;
            const auto fraction = lines[i].fromLastOccurrenceOf (" ", false, false).getDoubleValue();
            EXPECT_GT (fraction, 0.0) << lines[i];
            EXPECT_LT (fraction, 1.0) << lines[i];
        }
        EXPECT_EQ (lines[lines.size() - 1], lastReady) << all;
    }
}
