// K83Base: the identity of a receiver, from its discovery reply.

#include "K83Base.h"

#include "ProgramGuide.h"
#include "WireFormat.h"

namespace {

using Reply = K83M39DiscoveryReplyMSG;

// The byte of a status packet that carries a device code, and the fewest bytes that hold it.
const size_t STATUS_DEVICE_CODE_BYTE = 32;
// The code sits at index 32, so 33 bytes are the fewest that contain it.
const size_t STATUS_LEAST_LENGTH = STATUS_DEVICE_CODE_BYTE + 1;

// The fixed number of entries for each list, stored as parameters by setFixedParameters.
const struct {
    ReceiverParameter parameter;
    int entries;
} LIST_SIZES[] = {
    {SIZE_PID_LIST, 16},         {SIZE_IP_REMAP_LIST, 16},    {SIZE_CA_PROGRAM_LIST, 16},
    {SIZE_DESTINATION_LIST, 16}, {SIZE_MINI_PAT_LIST, 16},    {SIZE_FIXED_KEY_LIST, 64},
    {SIZE_VPROGRAM_LIST, 16},    {SIZE_VPROGRAM_PID_LIST, 8}, {SIZE_PROGRAM_GUIDE, PROGRAM_GUIDE_ENTRIES},
    {SIZE_AUDIO_PID_LIST, 32},
};

// Views the buffer in place without copying or checking it, so the buffer must outlive the
// reference and hold the fields that are read.
const Reply& replyOf(const unsigned char* buffer) {
    return *reinterpret_cast<const Reply*>(buffer);
}

std::string wordText(const unsigned char* field) {
    return std::to_string(get16(field));
}

}  // namespace

// Compares the whole two-byte code and reads the buffer at once, so callers test for null first.
bool K83Base::deviceCodeMatches(const unsigned char* reply) {
    return get16(replyOf(reply).ReceiverTypeCode) == typeIDCode();
}

// Covers what identifies the hardware and its versions; a parameter outside the switch gives an
// empty text. The address settings are in paramFromDiscovery.
std::string K83Base::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    const Reply& reply = replyOf(buffer);
    switch (p) {
    case PROTOCOL_VERSION: return wordText(reply.ProtocolVersion);
    case PROTOCOL_REVISION: return wordText(reply.ProtocolRevision);
    case DSP_VERSION: return wordText(reply.DSPVersion);
    case DSP_REVISION: return wordText(reply.DSPRevision);
    case DSP_MINOR_REVISION: return wordText(reply.DSPMinorRevision);
    case CAM_VERSION: return wordText(reply.CAMVersion);
    case CAM_REVISION: return wordText(reply.CAMRevision);
    case FPGA_VERSION: return std::to_string(reply.FPGAVersion);
    case FPGA_REVISION: return std::to_string(reply.FPGARevision);
    case RECEIVER_MAC: return macText(reply.ReceiverMAC);
    default: return "";
    }
}

// Covers the network settings a discovery reply carries, which readDiscoveryInfo stores apart from
// the fixed parameters.
std::string K83Base::paramFromDiscovery(ReceiverParameter p, unsigned char* buffer) {
    const Reply& reply = replyOf(buffer);
    switch (p) {
    case RECEIVER_IP: return addressText(reply.ReceiverIP);
    case SUBNET_MASK: return addressText(reply.SubnetMask);
    case DEFAULT_GATEWAY_IP: return addressText(reply.Gateway);
    case COMMAND_PORT: return wordText(reply.CommandPort);
    default: return "";
    }
}

bool K83Base::setFixedParameters(unsigned char* buffer) {
    // A reply of another model is refused before the first store, so it cannot leave the object
    // half filled.
    if (buffer == nullptr || !deviceCodeMatches(buffer)) {
        return false;
    }
    // The stored type is receiverTypeCode(), not the typeIDCode() that the reply was just compared
    // with; a model has both.
    setCurrentParameter(DEVICE_TYPE, std::to_string(receiverTypeCode()), 0);
    for (ReceiverParameter p : {RECEIVER_MAC, PROTOCOL_VERSION, PROTOCOL_REVISION, DSP_VERSION, DSP_REVISION,
                                DSP_MINOR_REVISION, FPGA_VERSION, FPGA_REVISION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    // CAM_VERSION stands for the pair: a model without it skips the revision as well.
    if (hasParameter(CAM_VERSION)) {
        setCurrentParameter(CAM_VERSION, fixedParamFromStatus(CAM_VERSION, buffer), 0);
        setCurrentParameter(CAM_REVISION, fixedParamFromStatus(CAM_REVISION, buffer), 0);
    }
    // setCurrentParameter stores only what the model has.
    for (const auto& size : LIST_SIZES) {
        setCurrentParameter(size.parameter, std::to_string(size.entries), 0);
    }
    return true;
}

bool K83Base::readDiscoveryInfo(unsigned char* buffer) {
    if (buffer == nullptr || !deviceCodeMatches(buffer)) {
        return false;
    }
    // Once COMMAND_PORT is stored, configPort can give the current port.
    for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT}) {
        setCurrentParameter(p, paramFromDiscovery(p, buffer), 0);
    }
    return true;
}

bool K83Base::checkStatusPacket(std::string ip, unsigned char* buffer) {
    if (buffer == nullptr) {
        return false;
    }
    // The pending address counts as well, so a status is still recognized when the receiver
    // already answers from an address not yet committed.
    bool fromReceiver =
        ip == getParameter(RECEIVER_IP, CURRENT).asString() || ip == getParameter(RECEIVER_IP, PENDING).asString();
    // Here the code is a single byte, so a typeIDCode() above 255 would never match. The MAC is
    // read through the discovery layout even though this is a status packet, so both must have it
    // in the same place.
    return fromReceiver && buffer[STATUS_DEVICE_CODE_BYTE] == typeIDCode() &&
           fixedParamFromStatus(RECEIVER_MAC, buffer) == getParameter(RECEIVER_MAC, CURRENT).asString();
}

bool K83Base::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    // The length is tested first because the other overload reads index 32 unasked: 32 bytes are
    // refused, 33 go on to the comparison.
    return length >= STATUS_LEAST_LENGTH && checkStatusPacket(ip, buffer);
}
