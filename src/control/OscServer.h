#pragma once

#include "control/OscPacket.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Receives OSC over UDP on a thread of its own ("VESK OSC receiver"), keeps receive statistics
// and hands the messages to the message thread; it also sends the replies.
//
// Messages wait in one queue, and one posted delivery takes what has gathered (up to
// maxMessagesPerDelivery, in arrival order), so a burst of datagrams costs the message thread a
// single call instead of one each. A delivery that leaves messages behind posts the next one
// after it, behind whatever else the message thread has waiting (its repaints among them).
//
// It listens on 127.0.0.1 unless told to listen on the network, and with a list of allowed
// senders it drops every datagram from anyone else unread. The port is bound without address
// reuse, so a second receiver on the same port fails to start instead of sharing the datagrams.
//
// Threads: start, stop, the deliveries and onMessage run on the message thread; the receiver
// thread touches only its socket, the statistics (under their own lock) and the framework's
// asynchronous call. send may be called from any thread.
class OscServer : private juce::Thread
{
public:
    struct Stats
    {
        juce::int64 packets = 0;  // datagrams of at least one byte, since the last reset
        juce::int64 messages = 0; // messages parsed from them
        juce::int64 errors = 0;   // datagrams whose parse failed
        juce::int64 dropped = 0;  // datagrams dropped unread while too many messages waited
        juce::String lastMessage; // describeMessage of the last message of the last datagram with any
        juce::String lastError;   // the parse error of the last failed datagram
    };

    struct ListenSettings
    {
        bool onNetwork = false;           // every interface, not only 127.0.0.1
        juce::StringArray allowedSenders; // dotted IPv4 addresses; empty: anyone
    };

    // Messages waiting for the message thread, at most; datagrams beyond this are dropped and
    // counted instead of growing memory. It leaves room for the largest datagram (some 8,000 of
    // the smallest messages) and what follows it.
    static constexpr int maxPendingMessages = 16384;
    // The most messages one call on the message thread hands over.
    static constexpr int maxMessagesPerDelivery = 256;

    OscServer();
    ~OscServer() override;

    // Called on the message thread for every received message, in arrival order (packet order
    // within a datagram).
    std::function<void (const osc::Message&)> onMessage;
    // When set, takes the messages of each delivery at once instead of onMessage.
    std::function<void (const std::vector<osc::Message>&)> onMessages;

    // Stops, then binds the port and starts the thread. False with a text when the port is out of
    // range or cannot be bound.
    bool start (int port, juce::String& error, const ListenSettings& listen);
    // The same on 127.0.0.1, obeying anyone.
    bool start (int port, juce::String& error);
    void stop();

    // True from a successful start until stop, or until the socket failed.
    bool isRunning() const noexcept { return running.load(); }
    // The bound port while running, 0 otherwise.
    int getPort() const noexcept { return port.load(); }
    // The receive socket's handle (-1 while stopped), to ask the system where it is bound.
    int getSocketHandle() const noexcept;

    // One datagram to ip:port through the reply socket. False without sending when the address
    // is empty or not an allowed sender, the port is out of range or there is no data.
    bool send (const juce::String& ip, int port, const juce::MemoryBlock& data);

    Stats getStats() const;
    void resetStats();

    // The address and, after a space each, the arguments: texts in double quotes, true, false,
    // nil, "<blob N>", i and h as whole numbers, anything else with three decimals.
    static juce::String describeMessage (const osc::Message& message);

private:
    // Shared with the posted deliveries, which may run after the server is gone.
    struct Lifetime
    {
        std::atomic<bool> alive { true };
        std::mutex lock;
        std::deque<osc::Message> waiting; // under the lock
        bool deliveryPosted = false;      // under the lock
    };

    void run() override;
    bool isAllowedSender (const juce::String& ip) const;
    // Queues a datagram's messages, posting a delivery when none is on its way.
    void queue (std::vector<osc::Message>& messages);
    void post (const std::shared_ptr<Lifetime>& token);
    void deliverWaiting (const std::shared_ptr<Lifetime>& token);

    std::unique_ptr<juce::DatagramSocket> socket;
    std::atomic<bool> running { false };
    std::atomic<int> port { 0 };
    ListenSettings listenSettings; // written by start while the thread is stopped
    std::shared_ptr<Lifetime> lifetime = std::make_shared<Lifetime>();

    juce::CriticalSection sendLock;
    std::unique_ptr<juce::DatagramSocket> replySocket;

    mutable juce::CriticalSection statsLock;
    Stats stats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscServer)
};
