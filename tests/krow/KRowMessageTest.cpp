// The KRow PID and IP-remap messages and the KRow83 RF message as built from a K83M29's store,
// byte by byte at their wire offsets, and read replies as stored back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "K83M29TestModel.h"
#include "WireFormat.h"
#include "krow/KRow83RFMessage.h"
#include "krow/KRowTableMessages.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the bytes of the message object as they lie in memory, so the offsets in the tests hold
// only while the struct has the wire layout without padding. The caller must keep offset plus
// count within the message.
template <class Message>
Bytes slice(const Message& msg, size_t offset, size_t count) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(&msg) + offset;
    return Bytes(begin, begin + count);
}

class KRowMessageTest : public ::testing::Test {
protected:
    std::unique_ptr<K83M29TestModel> make(unsigned dspByte = 0x2A) {
        // This buffer is gone once make() returns, so nothing may read the packet through the
        // model later.
        std::vector<unsigned char> packet = k83m29StatusPacket(dspByte);
        return std::make_unique<K83M29TestModel>(packet.data());
    }
    // Read back as an empty receiver in table mode with the stream destination 239.1.1.1:5000.
    std::unique_ptr<K83M29TestModel> readBack(uint16_t mode = STREAM_TABLE_PIDS) {
        std::unique_ptr<K83M29TestModel> model = make();
        // The braces zero the whole reply, so fields a test does not fill are known to be zero.
        KRowPIDMSG reply{};
        put16(reply.StreamingMode, mode);
        const unsigned char destination[] = {239, 1, 1, 1};
        memcpy(reply.DestinationIP, destination, 4);
        put16(reply.DestinationPort, 5000);
        for (int i = 0; i < KROW_PID_ROUTES; ++i) {
            // 0x1FFF marks an empty route. Zero would not do, as PID 0 is a valid PID.
            put16(reply.PID[i], 0x1FFF);
        }
        // Storing a reply is also what makes the table writable: without it buildKRowPIDMessage
        // refuses, as a later test shows.
        storeKRowPIDTable(model->store(), reply);
        return model;
    }
    // Every RF setting as a status packet would leave it.
    std::unique_ptr<K83M29TestModel> tuned() {
        std::unique_ptr<K83M29TestModel> model = make();
        // Gives these settings a known current value of zero, so each RF case needs to name just
        // the ones it changes and the rest of the message is predictable.
        for (ReceiverParameter p :
             {DVB_SIGNAL_TYPE_CONTROL, SYMBOL_RATE, AUTO_SYMBOL_RATE, GOLD_CODE, ISI_ENABLE, INPUT_STREAM_IDENTIFIER,
              INPUT_STREAM_IDENTIFIER_MASK, TARGET_MODCOD, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH,
              LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LO_FREQUENCY}) {
            model->setCurrentParameter(p, "0", 0);
        }
        // Goes out as 12345 tenths, the bytes 0x30 0x39 that the case without settings expects.
        model->setCurrentParameter(LBAND_FREQUENCY, "1234.5", 0);
        // Fixes the sign of the LO word. With "0" instead, an LO of 9750 goes out as -9750, or
        // 0xD9EA.
        model->setCurrentParameter(CARRIER_OVER_LO, "1", 0);
        return model;
    }
};

TEST_F(KRowMessageTest, PIDWriteCarriesSixteenPlainPIDsAndTheStreamDestination) {
    std::unique_ptr<K83M29TestModel> model = readBack();
    model->setIndexedParameter(PID, 0, "256");
    model->setIndexedParameter(RAW_FORWARD_FLAG, 0, "1");  // no KRow message carries it
    model->setIndexedParameter(PID, 15, "4096");
    KRowPIDMSG msg;
    ASSERT_TRUE(buildKRowPIDMessage(model->store(), msg));
    // The mode is at offset 2, the destination address at 4 and its port at 8, where 5000 is
    // 0x1388 with the high byte first.
    EXPECT_EQ(slice(msg, 0, 10), (Bytes{0x00, 0x02, 0x00, 0x01, 239, 1, 1, 1, 0x13, 0x88}));
    // PID 256 goes out as 0x0100, with no bit added for the raw flag, and the untouched route 1
    // keeps its empty mark.
    EXPECT_EQ(slice(msg, 10, 4), (Bytes{0x01, 0x00, 0x1F, 0xFF}));
    // Routes start at offset 10 and take two bytes each, so route 15 is at 10 + 15 * 2 = 40.
    EXPECT_EQ(slice(msg, 40, 2), (Bytes{0x10, 0x00}));
}

// The nulls flag matters only when everything is forwarded: it then chooses between mode 2 with
// nulls and mode 3 without. With forward-all off, both of its values give mode 1.
TEST_F(KRowMessageTest, StreamingModeFollowsTheForwardFlags) {
    struct Case {
        const char* forwardAll;
        const char* forwardNulls;
        uint16_t mode;
    } cases[] = {{"1", "0", 3}, {"1", "1", 2}, {"0", "1", 1}, {"0", "0", 1}};
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = readBack();
        model->setParameter(FORWARD_ALL_FLAG, c.forwardAll);
        model->setParameter(FORWARD_NULLS_FLAG, c.forwardNulls);
        KRowPIDMSG msg;
        ASSERT_TRUE(buildKRowPIDMessage(model->store(), msg));
        EXPECT_EQ(get16(msg.StreamingMode), c.mode) << c.forwardAll << c.forwardNulls;
        EXPECT_EQ(slice(msg, 4, 6), (Bytes{239, 1, 1, 1, 0x13, 0x88})) << "the destination goes out in every mode";
    }
}

TEST_F(KRowMessageTest, ReadBackModeSurvivesAPIDChangeAlone) {
    std::unique_ptr<K83M29TestModel> model = readBack(STREAM_ALL_WITHOUT_NULLS);
    // Neither forward flag is set by the user here, so the mode has to come from the flags stored
    // at read-back. Falling back to a default would change the streaming of a receiver on which
    // just one PID was edited.
    model->setIndexedParameter(PID, 3, "100");
    KRowPIDMSG msg;
    ASSERT_TRUE(buildKRowPIDMessage(model->store(), msg));
    EXPECT_EQ(get16(msg.StreamingMode), STREAM_ALL_WITHOUT_NULLS);
}

// Modes 0 and 1 both clear the two flags, so the flags alone cannot tell them apart afterwards.
// The destination is stored in each mode, even when the PID table is not what selects the stream.
TEST_F(KRowMessageTest, PIDReadSetsTheFlagsFromTheMode) {
    struct Case {
        uint16_t mode;
        int forwardAll;
        int forwardNulls;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 1, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = readBack(c.mode);
        EXPECT_EQ(model->getParameter(FORWARD_ALL_FLAG, CURRENT).asShort(), c.forwardAll) << c.mode;
        EXPECT_EQ(model->getParameter(FORWARD_NULLS_FLAG, CURRENT).asShort(), c.forwardNulls) << c.mode;
        EXPECT_EQ(model->getParameter(STREAM_DESTINATION_IP, CURRENT).asString(), "239.1.1.1") << c.mode;
        EXPECT_EQ(model->getParameter(STREAM_DESTINATION_PORT, CURRENT).asString(), "5000") << c.mode;
    }
}

TEST_F(KRowMessageTest, PIDReadMasksFlagBitsAndFillsBothCopies) {
    std::unique_ptr<K83M29TestModel> model = make();
    KRowPIDMSG reply{};
    // The top three bits of the word are not part of the PID: 0xE100 masked with 0x1FFF is 0x0100,
    // or 256.
    put16(reply.PID[0], 0xE100);
    put16(reply.PID[15], 0x0200);
    storeKRowPIDTable(model->store(), reply);
    EXPECT_EQ(model->getIndexedParameter(PID, 0, CURRENT).asString(), "256");
    // The pending copy is checked as well, on the last route, because a later write is built from
    // the whole table and not just from edited routes.
    EXPECT_EQ(model->getIndexedParameter(PID, 15, PENDING).asString(), "512");
    // The bits masked off are dropped, not taken as a raw forward flag, which stays unset instead
    // of becoming zero.
    EXPECT_FALSE(model->getIndexedParameter(RAW_FORWARD_FLAG, 0, CURRENT).isSet());
}

// The message carries all sixteen routes at once, so writing it with unknown ones would overwrite
// what the receiver holds. The pending flag change shows that the refusal comes from the unread
// table and not from a lack of changes.
TEST_F(KRowMessageTest, PIDTableThatWasNeverReadIsNeverWritten) {
    std::unique_ptr<K83M29TestModel> model = make();
    model->setParameter(FORWARD_ALL_FLAG, "1");
    KRowPIDMSG msg;
    EXPECT_FALSE(buildKRowPIDMessage(model->store(), msg));
}

TEST_F(KRowMessageTest, UnsetStreamDestinationGoesOutAsZeroBytes) {
    std::unique_ptr<K83M29TestModel> model = make();
    // Clearing makes the table known without a read, which is why the build succeeds here and
    // fails in the test above.
    model->clear(false);
    // Text that does not parse as an address must still leave defined bytes in the message, so
    // four zeros are expected.
    model->setParameter(STREAM_DESTINATION_IP, "not an address");
    KRowPIDMSG msg;
    ASSERT_TRUE(buildKRowPIDMessage(model->store(), msg));
    EXPECT_EQ(slice(msg, 4, 4), (Bytes{0, 0, 0, 0}));
}

// One word holds both switches: 0 is off, 1 is remapping and 2 is remapping with multicast
// sources. The multicast switch does nothing while remapping is off, and on firmware without the
// feature the word falls back to 1.
TEST_F(KRowMessageTest, RemapEnableWordTakesMulticastSourceRemapping) {
    struct Case {
        unsigned dspByte;
        const char* enable;
        const char* mcast;
        uint16_t word;
    } cases[] = {
        {0x2A, "1", "1", 2}, {0x2A, "0", "1", 0}, {0x2A, "1", "0", 1},
        {0x29, "1", "1", 1},  // firmware 2.9 has no multicast source remapping
    };
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = make(c.dspByte);
        model->clear(false);
        model->setParameter(IP_REMAP_ENABLE, c.enable);
        model->setParameter(MCAST_SOURCE_REMAP, c.mcast);
        KRowIPRemapMSG msg;
        ASSERT_TRUE(buildKRowIPRemapMessage(model->store(), msg));
        EXPECT_EQ(get16(msg.enable), c.word) << c.enable << c.mcast << " dsp " << c.dspByte;
    }
}

// For words 0 to 2 the enable flag starts at the opposite of the expected value, so a read that
// stored nothing would show. The unknown word 5 leaves the enable flag as it was, hence its two
// cases, but clears the multicast flag, which starts at 1.
TEST_F(KRowMessageTest, RemapReadSplitsTheEnableWord) {
    struct Case {
        uint16_t word;
        const char* before;
        int enable;
        int mcast;
    } cases[] = {{0, "1", 0, 0}, {1, "0", 1, 0}, {2, "0", 1, 1}, {5, "1", 1, 0}, {5, "0", 0, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = make();
        model->setCurrentParameter(IP_REMAP_ENABLE, c.before, 0);
        model->setCurrentParameter(MCAST_SOURCE_REMAP, "1", 0);
        KRowIPRemapMSG reply{};
        put16(reply.enable, c.word);
        // A single rule other than the first gets a value, so a rule stored under a wrong index
        // would be noticed.
        put16(reply.remapping_rule[3].ttl, 7);
        storeKRowIPRemapRules(model->store(), reply);
        EXPECT_EQ(model->getParameter(IP_REMAP_ENABLE, CURRENT).asShort(), c.enable) << c.word << c.before;
        EXPECT_EQ(model->getParameter(MCAST_SOURCE_REMAP, CURRENT).asShort(), c.mcast) << c.word;
        EXPECT_EQ(model->getIndexedParameter(IP_REMAP_TTL, 3, CURRENT).asString(), "7");
    }
}

// Each case checks the few bytes its settings affect. Type 0 means both standards, so its bits
// 0x02 and 0x04 join the two for auto rate and ISI to give 0x0F. Seven LNB switches fill the low
// seven bits, 0x7F. A gold code takes four bytes, so 262141 is 0x0003FFFD, and a symbol rate of
// 45000 must go out unsigned as 0xAFC8.
TEST_F(KRowMessageTest, RFMessageCarriesTheDVBS2Settings) {
    struct Case {
        const char* name;
        std::vector<std::pair<ReceiverParameter, const char*>> settings;
        size_t offset;
        Bytes expected;
    } cases[] = {
        {"auto type, auto rate, ISI", {{AUTO_SYMBOL_RATE, "1"}, {ISI_ENABLE, "1"}}, 5, {0x0F}},
        {"DVB-S2 only", {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 5, {0x04}},
        {"DVB-S only", {{DVB_SIGNAL_TYPE_CONTROL, "1"}}, 5, {0x02}},
        {"largest gold code", {{GOLD_CODE, "262141"}}, 8, {0x00, 0x03, 0xFF, 0xFD}},
        {"gold code 9750", {{GOLD_CODE, "9750"}}, 8, {0x00, 0x00, 0x26, 0x16}},
        {"LO above the carrier", {{LO_FREQUENCY, "9750"}, {CARRIER_OVER_LO, "0"}}, 6, {0xD9, 0xEA}},
        {"every LNB switch",
         {{LNB_POWER, "1"},
          {POLARITY, "1"},
          {BAND, "1"},
          {HI_VOLTAGE_SWITCH, "1"},
          {LONG_LINE_COMPENSATION_SWITCH, "1"},
          {POLARITY_SWITCHING_VOLTAGE, "1"},
          {BAND_SWITCHING_TONE_FREQUENCY, "1"},
          {DVB_SIGNAL_TYPE_CONTROL, "2"}},
         4,
         {0x7F}},
        {"frequency to the nearest tenth", {}, 2, {0x30, 0x39}},
        {"symbol rate above 32767", {{SYMBOL_RATE, "45000"}}, 0, {0xAF, 0xC8}},
        {"stream filter and MODCOD",
         {{INPUT_STREAM_IDENTIFIER, "52"}, {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {TARGET_MODCOD, "7"}},
         12,
         {0x00, 0x34, 0x00, 0xFF, 0x00, 0x07}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<K83M29TestModel> model = tuned();
        for (const auto& setting : c.settings) {
            // These are pending values laid over the current ones from tuned(). The message takes
            // the pending value where there is one and the current value elsewhere.
            model->setParameter(setting.first, setting.second);
        }
        KRow83RFConfigMSG msg;
        buildKRow83RFMessage(model->store(), msg);
        EXPECT_EQ(slice(msg, c.offset, c.expected.size()), c.expected) << c.name;
    }
}

// The RF message carries the whole group, so sending it with one setting known would overwrite the
// others with made-up values. The change must stay dirty after the refusal, or it would be lost
// without having reached the receiver.
TEST_F(KRowMessageTest, RFGroupWithAnUnknownMemberSendsNothing) {
    std::unique_ptr<K83M29TestModel> model = make();
    model->setParameter(TARGET_MODCOD, "7");
    EXPECT_FALSE(model->sendRF());
    EXPECT_TRUE(model->isDirty(TARGET_MODCOD));
}

}  // namespace
