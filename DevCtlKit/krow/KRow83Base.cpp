/*
 * Connects the KRow83 packet layouts to the shared receiver code. The base class learns the status
 * packet size here and passes a received buffer to the two text readers, one for identity fields
 * and one for changing values. In the other direction, the RF settings go out as one group.
 */
#include "KRow83Base.h"

#include "IdentityFields.h"
#include "KRow83Messages.h"
#include "KRow83RFMessage.h"
#include "KRow83StatusDecoder.h"

namespace {

const ReceiverParameter rfParams[] = {
    DVB_SIGNAL_TYPE_CONTROL,
    LBAND_FREQUENCY,
    SYMBOL_RATE,
    AUTO_SYMBOL_RATE,
    GOLD_CODE,
    ISI_ENABLE,
    INPUT_STREAM_IDENTIFIER,
    INPUT_STREAM_IDENTIFIER_MASK,
    TARGET_MODCOD,
    LNB_POWER,
    BAND,
    POLARITY,
    HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE,
    BAND_SWITCHING_TONE_FREQUENCY,
    LO_FREQUENCY,
    CARRIER_OVER_LO,
};

using Msg = KRow83StatusMSG;
// Matched by position, so the order must follow the members of IdentityOffsets.
const IdentityOffsets KROW83_IDENTITY = {
    offsetof(Msg, DSPFirmWare), offsetof(Msg, CAMVersion),   offsetof(Msg, CAMRevision),
    offsetof(Msg, FPGAVersion), offsetof(Msg, FPGARevision), offsetof(Msg, ReceiverMAC),
};

}  // namespace

KRow83Base::KRow83Base() = default;

KRow83Base::KRow83Base(unsigned char* packet) : KRowBase(packet) {}

size_t KRow83Base::statusPacketSize() const {
    return sizeof(KRow83StatusMSG);
}

std::string KRow83Base::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return identityFieldText(p, buffer, KROW83_IDENTITY);
}

std::string KRow83Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int) {
    // Decoding is const and keeps no packet data, so one decoder serves all receivers.
    static const KRow83StatusDecoder decoder;
    return decoder.decode(p, buffer, statusLengthOf(buffer));
}

bool KRow83Base::applyRFConfig() {
    return sendGroup<KRow83RFConfigMSG>(rfParams, I_RF_PORT, [this](KRow83RFConfigMSG& msg) {
        // A false from this builder stops the send before a message is built.
        if (!groupKnown(rfParams)) {
            return false;
        }
        buildKRow83RFMessage(store(), msg);
        return true;
    });
}
