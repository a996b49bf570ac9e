/*
 * Passes OSC datagrams from a UDP socket to handlers on the message thread and writes reply
 * datagrams. The receiver thread filters by sender, parses, updates the statistics and queues; a
 * flag beside the queue keeps a single delivery posted at a time, which empties it in batches.
 * Queue, flag and alive mark sit in a shared token that outlives the server while a delivery holds
 * it. start and stop replace the socket only while the thread is not running, and the queue, the
 * statistics and the reply path each have their own lock.
 */
#include "control/OscServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr int receiveBufferSize = 65536;
constexpr int readyWaitMs = 200;
constexpr int stopWaitMs = 2000;

// A whole number as text; one beyond 64 bits is written from the double itself.
juce::String wholeNumber (double value)
{
    if (std::isnan (value))
        return "nan";
    const auto truncated = std::trunc (value);
    // The bounds lie just inside the 64-bit range of about 9.22e18, where the cast is defined.
    if (truncated > -9.2e18 && truncated < 9.2e18)
        return juce::String ((juce::int64) truncated);
    // The largest double has 309 digits before the point, so digits, sign and terminator fit.
    char text[400];
    std::snprintf (text, sizeof (text), "%.0f", truncated);
    return text;
}
} // namespace

OscServer::OscServer() : juce::Thread ("VESK OSC receiver") {}

OscServer::~OscServer()
{
    // Cleared before the thread stops, so that a delivery still waiting on the message thread
    // finds it false and leaves this object alone.
    lifetime->alive.store (false);
    stop();
}

int OscServer::getSocketHandle() const noexcept
{
    // start and stop replace this pointer without a lock, so the call belongs on their thread.
    return socket != nullptr ? socket->getRawSocketHandle() : -1;
}

bool OscServer::start (int portToUse, juce::String& error, const ListenSettings& listen)
{
    // Because this comes first, a failed start leaves the server stopped even if it was running
    // before.
    stop();

    if (portToUse < 1 || portToUse > 65535)
    {
        error = "The port must be between 1 and 65535.";
        return false;
    }

    auto bound = std::make_unique<juce::DatagramSocket> (false);
    // The framework's socket allows address reuse, with which a second receiver on the port
    // would bind silently and take the datagrams.
    bound->setEnablePortReuse (false);
    if (! bound->bindToPort (portToUse, listen.onNetwork ? juce::String() : juce::String ("127.0.0.1")))
    {
        error = "Port " + juce::String (portToUse) + " is already in use by another program (or another copy of VESK).";
        return false;
    }

    socket = std::move (bound);
    {
        const juce::ScopedLock lock (sendLock); // send reads the allowed senders
        listenSettings = listen;
    }
    // Both are set before the thread starts: run clears them when the socket fails, and setting
    // them afterwards could undo that.
    port.store (portToUse);
    running.store (true);
    startThread();
    return true;
}

bool OscServer::start (int portToUse, juce::String& error)
{
    return start (portToUse, error, ListenSettings {});
}

void OscServer::stop()
{
    if (isThreadRunning() || running.load())
    {
        // The exit request comes before the shutdown so that run takes the end of its wait as a
        // stop, not as a failure. The socket is freed last because run uses it without a lock. The
        // queue is left as it is, so messages already received can still be delivered.
        signalThreadShouldExit();
        if (socket != nullptr)
            socket->shutdown(); // ends the thread's wait on it
        stopThread (stopWaitMs);
    }
    socket.reset();
    running.store (false);
    port.store (0);
}

bool OscServer::isAllowedSender (const juce::String& ip) const
{
    // Addresses are compared as text, so an entry must be written exactly as the socket reports
    // it. send calls this under sendLock; the receiver thread needs no lock because start changes
    // the list while that thread is stopped.
    return listenSettings.allowedSenders.isEmpty() || listenSettings.allowedSenders.contains (ip);
}

void OscServer::run()
{
    juce::HeapBlock<std::uint8_t> buffer ((size_t) receiveBufferSize);
    const auto token = lifetime;

    while (! threadShouldExit())
    {
        // The wait lasts 200 ms at most, so an exit request is noticed well within the 2000 ms
        // that stop allows.
        const auto ready = socket->waitUntilReady (true, readyWaitMs);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;

        juce::String sender;
        int senderPort = 0;
        const auto size = socket->read (buffer.get(), receiveBufferSize, false, sender, senderPort);
        if (size <= 0)
            continue;

        // Someone not on the list is neither read nor answered.
        if (! isAllowedSender (sender))
            continue;

        bool full = false;
        {
            const std::lock_guard<std::mutex> lock (token->lock);
            // Checked before parsing, so a dropped datagram costs little more than its read. Only
            // this thread adds to the queue, so the count can only fall once the lock is released.
            // An accepted datagram is queued whole.
            full = (int) token->waiting.size() >= maxPendingMessages;
        }
        if (full)
        {
            const juce::ScopedLock lock (statsLock);
            ++stats.packets;
            ++stats.dropped;
            continue;
        }

        std::vector<osc::Message> messages;
        juce::String error;
        const auto ok = osc::parsePacket (buffer.get(), (size_t) size, messages, error);
        // Taken now because queue moves the messages away, and outside statsLock so that getStats
        // does not wait for it.
        const auto description = messages.empty() ? juce::String() : describeMessage (messages.back());

        {
            const juce::ScopedLock lock (statsLock);
            ++stats.packets;
            stats.messages += (juce::int64) messages.size();
            if (! ok)
            {
                ++stats.errors;
                stats.lastError = error;
            }
            if (! messages.empty())
                stats.lastMessage = description;
        }

        if (messages.empty())
            continue;

        for (auto& message : messages)
            message.senderAddress = sender;

        queue (messages);
    }

    // A socket failure, not a stop request: nothing listens any more.
    if (! threadShouldExit())
    {
        running.store (false);
        port.store (0);
    }
}

void OscServer::queue (std::vector<osc::Message>& messages)
{
    // Adding the messages and testing the flag under one lock leaves no gap: either the pending
    // delivery finds them or a new one is posted. The post itself waits until the lock is
    // released, since post takes the same non-recursive mutex when it fails.
    bool postNow = false;
    {
        const std::lock_guard<std::mutex> lock (lifetime->lock);
        for (auto& message : messages)
            lifetime->waiting.push_back (std::move (message));
        postNow = ! lifetime->deliveryPosted;
        lifetime->deliveryPosted = true;
    }
    if (postNow)
        post (lifetime);
}

void OscServer::post (const std::shared_ptr<Lifetime>& token)
{
    // The delivery holds the lifetime token, so that it does nothing once the server is gone.
    const auto posted = juce::MessageManager::callAsync ([this, token]
    {
        if (token->alive.load())
            deliverWaiting (token);
    });
    if (! posted)
    {
        const std::lock_guard<std::mutex> lock (token->lock);
        // Left set, the flag would keep later datagrams from posting a delivery, and the queue
        // would only fill up.
        token->deliveryPosted = false;
    }
}

void OscServer::deliverWaiting (const std::shared_ptr<Lifetime>& token)
{
    std::vector<osc::Message> batch;
    bool more = false;
    {
        const std::lock_guard<std::mutex> lock (token->lock);
        // 600 waiting messages go out in deliveries of 256, 256 and 88.
        const auto count = std::min (token->waiting.size(), (size_t) maxMessagesPerDelivery);
        batch.reserve (count);
        for (size_t i = 0; i < count; ++i)
        {
            batch.push_back (std::move (token->waiting.front()));
            token->waiting.pop_front();
        }
        more = ! token->waiting.empty();
        // While messages remain the flag stays set, so the receiver thread leaves the next post to
        // this delivery.
        token->deliveryPosted = more;
    }

    // The handlers run without the lock, so datagrams can be queued meanwhile. With neither
    // handler set, the batch is discarded.
    if (onMessages)
        onMessages (batch);
    else if (onMessage)
        for (const auto& message : batch)
            onMessage (message);

    // Posted after this batch's work, so that what the message thread queued meanwhile goes first.
    if (more && token->alive.load())
        post (token);
}

bool OscServer::send (const juce::String& ip, int portToUse, const juce::MemoryBlock& data)
{
    if (ip.isEmpty() || portToUse < 1 || portToUse > 65535 || data.isEmpty())
        return false;

    const juce::ScopedLock lock (sendLock);
    // Replies go only to senders the receiver obeys.
    if (! isAllowedSender (ip))
        return false;
    // Created by the first reply and then kept, also across stop and start.
    if (replySocket == nullptr)
        replySocket = std::make_unique<juce::DatagramSocket> (false);
    return replySocket->write (ip, portToUse, data.getData(), (int) data.getSize()) == (int) data.getSize();
}

OscServer::Stats OscServer::getStats() const
{
    const juce::ScopedLock lock (statsLock);
    return stats;
}

void OscServer::resetStats()
{
    const juce::ScopedLock lock (statsLock);
    stats = {};
}

juce::String OscServer::describeMessage (const osc::Message& message)
{
    auto text = message.address;
    for (const auto& argument : message.arguments)
    {
        text << ' ';
        switch (argument.type)
        {
            case 's':
            case 'S': text << '"' << argument.text << '"'; break;
            case 'T': text << "true"; break;
            case 'F': text << "false"; break;
            case 'N': text << "nil"; break;
            case 'b': text << "<blob " << (int) argument.blob.getSize() << '>'; break;
            case 'i':
            case 'h': text << wholeNumber (argument.number); break;
            default:  text << juce::String (argument.number, 3); break;
        }
    }
    return text;
}
