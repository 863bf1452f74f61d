#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "discovery/ReceiverFactory.h"
#include "ktab/K41TabModels.h"
#include "ktab/K62Models.h"

namespace {

const size_t DEVICE_CODE_BYTE = 32;
const size_t DSP_FIRMWARE_BYTE = 33;
// The DSP version of a packet for a row that takes any: one that picks no other row.
const int PLAIN_DSP_VERSION = 4;

// Every device code of every row, built by the factory from a status packet of the family's
// size, is that row's model and reports the row's codes.
template <class Family>
void expectEveryRowBuilds() {
    for (const ReceiverModelRow& row : Family::ROWS) {
        std::vector<int> codes = {row.deviceCode};
        if (row.secondDeviceCode != ReceiverModelRow::NO_DEVICE_CODE) {
            codes.push_back(row.secondDeviceCode);
        }
        for (int code : codes) {
            SCOPED_TRACE(testing::Message() << "model code " << row.modelCode << ", device code " << code);
            std::vector<unsigned char> packet(Family::STATUS_SIZE);
            packet[DEVICE_CODE_BYTE] = static_cast<unsigned char>(code);
            int dsp = row.dspVersion == ReceiverModelRow::ANY_DSP_VERSION ? PLAIN_DSP_VERSION : row.dspVersion;
            packet[DSP_FIRMWARE_BYTE] = static_cast<unsigned char>(dsp << 4);

            std::unique_ptr<Receiver> made(ReceiverFactory::Create(packet.data(), packet.size(), "", 0, true));
            ASSERT_NE(made, nullptr);
            auto* model = dynamic_cast<typename Family::Base*>(made.get());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->typeIDCode(), row.deviceCode);
            EXPECT_EQ(model->receiverTypeCode(), row.modelCode);
            EXPECT_EQ(model->getParameter(DEVICE_TYPE, CURRENT).asShort(), row.modelCode);

            std::unique_ptr<Receiver> shortOne(
                ReceiverFactory::Create(packet.data(), packet.size() - 1, "", 0, true));
            EXPECT_EQ(shortOne, nullptr) << "a packet shorter than the family's makes no object";
        }
    }
}

TEST(ModelRows, EveryK62RowBuildsItsModelFromAPacket) {
    expectEveryRowBuilds<K62Models>();
}

TEST(ModelRows, EveryK41TabRowBuildsItsModelFromAPacket) {
    expectEveryRowBuilds<K41TabModels>();
}

TEST(ModelRows, NamedModelsAreTheRowsOfTheirCodes) {
    EXPECT_EQ(K62M20::ROW.deviceCode, 115);
    EXPECT_EQ(K62M20::ROW.modelCode, R_K62M20);
    EXPECT_EQ(K41M13::ROW.secondDeviceCode, 118);
    EXPECT_EQ(K41M10::ROW.deviceCode, K41M12::ROW.deviceCode);
    EXPECT_EQ(std::size(K62Models::ROWS) + std::size(K41TabModels::ROWS), 18u);
}

}  // namespace
