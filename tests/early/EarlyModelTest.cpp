/*
 * Builds the early models from a hand-made status packet, with no network, and checks what they
 * report, what they refuse to do and which later packets they accept as their own. heard() passes
 * the packet through ReceiverFactory::Create, and statusPacket() also makes the packets offered to
 * acceptStatus, so a test can alter one detail and leave the rest equal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Receiver.h"
#include "discovery/ReceiverFactory.h"

namespace {

// All zero but for the device code at byte 32 and the MAC address in bytes 48 to 53. The MAC ends
// the packet, so a length of 53 cuts off its last byte.
std::vector<unsigned char> statusPacket(unsigned deviceCode) {
    std::vector<unsigned char> packet(54, 0);
    packet[32] = static_cast<unsigned char>(deviceCode);
    const unsigned char mac[] = {0x02, 0x47, 0x19, 0x00, 0x0C, 0xFE};
    std::copy(mac, mac + 6, packet.begin() + 48);
    return packet;
}

// A datagram of the first size bytes of a whole packet.
std::unique_ptr<Receiver> heard(unsigned deviceCode, size_t size = 54) {
    // The packet is whole whatever size says; only the length passed on is shorter. size must not
    // exceed 54, the bytes there are.
    std::vector<unsigned char> packet = statusPacket(deviceCode);
    return std::unique_ptr<Receiver>(ReceiverFactory::Create(packet.data(), size, "127.0.0.7", 0, true));
}

TEST(EarlyModels, EachCodeBuildsItsModelWithItsListSize) {
    const struct {
        unsigned deviceCode;
        int modelCode;
        const char* name;
        const char* pidListSize;
    } rows[] = {
        {52, R_K41M06, "K41M06", "32"}, {50, R_K41M03, "K41M03", "32"}, {51, R_K41M04, "K41M04", "16"},
        {67, R_W41, "W41", "16"}, {68, R_W41M08, "W41M08", "32"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<Receiver> receiver = heard(row.deviceCode);
        ASSERT_NE(nullptr, receiver) << row.name;
        EXPECT_EQ(row.modelCode, receiver->getParameter(DEVICE_TYPE, CURRENT).asShort());
        EXPECT_EQ(row.name, receiver->enumToString(DEVICE_TYPE, receiver->getParameter(DEVICE_TYPE, CURRENT).asShort()));
        EXPECT_EQ(row.pidListSize, receiver->getParameter(SIZE_PID_LIST, CURRENT).asString());
        EXPECT_EQ("02-47-19-00-0c-fe", receiver->getParameter(RECEIVER_MAC, CURRENT).asString());
        // Set but empty, which differs from the PID entry below, which is not set at all.
        EXPECT_TRUE(receiver->getParameter(DSP_VERSION, CURRENT).isSet());
        EXPECT_EQ("", receiver->getParameter(DSP_VERSION, CURRENT).asString());
        EXPECT_FALSE(receiver->hasParameter(CARRIER_FREQUENCY));
        EXPECT_FALSE(receiver->hasParameter(PASSWORD));
        EXPECT_FALSE(receiver->getIndexedParameter(PID, 0, CURRENT).isSet());
    }
    // One byte short and no receiver is built, although the device code is within the 53 bytes.
    EXPECT_EQ(nullptr, heard(52, 53));
}

TEST(EarlyModels, NothingCanBeAskedOrSent) {
    std::unique_ptr<Receiver> receiver = heard(51);
    ASSERT_NE(nullptr, receiver);
    EXPECT_FALSE(receiver->connected(4000));
    // Login succeeds with any text, as there is nothing to check it against; the other requests
    // here report failure.
    EXPECT_TRUE(receiver->login("anything"));
    EXPECT_FALSE(receiver->readCurrentSettings());
    EXPECT_FALSE(receiver->reset());
    char password[] = "new";
    unsigned char key[16] = {};
    EXPECT_FALSE(receiver->changePassword(password, key));
    EXPECT_FALSE(receiver->setIndexedParameter(PID, 0, "100"));
    EXPECT_FALSE(receiver->getCAMProductInfo());
    // After the clear the pending address reads "0", and the failed apply must leave it at that.
    receiver->clear(false);
    EXPECT_EQ("0", receiver->getParameter(RECEIVER_IP, PENDING).asString());
    EXPECT_FALSE(receiver->apply(ALL_PARAMETERS));
    EXPECT_EQ("0", receiver->getParameter(RECEIVER_IP, PENDING).asString());
}

TEST(EarlyModels, StatusOfThisReceiverOnly) {
    std::unique_ptr<Receiver> receiver = heard(67);
    std::vector<unsigned char> packet = statusPacket(67);
    // Being built from a packet does not yet make it connected; accepting a status does.
    EXPECT_FALSE(receiver->connected(0));
    EXPECT_TRUE(receiver->acceptStatus("127.0.0.7", packet.data(), packet.size()));
    EXPECT_TRUE(receiver->connected(0)) << "it stands on the packet it was found with";
    // From here each packet departs from the accepted one in a single respect: the sender's
    // address, the device code, then the length.
    EXPECT_FALSE(receiver->acceptStatus("127.0.0.8", packet.data(), packet.size()));
    std::vector<unsigned char> otherModel = statusPacket(68);
    EXPECT_FALSE(receiver->acceptStatus("127.0.0.7", otherModel.data(), otherModel.size()));
    EXPECT_FALSE(receiver->acceptStatus("127.0.0.7", packet.data(), 53));
}

// Another receiver's status, from the address this one is known at and with its device code,
// differs from this one's only in its MAC address: any of the six bytes.
TEST(EarlyModels, EveryModelRefusesTheStatusOfAnotherReceiversMac) {
    for (unsigned deviceCode : {52u, 50u, 51u, 67u, 68u}) {
        std::unique_ptr<Receiver> receiver = heard(deviceCode);
        ASSERT_NE(nullptr, receiver) << deviceCode;
        for (size_t at = 48; at < 54; ++at) {
            std::vector<unsigned char> foreign = statusPacket(deviceCode);
            // Flips the lowest bit of one MAC byte, so the first turn makes 0x02 into 0x03 and the
            // last 0xFE into 0xFF.
            foreign[at] ^= 0x01;
            EXPECT_FALSE(receiver->acceptStatus("127.0.0.7", foreign.data(), foreign.size()))
                << "device code " << deviceCode << ", MAC byte " << at;
        }
        // The unaltered packet is still accepted after six refusals, so it was the MAC that
        // decided and the refusals left no mark on the receiver.
        std::vector<unsigned char> own = statusPacket(deviceCode);
        EXPECT_TRUE(receiver->acceptStatus("127.0.0.7", own.data(), own.size())) << deviceCode;
    }
}

}  // namespace
