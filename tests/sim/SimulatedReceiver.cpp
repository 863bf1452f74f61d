/*
 * Carries a simulated receiver's datagrams, either over loopback UDP sockets served by one thread
 * after start() or over an in-process ScriptedNetwork after attach(). On both paths answer() runs
 * the port's handler, records the request, applies the faults and lists what to send; the paths
 * differ in how they deliver that list and move the receiver. State shared with the test is
 * guarded by the owner's mutex, which is not recursive, so code running under it must not call a
 * public method that locks. Sockets are bound from the handlers known at start(), and stop() joins
 * the thread before it closes them.
 */
#include "SimulatedReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "LoopbackAddressClaim.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimBytes.h"
#include "SimSignature.h"
#include "support/TestNamespace.h"

using Clock = std::chrono::steady_clock;

namespace {

// Larger than the biggest UDP payload over IPv4, so a received datagram is not cut short.
const size_t MAX_DATAGRAM = 65536;
// On a scripted network: the port a stranger on the receiver's own address sends from, and the
// one the receiver's own status packets leave from.
const uint16_t SCRIPTED_STRANGER_PORT = 47001;
const uint16_t SCRIPTED_STATUS_SOURCE_PORT = 47002;
const char* const BROADCAST_ADDRESS = "255.255.255.255";

// Keeps what the sockets send on this machine: the whole 127 network is allowed, and the limited
// broadcast just inside a test namespace. The address is turned to host order first, so that the
// shift yields its first octet.
bool destinationAllowed(const in_addr& address) {
    const uint32_t host = ntohl(address.s_addr);
    if ((host >> 24) == 127) {
        return true;
    }
    return host == INADDR_BROADCAST && TestNamespace::inside();
}

std::string dottedOf(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Takes dotted addresses and looks up no names. On false, out holds the family and the port but no
// usable address.
bool socketAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

// Copies share the descriptor and do not own it; the endpoints list and the strangers map close
// theirs. A copy kept in a pending reply is therefore usable just until that socket is closed.
struct Endpoint {
    int fd;
    uint16_t port;
    bool wildcard;  // bound to 0.0.0.0 to take broadcasts; answers with the receiver's address as source
    bool stranger;  // not the receiver's: what it sends is recorded as STRANGER
};

// Where a receiver goes once a reply is out; an empty address stays.
struct Move {
    std::string address;
    // Equal ports mean that the address alone changes.
    uint16_t fromPort = 0;
    uint16_t toPort = 0;
};

// A request a hold keeps back, to be handled as it came once the hold ends.
struct HeldRequest {
    Endpoint at;
    std::vector<uint8_t> bytes;
    sockaddr_in from;
    // The address the datagram was sent to, needed later by process() to tell a broadcast from a
    // unicast on the wildcard socket.
    in_addr to;
};

// A reply that waits for its time. sendDueReplies() sends it when due, or relocate() sends it
// early, before its socket is closed.
struct PendingReply {
    Clock::time_point due;
    Endpoint from;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    Move move;
};

// One datagram the receiver sends for a request: from the port asked, or from a stranger's
// socket, afterMs from now; the receiver moves once the reply carrying a move is out.
struct Outbound {
    bool fromStranger;
    SimStranger stranger;
    std::vector<uint8_t> bytes;
    int afterMs;
    Move move;
    bool sends = true;  // false: only the move, for a request that gets no reply
};

// The start of the MAC given to a receiver that has none configured; bound() puts the last octet
// of its address into the last byte.
const SimMac MAKER_PREFIX = {0x02, 0x47, 0x19, 0x00, 0x00, 0x00};

// Gives the octets in written order. Text that is not a dotted address gives four zeros, since the
// target is cleared beforehand.
SimAddress addressBytes(const std::string& dotted) {
    in_addr parsed{};
    inet_pton(AF_INET, dotted.c_str(), &parsed);
    const uint32_t host = ntohl(parsed.s_addr);
    return {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16), static_cast<uint8_t>(host >> 8),
            static_cast<uint8_t>(host)};
}

// Opens a non-blocking UDP socket bound to address:port; -1 with a message on failure.
int openBound(const std::string& address, uint16_t port, bool wildcard, std::string& error) {
    sockaddr_in where{};
    if (!socketAddress(address, port, where)) {
        error = "not an address: " + address;
        return -1;
    }
    // Non-blocking, so that a socket poll() reported readable cannot stall the service thread if
    // the datagram is gone by the time it is read.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot create a socket: ") + strerror(errno);
        return -1;
    }
    int one = 1;
    // On Linux this lets UDP sockets that all set it share a port. Receivers share the wildcard
    // discovery port that way, and a port move binds the unchanged ports again while the old
    // sockets are still open.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this option the system refuses to send to the broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (wildcard) {
        // Asks for the destination address with each datagram, which recvmsg() otherwise does not
        // tell. receiveOne() reads it.
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        // The message is built before close(), which may overwrite errno.
        error = "cannot bind " + address + ":" + std::to_string(port) + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Clears the list as well, so a second call closes nothing twice.
void closeAll(std::vector<Endpoint>& endpoints) {
    for (const Endpoint& endpoint : endpoints) {
        close(endpoint.fd);
    }
    endpoints.clear();
}

}  // namespace

struct SimulatedReceiver::Impl final : ScriptedNetwork::Host {
    Impl(SimulatedReceiver& owner, const SimReceiverConfig& config) : owner(owner), config(config) {}

    SimulatedReceiver& owner;
    const SimReceiverConfig config;

    // Touched by start() and stop() while no thread runs, and by the service thread.
    std::unique_ptr<LoopbackAddressClaim> claim;
    // Addresses the receiver moved away from stay held until it stops, so that no other
    // receiver takes one and answers a client that still asks there.
    std::vector<std::unique_ptr<LoopbackAddressClaim>> leftClaims;
    // serve() polls these in this order and uses the position to find the socket again, so the
    // list may change between rounds but not within one.
    std::vector<Endpoint> endpoints;
    std::vector<PendingReply> pending;
    // Guarded by the owner's state mutex: opened when faults name them, closed by stop().
    std::unique_ptr<LoopbackAddressClaim> strangerClaim;
    std::map<std::pair<SimStranger, uint16_t>, Endpoint> strangers;
    // An event descriptor that ends the service thread's poll(). start() sets it before the thread
    // exists and stop() closes it after joining; at -1 wake() does nothing.
    int wakeFd = -1;
    std::thread thread;
    // Atomic because the service loop reads it without the lock.
    std::atomic<bool> stopping{false};

    // The in-process transport, when attached to one instead of binding sockets; guarded by
    // the owner's state mutex.
    ScriptedNetwork* scripted = nullptr;

    // Guarded by the owner's state mutex.
    std::string address;
    std::string error;
    bool running = false;
    SimFaults faults;
    // An entry here takes the place of the general faults for its port, and a window that covers
    // the datagram takes the place of both.
    std::map<uint16_t, SimFaults> portFaults;
    struct OpenWindow {
        SimFaultWindow window;
        long long seen = 0;  // datagrams of the window's port counted so far
    };
    std::vector<OpenWindow> windows;
    struct Hold {
        bool on = false;
        uint16_t port = 0;
        std::function<bool(const std::vector<uint8_t>&)> takes;
        // How many different senders end the hold early.
        size_t askers = 0;
        int atMostMs = 0;
        // Set when the first request is kept, so the waiting time does not run while nobody has
        // asked.
        Clock::time_point until;
        std::set<std::pair<in_addr_t, in_port_t>> peers;
        std::vector<HeldRequest> requests;
    } hold;
    std::vector<SimDatagram> record;
    std::map<uint16_t, Handler> handlers;
    // Set by moveAfterReply() while a handler runs and taken out by answer() directly after, so it
    // belongs to a single request.
    Move move;
    // A fixed start, so garbage replies are the same from run to run. It must not be zero, from
    // which the shifts and XORs would not get away.
    uint32_t noise = 0x2545F491;
    struct Periodic {
        bool on = false;
        std::string destination;
        uint16_t port = 0;
        int intervalMs = 0;
        Clock::time_point next;
        int round = 0;  // a scripted chain of packets goes on only in the round it was started in
    } periodic;

    // The ports to bind, the handlers' with fromPort served at toPort, and discovery's.
    std::vector<uint16_t> portsToBind(uint16_t fromPort, uint16_t toPort) {
        auto lock = owner.lockState();
        std::vector<uint16_t> ports;
        for (const auto& entry : handlers) {
            // With both ports 0, as start() passes them, no port is renamed.
            ports.push_back(entry.first == fromPort ? toPort : entry.first);
        }
        return ports;
    }

    // Binds everything or nothing: after a failure the sockets opened so far are closed and the
    // list is empty.
    bool bindAll(const std::string& at, std::vector<uint16_t> ports, std::vector<Endpoint>& into, std::string& why) {
        ports.push_back(DISCOVERY_PORT);
        if (config.listenBroadcastDiscovery) {
            ports.push_back(BROADCAST_DISCOVERY_PORT);
        }
        // A handler may be registered on a discovery port too. Binding it twice would succeed
        // because of SO_REUSEADDR, and one of the two sockets would then get no unicast datagrams.
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
        for (uint16_t port : ports) {
            int fd = openBound(at, port, false, why);
            if (fd < 0) {
                closeAll(into);
                return false;
            }
            into.push_back({fd, port, false, false});
        }
        if (config.listenBroadcastDiscovery) {
            // A second socket on the same port, because one bound to a loopback address does not
            // receive the limited broadcast.
            int fd = openBound("0.0.0.0", BROADCAST_DISCOVERY_PORT, true, why);
            if (fd < 0) {
                closeAll(into);
                return false;
            }
            into.push_back({fd, BROADCAST_DISCOVERY_PORT, true, false});
        }
        return true;
    }

    void wake() {
        if (wakeFd >= 0) {
            uint64_t one = 1;
            // The result can be ignored: the write fails on a full counter, and then the
            // descriptor is readable already.
            ssize_t ignored = write(wakeFd, &one, sizeof one);
            (void)ignored;
        }
    }

    // A 32-bit xorshift step that gives out its lowest byte. The state carries over, so successive
    // bytes and replies differ.
    uint8_t nextNoise() {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return static_cast<uint8_t>(noise);
    }

    // Counts one datagram in every window over its port; answers the faults of the first
    // window that covers it, or nullptr.
    SimFaults* windowFaults(uint16_t port, bool answered) {
        SimFaults* covering = nullptr;
        // The loop goes on after a covering window is found, so that overlapping windows each keep
        // their own count.
        for (OpenWindow& open : windows) {
            const SimFaultWindow& window = open.window;
            if ((window.port != SimFaultWindow::ANY_PORT && window.port != port) ||
                (window.counting == SimFaultWindow::Counting::REPLIES && !answered)) {
                continue;
            }
            // Datagrams are numbered from 1. A window with from 3 and count 2 covers the third and
            // fourth: the fifth reaches 3 + 2 and is past its end.
            const long long number = ++open.seen;
            const bool started = number >= window.from;
            const bool ended = window.count != SimFaultWindow::FOREVER &&
                               number >= static_cast<long long>(window.from) + window.count;
            if (covering == nullptr && started && !ended) {
                // Points at the stored faults, not a copy, so that a used-up drop stays used up.
                // The pointer holds while the lock is held, since adding a window may move the
                // list.
                covering = &open.window.faults;
            }
        }
        return covering;
    }

    // Applies the faults that hold for this datagram to its reply; false when nothing is to go out.
    bool applyFaults(uint16_t port, std::vector<uint8_t>& reply, int& delayMs, const SimFaults*& applied) {
        // Comes before the test for an empty reply, because windows that count requests have to
        // see unanswered ones too.
        SimFaults* windowed = windowFaults(port, !reply.empty());
        auto own = portFaults.find(port);
        // One set of faults applies and the others are ignored, without merging: the window's,
        // else the port's, else the general ones.
        SimFaults& active = windowed != nullptr ? *windowed : own != portFaults.end() ? own->second : faults;
        // Set before the early returns, because answer() reads the leading datagrams and the
        // strangers from it even when nothing is to be replied.
        applied = &active;
        if (reply.empty()) {
            return false;
        }
        if (active.silent) {
            return false;
        }
        if (active.dropFirst > 0) {
            // Counts down in the stored faults: with 2, the first two replies are lost and the
            // third goes out.
            --active.dropFirst;
            return false;
        }
        if (active.garbage) {
            for (uint8_t& byte : reply) {
                byte = nextNoise();
            }
        }
        // Cutting comes before extending: a 30-byte reply with truncateBy 10 and extendBy 4 leaves
        // with 24 bytes, the last four zero. The minimum keeps the size from wrapping, and a reply
        // cut to nothing still goes out as an empty datagram.
        reply.resize(reply.size() - std::min(active.truncateBy, reply.size()));
        reply.insert(reply.end(), active.extendBy, 0);
        delayMs = active.delayMs;
        return true;
    }

    // The request is judged in full before answerDiscovery is consulted, so a receiver set not to
    // answer still records the exact verdict for a bad request.
    SimVerdict discovery(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        if (request.size() != DISCOVERY_REQUEST_SIZE) {
            return SimVerdict::BAD_LENGTH;
        }
        if (((request[0] << 8) | request[1]) != DISCOVER_OPCODE) {
            return SimVerdict::BAD_CONTENT;
        }
        if (!SimSignature::validRequestDigest(request)) {
            return SimVerdict::BAD_SIGNATURE;
        }
        if (!config.answerDiscovery) {
            return SimVerdict::UNSUPPORTED;
        }
        reply = owner.discoveryReply();
        return SimVerdict::ACCEPTED;
    }

    // Sends one reply with the state lock held and records it; false when refused or failed.
    bool transmit(const PendingReply& out) {
        // The last gate before the socket, passed by immediate, delayed and status datagrams
        // alike.
        if (!destinationAllowed(out.to.sin_addr)) {
            return false;
        }
        ssize_t sentBytes;
        if (out.from.wildcard) {
            // Answer a broadcast from the receiver's own address, not the one routing would pick.
            char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            // The casts are needed because msghdr has non-const pointers for receiving as well;
            // sendmsg() does not write through them.
            iovec data{const_cast<uint8_t*>(out.bytes.data()), out.bytes.size()};
            msghdr message{};
            message.msg_name = const_cast<sockaddr_in*>(&out.to);
            message.msg_namelen = sizeof out.to;
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo source{};
            // On Linux this field picks the source address. The interface index stays 0, which
            // leaves the interface to routing.
            inet_pton(AF_INET, address.c_str(), &source.ipi_spec_dst);
            memcpy(CMSG_DATA(header), &source, sizeof source);
            sentBytes = sendmsg(out.from.fd, &message, 0);
        } else {
            sentBytes = sendto(out.from.fd, out.bytes.data(), out.bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&out.to), sizeof out.to);
        }
        if (sentBytes != static_cast<ssize_t>(out.bytes.size())) {
            return false;
        }
        // Recorded after a complete send, so the record holds what went out. The verdict has no
        // meaning for sent datagrams and is filled with ACCEPTED.
        record.push_back({out.from.stranger ? SimDirection::STRANGER : SimDirection::SENT, out.from.port,
                          dottedOf(out.to.sin_addr), ntohs(out.to.sin_port), out.bytes, SimVerdict::ACCEPTED});
        owner.recordChanged.notify_all();
        return true;
    }

    // The stranger's socket for the port asked, opened on first use; nullptr when it cannot be.
    // State lock held.
    const Endpoint* strangerFor(SimStranger kind, uint16_t port) {
        // One OTHER_PORT socket serves all ports and is kept under port 0, while OTHER_ADDRESS
        // needs one socket for each port, since it has to send from the very port that was asked.
        const std::pair<SimStranger, uint16_t> key{kind, kind == SimStranger::OTHER_PORT ? 0 : port};
        auto known = strangers.find(key);
        if (known != strangers.end()) {
            return &known->second;
        }
        std::string at = address;
        if (kind == SimStranger::OTHER_ADDRESS) {
            if (!strangerClaim) {
                // Kept in a local until it has an address, so that a failed attempt leaves
                // strangerClaim empty and the next call tries again.
                auto claim = std::make_unique<LoopbackAddressClaim>();
                if (claim->claimFirstFree().empty()) {
                    error = "no free loopback address for a stranger";
                    return nullptr;
                }
                strangerClaim = std::move(claim);
            }
            at = strangerClaim->address();
        }
        std::string why;
        int fd = openBound(at, key.second, false, why);
        if (fd < 0) {
            error = why;
            return nullptr;
        }
        // For port 0 the system picked the number, so the real one is read back for the record.
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize);
        // The pointer stays valid while further strangers are added, because a map does not move
        // its entries. closeStrangers() ends it.
        return &(strangers[key] = Endpoint{fd, ntohs(local.sin_port), false, true});
    }

    // Opens the strangers that faults name, for port or for every port the receiver serves.
    // State lock held.
    void openStrangers(const SimFaults& faults, uint16_t port) {
        if (scripted != nullptr) {
            return;  // a scripted stranger needs no socket
        }
        std::vector<uint16_t> ports{port};
        // Any port stands for the ports that have handlers. On a port left out here, process()
        // opens the stranger when it first needs it.
        if (port == SimFaultWindow::ANY_PORT) {
            ports.clear();
            for (const auto& entry : handlers) {
                ports.push_back(entry.first);
            }
        }
        for (SimStranger kind : faults.strangers) {
            for (uint16_t each : ports) {
                strangerFor(kind, each);
            }
        }
    }

    void closeStrangers() {
        for (auto& entry : strangers) {
            close(entry.second.fd);
        }
        strangers.clear();
        strangerClaim.reset();
    }

    // What the receiver sends for one datagram on port, from the sender given, in the order it
    // goes out: the faults' leading datagrams and the strangers' copies of the reply, their
    // flood, then the reply and its copies. Records the datagram; state lock held.
    std::vector<Outbound> answer(uint16_t port, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                                 uint16_t fromPort) {
        std::vector<uint8_t> reply;
        SimVerdict verdict;
        // A handler that reads past the end of a short message with at() ends up here as
        // BAD_LENGTH. What it stored before the throw stays stored.
        try {
            verdict = dispatch(port, bytes, reply);
        } catch (const std::out_of_range&) {
            verdict = SimVerdict::BAD_LENGTH;
        }
        if (verdict != SimVerdict::ACCEPTED) {
            // A refused request gets no answer, whatever the handler had already written.
            reply.clear();
        }
        record.push_back({SimDirection::RECEIVED, port, fromAddress, fromPort, bytes, verdict});
        owner.recordChanged.notify_all();
        Move moveTo;
        // Swapping leaves the member empty, so a move cannot carry over to the next request.
        std::swap(moveTo, move);
        int delayMs = 0;
        const SimFaults* applied = nullptr;
        // The reply as the handler made it, kept because the faults below change reply while
        // strangers send the unspoiled one.
        const std::vector<uint8_t> genuine = reply;
        const bool answers = applyFaults(port, reply, delayMs, applied);

        std::vector<Outbound> burst;
        // Leading datagrams go out even for a request that gets no reply.
        for (const std::vector<uint8_t>& leading : applied->leading) {
            burst.push_back({false, SimStranger::OTHER_PORT, leading, 0, {}});
        }
        // Strangers copy a genuine reply, so they need one to exist. They still send when the
        // receiver's own copy is dropped or silenced.
        for (SimStranger kind : genuine.empty() ? std::vector<SimStranger>() : applied->strangers) {
            burst.push_back({true, kind, genuine, 0, {}});
        }
        std::vector<Outbound> out = burst;
        if (applied->floodEveryMs > 0) {
            // Repeats the burst until floodForMs, which is itself excluded: every 10 ms for 35 ms
            // adds rounds at 10, 20 and 30 to the one at 0.
            for (int after = applied->floodEveryMs; after < applied->floodForMs; after += applied->floodEveryMs) {
                for (Outbound copy : burst) {
                    copy.afterMs = after;
                    out.push_back(copy);
                }
            }
        }
        if (!answers) {
            // Nothing answers, yet a move the request asked for is made.
            if (!moveTo.address.empty()) {
                out.push_back({false, SimStranger::OTHER_PORT, {}, 0, moveTo, false});
            }
            return out;
        }
        out.push_back({false, SimStranger::OTHER_PORT, reply, delayMs, moveTo});
        // With delay 5, two duplicates and 20 ms between them, replies leave at 5, 25 and 45 ms.
        // The first alone carries the move.
        for (int copy = 1; copy <= applied->duplicates; ++copy) {
            out.push_back({false, SimStranger::OTHER_PORT, reply, delayMs + copy * applied->duplicateAfterMs, {}});
        }
        return out;
    }

    SimVerdict dispatch(uint16_t port, const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        // Discovery is settled before the handler map is consulted, so a handler set on one of
        // these ports does not run.
        if (port == DISCOVERY_PORT || port == BROADCAST_DISCOVERY_PORT) {
            return discovery(request, reply);
        }
        auto handler = handlers.find(port);
        if (handler == handlers.end() || !handler->second) {
            return SimVerdict::UNSUPPORTED;
        }
        return handler->second(request, reply);
    }

    // Handles one datagram on a socket; answers where to move once its reply is out.
    Move process(const Endpoint& at, const std::vector<uint8_t>& bytes, const sockaddr_in& from,
                 const in_addr& to) {
        // Held to the end, so that the handler's changes, the record and the replies sent at once
        // appear to other threads as one step.
        auto lock = owner.lockState();
        if (at.wildcard && ntohl(to.s_addr) != INADDR_BROADCAST && dottedOf(to) != address) {
            return {};  // a unicast meant for another receiver sharing the wildcard port
        }
        Move moveNow;
        // Read once, so the delays of one burst count from the same moment.
        const Clock::time_point now = Clock::now();
        for (const Outbound& out : answer(at.port, bytes, dottedOf(from.sin_addr), ntohs(from.sin_port))) {
            const Endpoint* sender = out.fromStranger ? strangerFor(out.stranger, at.port) : &at;
            if (sender == nullptr) {
                continue;
            }
            if (!out.sends) {
                // The move is handed back and not made here, since it would close sockets that the
                // caller is still working through.
                moveNow = out.move;
            } else if (out.afterMs > 0) {
                pending.push_back({now + std::chrono::milliseconds(out.afterMs), *sender, from, out.bytes, out.move});
            } else {
                transmit({now, *sender, from, out.bytes, {}});
                moveNow = out.move.address.empty() ? moveNow : out.move;
            }
        }
        return moveNow;
    }

    // Whether the hold keeps this request back; enough askers end it.
    bool keptBack(const Endpoint& at, const std::vector<uint8_t>& bytes, const sockaddr_in& from, const in_addr& to) {
        auto lock = owner.lockState();
        // The filter runs with the state lock held, so it must not ask the receiver for anything
        // through a public method.
        if (!hold.on || at.port != hold.port || !hold.takes(bytes)) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (hold.requests.empty()) {
            hold.until = now + std::chrono::milliseconds(hold.atMostMs);
        }
        hold.requests.push_back({at, bytes, from, to});
        // Senders are told apart by address and port, so a client that repeats its request from
        // one socket counts once.
        hold.peers.insert({from.sin_addr.s_addr, from.sin_port});
        if (hold.peers.size() >= hold.askers) {
            // Ends the hold at once; the service loop calls releaseHold() later in the same round,
            // unless another move comes first.
            hold.until = now;
        }
        return true;
    }

    // Once the hold has ended, handles what it kept, in the order it came; answers where to move.
    Move releaseHold() {
        std::vector<HeldRequest> released;
        {
            auto lock = owner.lockState();
            if (!hold.on || hold.requests.empty() || Clock::now() < hold.until) {
                return {};
            }
            // A hold works once. It is switched off before its requests are handled, and they go
            // to process() directly, so they are not kept again.
            hold.on = false;
            released.swap(hold.requests);
        }
        Move moveTo;
        // Runs after the block has released the lock, because process() takes it for each request.
        for (const HeldRequest& request : released) {
            Move move = process(request.at, request.bytes, request.from, request.to);
            // The last move asked for wins, and requests without one do not cancel it.
            moveTo = move.address.empty() ? moveTo : move;
        }
        return moveTo;
    }

    // One datagram from a readable socket; answers where to move.
    Move receiveOne(const Endpoint& at) {
        std::vector<uint8_t> buffer(MAX_DATAGRAM);
        sockaddr_in from{};
        iovec data{buffer.data(), buffer.size()};
        char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t got = recvmsg(at.fd, &message, 0);
        // Nothing to read or a socket error gives an empty move. An empty datagram is no error: it
        // is handled as zero bytes.
        if (got < 0) {
            return {};
        }
        buffer.resize(static_cast<size_t>(got));
        in_addr to{};
        {
            auto lock = owner.lockState();
            // Starts as the receiver's own address, which is right for sockets bound to it. The
            // wildcard socket gets the true destination from the control data below.
            inet_pton(AF_INET, address.c_str(), &to);
        }
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                memcpy(&info, CMSG_DATA(header), sizeof info);
                to = info.ipi_addr;
            }
        }
        if (keptBack(at, buffer, from, to)) {
            return {};
        }
        return process(at, buffer, from, to);
    }

    // Moves every port, to another address or at the one held; stays where it is when that
    // cannot be done.
    void relocate(const Move& to) {
        // Delayed replies go out now, cutting their delays short, because they refer to sockets
        // that are about to be closed.
        flushPending();
        std::unique_ptr<LoopbackAddressClaim> next;
        bool returning = false;
        // When just a port changes the claim is already held, and next stays empty.
        if (to.address != claim->address()) {
            auto left = std::find_if(leftClaims.begin(), leftClaims.end(),
                                     [&](const std::unique_ptr<LoopbackAddressClaim>& c) {
                                         return c->address() == to.address;
                                     });
            returning = left != leftClaims.end();
            if (returning) {
                // Going back to an address left earlier uses the claim still held for it; claiming
                // it afresh would compete with our own.
                next = std::move(*left);
                leftClaims.erase(left);
            } else if (!(next = LoopbackAddressClaim::takeReserved(to.address))) {
                next = std::make_unique<LoopbackAddressClaim>();
                if (!next->claim(to.address)) {
                    return;
                }
            }
        }
        std::vector<Endpoint> moved;
        std::string why;
        // The new sockets are bound before the old ones are closed, so a failure leaves the
        // receiver serving as before.
        if (!bindAll(to.address, portsToBind(to.fromPort, to.toPort), moved, why)) {
            if (returning) {
                // The claim goes back to the addresses left, so that this one stays held after the
                // failed return.
                leftClaims.push_back(std::move(next));
            }
            return;
        }
        closeAll(endpoints);
        endpoints = moved;
        if (next) {
            leftClaims.push_back(std::move(claim));
            claim = std::move(next);
        }
        // Taken this late because flushPending() and portsToBind() lock for themselves. The
        // endpoints replaced above belong to the service thread and need no lock.
        auto lock = owner.lockState();
        servedAt(to);
    }

    // The move made: fromPort's handler serves toPort, and the address is bound. State lock held.
    void servedAt(const Move& to) {
        if (to.fromPort != to.toPort) {
            auto moving = handlers.find(to.fromPort);
            if (moving != handlers.end()) {
                // Moved out before the erase, which would destroy it. A handler that already
                // served the new port is replaced.
                Handler handler = std::move(moving->second);
                handlers.erase(moving);
                handlers[to.toPort] = std::move(handler);
            }
        }
        bound(to.address);
    }

    // State lock held.
    void bound(const std::string& at) {
        address = at;
        const SimAddress bytes = addressBytes(at);
        SimIdentity& identity = owner.familyState();
        // A MAC is made up when none is configured and none is set yet. An address ending in 5
        // gives a MAC ending in 5, and later moves keep it, so a client still recognises the
        // receiver.
        if (!config.mac && identity.mac == SimMac{}) {
            identity.mac = MAKER_PREFIX;
            identity.mac[5] = bytes[3];
        }
        owner.addressBound(bytes);
    }

    // Sends without looking at the due times. Moves attached to these replies are not made.
    void flushPending() {
        auto lock = owner.lockState();
        for (const PendingReply& out : pending) {
            transmit(out);
        }
        pending.clear();
    }

    // Sends the replies whose time has come; answers where to move.
    Move sendDueReplies() {
        auto lock = owner.lockState();
        const Clock::time_point now = Clock::now();
        // The index stays put after an erase, because the next reply slides into that position.
        for (size_t i = 0; i < pending.size();) {
            if (pending[i].due > now) {
                ++i;
                continue;
            }
            PendingReply out = pending[i];
            pending.erase(pending.begin() + static_cast<long>(i));
            transmit(out);
            if (!out.move.address.empty()) {
                // Stops at the first move. Replies still waiting are sent by relocate() before the
                // sockets change.
                return out.move;
            }
        }
        return {};
    }

    // Sends a status packet from a fresh socket on the receiver's address, state lock held.
    bool sendStatusLocked(const std::string& destination, uint16_t port) {
        sockaddr_in to{};
        // Refused before the start and after the stop, for an address that does not parse, and for
        // a destination outside this machine.
        if (!running || !socketAddress(destination, port, to) || !destinationAllowed(to.sin_addr)) {
            return false;
        }
        if (scripted != nullptr) {
            sendStatusScripted(destination, port, false);
            return true;
        }
        std::string why;
        // Port 0 lets the system pick the source port. The packet is recorded under that port, so
        // sent() with a protocol port does not list it.
        int fd = openBound(address, 0, false, why);
        if (fd < 0) {
            return false;
        }
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize);
        PendingReply out{Clock::now(), {fd, ntohs(local.sin_port), false, false}, to, owner.statusPacket(), {}};
        bool sent = transmit(out);
        close(fd);
        return sent;
    }

    void sendPeriodicStatus() {
        auto lock = owner.lockState();
        if (!periodic.on || Clock::now() < periodic.next) {
            return;
        }
        sendStatusLocked(periodic.destination, periodic.port);
        // Counted from the last due time and not from now, so delays do not add up. A thread that
        // fell behind sends the missed packets in successive rounds.
        periodic.next += std::chrono::milliseconds(periodic.intervalMs);
    }

    // The earliest of the pending replies, the hold's end and the next status packet decides how
    // long to sleep; with none of them poll() waits until a socket or wake() ends it.
    int nextTimeoutMs() {
        auto lock = owner.lockState();
        bool any = false;
        Clock::time_point next{};
        for (const PendingReply& out : pending) {
            if (!any || out.due < next) {
                next = out.due;
                any = true;
            }
        }
        if (hold.on && !hold.requests.empty() && (!any || hold.until < next)) {
            next = hold.until;
            any = true;
        }
        if (periodic.on && (!any || periodic.next < next)) {
            next = periodic.next;
            any = true;
        }
        if (!any) {
            return -1;
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // The conversion drops fractions, so one is added to keep poll() from returning just
        // before the time: 4.6 ms left gives 5. A time well past gives 0, since a negative value
        // would mean waiting without limit.
        return static_cast<int>(std::max<long long>(0, wait + 1));
    }

    void serve() {
        while (!stopping) {
            // Built anew each round, because a move replaces the endpoints. The wake descriptor
            // goes last, which the loop below relies on.
            std::vector<pollfd> watched;
            for (const Endpoint& endpoint : endpoints) {
                watched.push_back({endpoint.fd, POLLIN, 0});
            }
            watched.push_back({wakeFd, POLLIN, 0});
            if (poll(watched.data(), watched.size(), nextTimeoutMs()) < 0 && errno != EINTR) {
                auto lock = owner.lockState();
                error = std::string("service stopped: ") + strerror(errno);
                return;
            }
            if (watched.back().revents & POLLIN) {
                // Reading resets the counter; otherwise each later poll() would return at once.
                uint64_t count;
                ssize_t ignored = read(wakeFd, &count, sizeof count);
                (void)ignored;
            }
            Move moveTo;
            // Ends at the first move, because relocate() replaces the list that i points into. The
            // bound leaves out the wake descriptor.
            for (size_t i = 0; i + 1 < watched.size() && moveTo.address.empty(); ++i) {
                if (watched[i].revents & POLLIN) {
                    moveTo = receiveOne(endpoints[i]);
                }
            }
            if (moveTo.address.empty()) {
                // At most one move is made per round. A hold or replies that are due meanwhile
                // stay for the next round, apart from pending replies, which relocate() sends.
                moveTo = releaseHold();
            }
            if (moveTo.address.empty()) {
                moveTo = sendDueReplies();
            }
            if (!moveTo.address.empty()) {
                relocate(moveTo);
            }
            sendPeriodicStatus();
        }
    }

    // The in-process transport: the same answers, delivered by the scripted network on its
    // virtual clock from the addresses and ports the sockets would use.

    // Unlocked: on a scripted network everything runs on the test's thread, and the network
    // asks while the receiver may hold its lock.
    std::string hostAddress() const override { return address; }

    bool takesBroadcast(uint16_t port) const override {
        return port == BROADCAST_DISCOVERY_PORT && config.listenBroadcastDiscovery;
    }

    // Forgets the network, so that a later stop() does not call detach() on it.
    void networkGone() override {
        auto lock = owner.lockState();
        scripted = nullptr;
        running = false;
    }

    // State lock held.
    bool serves(uint16_t port) const {
        // A port with an empty handler counts as served, so its datagrams are recorded on the
        // scripted network as well.
        return handlers.count(port) != 0 || port == DISCOVERY_PORT ||
               (port == BROADCAST_DISCOVERY_PORT && config.listenBroadcastDiscovery);
    }

    // A stranger on another address: one per receiver, outside the addresses receivers are given.
    std::string strangerAddress() const {
        return "127.0.1." + std::to_string(addressBytes(address)[3]);
    }

    void receive(ScriptedNetwork& network, const ScriptedNetwork::Datagram& datagram) override {
        std::vector<Outbound> outs;
        std::string at;
        {
            auto lock = owner.lockState();
            if (!serves(datagram.toPort)) {
                return;  // nothing bound there
            }
            // Taken with the answers under one lock. A move made while the list is worked through
            // must not change the address the remaining replies come from.
            at = address;
            outs = answer(datagram.toPort, datagram.bytes, datagram.fromAddress, datagram.fromPort);
        }
        for (const Outbound& out : outs) {
            if (!out.sends) {
                auto lock = owner.lockState();
                relocateScripted(out.move);
                continue;
            }
            ScriptedNetwork::Datagram reply{at, datagram.toPort, datagram.fromAddress, datagram.fromPort, out.bytes};
            if (out.fromStranger && out.stranger == SimStranger::OTHER_ADDRESS) {
                reply.fromAddress = strangerAddress();
            } else if (out.fromStranger) {
                reply.fromPort = SCRIPTED_STRANGER_PORT;
            }
            const SimDirection direction = out.fromStranger ? SimDirection::STRANGER : SimDirection::SENT;
            // The network counts in microseconds, the faults in milliseconds. Record and move wait
            // for the callback, which holds copies because the loop's variables are gone when it
            // runs.
            network.send(*this, reply, out.afterMs * NetworkCalls::MICROS_PER_MILLI,
                         [this, reply, direction, move = out.move] { leftScripted(reply, direction, move); });
        }
    }

    // A datagram of the receiver's has left on the scripted network.
    void leftScripted(const ScriptedNetwork::Datagram& datagram, SimDirection direction, const Move& moveTo) {
        auto lock = owner.lockState();
        record.push_back({direction, datagram.fromPort, datagram.toAddress, datagram.toPort, datagram.bytes,
                          SimVerdict::ACCEPTED});
        owner.recordChanged.notify_all();
        relocateScripted(moveTo);
    }

    // State lock held.
    void relocateScripted(const Move& to) {
        // An empty move is the usual case, since leftScripted() passes on whatever the datagram
        // carried.
        if (to.address.empty() || scripted == nullptr) {
            return;
        }
        // The receiver's own address is left out of the test, because it is held by the receiver
        // itself when just a port changes.
        if (to.address != address && scripted->holds(to.address)) {
            return;  // another receiver is there
        }
        servedAt(to);
    }

    // A status packet on the scripted network, now; state lock held.
    // A status packet on the scripted network, now or (periodicNext) one interval from now,
    // followed by the next; state lock held.
    void sendStatusScripted(const std::string& destination, uint16_t port, bool periodicNext) {
        // The packet is built now, so a periodic one shows the state at the time it was scheduled,
        // one interval before it leaves.
        ScriptedNetwork::Datagram packet{address, SCRIPTED_STATUS_SOURCE_PORT, destination, port, owner.statusPacket()};
        const long long after = periodicNext ? periodic.intervalMs * NetworkCalls::MICROS_PER_MILLI : 0;
        const int round = periodic.round;
        scripted->send(*this, packet, after, [this, packet, periodicNext, round] {
            // Comes before the lock below, because leftScripted() takes the same lock.
            leftScripted(packet, SimDirection::SENT, {});
            auto lock = owner.lockState();
            // A restart raises the round, so the chain of the earlier start ends here instead of
            // running beside the new one.
            if (periodicNext && periodic.on && periodic.round == round && scripted != nullptr) {
                sendStatusScripted(periodic.destination, periodic.port, true);
            }
        });
    }

    // Takes no lock; the caller holds it, which lets waitFor() use it as its condition.
    std::vector<SimDatagram> recorded(SimDirection direction, uint16_t port) const {
        std::vector<SimDatagram> chosen;
        for (const SimDatagram& datagram : record) {
            if (datagram.direction == direction && datagram.localPort == port) {
                chosen.push_back(datagram);
            }
        }
        return chosen;
    }

    bool waitFor(SimDirection direction, uint16_t port, size_t count, int timeoutMs) {
        auto lock = owner.lockState();
        // The condition is checked before the first wait, so datagrams recorded earlier count. The
        // lock is given up while waiting, which lets the service thread add to the record.
        return owner.recordChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                            [&] { return recorded(direction, port).size() >= count; });
    }
};

SimulatedReceiver::SimulatedReceiver(const SimReceiverConfig& config) : impl(std::make_unique<Impl>(*this, config)) {}

// Derived parts are already destroyed at this point, so a class whose functions the service thread
// calls has to stop the receiver in its own destructor.
SimulatedReceiver::~SimulatedReceiver() { stop(); }

bool SimulatedReceiver::start() {
    if (running()) {
        return true;
    }
    const std::string& wanted = impl->config.address;
    // An address set aside by stopKeepingAddress() is taken over first; a new claim on it is made
    // when none was reserved.
    std::unique_ptr<LoopbackAddressClaim> claim = wanted.empty() ? nullptr : LoopbackAddressClaim::takeReserved(wanted);
    std::string at = claim ? wanted : "";
    if (!claim) {
        claim = std::make_unique<LoopbackAddressClaim>();
        at = wanted.empty() ? claim->claimFirstFree() : (claim->claim(wanted) ? wanted : "");
    }
    std::string why;
    if (at.empty()) {
        why = wanted.empty() ? "no free loopback address" : "cannot claim " + wanted + " (held by another receiver?)";
    } else if (impl->bindAll(at, impl->portsToBind(0, 0), impl->endpoints, why)) {
        impl->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (impl->wakeFd < 0) {
            why = std::string("cannot create an event: ") + strerror(errno);
            closeAll(impl->endpoints);
        }
    }
    auto lock = lockState();
    impl->error = why;
    if (!why.empty()) {
        // The local claim is given up on return, and error() tells why.
        return false;
    }
    impl->claim = std::move(claim);
    impl->running = true;
    // Sets address, MAC and the family's own address before the thread can answer a first request.
    impl->bound(at);
    impl->stopping = false;
    // Started last, because the loop uses the endpoints and the wake descriptor without a lock.
    impl->thread = std::thread([this] { impl->serve(); });
    return true;
}

bool SimulatedReceiver::attach(ScriptedNetwork& network) {
    if (running()) {
        return true;
    }
    // A configured address is used as it is, and otherwise the network picks one. No socket or
    // thread is created on this path.
    const std::string at = impl->config.address.empty() ? network.freeAddress() : impl->config.address;
    {
        auto lock = lockState();
        if (at.empty() || network.holds(at)) {
            impl->error = at.empty() ? "no free address on the scripted network" : at + " is held by another receiver";
            return false;
        }
        impl->error.clear();
        impl->scripted = &network;
        impl->running = true;
        impl->bound(at);
    }
    // Called after the lock is released, with the address already set, since the network learns it
    // through hostAddress().
    network.attach(*impl);
    return true;
}

// Pending replies are dropped, not sent. Handlers, faults, the record and the last address stay,
// so start() can follow. Calling it when nothing runs changes little more than clearing flags.
void SimulatedReceiver::stop() {
    if (impl->scripted != nullptr) {
        impl->scripted->detach(*impl);
        impl->scripted = nullptr;
    }
    if (impl->thread.joinable()) {
        impl->stopping = true;
        impl->wake();
        // Joined without holding the lock, which the thread may need to finish its round. The
        // sockets are closed after this, when nobody polls them.
        impl->thread.join();
    }
    closeAll(impl->endpoints);
    impl->pending.clear();
    if (impl->wakeFd >= 0) {
        close(impl->wakeFd);
        impl->wakeFd = -1;
    }
    impl->claim.reset();
    impl->leftClaims.clear();
    auto lock = lockState();
    impl->closeStrangers();
    impl->running = false;
    impl->periodic.on = false;
}

void SimulatedReceiver::stopKeepingAddress() {
    // Taken out before stop(), which would release it. The next start() with this configured
    // address finds it reserved.
    std::unique_ptr<LoopbackAddressClaim> kept = std::move(impl->claim);
    stop();
    LoopbackAddressClaim::keepReserved(std::move(kept));
}

bool SimulatedReceiver::running() const {
    auto lock = lockState();
    return impl->running;
}

std::string SimulatedReceiver::address() const {
    auto lock = lockState();
    return impl->address;
}

std::string SimulatedReceiver::error() const {
    auto lock = lockState();
    return impl->error;
}

void SimulatedReceiver::setFaults(const SimFaults& faults) {
    auto lock = lockState();
    impl->faults = faults;
    // Opens the sockets now, so a stranger that cannot be opened shows in error() before a request
    // arrives.
    impl->openStrangers(faults, SimFaultWindow::ANY_PORT);
}

void SimulatedReceiver::setFaults(uint16_t port, const SimFaults& faults) {
    auto lock = lockState();
    // Replaces the port's earlier faults, along with what was left of their drop count.
    impl->portFaults[port] = faults;
    impl->openStrangers(faults, port);
}

void SimulatedReceiver::addFaultWindow(const SimFaultWindow& window) {
    auto lock = lockState();
    // Counting starts here: datagrams that came before the window was added are not part of its
    // numbers.
    impl->windows.push_back({window, 0});
    impl->openStrangers(window.faults, window.port);
}

void SimulatedReceiver::holdRequests(uint16_t port, std::function<bool(const std::vector<uint8_t>&)> takes,
                                     size_t askers, int atMostMs) {
    auto lock = lockState();
    // A new hold replaces the old one, and requests the old one still kept are dropped unanswered.
    // It takes effect in receiveOne(), on datagrams from sockets.
    impl->hold = Impl::Hold();
    impl->hold.on = true;
    impl->hold.port = port;
    impl->hold.takes = std::move(takes);
    impl->hold.askers = askers;
    impl->hold.atMostMs = atMostMs;
}

// The windows' counts go with them. The strangers' sockets stay open until stop(), and a hold is
// not affected.
void SimulatedReceiver::clearFaults() {
    auto lock = lockState();
    impl->faults = SimFaults();
    impl->portFaults.clear();
    impl->windows.clear();
}

std::vector<SimDatagram> SimulatedReceiver::datagrams() const {
    auto lock = lockState();
    return impl->record;
}

std::vector<SimDatagram> SimulatedReceiver::received(uint16_t port) const {
    auto lock = lockState();
    return impl->recorded(SimDirection::RECEIVED, port);
}

std::vector<SimDatagram> SimulatedReceiver::sent(uint16_t port) const {
    auto lock = lockState();
    return impl->recorded(SimDirection::SENT, port);
}

// Not chosen by port, because a stranger may send from a port the caller cannot know beforehand.
std::vector<SimDatagram> SimulatedReceiver::strangersSent() const {
    auto lock = lockState();
    std::vector<SimDatagram> chosen;
    for (const SimDatagram& datagram : impl->record) {
        if (datagram.direction == SimDirection::STRANGER) {
            chosen.push_back(datagram);
        }
    }
    return chosen;
}

// Also resets what the waiting methods count.
void SimulatedReceiver::clearDatagrams() {
    auto lock = lockState();
    impl->record.clear();
}

// The count is a total since the last clearDatagrams(): waiting for 2 after one has arrived needs
// one more.
bool SimulatedReceiver::waitForReceived(uint16_t port, size_t count, int timeoutMs) const {
    return impl->waitFor(SimDirection::RECEIVED, port, count, timeoutMs);
}

bool SimulatedReceiver::waitForSent(uint16_t port, size_t count, int timeoutMs) const {
    return impl->waitFor(SimDirection::SENT, port, count, timeoutMs);
}

bool SimulatedReceiver::sendStatusTo(const std::string& destination, uint16_t port) {
    auto lock = lockState();
    return impl->sendStatusLocked(destination, port);
}

// Answers false outside a test namespace, on either transport.
bool SimulatedReceiver::broadcastStatus(uint16_t port) { return sendStatusTo(BROADCAST_ADDRESS, port); }

void SimulatedReceiver::startPeriodicStatus(const std::string& destination, uint16_t port, int intervalMs) {
    {
        auto lock = lockState();
        impl->periodic.on = true;
        impl->periodic.destination = destination;
        impl->periodic.port = port;
        // An interval of 0 would leave the next time where it is, and the service loop would send
        // without pause.
        impl->periodic.intervalMs = std::max(1, intervalMs);
        impl->periodic.next = Clock::now();
        ++impl->periodic.round;
        if (impl->scripted != nullptr) {
            impl->sendStatusScripted(destination, port, false);
            // The line above sends one packet at once, and this starts the chain, whose first
            // packet follows one interval later.
            impl->sendStatusScripted(destination, port, true);
        }
    }
    // The thread may be sleeping without limit from before the packets were due, so it has to work
    // out its timeout again. Without a wake descriptor this does nothing.
    impl->wake();
}

void SimulatedReceiver::stopPeriodicStatus() {
    auto lock = lockState();
    // No wake is needed, since the thread tests the flag before it sends. On a scripted network
    // the packet already scheduled still goes out, and the chain ends after it.
    impl->periodic.on = false;
}

std::vector<uint8_t> SimulatedReceiver::statusPacketNow() const {
    auto lock = lockState();
    return statusPacket();
}

std::vector<uint8_t> SimulatedReceiver::discoveryReplyNow() const {
    auto lock = lockState();
    return discoveryReply();
}

// Replaces an earlier handler for the port; an empty one is allowed. Sockets are bound at the
// start, so a new port added while they run waits for the next start or move. The handler runs
// with the state lock held.
void SimulatedReceiver::listen(uint16_t port, Handler handler) {
    auto lock = lockState();
    impl->handlers[port] = std::move(handler);
}

void SimulatedReceiver::initState() {
    SimIdentity& identity = familyState();
    identity.password = impl->config.password;
    // Without a configured MAC the field is left alone, and bound() makes one up if it is still
    // zero.
    if (impl->config.mac) {
        identity.mac = *impl->config.mac;
    }
}

const SimReceiverConfig& SimulatedReceiver::receiverConfig() const { return impl->config; }

bool SimulatedReceiver::authentic(const std::vector<uint8_t>& message) const {
    return authentic(message, familyState().password);
}

bool SimulatedReceiver::authentic(const std::vector<uint8_t>& message, const std::string& password) const {
    return SimSignature::valid(message, familyState().mac, password);
}

void SimulatedReceiver::sign(std::vector<uint8_t>& reply) const {
    SimSignature::sign(reply, familyState().mac, familyState().password);
}

// The settings are read again on each call, so a changed key counts from the next message on.
bool SimulatedReceiver::transportKey(std::array<uint8_t, 16>& key) const {
    if (impl->config.transportKey) {
        key = *impl->config.transportKey;
        return true;
    }
    return ReceiverSecrets::transportKey(key.data());
}

bool SimulatedReceiver::moveAfterReply(const SimAddress& address, uint16_t fromPort, uint16_t toPort) {
    const std::string to = simbytes::dotted(address);
    // Refuses addresses outside loopback and moves that would change nothing. The address is read
    // without locking because handlers call this with the lock already held.
    if (!impl->config.followAddressChange || address[0] != 127 || (to == impl->address && fromPort == toPort)) {
        return false;
    }
    // Just noted here. answer() attaches it to the reply, and a second call for the same request
    // replaces the first.
    impl->move = {to, fromPort, toPort};
    return true;
}

// The mutex is not recursive: a thread that already holds this lock must not ask for it again.
std::unique_lock<std::mutex> SimulatedReceiver::lockState() const { return std::unique_lock<std::mutex>(stateMutex); }
