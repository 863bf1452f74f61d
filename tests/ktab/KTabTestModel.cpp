#include "KTabTestModel.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

struct AttributeBlock {
    unsigned block;  // 0: every K62 model
    uint16_t word;
    std::vector<ReceiverParameter> parameters;
};

const AttributeBlock K62_ATTRIBUTES[] = {
    {0, 0x1A13, {DEVICE_TYPE}},
    {0, 0x1013, {DSP_VERSION, DSP_REVISION, SIZE_PID_LIST}},
    {0, 0x080B, {RECEIVER_MAC}},
    {0, 0x200B, {STATUS_TIMESTAMP, CARRIER_FREQUENCY}},
    {0,
     0x2013,
     {DATA_SYNC_LOSS, SIGNAL_STRENGTH_AS_PERCENTAGE, UNCORRECTABLES, PID_COUNT, DVB_ACCEPTED, SIGNAL_STRENGTH_AS_DBM,
      FREQUENCY_OFFSET}},
    {0, 0x220B, {VITERBI_RATE, MODCOD}},
    {0,
     0x2283,
     {SIGNAL_LOCK, DATA_LOCK, LNB_FAULT, DVB_SIGNAL_TYPE, SPECTRAL_INVERSION_FLAG, PILOT_SYMBOL_FLAG, FRAME_LENGTH}},
    {0, 0x2043, {VBER, CARRIER_TO_NOISE, PER}},
    {0, 0x2103, {TOTAL_DVB_PACKETS_ACCEPTED, TOTAL_UNCORRECTABLE_TS_PACKETS, TOTAL_ETHERNET_PACKETS_OUT}},
    {0,
     0x2023,
     {ETHERNET_TRANSMIT, ETHERNET_RECEIVE, ETHERNET_PACKET_DROPPED, ETHERNET_RECEIVE_ERROR, DVB_SCRAMBLED, DVB_CLEAR}},
    {0, 0x1083, {TWENTY_ONE_VOLT_FIXED}},
    {0, 0x480F, {RECEIVER_IP}},
    {0, 0x400F, {SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP}},
    {0, 0x4017, {UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT}},
    {0,
     0x4287,
     {IGMP_ENABLE, CARRIER_OVER_LO, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
      POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY}},
    {0, 0x4047, {LBAND_FREQUENCY, LO_FREQUENCY}},
    {0, 0x6047, {SYMBOL_RATE}},
    {0, 0x4217, {DVB_SIGNAL_TYPE_CONTROL}},
    {0, 0x4417, {PID}},
    {0, 0x000D, {PASSWORD}},
    {BLOCK_RESET, 0x1083, {MPE, CODE_DOWNLOAD, RESET_PACKET}},
    {BLOCK_FPGA, 0x1013, {FPGA_VERSION, FPGA_REVISION}},
    {BLOCK_CAM, 0x1013, {CAM_VERSION, CAM_REVISION, SIZE_CA_PROGRAM_LIST}},
    {BLOCK_CAM, 0x2213, {CAM_STATUS}},
    {BLOCK_CAM, 0x0613, {CA_PROGRAM_STATUS}},
    {BLOCK_CAM, 0x4417, {CA_PROGRAM_NUMBER}},
    {BLOCK_CAM, 0x4017, {CAM_WATCHDOG_INTERVAL}},
    {BLOCK_DESTINATIONS_AND_PAT, 0x1013, {SIZE_DESTINATION_LIST, SIZE_MINI_PAT_LIST}},
    {BLOCK_DESTINATIONS_AND_PAT, 0x4617, {RAW_FORWARD_FLAG}},
    {BLOCK_DESTINATIONS_AND_PAT,
     0x4417,
     {DESTINATION_MASK, PID_DESTINATION_IP, PID_DESTINATION_PORT, PROGRAM_NUMBER, PMT_PID}},
    {BLOCK_FORWARD_ALL, 0x4287, {FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG}},
    {BLOCK_FORWARD_ALL, 0x4017, {STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT}},
    {BLOCK_FIXED_KEYS, 0x1013, {SIZE_FIXED_KEY_LIST}},
    {BLOCK_FIXED_KEYS, 0x4417, {FIXED_KEY_PID}},
    {BLOCK_FIXED_KEYS, 0x040D, {FIXED_KEY}},
    {BLOCK_FIXED_KEYS, 0x4687, {FIXED_KEY_SIGN}},
    {BLOCK_IP_REMAP, 0x1013, {SIZE_IP_REMAP_LIST}},
    {BLOCK_IP_REMAP, 0x4287, {IP_REMAP_ENABLE}},
    {BLOCK_IP_REMAP, 0x440F, {ORIGINAL_IP, NEW_IP, IP_REMAP_MASK}},
    {BLOCK_IP_REMAP, 0x4417, {IP_REMAP_TTL}},
    {BLOCK_IP_REMAP, 0x460F, {IP_REMAP_ACTION}},
    {BLOCK_CIPHER_KEY, 0x4017, {CIPHER_SABER_ITERATIONS}},
    {BLOCK_CIPHER_KEY, 0x400F, {CIPHER_SABER_KEY_FILE}},
};

}  // namespace

std::vector<unsigned char> testStatusPacket(int deviceCode) {
    std::vector<unsigned char> packet(STATUS_PACKET_SIZE, 0);
    packet[offsetof(K62StatusMSG, FPGAVersion)] = 3;
    packet[offsetof(K62StatusMSG, FPGARevision)] = 1;
    packet[offsetof(K62StatusMSG, DeviceType)] = static_cast<unsigned char>(deviceCode);
    packet[offsetof(K62StatusMSG, DSPFirmWare)] = 0x48;
    const unsigned char mac[] = {0x02, 0x47, 0x19, 0x01, 0x02, 0x03};
    std::copy(std::begin(mac), std::end(mac), packet.begin() + offsetof(K62StatusMSG, ReceiverMAC));
    packet[offsetof(K62StatusMSG, CAMVersion)] = 2;
    packet[offsetof(K62StatusMSG, CAMRevision)] = 0x50;
    return packet;
}

KTabTestModel::KTabTestModel(const K62ModelInfo& info, unsigned char* packet) : K62Base(packet), m_model(info) {
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

KTabTestModel::~KTabTestModel() = default;

int KTabTestModel::typeIDCode() {
    return m_model.deviceCode;
}

int KTabTestModel::receiverTypeCode() {
    return m_model.modelCode;
}

void KTabTestModel::initAttributes() {
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        parameterMask[p] = 0;
    }
    for (const AttributeBlock& block : K62_ATTRIBUTES) {
        if (block.block == 0 || (m_model.blocks & block.block)) {
            for (ReceiverParameter p : block.parameters) {
                parameterMask[p] = block.word;
            }
        }
    }
    Receiver::initAttributes();
}
