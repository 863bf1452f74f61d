#include "ReceiverSearch.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "DatagramLimit.h"
#include "DiscoverRequestMSG.h"
#include "LibraryReport.h"
#include "NetworkCalls.h"
#include "Receiver.h"
#include "ReceiverFactory.h"
#include "ReceiverList.h"
#include "SocketWait.h"
#include "UdpSocket.h"
#include "WireFormat.h"

namespace {

const uint16_t AUTO_DETECT_STATUS_PORTS[] = {6516, 8309, 8565, 8821, 9077, 9333, 13429, 17525, 17781, 18037};
const int NUM_AUTO_DETECT_PORTS = sizeof AUTO_DETECT_STATUS_PORTS / sizeof AUTO_DETECT_STATUS_PORTS[0];
static_assert(NUM_AUTO_DETECT_PORTS == 10, "ten auto-detect status ports");

const unsigned char STATUS_REQUEST[] = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};
using Datagram = unsigned char[DATAGRAM_LIMIT];

long long nowMs() {
    return monotonicMicros() / NetworkCalls::MICROS_PER_MILLI;
}

// Waits up to timeoutMs for any of fds to be readable; fills ready per entry. False when
// nothing came or the wait failed.
bool waitReadable(const std::vector<int>& fds, long long timeoutMs, std::vector<bool>& ready) {
    std::vector<pollfd> entries;
    for (int fd : fds) {
        entries.push_back(pollfd{fd, POLLIN, 0});
    }
    long long deadline = nowMs() + std::max(0LL, timeoutMs);
    for (;;) {
        long long left = std::max(0LL, deadline - nowMs());
        int count = network().poll(entries.data(), entries.size(), static_cast<int>(left));
        if (count > 0) {
            ready.assign(fds.size(), false);
            for (size_t i = 0; i < entries.size(); ++i) {
                ready[i] = (entries[i].revents & (POLLIN | POLLERR)) != 0;
            }
            return true;
        }
        if (count == 0 || errno != EINTR || left == 0) {
            return false;
        }
    }
}

// One datagram into buffer, zeroed first so no byte of an earlier one survives; its length
// (0 for an empty or failed receive) and its sender's dotted address.
size_t receiveDatagram(int fd, Datagram& buffer, std::string& sender) {
    memset(buffer, 0, sizeof buffer);
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ssize_t got = network().recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got <= 0) {
        return 0;
    }
    sender = senderAddress(from);
    return static_cast<size_t>(got);
}

// One local search: the list it fills and the receivers it has heard, known by the MAC and
// the sender address of the packets themselves (a model object may not have stored the MAC
// the packet carried).
class LocalSearch {
public:
    explicit LocalSearch(ReceiverList* list) : m_list(list) {}

    // Without its socket, or its request, the search goes on with the status ports; only the
    // receivers that answer the request go unheard, and the library's report says why.
    void discoveryPhase() {
        UdpSocket holder = UdpSocket::bound(0, true);
        if (!holder.isOpen()) {
            libraryReport().discoverySocketUnavailable(errno);
            return;
        }
        DiscoverRequestMSG request;
        buildDiscoverRequest(request);
        const unsigned char everyone[4] = {255, 255, 255, 255};
        sockaddr_in broadcast = socketAddress(everyone, BROADCAST_DISCOVERY_PORT);
        if (network().sendto(holder.fd(), &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&broadcast),
                             sizeof broadcast) < 0) {
            libraryReport().discoveryRequestUnsent(errno);
        }
        listen({holder.fd()}, {0}, false);
    }

    // A port another program holds without address reuse cannot be listened on: it is named to
    // the library's report, as a receiver broadcasting there goes unheard. False when no port
    // could be opened.
    bool statusPhase() {
        std::vector<UdpSocket> holders;
        std::vector<int> fds;
        std::vector<uint16_t> ports;
        for (uint16_t port : AUTO_DETECT_STATUS_PORTS) {
            UdpSocket holder = UdpSocket::bound(port, false);
            if (!holder.isOpen()) {
                libraryReport().statusPortUnavailable(port, errno);
                continue;
            }
            fds.push_back(holder.fd());
            ports.push_back(port);
            holders.push_back(std::move(holder));
        }
        if (fds.empty()) {
            libraryReport().noStatusPortAvailable();
            return false;
        }
        listen(fds, ports, true);
        return true;
    }

private:
    // Passes until 5 seconds bring no datagram, or a pass ends 3 seconds or more after the
    // last addition, or the phase's time is up. A datagram that lists nobody (a device of
    // another maker, an unknown model) keeps the search going only inside that window, so
    // it can neither end the search before the receivers behind it are heard nor prolong it.
    void listen(const std::vector<int>& fds, const std::vector<uint16_t>& ports, bool status) {
        if (fds.empty()) {
            return;
        }
        long long phaseEnd = nowMs() + ReceiverSearch::MAX_PHASE_SECONDS * 1000LL;
        m_windowStart = nowMs();
        bool keepLooking = true;
        while (keepLooking) {
            long long wait = std::min(ReceiverSearch::PASS_WAIT_MS, phaseEnd - nowMs());
            std::vector<bool> ready;
            if (wait <= 0 || !waitReadable(fds, wait, ready)) {
                return;
            }
            for (size_t i = 0; i < fds.size(); ++i) {
                if (ready[i]) {
                    take(fds[i], ports[i], status);
                }
            }
            keepLooking = nowMs() < m_windowStart + ReceiverSearch::ADDITION_WINDOW_MS;
        }
    }

    // One datagram: a maker's receiver not heard before in this search joins the list and
    // opens a new window.
    void take(int fd, uint16_t port, bool status) {
        Datagram buffer;
        std::string sender;
        size_t length = receiveDatagram(fd, buffer, sender);
        if (length == 0) {
            return;
        }
        std::string mac = status ? ReceiverFactory::MACFromStatus(buffer, length)
                                 : ReceiverFactory::MACFromDiscovery(buffer, length);
        std::pair<std::string, std::string> identity(mac, sender);
        if (mac.empty() || m_heard.count(identity) != 0 || m_list->count() >= ReceiverSearch::MAX_RECEIVERS) {
            return;
        }
        Receiver* receiver = ReceiverFactory::Create(buffer, length, sender, status ? port : 0, status);
        if (receiver == nullptr) {
            return;
        }
        m_list->addReceiver(receiver);
        m_heard.insert(identity);
        m_windowStart = nowMs();
    }

    ReceiverList* m_list;
    std::set<std::pair<std::string, std::string>> m_heard;
    long long m_windowStart = 0;
};

// Sends request once on a connected socket and waits timeoutMs for the reply; its length in
// reply, 0 for none.
size_t ask(int fd, const void* request, size_t size, int timeoutMs, Datagram& reply) {
    if (network().send(fd, request, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    std::vector<bool> ready;
    if (!waitReadable({fd}, timeoutMs, ready)) {
        return 0;
    }
    std::string sender;
    return receiveDatagram(fd, reply, sender);
}

// A login is to one of the maker's receivers only, as the receiver list lists only those: an
// object whose model read no maker's MAC from the reply is none.
Receiver* makersOnly(Receiver* made) {
    if (made != nullptr && !ReceiverFactory::isMakersMAC(made->getParameter(RECEIVER_MAC, CURRENT).asString())) {
        delete made;
        made = nullptr;
    }
    return made;
}

// The model object of a status reply that its model takes as its own status packet, as every
// later poll must; it then holds that packet. Anything else makes none.
Receiver* statusReceiver(const Datagram& reply, size_t length, const std::string& ip) {
    Receiver* made = makersOnly(ReceiverFactory::Create(reply, length, ip, 0, true));
    Datagram packet;
    memcpy(packet, reply, sizeof packet);
    if (made != nullptr && !made->acceptStatus(ip, packet, length)) {
        delete made;
        made = nullptr;
    }
    return made;
}

// The model object of a discovery reply of the reply's exact size, as the link check will take it.
Receiver* discoveryReceiver(const Datagram& reply, size_t length, const std::string& ip) {
    if (length != DISCOVERY_REPLY_SIZE) {
        return nullptr;
    }
    return makersOnly(ReceiverFactory::Create(reply, length, ip, 0, false));
}

}  // namespace

ReceiverSearch::~ReceiverSearch() = default;

bool ReceiverSearch::discoverLocal(ReceiverList* list) {
    if (list == nullptr) {
        return true;
    }
    LocalSearch search(list);
    search.discoveryPhase();
    return search.statusPhase();
}

Receiver* ReceiverSearch::getRemote(const std::string& ip, int timeout, int retries, int method) {
    unsigned char address[4];
    if (!parseAddress(ip, address)) {
        return nullptr;
    }
    std::string canonical = addressText(address);
    method = std::clamp(method, static_cast<int>(STATUS_THEN_DISCOVERY), static_cast<int>(DISCOVERY_ONLY));
    bool useStatus = method != DISCOVERY_ONLY;
    bool useDiscovery = method != STATUS_ONLY;

    UdpSocket statusSocket;
    UdpSocket discoverySocket;
    DiscoverRequestMSG request;
    if (useStatus) {
        statusSocket = UdpSocket::connected(address, PROBE_STATUS_PORT);
        if (!statusSocket.isOpen()) {
            return nullptr;
        }
    }
    if (useDiscovery) {
        buildDiscoverRequest(request);
        discoverySocket = UdpSocket::connected(address, PROBE_DISCOVERY_PORT);
        if (!discoverySocket.isOpen()) {
            return nullptr;
        }
    }

    Datagram reply;
    for (int attempt = 0; attempt < retries; ++attempt) {
        if (useStatus) {
            size_t length = ask(statusSocket.fd(), STATUS_REQUEST, sizeof STATUS_REQUEST, timeout, reply);
            if (length > 0) {
                return statusReceiver(reply, length, canonical);
            }
        }
        if (useDiscovery) {
            size_t length = ask(discoverySocket.fd(), &request, sizeof request, timeout, reply);
            if (length > 0) {
                return discoveryReceiver(reply, length, canonical);
            }
        }
    }
    return nullptr;
}

int ReceiverSearch::numAutoDetectPorts() {
    return NUM_AUTO_DETECT_PORTS;
}

uint16_t ReceiverSearch::autoDetectPort(int index) {
    if (index < 0 || index >= NUM_AUTO_DETECT_PORTS) {
        return 0;
    }
    return AUTO_DETECT_STATUS_PORTS[index];
}

int ReceiverSearch::portIndex(uint16_t port) {
    for (int i = 0; i < NUM_AUTO_DETECT_PORTS; ++i) {
        if (AUTO_DETECT_STATUS_PORTS[i] == port) {
            return i;
        }
    }
    return -1;
}

int ReceiverSearch::GetAvailablePort(uint16_t& port) {
    for (int i = 0; i < NUM_AUTO_DETECT_PORTS; ++i) {
        // Without SO_REUSEADDR, so a port another socket holds counts as taken.
        if (UdpSocket::bound(AUTO_DETECT_STATUS_PORTS[i], false, false).isOpen()) {
            port = AUTO_DETECT_STATUS_PORTS[i];
            return i;
        }
    }
    return -1;
}
