// The UDP link of a receiver: its sockets, the status refresh and the acknowledged exchange
// on a configuration port.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DatagramExchange.h"
#include "NetworkCalls.h"
#include "Receiver.h"
#include "SocketWait.h"
#include "UdpSocket.h"
#include "WireFormat.h"

namespace {

// A configuration exchange: a try is answered by one datagram of at least `needed` of the
// `capacity` bytes it may hold, which are then copied to reply (when given); anything else
// ends the try.
bool exchange(int linkFd, const unsigned char* request, int requestSize, unsigned char* reply, int capacity,
              int needed) {
    if (linkFd < 0 || requestSize < 0 || capacity < 0 || (request == nullptr && requestSize > 0)) {
        return false;
    }
    const size_t room = static_cast<size_t>(capacity);
    auto holdsNeeded = [room, needed](const unsigned char*, size_t length) {
        return std::min(length, room) >= static_cast<size_t>(std::max(needed, 0)) ? ReplyVerdict::TAKE
                                                                                  : ReplyVerdict::END_TRY;
    };
    return DatagramExchange::like(linkFd).run(request, static_cast<size_t>(requestSize), holdsNeeded, reply, room) >= 0;
}

}  // namespace

bool Receiver::connect(int timeout, QUELO_ERRORS& ErrorCode, bool passive) {
    return _connect(timeout, ErrorCode, CURRENT, passive);
}

bool Receiver::_connect(int timeout, QUELO_ERRORS& ErrorCode, ParameterSet parameter_set, bool passive) {
    disconnect();
    bool broadcastStatus = hasParameter(BROADCAST_STATUS_PORT);
    if (broadcastStatus) {
        UdpSocket statusSocket = UdpSocket::open();
        if (!statusSocket.isOpen()) {
            ErrorCode = Q_ERROR_SOCKET_CREATE;
            return false;
        }
        uint16_t port = static_cast<uint16_t>(getParameter(BROADCAST_STATUS_PORT, parameter_set).asShort());
        if (!statusSocket.bindTo(port)) {
            ErrorCode = Q_ERROR_SOCKET_BIND;
            return false;
        }
        status_socket = statusSocket.release();
    }

    m_numConfigSockets = std::max(0, numConfigPorts());
    config_sockets = new int[m_numConfigSockets];
    std::fill(config_sockets, config_sockets + m_numConfigSockets, -1);
    if (!passive) {
        std::string address = getParameter(RECEIVER_IP, parameter_set).asString();
        for (int i = 0; i < m_numConfigSockets; ++i) {
            uint16_t port = configPort(i, parameter_set);
            if (port == 0) {
                continue;
            }
            config_sockets[i] = UdpSocket::connected(address, port).release();
            if (config_sockets[i] < 0) {
                disconnect();
                // Callers know only two failures: a socket that could not be made, or the
                // status port that could not be bound.
                ErrorCode = Q_ERROR_SOCKET_CREATE;
                return false;
            }
        }
    }

    if (broadcastStatus) {
        if (getStatus()) {
            m_linkAnswered = true;
            updateStatus();
        } else if (!passive) {
            // In remote mode getStatus was a round of polls already: one unanswered round is enough.
            m_linkAnswered = !m_remote && pollStatus(m_status_packet, timeout);
            updateStatus();
        }
    }
    ErrorCode = Q_ERROR_SUCCESS;
    return true;
}

bool Receiver::linkAnswered() const {
    return m_linkAnswered;
}

bool Receiver::linkOpen() const {
    return config_sockets != nullptr || status_socket >= 0;
}

void Receiver::disconnect() {
    m_linkAnswered = false;
    if (status_socket >= 0) {
        network().close(status_socket);
        status_socket = -1;
    }
    if (config_sockets != nullptr) {
        for (int i = 0; i < m_numConfigSockets; ++i) {
            if (config_sockets[i] >= 0) {
                network().close(config_sockets[i]);
            }
        }
        delete[] config_sockets;
        config_sockets = nullptr;
    }
    m_numConfigSockets = 0;
}

int Receiver::configSocket(int socket_index) const {
    if (config_sockets == nullptr || socket_index < 0 || socket_index >= m_numConfigSockets) {
        return -1;
    }
    return config_sockets[socket_index];
}

bool Receiver::getStatus() {
    if (m_remote) {
        return pollStatus(m_status_packet, DatagramExchange::STATUS_POLL_TIMEOUT_MS);
    }
    if (status_socket < 0) {
        return false;
    }
    // The wait ends when the second count has moved on by more than one: after 1 to 2 seconds.
    const long long second = NetworkCalls::MICROS_PER_SECOND;
    long long deadline = (monotonicMicros() / second + BROADCAST_STATUS_WAIT_SECONDS + 1) * second;
    drainQueued(status_socket, deadline);
    // Datagrams land in scratch first, so only an accepted packet ever reaches the status buffer;
    // the zeroed tail keeps a short datagram from borrowing bytes of an earlier one.
    unsigned char scratch[STATUS_PACKET_SIZE];
    while (waitReadableUntil(status_socket, deadline)) {
        memset(scratch, 0, sizeof scratch);
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        ssize_t got = network().recvfrom(status_socket, scratch, sizeof scratch, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (got >= 0 && checkStatusPacket(senderAddress(sender), scratch, static_cast<size_t>(got))) {
            storeStatusPacket(scratch, static_cast<size_t>(got));
            return true;
        }
    }
    return false;
}

bool Receiver::checkStatusPacket(std::string ip, unsigned char* buffer, size_t) {
    return checkStatusPacket(ip, buffer);
}

bool Receiver::acceptStatus(std::string ip, unsigned char* packet, size_t length) {
    if (packet == nullptr || length > STATUS_PACKET_SIZE) {
        return false;
    }
    // The check reads a full buffer; a short datagram is seen zero-filled, never past its end.
    unsigned char scratch[STATUS_PACKET_SIZE] = {};
    memcpy(scratch, packet, length);
    if (!checkStatusPacket(ip, scratch, length)) {
        return false;
    }
    storeStatusPacket(scratch, length);
    return true;
}

void Receiver::storeStatusPacket(const unsigned char* packet, size_t length) {
    size_t kept = std::min(length, sizeof m_status_packet);
    memmove(m_status_packet, packet, kept);
    memset(m_status_packet + kept, 0, sizeof m_status_packet - kept);
    m_status_length = kept;
}

bool Receiver::updateStatus() {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        if (!hasParameter(p)) {
            continue;
        }
        std::string text = dynamicParamFromStatus(p, m_status_packet, 0);
        if (!text.empty()) {
            setCurrentParameter(p, text, 0);
        }
    }
    if (hasParameter(CA_PROGRAM_STATUS)) {
        int programs = getParameter(SIZE_CA_PROGRAM_LIST, CURRENT).asShort();
        for (int i = 0; i < programs; ++i) {
            setIndexedParameter(CA_PROGRAM_STATUS, i, dynamicParamFromStatus(CA_PROGRAM_STATUS, m_status_packet, i));
        }
    }
    if (hasParameter(MMI_FLAG)) {
        // A CAM that has come up is asked for its name once; one that went away forgets it.
        int camStatus = getParameter(CAM_STATUS, CURRENT).asShort();
        ParameterValue* manufacturer = currentParameters[CAM_MANUFACTURER];
        if ((manufacturer == nullptr || !manufacturer->isSet()) && camStatus > 2) {
            getCAMProductInfo();
        }
        if (manufacturer != nullptr && manufacturer->isSet() && camStatus <= 2) {
            manufacturer->setM_isSet(false);
            if (currentParameters[CAM_PRODUCT_NAME] != nullptr) {
                currentParameters[CAM_PRODUCT_NAME]->setM_isSet(false);
            }
        }
    }
    return true;
}

bool Receiver::sendConfig(int socket_index, unsigned char* packet, int packet_size) {
    return exchange(configSocket(socket_index), packet, packet_size, nullptr, packet_size, packet_size);
}

bool Receiver::getConfig(int socket_index, unsigned char* request_packet, unsigned char* reply_packet,
                         int request_packet_size, int reply_packet_size) {
    if (reply_packet == nullptr || reply_packet_size < 0) {
        return false;
    }
    int capacity = reply_packet_size == 0 ? static_cast<int>(DATAGRAM_LIMIT) : reply_packet_size;
    return exchange(configSocket(socket_index), request_packet, request_packet_size, reply_packet, capacity,
                    reply_packet_size);
}

void Receiver::setRemote() {
    m_remote = true;
}
