/*
 * Sends commands to a receiver and waits for the reply that echoes the request's opcode.
 * Configuration reads and writes, the status poll and the link check each run a DatagramExchange
 * modelled on the command socket, with a test that judges the datagrams coming in; apply and the
 * read-back walk the setting groups in the order of a table. The exchanges share the counter
 * reply_pending through K83BusyGuard, which is not reentrant: code holding a guard must not start
 * another exchange on the same object, since with one thread nothing would lower the counter
 * again.
 */
#include "K83Base.h"

#include <cstring>

#include "DiscoverRequestMSG.h"
#include "K83Attributes.h"
#include "K83BusyGuard.h"
#include "K83ParameterGroups.h"
#include "K83StatusDecoder.h"
#include "WireFormat.h"

namespace {

const size_t OPCODE_SIZE = 2;

// The length test comes first so that an empty or one-byte datagram is never compared; request
// carries no length, so it must hold at least two bytes.
bool echoesOpcode(const unsigned char* datagram, size_t length, const unsigned char* request) {
    return length >= OPCODE_SIZE && memcmp(datagram, request, OPCODE_SIZE) == 0;
}

// A read's reply: it echoes the request's opcode and, unless replySize is 0, has exactly that
// size. An empty datagram ends the try; any other is discarded.
ReplyTest echoedReply(const unsigned char* request, size_t replySize) {
    // The test keeps the pointer, not a copy, so the request must outlive the exchange.
    return [request, replySize](const unsigned char* datagram, size_t length) {
        if (length == 0) {
            return ReplyVerdict::END_TRY;
        }
        // With replySize 40 a 39-byte echo is discarded; with 0 an echo of two bytes or more is
        // taken.
        bool sized = replySize == 0 || length == replySize;
        return echoesOpcode(datagram, length, request) && sized ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
    };
}

}  // namespace

pstruct K83Base::m_sec = {};

// The counter must start at 0, or the first exchange would wait for one that never ends.
K83Base::K83Base() : ExchangeReceiver(m_sec), reply_pending(0) {}

// Virtual calls made here would not reach the model's overrides, so reading the reply is left to
// buildFromReply.
K83Base::K83Base(unsigned char*) : K83Base() {}

// The pointer is cleared because the base destructors still run after this one.
K83Base::~K83Base() {
    delete[] MMIOption;
    MMIOption = nullptr;
}

// The qualified call steps past the model's own initAttributes, which calls this method and would
// otherwise recurse.
void K83Base::initGroupAttributes(unsigned groups) {
    writeK83Attributes(parameterMask, groups);
    Receiver::initAttributes();
}

// The order matters: the attributes and value objects must stand before anything is stored, and
// the fixed parameters bring the list sizes ahead of the lists. A null reply or one of another
// device code stores nothing, yet the lists are still created.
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
    // The range is tested before the cast, which would turn 70000 into port 4464 instead of 0.
    long number = port.asLong();
    // asLong keeps the text's number whole, so 40000 stays a port; a text that is no number reads 0.
    return number > 0 && number <= UINT16_MAX ? static_cast<uint16_t>(number) : 0;
}

// A reply_packet_size of 0 accepts a reply of any length, so reply_packet must then have room for
// DATAGRAM_LIMIT bytes.
bool K83Base::getConfig(int socket_index, unsigned char* request_packet, unsigned char* reply_packet,
                        int request_packet_size, int reply_packet_size) {
    int fd = configSocket(socket_index);
    // Negative sizes are refused while still signed; cast to size_t they would become huge.
    if (fd < 0 || request_packet == nullptr || reply_packet == nullptr || request_packet_size < 0 ||
        reply_packet_size < 0 || static_cast<size_t>(reply_packet_size) > DATAGRAM_LIMIT) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    size_t replySize = static_cast<size_t>(reply_packet_size);
    size_t capacity = replySize == 0 ? DATAGRAM_LIMIT : replySize;
    return DatagramExchange::like(fd).run(request_packet, static_cast<size_t>(request_packet_size),
                                          echoedReply(request_packet, replySize), reply_packet, capacity) >= 0;
}

bool K83Base::sendConfig(int socket_index, unsigned char* packet, int packet_size) {
    int fd = configSocket(socket_index);
    if (fd < 0 || packet == nullptr || packet_size < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    // Unlike a read, an acknowledgement may have any length from two bytes, and an empty datagram
    // is discarded without ending the try. Its content lands in scratch and is dropped.
    auto acknowledgement = [packet](const unsigned char* datagram, size_t length) {
        return echoesOpcode(datagram, length, packet) ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
    };
    unsigned char scratch[DATAGRAM_LIMIT];
    return DatagramExchange::like(fd).run(packet, static_cast<size_t>(packet_size), acknowledgement, scratch,
                                          sizeof scratch) >= 0;
}

// Hands back the result of the exchange itself rather than a bool, so the caller can tell how much
// of a reply of unknown size arrived; negative means failure.
long K83Base::readAnyExchange(int portIndex, const unsigned char* request, size_t requestSize, unsigned char* reply,
                              size_t capacity) {
    int fd = configSocket(portIndex);
    if (fd < 0) {
        return -1;
    }
    K83BusyGuard busy(reply_pending);
    return DatagramExchange::like(fd).run(request, requestSize, echoedReply(request, 0), reply, capacity);
}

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

// Takes the credentials as an argument so that login can try a password while m_sec stays as it
// was.
bool K83Base::pollWith(pstruct& creds, unsigned char* packet, int timeout) {
    // A socket of its own: a late or repeated status answers only the poll that asked for it.
    DatagramExchange poll = DatagramExchange::like(configSocket(0));
    if (packet == nullptr || !poll.isOpen() || timeout < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_STATUS);
    // A reply that cannot hold the whole layout is no status, however its first bytes read.
    auto statusReply = [&request](const unsigned char* datagram, size_t length) {
        bool whole = length >= sizeof(K83M39StatusMsg);
        return whole && echoesOpcode(datagram, length, bytesOf(request)) ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
    };
    // Signing happens inside the try loop, so the request is complete only once a try begins. The
    // time-out turns from milliseconds into microseconds: 500 becomes 500000.
    poll.waitPerTry(timeout * NetworkCalls::MICROS_PER_MILLI).beforeEachTry([&] { sign(request, creds); });
    return pollInto(poll, &request, sizeof request, statusReply, packet);
}

bool K83Base::connected(int timeout) {
    // On a socket of its own: a late reply answers no later check.
    DatagramExchange check = DatagramExchange::like(configSocket(0));
    if (!check.isOpen() || timeout < 0) {
        return false;
    }
    K83BusyGuard busy(reply_pending);
    DiscoverRequestMSG request;
    buildDiscoverRequest(request);
    auto identifyReply = [this, &request](const unsigned char* datagram, size_t length) {
        // The exact size is checked before the cast below, so the MAC and the device code surely
        // lie inside the datagram.
        if (length != sizeof(K83M39DiscoveryReplyMSG) || !echoesOpcode(datagram, length, bytesOf(request))) {
            return ReplyVerdict::DISCARD;
        }
        auto reply = reinterpret_cast<const K83M39DiscoveryReplyMSG*>(datagram);
        bool ours = matches(RECEIVER_MAC, macText(reply->ReceiverMAC), CURRENT) && deviceCodeMatches(datagram);
        return ours ? ReplyVerdict::TAKE : ReplyVerdict::DISCARD;
    };
    unsigned char reply[DATAGRAM_LIMIT];
    return check.tries(LINK_CHECK_TRIES)
               .waitPerTry(timeout * NetworkCalls::MICROS_PER_MILLI)
               .run(&request, sizeof request, identifyReply, reply, sizeof reply) >= 0;
}

bool K83Base::login(const std::string& password) {
    pstruct creds;
    loadCredentials(creds, password.c_str());
    bool answered = pollWith(creds, m_status_packet, DatagramExchange::STATUS_POLL_TIMEOUT_MS);
    if (answered) {
        keepCredentials(creds);
        updateStatus();
    }
    // The local record is wiped whether or not the poll was answered, but only after
    // keepCredentials has used it.
    wipeCredentials(&creds);
    return answered;
}

// Passes the sending step as a member pointer; changePasswordThrough supplies the record and
// message that sendNewPassword works in.
bool K83Base::changePassword(char* password, unsigned char* key) {
    return changePasswordThrough(&K83Base::sendNewPassword, password, key);
}

bool K83Base::sendNewPassword(const char* password, const unsigned char* key, pstruct& creds,
                              K83M39SetPasswordMSG& msg) {
    // The opcode has to be in place first, because sendPasswordChange is given none of its own.
    put16(msg.OpCode, K83_OP_SET_PASSWORD);
    return sendPasswordChange(0, password, key, creds, msg);
}

bool K83Base::sendRequest(uint16_t opcode) {
    K83M39RequestMSG request{};
    put16(request.OpCode, opcode);
    return sendTable(0, request);
}

// A model without RESET_PACKET gets false and nothing is sent; factoryReset makes no such test.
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
    // REMAP_GATEWAY selects the third row and rules out the fourth, so the remapping rules go out
    // in one layout, not both.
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

// The L-band frequency comes from the current settings, not from the packet, so a decoded value
// can depend on a setting read earlier. The index is ignored.
std::string K83Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int) {
    static const K83StatusDecoder decoder;
    float lband = static_cast<float>(getParameter(LBAND_FREQUENCY, CURRENT).asFloat());
    return decoder.decode(p, buffer, statusLengthOf(buffer), lband);
}
