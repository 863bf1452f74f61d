// The K83M29 as the factory builds it: identity, fixed definitions, attribute table, lists and
// the firmware rule of multicast source remapping.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "K83M29TestModel.h"
#include "discovery/ReceiverFactory.h"
#include "ktab/KTabBase.h"

namespace {

// Builds a model straight from a status packet, without the factory or a network. The DSP byte
// holds the version in its high four bits and the revision in its low four, so the default 0x2A is
// firmware 2.10. The packet ends with this call, so the model cannot go back to it later.
std::unique_ptr<K83M29TestModel> make(unsigned dspByte = 0x2A) {
    std::vector<unsigned char> packet = k83m29StatusPacket(dspByte);
    return std::make_unique<K83M29TestModel>(packet.data());
}

TEST(K83M29ModelTest, FactoryBuildsItFromA130ByteStatusPacketOnly) {
    std::vector<unsigned char> packet = k83m29StatusPacket();
    std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(packet.data(), 130, "127.0.0.9", 0, true));
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->getParameter(DEVICE_TYPE, CURRENT).asString(), "K83M29");
    EXPECT_EQ(receiver->getParameter(RECEIVER_MAC, CURRENT).asString(), K83M29_TEST_MAC);
    EXPECT_EQ(dynamic_cast<KTabBase*>(receiver.get()), nullptr) << "a K83M29 is no KTab receiver";
    EXPECT_EQ(ReceiverFactory::MACFromStatus(packet.data(), 130), K83M29_TEST_MAC);
    // The buffer is the one accepted above; only the stated length differs, so the length alone
    // must cause the refusal.
    EXPECT_EQ(ReceiverFactory::Create(packet.data(), 129, "127.0.0.9", 0, true), nullptr);
}

TEST(K83M29ModelTest, FixedParametersOfThePacket) {
    std::unique_ptr<K83M29TestModel> model = make(0x2A);
    struct Case {
        ReceiverParameter p;
        const char* text;
    } cases[] = {
        {SIZE_PID_LIST, "16"},  {SIZE_IP_REMAP_LIST, "16"},      {DSP_VERSION, "2"},
        {DSP_REVISION, "10"},   {FPGA_VERSION, "3"},             {FPGA_REVISION, "1"},
        {MPE, "Supported"},     {NETWORK_CODE_DOWNLOAD, "Supported"}, {AUTO_SYMBOL_RATE, "Supported"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model->getParameter(c.p, CURRENT).asString(), c.text) << c.p;
    }
    // These parameters must be absent altogether, not merely unset, because hasParameter reports
    // what the model offers.
    EXPECT_FALSE(model->hasParameter(CAM_VERSION));
    EXPECT_FALSE(model->hasParameter(SIZE_CA_PROGRAM_LIST));
    EXPECT_FALSE(model->hasParameter(SIZE_MINI_PAT_LIST));
    EXPECT_FALSE(model->hasParameter(SIGNAL_STRENGTH_AS_PERCENTAGE));
    std::vector<unsigned char> packet = k83m29StatusPacket();
    // 0x35 must give revision 3, the high four bits of the byte. The packet is decoded directly,
    // since this model offers no CAM version to read back.
    packet[1] = 0x35;
    EXPECT_EQ(model->fixedParamFromStatus(CAM_REVISION, packet.data()), "3");
}

TEST(K83M29ModelTest, AttributeTableHasEightyTwoParameters) {
    std::unique_ptr<K83M29TestModel> model = make(0x2A);
    int present = 0;
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        // A parameter counts as present when its attribute word is not zero, and the comparison
        // adds 1 for each. Adding a parameter to the model or removing one changes the total of
        // 82.
        present += model->attributeWord(static_cast<ReceiverParameter>(i)) != 0;
    }
    EXPECT_EQ(present, 82);
    EXPECT_EQ(model->attributeWord(STREAM_DESTINATION_IP), 0x4017);
    EXPECT_EQ(model->attributeWord(GOLD_CODE), 0x4027);
    EXPECT_EQ(model->attributeWord(PASSWORD), 0x000D);
}

// Version is compared before revision: 0x1F is 1.15 and too old despite its high revision, while
// 0x30 is 3.0 and new enough despite revision 0. 0x29 and 0x2A, 2.9 and 2.10, lie on either side
// of the limit. Setting the parameter must be refused wherever it is absent.
TEST(K83M29ModelTest, MulticastSourceRemappingNeedsFirmwareTwoTen) {
    struct Case {
        unsigned dspByte;
        bool has;
    } cases[] = {{0x29, false}, {0x1F, false}, {0x2A, true}, {0x30, true}};
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = make(c.dspByte);
        EXPECT_EQ(model->hasParameter(MCAST_SOURCE_REMAP), c.has) << std::hex << c.dspByte;
        EXPECT_EQ(model->setParameter(MCAST_SOURCE_REMAP, "1"), c.has) << std::hex << c.dspByte;
    }
}

TEST(K83M29ModelTest, PIDListHasSixteenEntries) {
    std::unique_ptr<K83M29TestModel> model = make();
    model->clear(false);
    // The entry may be held as current or pending after the clear; either shows that index 15
    // exists. Index 16 is the first one past the list.
    EXPECT_TRUE(model->getIndexedParameter(PID, 15, CURRENT).isSet() ||
                model->getIndexedParameter(PID, 15, PENDING).isSet());
    EXPECT_FALSE(model->getIndexedParameter(PID, 16, PENDING).isSet());
    EXPECT_FALSE(model->setIndexedParameter(PID, 16, "100"));
    EXPECT_TRUE(model->setIndexedParameter(PID_DESTINATION_IP, 15, "239.1.1.1"));
}

// The model here was never connected, so each answer has to come without an exchange. The watchdog
// apply succeeds although there is nothing to send, while applying a tuner setting fails.
TEST(K83M29ModelTest, CAMMenuAndWatchdogAnswerWithoutSending) {
    std::unique_ptr<K83M29TestModel> model = make();
    EXPECT_FALSE(model->getCAMProductInfo());
    EXPECT_FALSE(model->getMMIMenu());
    EXPECT_FALSE(model->sendMMIAnswer("x"));
    EXPECT_TRUE(model->apply(CAM_WATCHDOG_INTERVAL));
    EXPECT_FALSE(model->apply(SYMBOL_RATE));
}

// A broadcast status is taken only as a whole 130-byte packet from the receiver, with its MAC
// and device code; nothing else changes a current value.
TEST(K83M29ModelTest, BroadcastStatusIsTakenOnlyWhole) {
    std::unique_ptr<K83M29TestModel> model = make();
    // The sender's address is compared with this value, so it has to be set before a packet can be
    // accepted.
    model->setCurrentParameter(RECEIVER_IP, "127.0.0.9", 0);
    std::vector<unsigned char> packet = k83m29StatusPacket();
    // The rate is stored high byte first: 0x6B * 256 + 0x6C = 27392 + 108 = 27500.
    packet[36] = 0x6B;  // symbol rate 27500
    packet[37] = 0x6C;
    std::vector<unsigned char> foreign = packet;
    foreign[9] = 0x99;
    std::vector<unsigned char> otherCode = packet;
    otherCode[32] = 112;
    struct Case {
        const char* name;
        const std::vector<unsigned char>* bytes;
        size_t length;
        const char* from;
    } refused[] = {
        {"424 bytes", &packet, 424, "127.0.0.9"},  {"129 bytes", &packet, 129, "127.0.0.9"},
        {"131 bytes", &packet, 131, "127.0.0.9"},  {"foreign MAC", &foreign, 130, "127.0.0.9"},
        {"other code", &otherCode, 130, "127.0.0.9"}, {"other sender", &packet, 130, "127.0.0.8"},
    };
    for (const Case& c : refused) {
        // acceptStatus gets a fresh writable copy, so no case can alter the packet that later
        // cases share.
        std::vector<unsigned char> copy = *c.bytes;
        EXPECT_FALSE(model->acceptStatus(c.from, copy.data(), c.length)) << c.name;
        // updateStatus brings an accepted status into the current values. Calling it after each
        // refusal would reveal a packet that was refused but kept all the same.
        model->updateStatus();
        EXPECT_FALSE(model->getParameter(SYMBOL_RATE, CURRENT).isSet()) << c.name;
    }
    // The good packet comes last: once it is taken the symbol rate is set, and the isSet checks
    // above could no longer tell a refusal from an acceptance.
    EXPECT_TRUE(model->acceptStatus("127.0.0.9", packet.data(), 130));
    model->updateStatus();
    EXPECT_EQ(model->getParameter(SYMBOL_RATE, CURRENT).asString(), "27500");
}

}  // namespace
