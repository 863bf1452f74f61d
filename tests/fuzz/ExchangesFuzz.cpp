// A receiver's whole conversation with a network that answers each request with the input's
// next datagram: link, login, read-back, status, a change of every group, the password and the
// reset, on the model that the input's first byte picks. The clock is virtual, so every
// time-out the script leads to costs nothing.
//
// Input: one byte picking the model, then datagrams, each a big-endian 16-bit length and that
// many bytes; the first is the packet the model is built from, each later one answers the next
// request (length 0xFFFF: no answer). After the script the network is silent.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ReceiverReads.h"
#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "discovery/ReceiverFactory.h"
#include "k41m09/K41M09Models.h"
#include "k62m26/K62M26Models.h"
#include "k83/K83Models.h"
#include "krow/KRowModels.h"
#include "ktab/K41TabModels.h"
#include "ktab/K62Models.h"

namespace {

const uint16_t SILENCE = 0xFFFF;
const char RECEIVER_ADDRESS[] = "127.0.0.2";
const size_t STATUS_CODE_OFFSET = 32;
const size_t DISCOVERY_CODE_OFFSET = 2;

struct Pick {
    int deviceCode;
    size_t packetSize;
    bool fromStatus;  // built from a status packet, else from a discovery reply
};

template <class Family>
void addPicks(std::vector<Pick>& picks, bool fromStatus) {
    for (const auto& row : Family::ROWS) {
        picks.push_back({row.deviceCode, Family::STATUS_SIZE, fromStatus});
    }
}

const std::vector<Pick>& picks() {
    static const std::vector<Pick> all = [] {
        std::vector<Pick> made;
        addPicks<K62Models>(made, true);
        addPicks<K41TabModels>(made, true);
        addPicks<K41M09Models>(made, true);
        addPicks<K62M26Models>(made, true);
        addPicks<K83Models>(made, false);
        addPicks<KRowModels>(made, true);
        return made;
    }();
    return all;
}

class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next datagram; false when it is a silence or the script has ended.
    bool next(std::vector<uint8_t>& datagram) {
        if (m_size - m_at < 2) {
            m_at = m_size;
            return false;
        }
        size_t length = static_cast<size_t>(m_data[m_at] << 8 | m_data[m_at + 1]);
        m_at += 2;
        if (length == SILENCE) {
            return false;
        }
        length = std::min(length, m_size - m_at);
        datagram.assign(m_data + m_at, m_data + m_at + length);
        m_at += length;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void changeEveryGroup(Receiver& receiver) {
    const std::pair<ReceiverParameter, const char*> changes[] = {
        {SYMBOL_RATE, "27500"},      {LBAND_FREQUENCY, "1234.5"}, {LNB_POWER, "1"},
        {RECEIVER_IP, "127.0.0.3"},  {IGMP_ENABLE, "1"},          {MODCOD, "3"},
        {CIPHER_SABER_ITERATIONS, "300"}, {CS_SERVER_IP, "10.0.0.1"},
    };
    for (const auto& change : changes) {
        receiver.setParameter(change.first, change.second);
    }
    receiver.setIndexedParameter(PID, 0, "100");
    receiver.setIndexedParameter(PID, 1, "8191");
    receiver.apply(ALL_PARAMETERS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const Pick& pick = picks()[data[0] % picks().size()];
    Script script(data + 1, size - 1);
    std::vector<uint8_t> first;
    script.next(first);
    first.resize(std::max(first.size(), pick.packetSize));
    if (pick.fromStatus) {
        first[STATUS_CODE_OFFSET] = static_cast<uint8_t>(pick.deviceCode);
    } else {
        first[DISCOVERY_CODE_OFFSET] = static_cast<uint8_t>(pick.deviceCode >> 8);
        first[DISCOVERY_CODE_OFFSET + 1] = static_cast<uint8_t>(pick.deviceCode);
    }

    ScriptedNetwork network;
    network.respond([&script](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
        std::vector<uint8_t> reply;
        if (script.next(reply)) {
            net.deliver(sent.fd, reply, sent.to, sent.port);
        }
    });
    std::unique_ptr<Receiver> receiver(
        ReceiverFactory::Create(first.data(), first.size(), RECEIVER_ADDRESS, 0, pick.fromStatus));
    if (receiver == nullptr) {
        return 0;
    }
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    receiver->connect(4000, error, false);
    receiver->login("password");
    receiver->readCurrentSettings();
    receiver->getStatus();
    receiver->connected(4000);
    readEverything(*receiver);
    changeEveryGroup(*receiver);
    char newPassword[] = "newpass";
    unsigned char key[16] = {};
    receiver->changePassword(newPassword, key);
    receiver->reset();
    readEverything(*receiver);
    receiver->disconnect();
    // Every socket the exchanges opened is closed again.
    if (network.openSockets() != 0) {
        __builtin_trap();
    }
    return 0;
}
