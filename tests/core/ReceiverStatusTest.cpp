/*
 * Checks how a TestReceiver turns a status packet into current values. The fixture's decoder
 * lambda takes the model's part: it records which parameter was asked for and answers with a text,
 * which updateStatus then stores or drops. Separate tests follow the CAM names that depend on
 * CAM_STATUS, the sender check in front of the packet copy, and the remote flag.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TestReceiver.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ReceiverStatusUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // Byte 1 of the packet decides what the decoder reports.
        r.decoder = [this](ReceiverParameter p, const unsigned char* buffer, int index) -> std::string {
            asked.push_back(p);
            if (p == SIGNAL_LOCK) {
                return buffer[1] ? "1" : "";
            }
            if (p == VBER) {
                return "1.50e-05";
            }
            if (p == CA_PROGRAM_STATUS) {
                // The text carries the index: 0 gives "10" and 2 gives "12", while 1 gives an
                // empty text to show how a gap in the list is kept.
                return index == 1 ? "" : std::to_string(index + 10);
            }
            return std::string();
        };
    }

    TestReceiver r{{{SIGNAL_LOCK, 0x2283},
                    {VBER, 0x2043},
                    {SYMBOL_RATE, 0x6047},
                    {SIZE_CA_PROGRAM_LIST, 0x1013},
                    {CA_PROGRAM_STATUS, 0x0613}}};
    std::vector<ReceiverParameter> asked;
};

TEST_F(ReceiverStatusUpdate, StoresOnlyNonEmptyDecodedTexts) {
    r.setCurrentParameter(SIGNAL_LOCK, "0", 0);
    r.setCurrentParameter(SYMBOL_RATE, "27500", 0);
    r.setParameter(SYMBOL_RATE, "30000");
    // Byte 1 is still 0, so SIGNAL_LOCK and SYMBOL_RATE decode to empty texts and keep "0" and
    // "27500".
    EXPECT_TRUE(r.updateStatus());
    EXPECT_EQ("0", r.currentObject(SIGNAL_LOCK)->getM_value());
    EXPECT_EQ("1.50e-05", r.getParameter(VBER, CURRENT).asString());
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, CURRENT).asString());
    EXPECT_EQ("30000", r.getParameter(SYMBOL_RATE, PENDING).asString());
    EXPECT_FALSE(r.isDirty(VBER));

    r.writableStatusPacket()[1] = 1;
    r.updateStatus();
    EXPECT_EQ("1", r.currentObject(SIGNAL_LOCK)->getM_value());
}

TEST_F(ReceiverStatusUpdate, AsksForEveryPresentParameterInOrder) {
    r.updateStatus();
    // More calls may follow, so the test looks at the first five; with fewer than five this range
    // would run past the end of the vector.
    std::vector<ReceiverParameter> scalars(asked.begin(), asked.begin() + 5);
    EXPECT_EQ((std::vector<ReceiverParameter>{SIZE_CA_PROGRAM_LIST, SIGNAL_LOCK, VBER, CA_PROGRAM_STATUS, SYMBOL_RATE}),
              scalars);
}

TEST_F(ReceiverStatusUpdate, FeedsTheCaProgramStatesUpToTheListSize) {
    r.setCurrentParameter(SIZE_CA_PROGRAM_LIST, "3", 0);
    r.updateStatus();
    // Index 1 is kept with its empty text, unlike a scalar value, where an empty text is dropped.
    EXPECT_EQ((std::map<int, std::string>{{0, "10"}, {1, ""}, {2, "12"}}), r.caProgramStates);
}

TEST(ReceiverStatusCam, AsksACamThatCameUpForItsNameAndForgetsOneThatWent) {
    TestReceiver r({{MMI_FLAG, 0x2283}, {CAM_STATUS, 0x2213}, {CAM_MANUFACTURER, 0x200B}, {CAM_PRODUCT_NAME, 0x200B}});
    r.onCamProductInfo = [&r] {
        r.setCurrentParameter(CAM_MANUFACTURER, "Maker", 0);
        r.setCurrentParameter(CAM_PRODUCT_NAME, "Module", 0);
    };
    r.setCurrentParameter(CAM_STATUS, "2", 0);
    r.updateStatus();
    EXPECT_EQ(0, r.camProductInfoCalls);

    r.setCurrentParameter(CAM_STATUS, "3", 0);
    r.updateStatus();
    // CAM_STATUS is still 3, so this second update must not ask for the names again.
    r.updateStatus();
    EXPECT_EQ(1, r.camProductInfoCalls);
    EXPECT_TRUE(r.getParameter(CAM_MANUFACTURER, CURRENT).isSet());

    r.setCurrentParameter(CAM_STATUS, "1", 0);
    r.updateStatus();
    EXPECT_FALSE(r.getParameter(CAM_MANUFACTURER, CURRENT).isSet());
    EXPECT_FALSE(r.getParameter(CAM_PRODUCT_NAME, CURRENT).isSet());
}

TEST(ReceiverStatusAccept, CopiesOnlyAnApprovedPacket) {
    TestReceiver r({});
    r.statusSender = "10.0.0.5";
    Bytes packet(STATUS_PACKET_SIZE, 0x21);
    packet[0] = r.statusMark;
    EXPECT_FALSE(r.acceptStatus("10.0.0.6", packet.data()));
    EXPECT_EQ(Bytes(STATUS_PACKET_SIZE, 0), Bytes(r.statusPacket(), r.statusPacket() + STATUS_PACKET_SIZE));
    EXPECT_TRUE(r.acceptStatus("10.0.0.5", packet.data()));
    EXPECT_EQ(packet, Bytes(r.statusPacket(), r.statusPacket() + STATUS_PACKET_SIZE));
    // A null packet is refused before the sender is looked at: checkedSenders below holds two
    // entries after three calls.
    EXPECT_FALSE(r.acceptStatus("10.0.0.5", nullptr));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.6", "10.0.0.5"}), r.checkedSenders);
}

TEST(ReceiverStatusRemote, SetRemoteLastsAndStartsOff) {
    TestReceiver r({});
    EXPECT_FALSE(r.isRemote());
    r.setRemote();
    // The second call shows that the flag is set, not toggled.
    r.setRemote();
    EXPECT_TRUE(r.isRemote());
}

}  // namespace
