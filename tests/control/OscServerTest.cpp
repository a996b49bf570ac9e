/*
 * Runs the OSC server on real UDP sockets and checks what arrives, what is counted and what is
 * refused. A thread reads and parses datagrams and posts the messages to the message thread, where
 * the callbacks run, so a test has to run the message loop through runUntil or runFor before it
 * sees a delivery. The counters from getStats move without that loop, and some tests use this to
 * let messages pile up. Receiver pairs a server with a record of its deliveries, while oscsend and
 * a Python tool act as the other programs.
 */
#include "control/OscServer.h"
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>
#include <memory>

using namespace OscTest;

namespace
{
// A server on a free port that records every delivered message.
struct Receiver
{
    // The callback is set before the server starts, so no message can arrive unrecorded. It
    // captures this, so a Receiver must stay where it was built: after a move the callback would
    // still point at the old object.
    explicit Receiver (OscServer::ListenSettings listen = {})
    {
        server = std::make_unique<OscServer>();
        server->onMessage = [this] (const osc::Message& m)
        {
            received.push_back (m);
            if (m.address == "/done")
                ++done;
        };
        port = startOnFreePort ([&] (int p) { juce::String error; return server->start (p, error, listen); });
    }

    // Sends one of the tool's raw datagrams, then waits for the "/done" after it.
    bool sendRaw (const char* name)
    {
        // The wait compares with the count before sending, so a "/done" from an earlier call does
        // not end it. A failed tool run returns false without waiting.
        const auto before = done;
        const auto result = TestSupport::runPythonTool ("osc_tool.py", { "raw", juce::String (port), name });
        return result.exitCode == 0 && runUntil ([&] { return done > before; });
    }

    juce::String boundAddress() const
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        // An empty string means that the system could not name the socket's address, so a
        // comparison with an expected address fails.
        if (getsockname (server->getSocketHandle(), (sockaddr*) &address, &length) != 0)
            return {};
        char text[INET_ADDRSTRLEN] = {};
        return inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text));
    }

    std::unique_ptr<OscServer> server;
    std::vector<osc::Message> received;
    int done = 0;
    int port = -1;
};

osc::Argument argument (char type, double number)
{
    osc::Argument a;
    a.type = type;
    a.number = number;
    return a;
}
} // namespace

TEST (OscServer, DescribesMessages)
{
    osc::Argument blob;
    blob.type = 'b';
    blob.blob.setSize (16, true);

    struct Case
    {
        std::vector<osc::Argument> arguments;
        const char* expected;
    };
    // Numbers tagged f and m print with three decimals, i and h as whole numbers cut towards zero.
    // As a double, 9223372036854775807.0 rounds up to 9223372036854775808, one more than a signed
    // 64-bit integer holds, so the text cannot come from a plain conversion to that type.
    const Case cases[] = {
        { {}, "/x" },
        { { argument ('i', 1) }, "/x 1" },
        { { osc::Argument (120.0f) }, "/x 120.000" },
        { { osc::Argument (0.5f) }, "/x 0.500" },
        { { osc::Argument ("two words") }, "/x \"two words\"" },
        { { blob }, "/x <blob 16>" },
        { { argument ('T', 1), argument ('F', 0), argument ('N', 0) }, "/x true false nil" },
        { { argument ('i', -2.9), argument ('h', 1.0e15) }, "/x -2 1000000000000000" },
        { { argument ('h', 9223372036854775807.0) }, "/x 9223372036854775808" },
        { { argument ('d', std::numeric_limits<double>::quiet_NaN()) }, "/x nan" },
        { { argument ('m', 4294967295.0) }, "/x 4294967295.000" },
    };
    for (const auto& c : cases)
    {
        osc::Message m;
        m.address = "/x";
        m.arguments = c.arguments;
        EXPECT_EQ (OscServer::describeMessage (m), c.expected);
    }
}

TEST (OscServer, StartsOnlyOnAValidFreePort)
{
    OscServer server;
    juce::String error;
    // These are the values just outside the range. To the system, port 0 would mean a free port of
    // its own choice.
    for (const int port : { 0, 65536 })
    {
        EXPECT_FALSE (server.start (port, error));
        EXPECT_EQ (error, "The port must be between 1 and 65535.");
    }

    Receiver first;
    ASSERT_GT (first.port, 0);
    EXPECT_TRUE (first.server->isRunning());
    EXPECT_EQ (first.server->getPort(), first.port);

    // Without address reuse a second receiver on the port fails instead of sharing it.
    EXPECT_FALSE (server.start (first.port, error));
    EXPECT_EQ (error, "Port " + juce::String (first.port) + " is already in use by another program (or another copy of VESK).");
    // A failed start leaves the server stopped with port 0, the same state that stop gives below.
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getPort(), 0);

    first.server->stop();
    EXPECT_FALSE (first.server->isRunning());
    EXPECT_EQ (first.server->getPort(), 0);
    EXPECT_EQ (first.server->getSocketHandle(), -1);
}

// A socket that another program holds with address reuse switched on stays its own.
TEST (OscServer, DoesNotShareAPortThatAnotherProgramHolds)
{
    juce::ChildProcess holder;
    const auto port = startTool (holder, "hold-port");
    ASSERT_GT (port, 0);

    OscServer server;
    juce::String error;
    EXPECT_FALSE (server.start (port, error));
    EXPECT_TRUE (error.startsWith ("Port " + juce::String (port) + " is already in use")) << error;
    holder.kill();
}

TEST (OscServer, ListensOnLoopbackUnlessToldToListenOnTheNetwork)
{
    Receiver local;
    ASSERT_GT (local.port, 0);
    EXPECT_EQ (local.boundAddress(), "127.0.0.1");

    // The true switches network listening on, which binds the wildcard address; the second field
    // leaves the sender list empty.
    Receiver network ({ true, {} });
    ASSERT_GT (network.port, 0);
    EXPECT_EQ (network.boundAddress(), "0.0.0.0");
}

// oscsend's message and python3-liblo's bundle: one delivery per datagram, in order, with the
// sender's address on every message.
TEST (OscServer, DeliversOscsendMessagesAndLibloBundles)
{
    Receiver r;
    ASSERT_GT (r.port, 0);

    ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (r.port), "/vesk/play", "i", "1" }).exitCode, 0);
    ASSERT_TRUE (runUntil ([&] { return r.received.size() == 1; }));
    EXPECT_EQ (summary (r.received[0]), "/vesk/play i:1");

    // Taken before the bundle is sent, so the later checks measure what that one datagram adds:
    // one packet but three messages.
    const auto before = r.server->getStats();
    ASSERT_EQ (TestSupport::runPythonTool ("osc_tool.py", { "bundle", juce::String (r.port) }).exitCode, 0);
    ASSERT_TRUE (runUntil ([&] { return r.received.size() == 4; }));
    // runUntil ends as soon as there are four messages; the extra time lets a surplus delivery
    // show up.
    runFor (50);
    ASSERT_EQ (r.received.size(), 4u);

    EXPECT_EQ (summaries ({ r.received.begin() + 1, r.received.end() }),
               juce::StringArray ({ "/first i:1", "/second f:2", "/third s:three" }));
    for (const auto& m : r.received)
        EXPECT_EQ (m.senderAddress, "127.0.0.1");

    const auto after = r.server->getStats();
    EXPECT_EQ (after.packets, before.packets + 1);
    EXPECT_EQ (after.messages, before.messages + 3);
    EXPECT_EQ (after.lastMessage, "/third \"three\"");
    EXPECT_EQ (after.errors, 0);

    // A 2-byte datagram is counted and remembered, delivers nothing and leaves the last message.
    ASSERT_EQ (TestSupport::runPythonTool ("osc_tool.py", { "raw-only", juce::String (r.port), "two-bytes" }).exitCode, 0);
    // No delivery announces this datagram, so the wait watches the packet counter instead.
    ASSERT_TRUE (runUntil ([&] { return r.server->getStats().packets == after.packets + 1; }));
    runFor (50);
    const auto bad = r.server->getStats();
    EXPECT_EQ (bad.errors, 1);
    EXPECT_EQ (bad.messages, after.messages);
    EXPECT_EQ (bad.lastError, "OSC packet: too short");
    EXPECT_EQ (bad.lastMessage, "/third \"three\"");
    EXPECT_EQ (r.received.size(), 4u);

    r.server->resetStats();
    const auto reset = r.server->getStats();
    EXPECT_EQ (reset.packets + reset.messages + reset.errors + reset.dropped, 0);
    EXPECT_TRUE (reset.lastMessage.isEmpty() && reset.lastError.isEmpty());
}

// Raw datagrams from the system Python: each gives its counters and text, and the thread goes
// on (the "/done" after each one arrives).
TEST (OscServer, CountsBadDatagramsAndKeepsListening)
{
    const juce::String addressError = "OSC message: the address is missing or does not start with '/'";
    const juce::String sizeError = "OSC bundle: an element's size runs past the end of the packet";
    const juce::String endsEarly = "OSC message /abc: the packet ends before all its arguments";
    struct Case
    {
        const char* name;
        int packets, messages, errors;
        juce::String lastError;
        const char* lastMessage;
    };
    // One datagram can give both an error and a message, as in nested-8, where the message after
    // the refused bundle still arrives. An empty datagram is not counted at all. For
    // tiny-elements, 16 bytes of bundle header are followed by elements of 8 bytes, a 4-byte size
    // and the padded "/a", so 65504 bytes hold 8186 messages.
    const Case cases[] = {
        { "two-bytes", 1, 0, 1, "OSC packet: too short", "" },
        { "bad-padding", 1, 0, 1, addressError, "" },
        { "no-type-tags", 1, 0, 1, "OSC message /abc: the type tag string is missing", "" },
        { "unknown-type-tag", 1, 0, 1, "OSC message /abc: unsupported type tag 'x'", "" },
        { "truncated-blob", 1, 0, 1, endsEarly, "" },
        { "oversized-blob", 1, 0, 1, endsEarly, "" },
        { "nested-7", 1, 1, 0, "", "/deep" },
        { "nested-8", 1, 1, 1, "OSC bundle: nested too deeply", "/after" },
        { "size-0", 1, 1, 1, addressError, "/next" },
        { "size-7fffffff", 1, 1, 1, sizeError, "/first" },
        { "size-80000000", 1, 1, 1, sizeError, "/first" },
        { "empty", 0, 0, 0, "", "" },
        { "tiny-elements", 1, (65504 - 16) / 8, 0, "", "/a" },
    };

    Receiver r;
    ASSERT_GT (r.port, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One server runs through all cases, so counters and record start afresh each time. The
        // done count goes on, which sendRaw allows for.
        r.server->resetStats();
        r.received.clear();
        ASSERT_TRUE (r.sendRaw (c.name));

        // The "/done" after the datagram is counted too.
        const auto stats = r.server->getStats();
        EXPECT_EQ (stats.packets, c.packets + 1);
        EXPECT_EQ (stats.messages, c.messages + 1);
        EXPECT_EQ (stats.errors, c.errors);
        EXPECT_EQ (stats.lastError, c.lastError);
        EXPECT_EQ ((int) r.received.size(), c.messages + 1);
        // The last record is "/done", so the datagram's own last message is the one before it. The
        // guard matters because with a single record size() - 2 would wrap around to a huge index.
        if (c.messages > 0)
            EXPECT_EQ (r.received[r.received.size() - 2].address, c.lastMessage);
        EXPECT_TRUE (r.server->isRunning());
    }
}

TEST (OscServer, DropsSendersNotOnTheListUnreadAndUnanswered)
{
    Receiver strict ({ false, { "10.1.2.3" } });
    ASSERT_GT (strict.port, 0);
    ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (strict.port), "/vesk/play" }).exitCode, 0);
    // Nothing should arrive, so there is no event to wait for and a fixed time has to do.
    runFor (300);
    EXPECT_TRUE (strict.received.empty());
    EXPECT_EQ (strict.server->getStats().packets, 0);
    // Replies go to accepted senders only.
    EXPECT_FALSE (strict.server->send ("127.0.0.1", 9, osc::encodeMessage ("/r", {})));

    // The same sender gets through once its address is listed, which shows that the list stopped
    // it above.
    Receiver listed ({ false, { "10.1.2.3", "127.0.0.1" } });
    ASSERT_GT (listed.port, 0);
    ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (listed.port), "/vesk/play" }).exitCode, 0);
    EXPECT_TRUE (runUntil ([&] { return listed.received.size() == 1; }));
}

TEST (OscServer, SendsRepliesThatALibloServerReceives)
{
    // This server is not started, so sending must work without a listening socket. The refused
    // calls have an empty address, port 0 and an empty packet.
    OscServer server;
    const auto reply = osc::encodeMessage ("/vesk/template/ready", { osc::Argument ("abcde") });
    EXPECT_FALSE (server.send ({}, 8001, reply));
    EXPECT_FALSE (server.send ("127.0.0.1", 0, reply));
    EXPECT_FALSE (server.send ("127.0.0.1", 8001, {}));

    juce::ChildProcess listener;
    const auto port = startTool (listener, "reply-server");
    ASSERT_GT (port, 0);

    EXPECT_TRUE (server.send ("127.0.0.1", port, reply));
    EXPECT_EQ (readLine (listener).trim(), "/vesk/template/ready s abcde");
    listener.waitForProcessToFinish (10000);
}

// A socket that fails under a running receiver ends its thread, and the server says so.
TEST (OscServer, StopsListeningWhenTheSocketFails)
{
    Receiver r;
    ASSERT_GT (r.port, 0);
    // dup2 puts /dev/null behind the server's handle while the number stays the same, so socket
    // calls on it fail from then on. The temporary descriptor can be closed afterwards, because
    // the handle has its own reference to the open file.
    const auto nullDevice = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (nullDevice, 0);
    ASSERT_GE (::dup2 (nullDevice, r.server->getSocketHandle()), 0); // no socket behind the handle any more
    ::close (nullDevice);

    EXPECT_TRUE (runUntil ([&] { return ! r.server->isRunning(); }, 3000));
    EXPECT_EQ (r.server->getPort(), 0);

    // Starting again works as after any stop.
    juce::String error;
    // The same server object is started again, so nothing of the failed run may block a new socket
    // and thread.
    const auto port = startOnFreePort ([&] (int p) { return r.server->start (p, error); });
    EXPECT_GT (port, 0) << error;
}

// Deliveries still queued when the server goes away do nothing.
TEST (OscServer, QueuedDeliveriesOutliveTheServerHarmlessly)
{
    // Declared outside the block, because the callback refers to it and a late delivery would run
    // after the block has ended.
    int calls = 0;
    {
        Receiver r;
        ASSERT_GT (r.port, 0);
        // Replaces Receiver's own callback, so a late call would reach calls and not the destroyed
        // record. Nothing has been sent yet, so no delivery can be under way during the change.
        r.server->onMessage = [&calls] (const osc::Message&) { ++calls; };
        ASSERT_EQ (TestSupport::runProcess ({ "oscsend", "127.0.0.1", juce::String (r.port), "/vesk/play" }).exitCode, 0);
        // Wait until the thread has posted it, without running the message loop.
        for (int i = 0; i < 60000 && r.server->getStats().messages == 0; ++i)
            juce::Thread::sleep (1);
        // Makes sure that a message really is waiting when the block ends; otherwise the test
        // could pass with nothing queued.
        ASSERT_EQ (r.server->getStats().messages, 1);
    }
    // The message loop runs only now, with the server gone, so the queued delivery is handled
    // here.
    runFor (100);
    EXPECT_EQ (calls, 0);
}

// Datagrams that gathered while the message thread was busy come in few calls, none larger than
// the delivery's cap, every message once and in the order sent (bundles in packet order).
TEST (OscServer, HandsAGatheredBurstOverInOrderInFewCalls)
{
    Receiver r;
    ASSERT_GT (r.port, 0);
    std::vector<size_t> calls;
    // Receiver's onMessage is still set, so the final count also shows that messages do not go to
    // both callbacks.
    r.server->onMessages = [&] (const std::vector<osc::Message>& batch)
    {
        calls.push_back (batch.size());
        r.received.insert (r.received.end(), batch.begin(), batch.end());
    };

    juce::DatagramSocket socket (false);
    juce::StringArray sent;
    // Every tenth datagram is a bundle of two, so 600 datagrams carry 540 + 120 = 660 messages.
    // Keep the number a multiple of 50, or the last group is not waited for before the packet
    // count is checked.
    constexpr int datagrams = 600;
    for (int i = 0; i < datagrams; ++i)
    {
        juce::MemoryBlock packet;
        // The header is "#bundle" with its zero byte, then an 8-byte time tag whose value 1 means
        // immediately. Its length of 16 is given outright because the text contains zero bytes.
        if (i % 10 == 9)
        {
            // A bundle of two.
            packet.append ("#bundle\0\0\0\0\0\0\0\0\1", 16);
            for (int k = 0; k < 2; ++k)
            {
                const auto address = "/b/" + juce::String (i) + "/" + juce::String (k);
                const auto m = osc::encodeMessage (address, { osc::Argument ((float) i) });
                osc::OscWriter::writeInt32 (packet, (std::uint32_t) m.getSize());
                packet.append (m.getData(), m.getSize());
                sent.add (address);
            }
        }
        else
        {
            const auto address = "/m/" + juce::String (i);
            packet = osc::encodeMessage (address, { osc::Argument ((float) i) });
            sent.add (address);
        }
        ASSERT_EQ (socket.write ("127.0.0.1", r.port, packet.getData(), (int) packet.getSize()), (int) packet.getSize());
        // A few at a time, so that the system's buffer never overflows; the message loop is not run.
        if (i % 50 == 49)
            for (int wait = 0; wait < 10000 && r.server->getStats().packets < i + 1; ++wait)
                juce::Thread::sleep (1);
    }
    ASSERT_EQ (r.server->getStats().packets, datagrams);

    ASSERT_TRUE (runUntil ([&] { return (int) r.received.size() == sent.size(); }));
    runFor (50);
    juce::StringArray got;
    for (const auto& m : r.received)
        got.add (m.address);
    EXPECT_EQ (got, sent);
    ASSERT_FALSE (calls.empty());
    // The first call has to be full, so the burst needs at least as many messages as the cap. With
    // 660 messages, the limit of four calls also needs a cap of 165 or more. A change to the cap
    // or the burst has to keep both true.
    EXPECT_EQ (calls.front(), (size_t) OscServer::maxMessagesPerDelivery);
    EXPECT_LE (calls.size(), 4u);
    for (auto size : calls)
        EXPECT_LE (size, (size_t) OscServer::maxMessagesPerDelivery);
}

// A flood while the message thread is busy is capped: the surplus is dropped and counted.
TEST (OscServer, CapsTheDeliveriesWaitingForTheMessageThread)
{
    Receiver r;
    ASSERT_GT (r.port, 0);
    // Twice the cap leaves room for some datagrams to be lost in the system's buffer before the
    // server reads them.
    const int sent = 2 * OscServer::maxPendingMessages;
    ASSERT_EQ (TestSupport::runPythonTool ("osc_tool.py", { "flood", juce::String (r.port), juce::String (sent), "20000" }).exitCode, 0);
    // The message loop is not run meanwhile; the receiver reads what the socket kept.
    for (juce::int64 last = -1, i = 0; i < 100; ++i)
    {
        // Polls until two readings 20 ms apart show the same packet count, for at most 100 rounds,
        // about 2 seconds. Starting last at -1 keeps a first reading of 0 from passing as settled.
        juce::Thread::sleep (20);
        const auto s = r.server->getStats();
        if (s.packets == last)
            break;
        last = s.packets;
    }
    const auto stats = r.server->getStats();
    EXPECT_GT (stats.dropped, 0);
    // Nothing leaves the queue while the message loop stands still, so what was read and not
    // dropped has to fit within the cap.
    EXPECT_LE (stats.packets - stats.dropped, OscServer::maxPendingMessages);

    runFor (500);
    // The stats were taken before the loop ran, so messages counts what was accepted for delivery,
    // without the dropped ones, and each of those has to arrive.
    EXPECT_EQ ((juce::int64) r.received.size(), stats.messages);
}
