#ifndef SIMULATEDRECEIVER_H
#define SIMULATEDRECEIVER_H

// A receiver on its own loopback address (127.0.0.N): it binds its family's UDP ports there,
// answers from a background thread, records every datagram in and out, and can be told to
// misbehave. This class owns what every family does alike: the sockets and the thread, the
// record, the faults, the discovery ports, the signature check and signing, the transport key,
// the default MAC and the move to a new address (a receiver that moved answers there, and only
// there, once the reply that moved it has gone out).
//
// How to add a simulated family: write its state as a struct deriving from SimIdentity and its
// config as one deriving from SimReceiverConfig; derive the receiver from
// SimulatedFamily<SimulatedReceiver, ItsState> (which gives it snapshot() and update()), and in
// its constructor listen(port, handler) for every port it serves; implement statusPacket(),
// discoveryReply() (a SimDiscoveryReply filled from the state) and addressBound() (keep the
// address in the state); call stop() first in its destructor. Handlers check signatures with
// authentic(), sign replies with sign(), decipher with transportKey(), and call
// moveAfterReply() when an accepted message gives the receiver a new address or port.
//
// Attached to a ScriptedNetwork instead of started, the same receiver answers in process: no
// address is claimed, no socket bound and no thread runs; its replies, late ones, copies,
// strangers' copies and floods included, are deliveries on the network's virtual clock from the
// addresses and ports they would come from.
//
// It sends only to 127.0.0.0/8, and to 255.255.255.255 only inside the test network
// namespace (TAVI_NETNS=1); any other destination is refused.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimIdentity.h"
#include "SimReceiverConfig.h"

// What the receiver made of one datagram it received.
enum class SimVerdict {
    ACCEPTED,       // understood and acted on; answered unless a fault says otherwise
    BAD_LENGTH,     // not the length of any message this port takes
    BAD_SIGNATURE,  // signature or digest check failed: the receiver stays silent
    BAD_CONTENT,    // authentic but not a valid request (opcode, MAC, reset word): silent
    UNSUPPORTED,    // a port this receiver listens on without a message for this model: silent
};

// STRANGER: a datagram of a stranger's (SimStranger) to the asker, not from any of the
// receiver's ports; localPort is the stranger's port.
enum class SimDirection { RECEIVED, SENT, STRANGER };

// A socket that is not the receiver's port being asked, sending the asker a copy of the reply.
enum class SimStranger {
    OTHER_PORT,     // another port of the receiver's own address
    OTHER_ADDRESS,  // the port asked, on another loopback address (claimed like a receiver's)
};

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
    // Datagrams sent, in order, from the port to the asker before the reply (also when no
    // reply follows), as a receiver with stale or foreign traffic on its port would.
    std::vector<std::vector<uint8_t>> leading{};
    int floodForMs = 0;     // and sent again every floodEveryMs for this long after each request
    int floodEveryMs = 50;
    int duplicates = 0;        // every reply sent this many times more,
    int duplicateAfterMs = 0;  // each copy this long after the one before
    // Strangers that send the asker a copy of the reply the receiver would send, before it
    // (also when no reply follows: silent, dropped); the flood repeats the copies too.
    std::vector<SimStranger> strangers{};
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

class ScriptedNetwork;

class SimulatedReceiver {
public:
    static constexpr uint16_t DISCOVERY_PORT = 8264;
    static constexpr uint16_t BROADCAST_DISCOVERY_PORT = 2048;
    static constexpr size_t DISCOVERY_REQUEST_SIZE = 24;
    static constexpr size_t DISCOVERY_REPLY_SIZE = 40;
    static constexpr uint16_t DISCOVER_OPCODE = 0x800C;

    SimulatedReceiver(const SimulatedReceiver&) = delete;
    SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;
    virtual ~SimulatedReceiver();

    // Claims the address (no other simulated receiver, in any process, holds it), binds every
    // port with SO_REUSEADDR and starts the service thread. False, with error(), on any failure.
    bool start();
    // Instead of start(): answers on the scripted network, at the config's address or the first
    // one free there. A network that goes first stops the receiver.
    bool attach(ScriptedNetwork& network);
    // Stops the thread and closes every socket (or leaves the scripted network); safe to call twice. Concrete classes call it
    // first in their destructor, so the thread never calls into a half-destroyed object.
    void stop();
    // Stops, and keeps the address held for the next receiver of this process started at it,
    // so that a receiver of another test cannot take it in between.
    void stopKeepingAddress();
    bool running() const;
    std::string address() const;  // the address now bound (it follows an accepted address change)
    std::string error() const;

    // The strangers that faults name get their sockets here, on the caller's thread, and keep
    // them until stop(), so that the number of open descriptors holds still while they send.
    void setFaults(const SimFaults& faults);                 // every port without its own faults
    void setFaults(uint16_t port, const SimFaults& faults);  // one port
    // Windows are checked in the order they were added; the first that covers a datagram
    // applies. clearFaults() removes them too.
    void addFaultWindow(const SimFaultWindow& window);
    void clearFaults();

    // Keeps back the requests to port that `takes` picks, unread and unanswered, until such
    // requests have come from askers different peers (address and port), or atMostMs after the
    // first; then handles them in the order they came, and keeps nothing back again. Two
    // clients that each read a table and write it back are so made to both read it before
    // either write changes it. On a started receiver only.
    void holdRequests(uint16_t port, std::function<bool(const std::vector<uint8_t>&)> takes, size_t askers,
                      int atMostMs);

    std::vector<SimDatagram> datagrams() const;
    std::vector<SimDatagram> received(uint16_t port) const;
    std::vector<SimDatagram> sent(uint16_t port) const;
    std::vector<SimDatagram> strangersSent() const;  // every STRANGER datagram, in order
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

    // The bytes of the status packet and the discovery reply the receiver would send now.
    std::vector<uint8_t> statusPacketNow() const;
    std::vector<uint8_t> discoveryReplyNow() const;

protected:
    // One datagram on a port: fills reply (left empty for no answer) and says what it made of
    // the request. Runs on the service thread with the state lock held; a read past the
    // request's end (std::out_of_range) counts as BAD_LENGTH.
    using Handler = std::function<SimVerdict(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply)>;

    explicit SimulatedReceiver(const SimReceiverConfig& config);

    // Binds port on the receiver's address from start() on; a null handler keeps the port
    // bound but silent (UNSUPPORTED), as a model without that message is. A second call for
    // a port replaces its handler. The discovery ports are the base's own.
    void listen(uint16_t port, Handler handler);

    // The family's state; SimulatedFamily supplies it.
    virtual SimIdentity& familyState() = 0;
    virtual const SimIdentity& familyState() const = 0;
    // Fills the identity from the config; a family that keeps more from its config extends it.
    // SimulatedFamily calls it once the state exists.
    virtual void initState();
    // Built with the state lock held.
    virtual std::vector<uint8_t> statusPacket() const = 0;
    virtual std::vector<uint8_t> discoveryReply() const = 0;
    // The address has been bound (at start and after a move), the MAC chosen; runs with the
    // state lock held.
    virtual void addressBound(const SimAddress& address) = 0;

    const SimReceiverConfig& receiverConfig() const;
    // Whether message ends in its signature under the receiver's MAC and its password (or the
    // one given, for a message signed under a new password).
    bool authentic(const std::vector<uint8_t>& message) const;
    bool authentic(const std::vector<uint8_t>& message, const std::string& password) const;
    // Signs reply in its last 20 bytes with the receiver's MAC and password.
    void sign(std::vector<uint8_t>& reply) const;
    // The transport key from the config or else the receiver settings; false when neither has one.
    bool transportKey(std::array<uint8_t, 16>& key) const;

    // From a handler: after this datagram's reply has gone out, every port moves to address,
    // and fromPort (when given) is served at toPort instead. Does nothing, and answers false,
    // when the receiver does not follow address changes, address is not loopback, or nothing
    // changes. A move to an address another receiver holds is not made.
    bool moveAfterReply(const SimAddress& address, uint16_t fromPort = 0, uint16_t toPort = 0);

    // Guards the family's state; handlers and the packet builders run with it held.
    std::unique_lock<std::mutex> lockState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    mutable std::mutex stateMutex;
    mutable std::condition_variable recordChanged;
};

#endif
