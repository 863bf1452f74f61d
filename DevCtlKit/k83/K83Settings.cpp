// K83Base: the RF and network settings.

#include "K83Base.h"

#include <cstdio>

#include "K83ParameterGroups.h"
#include "Tenths.h"
#include "ValueEnums.h"
#include "WireFormat.h"

namespace {

// LNBConfig, from bit 0 up.
const ReceiverParameter LNB_BITS[] = {
    LNB_POWER,
    POLARITY,
    BAND,
    HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE,
    BAND_SWITCHING_TONE_FREQUENCY,
};
const int LNB_BIT_COUNT = sizeof LNB_BITS / sizeof LNB_BITS[0];
const uint32_t GOLD_CODE_HIGH_BITS = 0x30000;
const unsigned LOW_BYTE = 0xFF;

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

uint8_t signalTypeBits(int control) {
    switch (control) {
    case DVBS: return K83_DEMOD_DVBS;
    case DVBS2: return K83_DEMOD_DVBS2;
    case AUTO: return K83_DEMOD_AUTO_TYPE;
    default: return 0;
    }
}

int signalTypeControl(unsigned demodConfig) {
    switch (demodConfig & K83_DEMOD_SIGNAL_TYPE_MASK) {
    case K83_DEMOD_DVBS: return DVBS;
    case K83_DEMOD_DVBS2: return DVBS2;
    default: return AUTO;
    }
}

std::string megahertzText(unsigned tenths) {
    char text[32];
    snprintf(text, sizeof text, "%4.1f", tenths / 10.0);
    return text;
}

}  // namespace

void K83Base::buildRFMessage(K83M39RFConfigMSG& msg) {
    auto pending = [this](ReceiverParameter p) -> const ParameterValue& { return getParameter(p, PENDING); };
    auto number = [&](ReceiverParameter p) { return pending(p).asShort(); };
    // Members a model lacks go out as 0.
    auto ownNumber = [&](ReceiverParameter p) { return hasParameter(p) ? number(p) : 0; };

    msg = K83M39RFConfigMSG{};
    put16(msg.OpCode, K83_OP_RF_CONFIG);
    put16(msg.SymbolRate, static_cast<uint16_t>(number(SYMBOL_RATE)));
    put16(msg.Frequency, static_cast<uint16_t>(nearestTenths(pending(LBAND_FREQUENCY))));
    unsigned lnb = 0;
    for (int bit = LNB_BIT_COUNT - 1; bit >= 0; --bit) {
        lnb = ((lnb << 1) + static_cast<unsigned>(number(LNB_BITS[bit]))) & LOW_BYTE;
    }
    msg.LNBConfig = static_cast<unsigned char>(lnb);
    uint8_t demod = hasParameter(DVB_SIGNAL_TYPE_CONTROL) ? signalTypeBits(number(DVB_SIGNAL_TYPE_CONTROL))
                                                          : K83_DEMOD_DVBS;
    demod |= static_cast<uint8_t>(number(AUTO_SYMBOL_RATE) & LOW_BYTE);
    if (hasParameter(ISI_ENABLE) && pending(ISI_ENABLE).asFlag()) {
        demod |= K83_DEMOD_ISI;
    }
    msg.DemodConfig = demod;
    int16_t lo = number(LO_FREQUENCY);
    put16(msg.LocalOscFrequency, static_cast<uint16_t>(pending(CARRIER_OVER_LO).asFlag() ? lo : -lo));
    uint32_t gold = hasParameter(GOLD_CODE) ? static_cast<uint32_t>(pending(GOLD_CODE).asLong()) : 0;
    put16(msg.GoldCode[0], static_cast<uint16_t>((gold & GOLD_CODE_HIGH_BITS) >> 16));
    put16(msg.GoldCode[1], static_cast<uint16_t>(gold & 0xFFFF));
    put16(msg.InputStreamIdentifier, static_cast<uint16_t>(ownNumber(INPUT_STREAM_IDENTIFIER)));
    put16(msg.InputStreamIdentifierMask, static_cast<uint16_t>(ownNumber(INPUT_STREAM_IDENTIFIER_MASK)));
    put16(msg.TargetMODCOD, static_cast<uint16_t>(ownNumber(TARGET_MODCOD)));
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
    auto store = [this](ReceiverParameter p, const std::string& text) { setCurrentParameter(p, text, 0); };
    store(SYMBOL_RATE, std::to_string(get16(reply.SymbolRate)));
    store(LBAND_FREQUENCY, megahertzText(get16(reply.Frequency)));
    for (int bit = 0; bit < LNB_BIT_COUNT; ++bit) {
        store(LNB_BITS[bit], flagText((reply.LNBConfig >> bit) & 1));
    }
    store(AUTO_SYMBOL_RATE, flagText(reply.DemodConfig & K83_DEMOD_AUTO_SYMBOL_RATE));
    if (hasParameter(DVB_SIGNAL_TYPE_CONTROL)) {
        store(DVB_SIGNAL_TYPE_CONTROL, std::to_string(signalTypeControl(reply.DemodConfig)));
    }
    if (hasParameter(ISI_ENABLE)) {
        store(ISI_ENABLE, flagText(reply.DemodConfig & K83_DEMOD_ISI));
    }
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
    uint16_t flags = static_cast<uint16_t>(pending(IGMP_ENABLE).asShort() << 2);
    if (hasParameter(DHCP_ENABLE) && pending(DHCP_ENABLE).asFlag()) {
        flags |= K83_NET_DHCP;
    }
    put16(msg.IGMP, flags);
    return true;
}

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
