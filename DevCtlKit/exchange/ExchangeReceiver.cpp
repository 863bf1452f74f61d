/*
 * Carries out what request-and-reply receivers share, with a derived model supplying its codes,
 * decoders, parameter groups and poll descriptions. A changed list entry becomes pending and
 * raises its dirty flag; groupDirty reports it, and commitGroup turns pending values into current
 * ones and lowers the flags. Status polls run through a reply test that checks length, device code
 * and MAC before pollInto stores the datagram. The login record is filled by loadCredentials,
 * retained by keepCredentials and wiped at destruction.
 */
#include "ExchangeReceiver.h"

#include <algorithm>

#include "UdpSocket.h"
#include "WireFormat.h"

namespace {

const int PASSWORD_CHARS = 8;

}  // namespace

ExchangeReceiver::ExchangeReceiver(pstruct& credentials) : m_credentials(credentials), m_holdsCredentials(false) {}

ExchangeReceiver::~ExchangeReceiver() {
    // The flag is raised by keepCredentials alone, so an object that never kept a login leaves the
    // record untouched.
    if (m_holdsCredentials) {
        wipeCredentials(&m_credentials);
    }
}

// This and the CAM and MMI calls after it answer false here without sending anything.
bool ExchangeReceiver::getCAMProductInfo() {
    return false;
}

bool ExchangeReceiver::getMMIMenu() {
    return false;
}

bool ExchangeReceiver::closeMMI() {
    return false;
}

bool ExchangeReceiver::getMMIMessage() {
    return false;
}

bool ExchangeReceiver::sendMMIMenuOption(int) {
    return false;
}

bool ExchangeReceiver::sendMMIListOption(int) {
    return false;
}

bool ExchangeReceiver::sendMMICancel() {
    return false;
}

bool ExchangeReceiver::sendMMIAnswer(std::string) {
    return false;
}

int ExchangeReceiver::typeIDCode() {
    return 0;
}

int ExchangeReceiver::receiverTypeCode() {
    return R_UNKNOWN;
}

bool ExchangeReceiver::isOwnDeviceCode(int code) {
    // typeIDCode is virtual, so the comparison uses the derived model's code, such as 52 for
    // R_K41M06, rather than the 0 above.
    return code == typeIDCode();
}

const ParameterValue& ExchangeReceiver::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                            ParameterSet parameter_set) {
    const ParameterValue* entry = m_lists.entry(ParameterName, index, parameter_set);
    // The result is a reference, so a parameter without a list or an index without an entry yields
    // the shared nullParameter.
    return entry != nullptr ? *entry : nullParameter;
}

bool ExchangeReceiver::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    ParameterTable* list = m_lists.table(ParameterName);
    if (list == nullptr || !list->inRange(index)) {
        return false;
    }
    list->setPending(index, ParameterValue);
    // Status lists raise no flag, so changing one does not make groupDirty report a setting to
    // send. The flag covers the whole list: one changed entry marks all of it.
    if (!list->isStatus()) {
        dirtyFlags[ParameterName] = true;
    }
    return true;
}

void ExchangeReceiver::cancelIndexedParameters() {
    m_lists.cancel();
}

void ExchangeReceiver::clearIndexedParameters() {
    m_lists.clear();
}

bool ExchangeReceiver::writeExchange(int portIndex, unsigned char* message, size_t size) {
    return sendConfig(portIndex, message, static_cast<int>(size));
}

bool ExchangeReceiver::readExchange(int portIndex, unsigned char* request, size_t requestSize, unsigned char* reply,
                                    size_t replySize) {
    // getConfig takes both buffers first and both sizes after them, unlike this method's own
    // order.
    return getConfig(portIndex, request, reply, static_cast<int>(requestSize), static_cast<int>(replySize));
}

long ExchangeReceiver::readAnyExchange(int portIndex, const unsigned char* request, size_t requestSize,
                                       unsigned char* reply, size_t capacity) {
    if (reply == nullptr || capacity == 0) {
        return -1;
    }
    // Every datagram is taken whatever its length or content, so the caller must check both. A
    // negative result means there is no reply to read.
    auto anyDatagram = [](const unsigned char*, size_t) { return ReplyVerdict::TAKE; };
    return DatagramExchange::like(configSocket(portIndex)).run(request, requestSize, anyDatagram, reply, capacity);
}

bool ExchangeReceiver::groupDirty(const ParameterGroup& group) const {
    for (ReceiverParameter p : group) {
        if (dirtyFlags[p]) {
            return true;
        }
    }
    return false;
}

bool ExchangeReceiver::groupKnown(const ParameterGroup& group) {
    for (ReceiverParameter p : group) {
        // A setting the model lacks is passed over; otherwise a group naming one could never count
        // as known.
        if (hasParameter(p) && !getParameter(p, PENDING).isSet()) {
            return false;
        }
    }
    return true;
}

void ExchangeReceiver::clearSettings(const ParameterGroup& network, bool clearNetwork) {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        bool networkMember = std::find(network.begin(), network.end(), p) != network.end();
        // With clearNetwork false, members of the network group keep their values. The lists are
        // cleared below in either case.
        if (clearNetwork || !networkMember) {
            setParameter(p, "0");
        }
    }
    clearIndexedParameters();
}

void ExchangeReceiver::commitGroup(const ParameterGroup& group) {
    m_lists.commit(group);
    for (ReceiverParameter p : group) {
        // List members live in their tables, committed above.
        const ParameterValue& pending = getParameter(p, PENDING);
        if (!parameterIsIndexed(p) && pending.isSet()) {
            // An enumerated setting is stored by its number: a pending 2 becomes the text "2",
            // whatever asString would give.
            std::string text = parameterIsEnumerated(p) ? std::to_string(pending.asShort()) : pending.asString();
            setCurrentParameter(p, text, 0);
        }
        // The flag drops even when nothing was pending, in which case the current value stays as
        // it was.
        dirtyFlags[p] = false;
    }
}

bool ExchangeReceiver::recontact() {
    const int timeout = DatagramExchange::STATUS_POLL_TIMEOUT_MS;
    if (connected(timeout)) {
        return true;
    }
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    // Connecting again is not enough by itself: the link check must pass afterwards. The error
    // code stays here, so the caller learns only success or failure.
    return _connect(timeout, error, PENDING, false) && connected(timeout);
}

bool ExchangeReceiver::stepApplies(ReceiverParameter needs, ReceiverParameter without) {
    // ALL_PARAMETERS stands for no condition on either side. With needs ISI_ENABLE and without
    // ALL_PARAMETERS, the step applies just to models that have ISI_ENABLE.
    return (needs == ALL_PARAMETERS || hasParameter(needs)) && (without == ALL_PARAMETERS || !hasParameter(without));
}

void ExchangeReceiver::loadCredentials(pstruct& creds, const char* password) {
    // Wiping comes first so that a short password is not followed by the remains of a longer one.
    // At most 8 characters are then copied, without a terminator: a password of 10 loses its last
    // two.
    wipeCredentials(&creds);
    parseMac(getParameter(RECEIVER_MAC, CURRENT).asString(), creds.macaddress);
    memcpy(creds.password, password, strnlen(password, PASSWORD_CHARS));
}

void ExchangeReceiver::keepCredentials(const pstruct& creds) {
    m_credentials = creds;
    m_holdsCredentials = true;
}

bool ExchangeReceiver::answersOwnSocket(const unsigned char* request, size_t size, uint16_t port, size_t replySize) {
    if (replySize == 0 || replySize > DATAGRAM_LIMIT) {
        return false;
    }
    // A socket of its own: the login does not depend on the link. Only a reply of exactly the
    // expected length is the receiver's yes, as with its status.
    DatagramExchange login(UdpSocket::connected(getParameter(RECEIVER_IP, CURRENT).asString(), port));
    auto exactLength = [replySize](const unsigned char*, size_t length) {
        return length == replySize ? ReplyVerdict::TAKE : ReplyVerdict::END_TRY;
    };
    // The length alone decides, so no buffer is passed and the reply's bytes are not kept.
    return login.run(request, size, exactLength, nullptr, DATAGRAM_LIMIT) >= 0;
}

bool ExchangeReceiver::carriesOwnIdentity(const StatusPoll& poll, unsigned char* packet) {
    // Nothing here checks a length, so callers must first make sure the packet reaches the device
    // code and the MAC.
    return isOwnDeviceCode(packet[poll.deviceCodeOffset]) &&
           fixedParamFromStatus(RECEIVER_MAC, packet) == getParameter(RECEIVER_MAC, CURRENT).asString();
}

bool ExchangeReceiver::pollExactStatus(const StatusPoll& poll, unsigned char* packet, int timeout) {
    // The offset is used as a direct index later, so it must lie inside the packet: with a
    // packetSize of 54, the last valid offset is 53.
    if (packet == nullptr || poll.packetSize > DATAGRAM_LIMIT ||
        poll.deviceCodeOffset >= poll.packetSize) {
        return false;
    }
    // Only this receiver's status, of its exact size, with its own MAC and device code. The
    // decoders take a mutable buffer but only read it.
    auto ownStatus = [this, &poll](const unsigned char* datagram, size_t length) {
        // The length is compared first, so a short datagram is rejected before its identity bytes
        // are read.
        bool own = length == poll.packetSize && carriesOwnIdentity(poll, const_cast<unsigned char*>(datagram));
        return own ? ReplyVerdict::TAKE : ReplyVerdict::END_TRY;
    };
    DatagramExchange statusPoll = DatagramExchange::like(configSocket(poll.portIndex));
    // The timeout arrives in milliseconds, while the exchange waits in microseconds.
    statusPoll.waitPerTry(timeout * NetworkCalls::MICROS_PER_MILLI);
    return pollInto(statusPoll, poll.request, poll.requestSize, ownStatus, packet);
}

bool ExchangeReceiver::pollInto(DatagramExchange& poll, const void* request, size_t size, const ReplyTest& test,
                                unsigned char* packet) {
    static_assert(DATAGRAM_LIMIT <= STATUS_PACKET_SIZE, "a polled datagram fits a status packet");
    // Receiving into scratch leaves the caller's packet unchanged when the poll fails.
    unsigned char scratch[DATAGRAM_LIMIT];
    long got = poll.run(request, size, test, scratch, sizeof scratch);
    if (got < 0) {
        return false;
    }
    size_t length = static_cast<size_t>(got);
    // The object's own packet goes through storeStatusPacket, which is also given the length. Any
    // other buffer must hold STATUS_PACKET_SIZE bytes, because its tail is zeroed: after a 54-byte
    // reply, everything from byte 54 on.
    if (packet == m_status_packet) {
        storeStatusPacket(scratch, length);
    } else {
        memcpy(packet, scratch, length);
        memset(packet + length, 0, STATUS_PACKET_SIZE - length);
    }
    return true;
}

bool ExchangeReceiver::answersStatusPoll(int timeout) {
    // The reply lands in a temporary buffer because only the fact of an answer is wanted.
    unsigned char scratch[STATUS_PACKET_SIZE];
    return pollStatus(scratch, timeout);
}

bool ExchangeReceiver::isOwnStatusPacket(const StatusPoll& poll, const std::string& ip, unsigned char* buffer,
                                         size_t length) {
    if (buffer == nullptr || length != poll.packetSize || poll.deviceCodeOffset >= length) {
        return false;
    }
    // The pending address counts as well, so the receiver is recognised at its old or new address
    // while a change is under way.
    bool fromReceiver =
        ip == getParameter(RECEIVER_IP, CURRENT).asString() || ip == getParameter(RECEIVER_IP, PENDING).asString();
    return fromReceiver && carriesOwnIdentity(poll, buffer);
}

size_t ExchangeReceiver::statusLengthOf(const unsigned char* buffer) const {
    // Pointers are compared, not contents: a copy of the stored packet gives 0.
    return buffer == m_status_packet ? m_status_length : 0;
}
