/*
 * Builds a zeroed status packet with only its identity bytes filled in, and a K62 model that
 * answers with the codes and blocks of the K62ModelInfo it is given. It keeps a reference to that
 * info, which must outlive it.
 */
#include "KTabTestModel.h"

#include <algorithm>
#include <iterator>
#include <vector>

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
    // Called from this constructor because a virtual call in a base constructor would not reach
    // this override, which also needs m_model bound.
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
    initModelAttributes(m_model.blocks);
}
