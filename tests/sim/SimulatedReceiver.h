#ifndef SIMULATEDRECEIVER_H
#define SIMULATEDRECEIVER_H

// A receiver on its own loopback address (127.0.0.N): it binds its family's UDP ports there,
// answers from a background thread, records every datagram in and out, and can be told to
// misbehave. Family classes supply the ports, the message handling and the packets; this
// class owns the sockets, the thread, the record, the faults and the discovery answer.
//
// It sends only to 127.0.0.0/8, and to 255.255.255.255 only inside the test network
// namespace (TAVI_NETNS=1); any other destination is refused.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the receiver made of one datagram it received.
enum class SimVerdict {
    ACCEPTED,       // understood and acted on; answered unless a fault says otherwise
    BAD_LENGTH,     // not the length of any message this port takes
    BAD_SIGNATURE,  // signature or digest check failed: the receiver stays silent
    BAD_CONTENT,    // authentic but not a valid request (opcode, MAC, reset word): silent
    UNSUPPORTED,    // a port this receiver listens on without a message for this model: silent
};

enum class SimDirection { RECEIVED, SENT };

struct SimDatagram {
    SimDirection direction;
    uint16_t localPort;       // the receiver's port
    std::string peerAddress;  // the other end, dotted
    uint16_t peerPort;
    std::vector<uint8_t> bytes;
    SimVerdict verdict;       // meaningful for received datagrams only (ACCEPTED for sent ones)
};

// Misbehaviour applied to the replies the receiver would send (requests are always recorded).
struct SimFaults {
    bool silent = false;    // answer nothing
    int dropFirst = 0;      // swallow this many replies, then answer normally
    size_t truncateBy = 0;  // answer short by this many bytes (an empty datagram at most)
    size_t extendBy = 0;    // answer long: this many zero bytes appended
    int delayMs = 0;        // answer this many milliseconds late
    bool garbage = false;   // answer noise of the reply's length instead of the reply
};

// Faults that start later and may end: from the from-th datagram on port (counted from when
// the window is set, 1 for the next one), for count datagrams, the window's faults apply to
// the replies instead of the standing ones. A receiver that answers the login and then falls
// silent is {STATUS_POLL, 2, FOREVER, silent}.
struct SimFaultWindow {
    static constexpr uint16_t ANY_PORT = 0;  // count the datagrams of every port together
    static constexpr int FOREVER = -1;
    enum class Counting {
        REPLIES,    // only datagrams the receiver answers (a bad or unsupported one is not counted)
        DATAGRAMS,  // every datagram received on the port
    };

    uint16_t port = ANY_PORT;
    int from = 1;
    int count = FOREVER;
    SimFaults faults;
    Counting counting = Counting::REPLIES;
};

class SimulatedReceiver {
public:
    static constexpr uint16_t DISCOVERY_PORT = 8264;
    static constexpr uint16_t BROADCAST_DISCOVERY_PORT = 2048;
    static constexpr size_t DISCOVERY_REQUEST_SIZE = 24;
    static constexpr size_t DISCOVERY_REPLY_SIZE = 40;
    static constexpr uint16_t DISCOVER_OPCODE = 0x800C;

    struct Options {
        std::string address;                    // "" takes the first free 127.0.0.N (N from 2)
        bool answerDiscovery = true;            // answer valid discovery requests on 8264 (and 2048)
        bool listenBroadcastDiscovery = false;  // also take broadcasts to UDP 2048 (namespace tests)
    };

    SimulatedReceiver(const SimulatedReceiver&) = delete;
    SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;
    virtual ~SimulatedReceiver();

    // Claims the address (no other simulated receiver, in any process, holds it), binds every
    // port with SO_REUSEADDR and starts the service thread. False, with error(), on any failure.
    bool start();
    // Stops the thread and closes every socket; safe to call twice. Concrete classes call it
    // first in their destructor, so the thread never calls into a half-destroyed object.
    void stop();
    bool running() const;
    std::string address() const;  // the address now bound (it follows an accepted address change)
    std::string error() const;

    void setFaults(const SimFaults& faults);                 // every port without its own faults
    void setFaults(uint16_t port, const SimFaults& faults);  // one port
    // Windows are checked in the order they were added; the first that covers a datagram
    // applies. clearFaults() removes them too.
    void addFaultWindow(const SimFaultWindow& window);
    void clearFaults();

    std::vector<SimDatagram> datagrams() const;
    std::vector<SimDatagram> received(uint16_t port) const;
    std::vector<SimDatagram> sent(uint16_t port) const;
    void clearDatagrams();
    // Wait until at least count datagrams were received on / sent from port.
    bool waitForReceived(uint16_t port, size_t count, int timeoutMs) const;
    bool waitForSent(uint16_t port, size_t count, int timeoutMs) const;

    // One status packet, from an ephemeral port on the receiver's address, to address:port.
    // Faults do not apply. False when the destination is refused or the send fails.
    bool sendStatusTo(const std::string& destination, uint16_t port);
    bool broadcastStatus(uint16_t port);
    // A status packet every intervalMs to destination:port, as a receiver's broadcast status does.
    void startPeriodicStatus(const std::string& destination, uint16_t port, int intervalMs);
    void stopPeriodicStatus();

    // The bytes of the status packet the receiver would send now.
    std::vector<uint8_t> statusPacketNow() const;

protected:
    explicit SimulatedReceiver(const Options& options);

    // The family's ports besides the discovery ports (bound on the receiver's address).
    virtual std::vector<uint16_t> ports() const = 0;
    // One datagram on one of ports(); fills reply (left empty for no answer). Runs on the
    // service thread with the state lock held.
    virtual SimVerdict handle(uint16_t port, const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) = 0;
    // Built with the state lock held.
    virtual std::vector<uint8_t> statusPacket() const = 0;
    virtual std::vector<uint8_t> discoveryReply() const = 0;
    // The address has been bound (at start and after a relocation); runs with the state lock held.
    virtual void addressBound(const std::string& address) = 0;

    // From handle(): after this datagram's reply has gone out, rebind every port on
    // newAddress (a loopback address that no other simulated receiver holds); ignored otherwise.
    void relocateAfterReply(const std::string& newAddress);

    // Guards the family's state; handle() and the packet builders run with it held.
    std::unique_lock<std::mutex> lockState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    mutable std::mutex stateMutex;
    mutable std::condition_variable recordChanged;
};

#endif
