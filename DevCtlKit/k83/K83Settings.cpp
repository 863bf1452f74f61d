// K83Base: the RF and network settings.

#include "K83Base.h"

#include <cstdio>

#include "DvbS2Tuning.h"
#include "K83ParameterGroups.h"
#include "Tenths.h"
#include "ValueEnums.h"
#include "WireFormat.h"

namespace {

const unsigned LOW_BYTE = 0xFF;

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

// The value counts tenths of a megahertz: 9505 becomes "950.5" and 12000 becomes "1200.0".
std::string megahertzText(unsigned tenths) {
    char text[32];
    snprintf(text, sizeof text, "%4.1f", tenths / 10.0);
    return text;
}

}  // namespace

// The message is zeroed first, so whatever putDvbS2Tuning does not fill in goes out as 0 and
// nothing remains from an earlier use of msg.
void K83Base::buildRFMessage(K83M39RFConfigMSG& msg) {
    msg = K83M39RFConfigMSG{};
    put16(msg.OpCode, K83_OP_RF_CONFIG);
    putDvbS2Tuning(store(), msg);
}

bool K83Base::applyRFConfig() {
    // A setting never read back would go out as 0: nothing is sent then.
    return sendGroup<K83M39RFConfigMSG>(k83RFParams, 0, [this](K83M39RFConfigMSG& msg) {
        if (!groupKnown(k83RFParams)) {
            return false;
        }
        buildRFMessage(msg);
        return true;
    });
}

void K83Base::storeRFSettings(const K83M39RFSettingsReply& reply) {
    // Inside this function the lambda hides the member store() that buildRFMessage calls.
    auto store = [this](ReceiverParameter p, const std::string& text) { setCurrentParameter(p, text, 0); };
    store(SYMBOL_RATE, std::to_string(get16(reply.SymbolRate)));
    store(LBAND_FREQUENCY, megahertzText(get16(reply.Frequency)));
    // Bit 0 of LNBConfig belongs to the first entry of LNB_SWITCH_BITS, so the order of that array
    // has to follow the bits of the message.
    for (int bit = 0; bit < LNB_SWITCH_COUNT; ++bit) {
        store(LNB_SWITCH_BITS[bit], flagText((reply.LNBConfig >> bit) & 1));
    }
    store(AUTO_SYMBOL_RATE, flagText(reply.DemodConfig & DEMOD_AUTO_SYMBOL_RATE));
    if (hasParameter(DVB_SIGNAL_TYPE_CONTROL)) {
        store(DVB_SIGNAL_TYPE_CONTROL, std::to_string(signalTypeControlOf(reply.DemodConfig)));
    }
    if (hasParameter(ISI_ENABLE)) {
        store(ISI_ENABLE, flagText(reply.DemodConfig & DEMOD_ISI));
    }
    // The sign carries the side of the oscillator and the magnitude its frequency: -10600 is
    // stored as flag "0" and "10600". Zero counts as carrier over LO. The value is widened to int,
    // so even -32768 can be negated.
    int lo = static_cast<int16_t>(get16(reply.LocalOscFrequency));
    store(CARRIER_OVER_LO, flagText(lo >= 0));
    store(LO_FREQUENCY, std::to_string(lo < 0 ? -lo : lo));
    // setCurrentParameter stores only what the model has.
    long gold = (reply.GoldCode[1] & 3) * 65536L + reply.GoldCode[2] * 256L + reply.GoldCode[3];
    store(GOLD_CODE, std::to_string(gold));
    store(INPUT_STREAM_IDENTIFIER, std::to_string(get16(reply.InputStreamIdentifier) & LOW_BYTE));
    store(INPUT_STREAM_IDENTIFIER_MASK, std::to_string(get16(reply.InputStreamIdentifierMask) & LOW_BYTE));
    store(TARGET_MODCOD, std::to_string(get16(reply.TargetMODCOD)));
}

bool K83Base::readRFConfig() {
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_GET_RF_SETTINGS);
    K83M39RFSettingsReply reply;
    // The reply has to repeat the request's operation code; an answer to something else is
    // rejected before any setting is stored.
    if (!readTable(0, request, reply) || get16(reply.OpCode) != K83_OP_GET_RF_SETTINGS) {
        return false;
    }
    storeRFSettings(reply);
    return true;
}

bool K83Base::buildNetworkMessage(K83M39NetConfigMSG& msg) {
    auto pending = [this](ReceiverParameter p) -> const ParameterValue& { return getParameter(p, PENDING); };
    msg = K83M39NetConfigMSG{};
    put16(msg.OpCode, K83_OP_NET_CONFIG);
    uint16_t port = portNumber(PENDING);
    // Port 0 or a malformed address would leave the receiver where nobody can reach it.
    if (!parseAddress(pending(RECEIVER_IP).asString(), msg.ReceiverIP) ||
        !parseAddress(pending(SUBNET_MASK).asString(), msg.SubnetMask) ||
        !parseAddress(pending(DEFAULT_GATEWAY_IP).asString(), msg.DefaultGatewayIP) || port == 0) {
        return false;
    }
    put16(msg.CommandPort, port);
    // The IGMP setting moves up two bits, so 1 becomes 4 in the flag word.
    uint16_t flags = static_cast<uint16_t>(pending(IGMP_ENABLE).asShort() << 2);
    if (hasParameter(DHCP_ENABLE) && pending(DHCP_ENABLE).asFlag()) {
        flags |= K83_NET_DHCP;
    }
    put16(msg.IGMP, flags);
    return true;
}

// The order matters: send, drop the old socket if the port changes, make contact again, and only
// then commit. Until the commit, CURRENT still describes the old settings, which the port
// comparison relies on. With no pending change it succeeds without sending.
bool K83Base::applyNetworkConfig() {
    K83M39NetConfigMSG msg;
    if (!groupDirty(k83NetworkParams)) {
        return true;
    }
    if (!buildNetworkMessage(msg) || !sendTable(0, msg)) {
        return false;
    }
    // The old command socket talks to a port the receiver no longer listens on.
    if (portNumber(CURRENT) != portNumber(PENDING)) {
        disconnect();
    }
    // Without renewed contact the settings are not committed, so they stay pending although the
    // message has been sent.
    if (!recontact()) {
        return false;
    }
    commitGroup(k83NetworkParams);
    return true;
}

void K83Base::storeNetworkSettings(const K83M39NetworkSettingsReply& reply) {
    setCurrentParameter(RECEIVER_IP, addressText(reply.ReceiverIP), 0);
    setCurrentParameter(SUBNET_MASK, addressText(reply.SubnetMask), 0);
    setCurrentParameter(DEFAULT_GATEWAY_IP, addressText(reply.DefaultGatewayIP), 0);
    setCurrentParameter(COMMAND_PORT, std::to_string(get16(reply.CommandPort)), 0);
    uint16_t flags = get16(reply.NetworkFlags);
    setCurrentParameter(IGMP_ENABLE, flagText(flags & K83_NET_IGMP), 0);
    setCurrentParameter(DHCP_ENABLE, flagText(flags & K83_NET_DHCP), 0);
}

bool K83Base::readNetworkConfig() {
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_GET_NET_SETTINGS);
    K83M39NetworkSettingsReply reply;
    if (!readTable(0, request, reply) || get16(reply.OpCode) != K83_OP_GET_NET_SETTINGS) {
        return false;
    }
    storeNetworkSettings(reply);
    return true;
}
