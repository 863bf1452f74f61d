// The messages the family builds from pending values, against the known-answer bytes of
// witness/k83_witness.py, and the read replies stored back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "K83TestModel.h"
#include "K83Witness.h"
#include "MessageRandom.h"
#include "WireFormat.h"

namespace {

// The address given to the simulated receiver, so each model opened in these tests starts from the
// same identity and the known-answer comparisons do not vary with it.
const SimMac WITNESS_MAC = {0x02, 0x47, 0x19, 0xAA, 0xBB, 0xCC};

// Opens a model without a network and works on its messages directly: pending values go in through
// set(), a build call turns them into a message, and signedBytes() makes that message comparable
// with the witness. The read-back tests go the other way, from reply bytes through a store call to
// the current values.
class K83Messages : public ::testing::Test {
protected:
    // The simulator here is local and is not attached to a network; it serves only to produce a
    // discovery reply for the named model. The model is opened from that reply, so values a test
    // does not set, such as the command port, can come from it.
    std::unique_ptr<OpenK83> model(const std::string& name) {
        K83SimConfig config;
        config.model = name;
        config.mac = WITNESS_MAC;
        SimulatedK83Receiver sim(config);
        reply = sim.discoveryReplyNow();
        // Growing the vector fills the bytes behind the discovery reply with zeros, so the buffer
        // has the size of a whole status packet and nothing reads past its end.
        reply.resize(STATUS_PACKET_SIZE);
        return openK83(name, reply.data(), "127.0.0.9");
    }

    // Signs the message in place and returns a copy of the whole struct. The length handed to
    // sign() is the offset of Random, so a message type used here needs a member of that name
    // placed behind the content to be signed.
    template <class Message>
    std::vector<uint8_t> signedBytes(OpenK83& m, Message& msg, uint16_t random) {
        // Queued before sign() because the random value is part of the signed message; without a
        // fixed one the bytes would differ from run to run.
        setMessageRandomSequence({random});
        m.sign(reinterpret_cast<unsigned char*>(&msg), static_cast<int>(offsetof(Message, Random)), "secret");
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&msg);
        return std::vector<uint8_t>(bytes, bytes + sizeof msg);
    }

    // The assertion returns from this helper alone. A caller that must stop on a refused value has
    // to wrap the call in ASSERT_NO_FATAL_FAILURE, otherwise the test goes on with the remaining
    // values unset.
    static void set(K83Base& r, std::initializer_list<std::pair<ReceiverParameter, const char*>> values) {
        for (const auto& value : values) {
            ASSERT_TRUE(r.setParameter(value.first, value.second)) << value.first;
        }
    }

    // The message is not zeroed here, so comparing all its bytes also depends on buildRF giving a
    // value to the fields the model does not use.
    static K83M39RFConfigMSG rfMessage(OpenK83& m) {
        K83M39RFConfigMSG msg;
        m.buildRF(msg);
        return msg;
    }

    // The storage behind the pointer passed to openK83. The next call of model() overwrites it, so
    // tests that open several models do so one after another.
    std::vector<unsigned char> reply;
};

TEST_F(K83Messages, DvbS2RFMessage) {
    auto m = model("K83M42");
    set(m->receiver(), {{DVB_SIGNAL_TYPE_CONTROL, "2"}, {LBAND_FREQUENCY, "1234.56"}, {SYMBOL_RATE, "27500"},
                        {AUTO_SYMBOL_RATE, "0"}, {GOLD_CODE, "262143"}, {ISI_ENABLE, "1"},
                        {INPUT_STREAM_IDENTIFIER, "300"}, {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {TARGET_MODCOD, "7"},
                        {LNB_POWER, "1"}, {POLARITY, "1"}, {LO_FREQUENCY, "975"}, {CARRIER_OVER_LO, "1"}});
    K83M39RFConfigMSG msg = rfMessage(*m);
    // With CARRIER_OVER_LO at 1 the frequency goes out as a positive number, high byte first: 975
    // is 0x03CF.
    EXPECT_EQ(msg.LocalOscFrequency[0], 0x03);
    EXPECT_EQ(msg.LocalOscFrequency[1], 0xCF);
    EXPECT_EQ(signedBytes(*m, msg, 0x5678), k83witness::RF_DVBS2);
}

// A DVB-S model sends the DVB-S signal type and zeros where the DVB-S2 members would go.
TEST_F(K83Messages, DvbSRFMessage) {
    auto m = model("K83M39");
    set(m->receiver(), {{LBAND_FREQUENCY, "950"}, {SYMBOL_RATE, "0"}, {AUTO_SYMBOL_RATE, "1"}, {LNB_POWER, "1"},
                        {POLARITY, "1"}, {BAND, "1"}, {HI_VOLTAGE_SWITCH, "1"}, {LONG_LINE_COMPENSATION_SWITCH, "1"},
                        {POLARITY_SWITCHING_VOLTAGE, "1"}, {BAND_SWITCHING_TONE_FREQUENCY, "1"},
                        {LO_FREQUENCY, "975"}, {CARRIER_OVER_LO, "0"}});
    K83M39RFConfigMSG msg = rfMessage(*m);
    // Seven switches are set to 1 above, from LNB_POWER to the tone, and each has a bit of its
    // own, which gives the seven low bits.
    EXPECT_EQ(msg.LNBConfig, 0x7F);
    // 0x01 is the automatic symbol rate and 0x02 the DVB-S signal type, which this model sends
    // without a signal type having been set.
    EXPECT_EQ(msg.DemodConfig, 0x03);
    // With CARRIER_OVER_LO at 0 the frequency is sent negated in two's complement: 65536 - 975 =
    // 64561, which is 0xFC31.
    EXPECT_EQ(msg.LocalOscFrequency[0], 0xFC);
    EXPECT_EQ(msg.LocalOscFrequency[1], 0x31);
    EXPECT_EQ(signedBytes(*m, msg, 0x5678), k83witness::RF_DVBS);
}

// Out-of-range values are accepted as pending and dealt with when the message is built, so the
// rules have to be checked on the built fields and not on the result of setParameter.
TEST_F(K83Messages, RFFieldRules) {
    auto m = model("K83M42");
    K83Base& r = m->receiver();
    ASSERT_NO_FATAL_FAILURE(set(
        r, {{POLARITY, "1"}, {GOLD_CODE, "262144"}, {DVB_SIGNAL_TYPE_CONTROL, "3"}, {LBAND_FREQUENCY, "1200.06"}}));
    K83M39RFConfigMSG msg = rfMessage(*m);
    // Polarity is bit 1. The other switches were not set and go out as 0.
    EXPECT_EQ(msg.LNBConfig, 0x02);
    // 262144 is 2 to the power 18, one more than the largest gold code the message carries, so
    // both 16-bit halves are sent as zero instead of a truncated code.
    EXPECT_EQ(get16(msg.GoldCode[0]), 0);
    EXPECT_EQ(get16(msg.GoldCode[1]), 0);
    EXPECT_EQ(msg.DemodConfig & 0x06, 0) << "no such signal type";
    // The field counts tenths of a megahertz and is rounded to the nearest: 1200.06 MHz is 12000.6
    // tenths and becomes 12001, while 1200.04 below becomes 12000.
    EXPECT_EQ(get16(msg.Frequency), 12001);
    ASSERT_NO_FATAL_FAILURE(set(r, {{LBAND_FREQUENCY, "1200.04"}, {DVB_SIGNAL_TYPE_CONTROL, "0"}}));
    msg = rfMessage(*m);
    EXPECT_EQ(get16(msg.Frequency), 12000);
    // Signal type 0 sets both type bits, whereas type 2 sets 0x04 alone.
    EXPECT_EQ(msg.DemodConfig & 0x06, 0x06);
}

TEST_F(K83Messages, NetworkMessage) {
    auto m = model("K83M42");
    set(m->receiver(), {{RECEIVER_IP, "10.1.2.3"}, {SUBNET_MASK, "255.255.0.0"}, {DEFAULT_GATEWAY_IP, "10.1.0.1"},
                        {COMMAND_PORT, "40000"}, {IGMP_ENABLE, "1"}, {DHCP_ENABLE, "1"}});
    K83M39NetConfigMSG msg;
    // Unlike buildRF, buildNetwork can refuse, so its result has to be checked before the message
    // is signed or read.
    ASSERT_TRUE(m->buildNetwork(msg));
    EXPECT_EQ(signedBytes(*m, msg, 0x9ABC), k83witness::NETWORK);
}

TEST_F(K83Messages, NetworkFlagsWithoutDhcp) {
    auto m = model("K83M36");
    set(m->receiver(), {{RECEIVER_IP, "10.1.2.3"}, {SUBNET_MASK, "255.255.0.0"}, {DEFAULT_GATEWAY_IP, "10.1.0.1"},
                        {IGMP_ENABLE, "1"}});
    K83M39NetConfigMSG msg;
    ASSERT_TRUE(m->buildNetwork(msg));
    // 0x0004 is the IGMP flag. The DHCP flag, 0x0002, stays clear on a model that has no DHCP
    // parameter.
    EXPECT_EQ(get16(msg.IGMP), 0x0004);
    // The test sets no port, so this is the one the model took from the discovery reply; a network
    // message carries it even when just the addresses change.
    EXPECT_EQ(get16(msg.CommandPort), 40000);
}

// An address that is not four numbers, or port 0 (what clear(true) leaves), would leave the
// receiver unreachable: the message is refused.
TEST_F(K83Messages, NetworkMessageRefusesWhatWouldStrandTheReceiver) {
    // Each case spoils one value of an otherwise complete set. 65536 is the first number that does
    // not fit the 16-bit port field, where it would turn into 0.
    const struct {
        ReceiverParameter parameter;
        const char* text;
    } cases[] = {
        {RECEIVER_IP, "10.1.2"}, {RECEIVER_IP, "10.1.2.256"}, {SUBNET_MASK, ""},    {DEFAULT_GATEWAY_IP, "a.b.c.d"},
        {COMMAND_PORT, "0"},     {COMMAND_PORT, "65536"},     {COMMAND_PORT, "-1"}, {COMMAND_PORT, "port"},
    };
    for (const auto& c : cases) {
        // A new model for each case keeps the bad value of one case from causing the refusal in
        // the next.
        auto m = model("K83M42");
        ASSERT_NO_FATAL_FAILURE(set(m->receiver(), {{RECEIVER_IP, "10.1.2.3"},
                                                     {SUBNET_MASK, "255.255.0.0"},
                                                     {DEFAULT_GATEWAY_IP, "10.1.0.1"}}));
        // The bad text is accepted as a pending value; the refusal belongs to buildNetwork.
        ASSERT_TRUE(m->receiver().setParameter(c.parameter, c.text));
        K83M39NetConfigMSG msg;
        EXPECT_FALSE(m->buildNetwork(msg)) << c.parameter << " " << c.text;
    }
}

// Builds a reply from its leading bytes. A short list is filled up with zeros and a longer one is
// cut to the size of the struct, so a test can write just the fields it cares about.
K83M39RFSettingsReply rfReply(std::initializer_list<uint8_t> bytes) {
    K83M39RFSettingsReply reply{};
    std::vector<uint8_t> all(bytes);
    all.resize(sizeof reply);
    memcpy(&reply, all.data(), sizeof reply);
    return reply;
}

TEST_F(K83Messages, RFSettingsReadBack) {
    auto m = model("K83M42");
    K83Base& r = m->receiver();
    // 27500 ksps, 950 MHz, LNB 0x7F, automatic rate, DVB-S2, ISI on, LO -515, gold 262143, ISI 300, mask 0x1FF, MODCOD 7.
    m->storeRF(rfReply({0x80, 0x0D, 0x6B, 0x6C, 0x25, 0x1C, 0xFF, 0x0D, 0xFD, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                        0x2C, 0x01, 0xFF, 0x00, 0x07}));
    // Some values come back narrower than they were sent. The gold code field has all 32 bits set
    // and yields its low 18, 262143; stream 300 (0x012C) yields its low byte, 44; and mask 0x01FF
    // yields 255. The frequency 0xFDFD is -515, stored as the magnitude 515 with CARRIER_OVER_LO
    // at 0.
    const struct {
        ReceiverParameter parameter;
        const char* text;
    } expected[] = {
        {SYMBOL_RATE, "27500"}, {LBAND_FREQUENCY, "950.0"}, {LNB_POWER, "1"}, {BAND_SWITCHING_TONE_FREQUENCY, "1"},
        {AUTO_SYMBOL_RATE, "1"}, {DVB_SIGNAL_TYPE_CONTROL, "2"}, {ISI_ENABLE, "1"}, {CARRIER_OVER_LO, "0"},
        {LO_FREQUENCY, "515"}, {GOLD_CODE, "262143"}, {INPUT_STREAM_IDENTIFIER, "44"},
        {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {TARGET_MODCOD, "7"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(r.getParameter(e.parameter, CURRENT).getM_value(), e.text) << e.parameter;
    }
    // A second reply replaces the values of the first, so LNB_POWER falls back to 0. A frequency
    // of zero counts as not negative and gives CARRIER_OVER_LO 1, and type bits 0x06 read back as
    // signal type 0.
    m->storeRF(rfReply({0x80, 0x0D, 0, 0, 0, 0, 0x02, 0x06, 0, 0}));
    EXPECT_EQ(r.getParameter(CARRIER_OVER_LO, CURRENT).getM_value(), "1");
    EXPECT_EQ(r.getParameter(LO_FREQUENCY, CURRENT).getM_value(), "0");
    EXPECT_EQ(r.getParameter(POLARITY, CURRENT).getM_value(), "1");
    EXPECT_EQ(r.getParameter(LNB_POWER, CURRENT).getM_value(), "0");
    EXPECT_EQ(r.getParameter(DVB_SIGNAL_TYPE_CONTROL, CURRENT).getM_value(), "0");
}

TEST_F(K83Messages, DvbSReadBackStoresNoDvbS2Member) {
    auto m = model("K83M39");
    // The bytes in the DVB-S2 places are not zero, so the parameters checked below stay unset
    // because of the model and not because the reply had nothing for them.
    m->storeRF(rfReply({0x80, 0x0D, 0x6B, 0x6C, 0x25, 0x1C, 0x01, 0x0C, 0x03, 0xCF, 0, 1, 0, 1, 0, 5, 0, 5, 0, 7}));
    for (ReceiverParameter p : {DVB_SIGNAL_TYPE_CONTROL, ISI_ENABLE, GOLD_CODE, INPUT_STREAM_IDENTIFIER,
                                INPUT_STREAM_IDENTIFIER_MASK, TARGET_MODCOD}) {
        EXPECT_FALSE(m->receiver().getParameter(p, CURRENT).isSet()) << p;
    }
    EXPECT_EQ(m->receiver().getParameter(LO_FREQUENCY, CURRENT).getM_value(), "975");
}

TEST_F(K83Messages, NetworkSettingsReadBack) {
    for (const char* name : {"K83M42", "K83M36"}) {
        auto m = model(name);
        K83M39NetworkSettingsReply reply{};
        // memcpy takes sizeof reply bytes from this array, so it must not be shorter than the
        // struct. The port 0x1F90 is 8080, and flags 0x0006 carry both IGMP and DHCP.
        const uint8_t bytes[] = {0x80, 0x0E, 10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1, 0x1F, 0x90, 0x00, 0x06};
        memcpy(&reply, bytes, sizeof reply);
        m->storeNetwork(reply);
        K83Base& r = m->receiver();
        EXPECT_EQ(r.getParameter(RECEIVER_IP, CURRENT).asString(), "10.0.0.5");
        EXPECT_EQ(r.getParameter(SUBNET_MASK, CURRENT).asString(), "255.255.255.0");
        EXPECT_EQ(r.getParameter(DEFAULT_GATEWAY_IP, CURRENT).asString(), "10.0.0.1");
        EXPECT_EQ(r.getParameter(COMMAND_PORT, CURRENT).asString(), "8080");
        EXPECT_EQ(r.getParameter(IGMP_ENABLE, CURRENT).getM_value(), "1");
        // Both models get the same flags, but the one without a DHCP parameter answers with an
        // empty text.
        EXPECT_EQ(r.getParameter(DHCP_ENABLE, CURRENT).getM_value(), std::string(name) == "K83M42" ? "1" : "");
    }
}

}  // namespace
