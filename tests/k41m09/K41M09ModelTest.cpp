/*
 * Checks the K41M09 model without a network: status packets built in memory go into the
 * constructor or the factory, and the results are read back as parameters, dirty flags and PID
 * messages. The fixture gives each test a fresh packet and a model made from it. A probe subclass
 * opens up the protected parts and can fill the PID table as a read-back would, which matters
 * because the table cannot be written until its entries are known. The last test goes through
 * ReceiverFactory instead and feeds whole packets to acceptStatus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireFormat.h"
#include "discovery/ReceiverFactory.h"
#include "k41m09/K41M09.h"

namespace {

const size_t PACKET_SIZE = 180;

std::vector<unsigned char> statusPacket(unsigned deviceCode = 85) {
    std::vector<unsigned char> packet(PACKET_SIZE, 0);
    packet[32] = static_cast<unsigned char>(deviceCode);
    // The high nibble is shown as DSP_VERSION and the low one as DSP_REVISION, so 0x2A reads as 2
    // and 10.
    packet[33] = 0x2A;
    const unsigned char mac[] = {0x02, 0x47, 0x19, 0x00, 0xAB, 0x09};
    std::copy(mac, mac + 6, packet.begin() + 34);
    // High byte first: 0x0312 is shown as RF_FIRMWARE_VERSION 786.
    packet[60] = 0x03;
    packet[61] = 0x12;
    return packet;
}

class K41M09Probe : public K41M09 {
public:
    using K41M09::K41M09;
    using K41M09::buildPIDMessage;
    using K41M09::checkStatusPacket;
    using K41M09::setFixedParameters;

    // Counts the parameters whose mask word is not zero, so a parameter added to or dropped from
    // the model's table changes the total.
    int attributeWords() const {
        int count = 0;
        for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
            count += parameterMask[p] != 0;
        }
        return count;
    }
    uint16_t word(ReceiverParameter p) const { return parameterMask[p]; }
    // Stores the values as read from the receiver, by position and in decimal. Entries past the
    // end of the vector stay unread.
    void readBack(const std::vector<int>& pids) {
        for (int i = 0; i < static_cast<int>(pids.size()); ++i) {
            m_lists.storeRead(PID, i, std::to_string(pids[i]));
        }
    }
    bool dirty(ReceiverParameter p) const { return dirtyFlags[p]; }
};

class K41M09ModelTest : public ::testing::Test {
protected:
    // The model is built from the packet's bytes, so packet must stay declared before model:
    // members are initialised in the order of their declaration.
    K41M09ModelTest() : packet(statusPacket()), model(packet.data()) {}

    std::vector<unsigned char> packet;
    K41M09Probe model;
};

TEST_F(K41M09ModelTest, IdentityComesFromThePacket) {
    EXPECT_EQ(51, model.attributeWords());
    EXPECT_EQ(85, model.typeIDCode());
    EXPECT_EQ(R_K41M09, model.receiverTypeCode());
    EXPECT_EQ(R_K41M09, model.getParameter(DEVICE_TYPE, CURRENT).asShort());
    EXPECT_EQ("02-47-19-00-ab-09", model.getParameter(RECEIVER_MAC, CURRENT).asString());
    EXPECT_EQ("2", model.getParameter(DSP_VERSION, CURRENT).asString());
    EXPECT_EQ("10", model.getParameter(DSP_REVISION, CURRENT).asString());
    EXPECT_EQ("786", model.getParameter(RF_FIRMWARE_VERSION, CURRENT).asString());
    EXPECT_EQ("16", model.getParameter(SIZE_PID_LIST, CURRENT).asString());
    for (ReceiverParameter absent : {POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY,
                                     DVB_SIGNAL_TYPE_CONTROL, RAW_FORWARD_FLAG, DESTINATION_MASK, VPROGRAM_NUMBER}) {
        EXPECT_FALSE(model.hasParameter(absent)) << absent;
    }
    EXPECT_EQ(0x4417, model.word(PID));
    EXPECT_EQ(0x000D, model.word(PASSWORD));
}

// A constructor cannot report a refusal, so the unset parameters are what shows it;
// setFixedParameters returns false for the same packet.
TEST_F(K41M09ModelTest, APacketOfAnotherModelStoresNothing) {
    std::vector<unsigned char> other = statusPacket(105);
    K41M09Probe stranger(other.data());
    EXPECT_FALSE(stranger.getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_FALSE(stranger.getParameter(RECEIVER_MAC, CURRENT).isSet());
    EXPECT_FALSE(model.setFixedParameters(other.data()));
}

TEST_F(K41M09ModelTest, PIDTableBounds) {
    EXPECT_FALSE(model.setIndexedParameter(PID, 16, "100"));
    EXPECT_FALSE(model.setIndexedParameter(PID, -1, "100"));
    EXPECT_FALSE(model.setIndexedParameter(VPROGRAM_NUMBER, 0, "1"));
    // Checked before the first good edit, as that one sets the flag: a refused edit must leave
    // nothing to send.
    EXPECT_FALSE(model.dirty(PID));
    EXPECT_FALSE(model.getIndexedParameter(PID, 16, CURRENT).isSet());
    EXPECT_FALSE(model.getIndexedParameter(VPROGRAM_NUMBER, 0, CURRENT).isSet());
    model.readBack({100, 200, 300, 400});
    EXPECT_EQ("400", model.getIndexedParameter(PID, 3, PENDING).asString());
    EXPECT_TRUE(model.setIndexedParameter(PID, 3, "500"));
    EXPECT_TRUE(model.dirty(PID));
    EXPECT_EQ("500", model.getIndexedParameter(PID, 3, PENDING).asString());
    EXPECT_EQ("400", model.getIndexedParameter(PID, 3, CURRENT).asString());
}

// A used PID goes out with 0x2000 added: 100 is 0x0064 and becomes 0x2064, 8190 is 0x1FFE and
// becomes 0x3FFE. The null PID 8191 stays 0x1FFF, without the mark.
TEST_F(K41M09ModelTest, PIDWriteMarksEveryEntryButTheNullPID) {
    model.readBack(std::vector<int>(16, 8191));
    model.setIndexedParameter(PID, 0, "100");
    model.setIndexedParameter(PID, 15, "8190");
    K41M09PIDMSG msg;
    ASSERT_TRUE(model.buildPIDMessage(msg));
    EXPECT_EQ(TABLE_OP_WRITE, get16(msg.Opcode));
    EXPECT_EQ(0x2064, get16(msg.PIDTableEntry[0]));
    EXPECT_EQ(0x1FFF, get16(msg.PIDTableEntry[1]));
    EXPECT_EQ(0x3FFE, get16(msg.PIDTableEntry[15]));
}

TEST_F(K41M09ModelTest, ATableNeverReadBackIsNeverWritten) {
    model.setIndexedParameter(PID, 0, "100");
    K41M09PIDMSG msg;
    EXPECT_FALSE(model.buildPIDMessage(msg));
    // Clearing gives every entry a known value, so the message can now be built; it also replaces
    // the pending 100 with the null PID.
    model.clear(false);
    EXPECT_TRUE(model.buildPIDMessage(msg));
    EXPECT_EQ(0x1FFF, get16(msg.PIDTableEntry[0]));
}

TEST_F(K41M09ModelTest, ClearKeepsTheNetworkUnlessAsked) {
    model.clear(false);
    EXPECT_FALSE(model.dirty(RECEIVER_IP));
    EXPECT_TRUE(model.dirty(SYMBOL_RATE));
    EXPECT_EQ("0", model.getParameter(SYMBOL_RATE, PENDING).asString());
    EXPECT_EQ("8191", model.getIndexedParameter(PID, 7, PENDING).asString());
    model.clear(true);
    EXPECT_TRUE(model.dirty(RECEIVER_IP));
    EXPECT_EQ("0", model.getParameter(RECEIVER_IP, PENDING).asString());
}

TEST_F(K41M09ModelTest, OnlyEveryParameterApplies) {
    EXPECT_FALSE(model.apply(PID));
    EXPECT_FALSE(model.apply(SYMBOL_RATE));
}

TEST_F(K41M09ModelTest, BroadcastStatusOfThisReceiverOnly) {
    Receiver* heard = ReceiverFactory::Create(packet.data(), packet.size(), "127.0.0.9", 6516, true);
    ASSERT_NE(nullptr, heard);
    EXPECT_EQ(R_K41M09, heard->getParameter(DEVICE_TYPE, CURRENT).asShort());
    EXPECT_TRUE(heard->acceptStatus("127.0.0.9", packet.data(), packet.size()));
    EXPECT_FALSE(heard->acceptStatus("127.0.0.9", packet.data(), 136));
    EXPECT_FALSE(heard->acceptStatus("127.0.0.8", packet.data(), packet.size()));
    std::vector<unsigned char> foreignMac = packet;
    // Only the last byte of the MAC differs; address and length are right, so the MAC alone must
    // refuse it.
    foreignMac[39] = 0x0A;
    EXPECT_FALSE(heard->acceptStatus("127.0.0.9", foreignMac.data(), foreignMac.size()));
    delete heard;
    // The buffer still holds 180 bytes, but the length passed is what counts.
    EXPECT_EQ(nullptr, ReceiverFactory::Create(packet.data(), 136, "127.0.0.9", 0, true));
}

}  // namespace
