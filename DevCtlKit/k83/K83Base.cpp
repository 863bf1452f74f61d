#include "K83Base.h"

#include <cstring>

#include "DiscoverRequestMSG.h"
#include "K83Attributes.h"
#include "K83BusyGuard.h"
#include "K83ParameterGroups.h"
#include "K83StatusDecoder.h"
#include "WireFormat.h"

namespace {

const long long MICROS_PER_MILLI = 1000;
const int LOGIN_POLL_TIMEOUT_MS = 2000;
const size_t MAX_RECEIVE = STATUS_PACKET_SIZE;
const size_t OPCODE_SIZE = 2;

bool echoesOpcode(const unsigned char* datagram, size_t length, const unsigned char* request) {
    return length >= OPCODE_SIZE && memcmp(datagram, request, OPCODE_SIZE) == 0;
}

}  // namespace

pstruct K83Base::m_sec = {};

K83Base::K83Base() : ExchangeReceiver(m_sec), reply_pending(0) {}

K83Base::K83Base(unsigned char*) : K83Base() {}

K83Base::~K83Base() {
    delete[] MMIOption;
    MMIOption = nullptr;
}

void K83Base::initGroupAttributes(unsigned groups) {
    writeK83Attributes(parameterMask, groups);
    Receiver::initAttributes();
}

void K83Base::buildFromReply(unsigned char* reply) {
    initAttributes();
    setFixedParameters(reply);
    readDiscoveryInfo(reply);
    createIndexedParameters();
}

int K83Base::numConfigPorts() {
    return 1;
}

uint16_t K83Base::configPort(int, ParameterSet parameter_set) {
    return portNumber(parameter_set);
}

uint16_t K83Base::portNumber(ParameterSet set) {
    const ParameterValue& port = getParameter(COMMAND_PORT, set);
    long number = port.asLong();
    // asLong keeps the text's number whole, so 40000 stays a port; a text that is no number reads 0.
    return number > 0 && number <= UINT16_MAX ? static_cast<uint16_t>(number) : 0;
}

ReplyVerdict K83Base::readReply(const unsigned char* datagram, size_t length, const unsigned char* request,
                                    size_t replySize) {
    if (length == 0) {
        return ReplyVerdict::END_TRY;
    }
    bool sized = replySize == 0 || length == replySize;
    return echoesOpcode(datagram, length, request) && sized ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
}

ReplyVerdict K83Base::acknowledgement(const unsigned char* datagram, size_t length, const unsigned char* request,
                                          size_t) {
    return echoesOpcode(datagram, length, request) ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
}

ReplyVerdict K83Base::statusReply(const unsigned char* datagram, size_t length, const unsigned char* request,
                                      size_t) {
    // A reply that cannot hold the whole layout is no status, however its first bytes read.
    bool whole = length >= sizeof(K83M39StatusMsg);
    return whole && echoesOpcode(datagram, length, request) ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
}

ReplyVerdict K83Base::identifyReply(const unsigned char* datagram, size_t length, const unsigned char* request,
                                        size_t) {
    if (length != sizeof(K83M39DiscoveryReplyMSG) || !echoesOpcode(datagram, length, request)) {
        return ReplyVerdict::DISCARD;
    }
    auto reply = reinterpret_cast<const K83M39DiscoveryReplyMSG*>(datagram);
    bool ours = matches(RECEIVER_MAC, macText(reply->ReceiverMAC), CURRENT) && deviceCodeMatches(datagram);
    return ours ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
}

ReplyTest K83Base::testOf(Test test, const unsigned char* request, size_t replySize) {
    return [this, test, request, replySize](const unsigned char* datagram, size_t length) {
        return (this->*test)(datagram, length, request, replySize);
    };
}

long K83Base::exchange(int linkFd, const unsigned char* request, size_t requestSize, Test test, size_t replySize,
                       unsigned char* into, size_t capacity, long long waitMicros) {
    return DatagramExchange::like(linkFd).waitPerTry(waitMicros).run(request, requestSize,
                                                                      testOf(test, request, replySize), into, capacity);
}

bool K83Base::getConfig(int socket_index, unsigned char* request_packet, unsigned char* reply_packet,
                        int request_packet_size, int reply_packet_size) {
    int fd = configSocket(socket_index);
    if (fd < 0 || request_packet == nullptr || reply_packet == nullptr || request_packet_size < 0 ||
        reply_packet_size < 0 || static_cast<size_t>(reply_packet_size) > MAX_RECEIVE) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    size_t replySize = static_cast<size_t>(reply_packet_size);
    size_t capacity = replySize == 0 ? MAX_RECEIVE : replySize;
    return exchange(fd, request_packet, static_cast<size_t>(request_packet_size), &K83Base::readReply, replySize,
                    reply_packet, capacity, DatagramExchange::TRY_WAIT_MICROS) >= 0;
}

bool K83Base::sendConfig(int socket_index, unsigned char* packet, int packet_size) {
    int fd = configSocket(socket_index);
    if (fd < 0 || packet == nullptr || packet_size < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    unsigned char scratch[MAX_RECEIVE];
    return exchange(fd, packet, static_cast<size_t>(packet_size), &K83Base::acknowledgement, 0, scratch,
                    sizeof scratch, DatagramExchange::TRY_WAIT_MICROS) >= 0;
}

template <class Request>
long K83Base::readAnyLength(Request& request, unsigned char* reply, size_t capacity) {
    int fd = configSocket(0);
    if (fd < 0) {
        return -1;
    }
    K83BusyGuard busy(reply_pending);
    sign(request);
    return exchange(fd, bytesOf(request), sizeof request, &K83Base::readReply, 0, reply, capacity, DatagramExchange::TRY_WAIT_MICROS);
}

template long K83Base::readAnyLength(K83M39GetProgramInfoMSG&, unsigned char*, size_t);

bool K83Base::writeExchange(int portIndex, unsigned char* message, size_t size) {
    return sendConfig(portIndex, message, static_cast<int>(size));
}

bool K83Base::readExchange(int portIndex, unsigned char* request, size_t requestSize, unsigned char* reply,
                           size_t replySize) {
    return getConfig(portIndex, request, reply, static_cast<int>(requestSize), static_cast<int>(replySize));
}

bool K83Base::pollStatus(unsigned char* packet, int timeout) {
    return pollWith(m_sec, packet, timeout);
}

bool K83Base::pollWith(pstruct& creds, unsigned char* packet, int timeout) {
    // A socket of its own: a late or repeated status answers only the poll that asked for it.
    DatagramExchange poll = DatagramExchange::like(configSocket(0));
    if (packet == nullptr || !poll.isOpen() || timeout < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_STATUS);
    // Into a scratch buffer, so that a failed poll leaves the last status as it was.
    unsigned char scratch[MAX_RECEIVE];
    long got = poll.waitPerTry(timeout * MICROS_PER_MILLI)
                   .beforeEachTry([&] { sign(request, creds); })
                   .run(&request, sizeof request, testOf(&K83Base::statusReply, bytesOf(request), 0), scratch,
                        sizeof scratch);
    if (got < 0) {
        return false;
    }
    if (packet == m_status_packet) {
        storeStatusPacket(scratch, static_cast<size_t>(got));
    } else {
        memcpy(packet, scratch, static_cast<size_t>(got));
        memset(packet + got, 0, MAX_RECEIVE - static_cast<size_t>(got));
    }
    return true;
}

bool K83Base::connected(int timeout) {
    // One send and one wait, on a socket of its own: a late reply answers no later check.
    DatagramExchange check = DatagramExchange::like(configSocket(0));
    if (!check.isOpen() || timeout < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    DiscoverRequestMSG request;
    buildDiscoverRequest(request);
    unsigned char reply[MAX_RECEIVE];
    return check.tries(1)
               .waitPerTry(timeout * MICROS_PER_MILLI)
               .run(&request, sizeof request, testOf(&K83Base::identifyReply, bytesOf(request), 0), reply,
                    sizeof reply) >= 0;
}

bool K83Base::login(std::string password) {
    pstruct creds;
    loadCredentials(creds, password.c_str());
    bool answered = pollWith(creds, m_status_packet, LOGIN_POLL_TIMEOUT_MS);
    if (answered) {
        keepCredentials(creds);
        updateStatus();
    }
    wipeCredentials(&creds);
    return answered;
}

bool K83Base::changePassword(char* password, unsigned char* key) {
    return changePasswordThrough(&K83Base::sendNewPassword, password, key);
}

bool K83Base::sendNewPassword(const char* password, const unsigned char* key, pstruct& creds,
                              K83M39SetPasswordMSG& msg) {
    put16(msg.OpCode, K83_OP_SET_PASSWORD);
    return sendPasswordChange(0, password, key, creds, msg);
}

bool K83Base::sendRequest(uint16_t opcode) {
    K83M39RequestMSG request{};
    put16(request.OpCode, opcode);
    return sendTable(0, request);
}

bool K83Base::reset() {
    return hasParameter(RESET_PACKET) && sendRequest(K83_OP_RESET);
}

bool K83Base::factoryReset() {
    return sendRequest(K83_OP_DEFAULT_CONFIG);
}

bool K83Base::apply(ReceiverParameter ParameterName) {
    if (ParameterName != ALL_PARAMETERS) {
        return false;
    }
    // The network step goes last: its acknowledgement may move the receiver.
    static const ExchangeStep<K83Base> APPLY_ORDER[] = {
        {ALL_PARAMETERS, &K83Base::applyVProgramConfig},
        {ALL_PARAMETERS, &K83Base::applyRFConfig},
        {REMAP_GATEWAY, &K83Base::applyMIPRemapRules},
        {ALL_PARAMETERS, &K83Base::applyIPRemapRules, REMAP_GATEWAY},
        {ALL_PARAMETERS, &K83Base::applyNetworkConfig},
    };
    return applySteps(APPLY_ORDER);
}

bool K83Base::readCurrentSettings() {
    static const ExchangeStep<K83Base> READ_ORDER[] = {
        {ALL_PARAMETERS, &K83Base::readNetworkConfig},
        {ALL_PARAMETERS, &K83Base::readRFConfig},
        {REMAP_GATEWAY, &K83Base::readMIPRemapRules},
        {ALL_PARAMETERS, &K83Base::readIPRemapRules, REMAP_GATEWAY},
        {ALL_PARAMETERS, &K83Base::readVProgramList},
    };
    return readSteps(READ_ORDER);
}

std::string K83Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int) {
    static const K83StatusDecoder decoder;
    float lband = static_cast<float>(getParameter(LBAND_FREQUENCY, CURRENT).asFloat());
    return decoder.decode(p, buffer, statusLengthOf(buffer), lband);
}
