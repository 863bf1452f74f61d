// The family's list store and its identity values, as the configuration file, the table
// commands and the displays meet them through the Receiver interface.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K83TestModel.h"

namespace {

// Every test gets a newly built K83M42 model, so pending values and dirty flags do not leak from
// one test to the next.
class K83Store : public ::testing::Test {
protected:
    void SetUp() override {
        // The reply must be filled first, because the model is constructed from its bytes.
        reply = discoveryReplyOf("K83M42");
        model = openK83("K83M42", reply.data());
    }
    // Calls through r() use the K83Base interface, while dirty flags and other protected state are
    // reached through model.
    K83Base& r() { return model->receiver(); }

    // Declared before model, so the buffer is destroyed after the object that was built from it.
    std::vector<unsigned char> reply;
    std::unique_ptr<OpenK83> model;
};

TEST_F(K83Store, EntryBounds) {
    const struct {
        ReceiverParameter parameter;
        int entries;
    } lists[] = {{PID, 16}, {ORIGINAL_IP, 16}, {IP_REMAP_ACTION, 16}, {VPROGRAM_NUMBER, 16},
                 {VPROGRAM_DESTINATION_TTL, 16}, {FIXED_KEY_PID, 64}, {FIXED_KEY_SIGN, 64}, {FIXED_KEY, 64}};
    for (const auto& list : lists) {
        // The last valid index is one below the count, 15 or 63, and a successful set also marks
        // the whole parameter dirty.
        EXPECT_TRUE(r().setIndexedParameter(list.parameter, list.entries - 1, "1")) << list.parameter;
        EXPECT_TRUE(model->isDirty(list.parameter));
        // SYMBOL_RATE is not a list, so reading it by index yields the shared null object.
        // Comparing addresses shows that an index past the end gives that same object and not a
        // neighbouring entry.
        EXPECT_EQ(&r().getIndexedParameter(list.parameter, list.entries, CURRENT),
                  &r().getIndexedParameter(SYMBOL_RATE, 0, CURRENT))
            << "past the end reads nullParameter";
        EXPECT_EQ(r().getIndexedParameter(list.parameter, -1, PENDING).isSet(), false);
    }
    // The loop has already made PID dirty, so a second model is needed to show that refused sets
    // leave the flag clear.
    std::vector<unsigned char> fresh = discoveryReplyOf("K83M42");
    auto other = openK83("K83M42", fresh.data());
    EXPECT_FALSE(other->receiver().setIndexedParameter(PID, 16, "100"));
    EXPECT_FALSE(other->receiver().setIndexedParameter(PID, -1, "100"));
    EXPECT_FALSE(other->isDirty(PID));
}

TEST_F(K83Store, PendingFallsBackToCurrentUntilSet) {
    // Neither set holds a value yet, so the fallback from pending to current also finds nothing.
    EXPECT_FALSE(r().getIndexedParameter(ORIGINAL_IP, 3, PENDING).isSet());
    ASSERT_TRUE(r().setIndexedParameter(ORIGINAL_IP, 3, "10.0.0.1"));
    EXPECT_EQ(r().getIndexedParameter(ORIGINAL_IP, 3, PENDING).asString(), "10.0.0.1");
    EXPECT_FALSE(r().getIndexedParameter(ORIGINAL_IP, 3, CURRENT).isSet());
    // Cancelling drops the pending value, and the read falls back to the current one, which was
    // never set.
    r().cancel();
    EXPECT_FALSE(r().getIndexedParameter(ORIGINAL_IP, 3, PENDING).isSet());
}

TEST_F(K83Store, ProgramPidsReadPendingAsTheyStand) {
    // The list is 16 programs by 8 PIDs, so 15 and 7 are the last valid pair. The refused calls
    // below step over one bound at a time.
    EXPECT_TRUE(r().setDblIndexedParameter(VPROGRAM_PID, 15, 7, "512"));
    EXPECT_TRUE(model->isDirty(VPROGRAM_PID));
    EXPECT_EQ(r().getDblIndexedParameter(VPROGRAM_PID, 15, 7, PENDING).asString(), "512");
    EXPECT_FALSE(r().getDblIndexedParameter(VPROGRAM_PID, 15, 7, CURRENT).isSet());
    EXPECT_FALSE(r().setDblIndexedParameter(VPROGRAM_PID, 16, 0, "1"));
    EXPECT_FALSE(r().setDblIndexedParameter(VPROGRAM_PID, 0, 8, "1"));
    // Audio entries can be read by two indexes, as shown below, but not set.
    EXPECT_FALSE(r().setDblIndexedParameter(AUDIO_PID, 0, 0, "1"));
    EXPECT_FALSE(r().getDblIndexedParameter(VPROGRAM_PID, 0, 0, PENDING).isSet());
    // An index past the end supplies the address of the null object, against which the reads below
    // are compared.
    const ParameterValue* null = &r().getIndexedParameter(PID, 16, CURRENT);
    // Audio lists hold 16 programs by 32 entries: the pair 15 and 31 has its own entry, while 16
    // or 32 gives the null object. PID takes a single index, so a read with two indexes gives it
    // too.
    EXPECT_NE(&r().getDblIndexedParameter(AUDIO_PID, 15, 31, CURRENT), null);
    EXPECT_EQ(&r().getDblIndexedParameter(AUDIO_PID, 16, 0, CURRENT), null);
    EXPECT_EQ(&r().getDblIndexedParameter(AUDIO_TYPE, 0, 32, CURRENT), null);
    EXPECT_EQ(&r().getDblIndexedParameter(PID, 0, 0, CURRENT), null);
    EXPECT_FALSE(r().setIndexedParameter(VPROGRAM_PID, 0, "1"));
}

TEST_F(K83Store, ListsWithoutPendingCopies) {
    // With no pending copy, the set writes the value that both CURRENT and PENDING read, and no
    // dirty flag is raised.
    EXPECT_TRUE(r().setIndexedParameter(PROGRAM_NAME, 4, "News"));
    EXPECT_FALSE(model->isDirty(PROGRAM_NAME));
    EXPECT_EQ(r().getIndexedParameter(PROGRAM_NAME, 4, CURRENT).asString(), "News");
    EXPECT_EQ(r().getIndexedParameter(PROGRAM_NAME, 4, PENDING).asString(), "News");
    // These lists refuse a set even at index 0, where the bounds cannot be the cause.
    for (ReceiverParameter p : {PMT_PID, CA_SYSTEM_ID, PROGRAM_GUIDE_PROGRAM_NUMBER, AUDIO_PID}) {
        EXPECT_FALSE(r().setIndexedParameter(p, 0, "1")) << p;
    }
    EXPECT_EQ(&r().getIndexedParameter(DATA_PID, 5, CURRENT), &r().getIndexedParameter(VIDEO_PID, 5, PENDING));
    // A guide entry the receiver never reported is no entry.
    EXPECT_EQ(&r().getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 299, CURRENT),
              &r().getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 300, CURRENT));
    EXPECT_NE(model->mmiOption(253), nullptr);
    // The getter returns the model's own MMIOption element, not a copy. Index 253 is the last one,
    // and 254 gives the null object.
    EXPECT_EQ(&r().getIndexedParameter(MMI_MENU_OPTION, 253, CURRENT), model->mmiOption(253));
    EXPECT_EQ(&r().getIndexedParameter(MMI_MENU_OPTION, 254, CURRENT), &r().getIndexedParameter(PID, 16, CURRENT));
}

TEST_F(K83Store, ModelWithoutAListStillHasItsEntries) {
    std::vector<unsigned char> pidReply = discoveryReplyOf("K83M35");
    auto pidModel = openK83("K83M35", pidReply.data());
    const ParameterValue& entry = pidModel->receiver().getIndexedParameter(VPROGRAM_NUMBER, 0, CURRENT);
    // isSet() is false for an empty entry and for the null object alike, so only the address shows
    // that entry 0 really exists.
    EXPECT_NE(&entry, &pidModel->receiver().getIndexedParameter(VPROGRAM_NUMBER, 16, CURRENT));
    EXPECT_FALSE(entry.isSet());
}

TEST_F(K83Store, ClearKeepsTheNetworkUnlessAsked) {
    ASSERT_TRUE(r().setParameter(RECEIVER_IP, "10.0.0.7"));
    // Clearing writes defaults to the pending set and marks them dirty, but with false the network
    // parameters keep their values and flags.
    r().clear(false);
    EXPECT_EQ(r().getParameter(RECEIVER_IP, PENDING).asString(), "10.0.0.7");
    EXPECT_FALSE(model->isDirty(IGMP_ENABLE));
    EXPECT_EQ(r().getParameter(SYMBOL_RATE, PENDING).asString(), "0");
    EXPECT_TRUE(model->isDirty(SYMBOL_RATE));
    // getM_value() gives the display text and asShort() the number behind it, and the default must
    // have both.
    EXPECT_EQ(r().getIndexedParameter(IP_REMAP_ACTION, 0, PENDING).getM_value(), "No Action");
    EXPECT_EQ(r().getIndexedParameter(IP_REMAP_ACTION, 0, PENDING).asShort(), 0);
    EXPECT_EQ(r().getIndexedParameter(VPROGRAM_DESTINATION_TTL, 15, PENDING).asString(), "4");
    // Defaults differ by list: 8191 for PID, 4 for the TTL and 0 for the program PIDs.
    EXPECT_EQ(r().getIndexedParameter(PID, 0, PENDING).asString(), "8191");
    EXPECT_EQ(r().getDblIndexedParameter(VPROGRAM_PID, 3, 3, PENDING).asString(), "0");
    // The current set stays as it was, since clearing only prepares values to be sent.
    EXPECT_FALSE(r().getIndexedParameter(VPROGRAM_DESTINATION_TTL, 15, CURRENT).isSet());
    // With true the network parameters are reset as well, so the address set at the start is
    // replaced by 0.
    r().clear(true);
    EXPECT_EQ(r().getParameter(RECEIVER_IP, PENDING).asString(), "0");
    EXPECT_TRUE(model->isDirty(DHCP_ENABLE));
}

TEST(K83Identity, DiscoveryReplyFields) {
    std::vector<unsigned char> reply = discoveryReplyOf("K83M39");
    // The MAC takes bytes 20 to 25. The last byte, 0x05, checks that each one is printed with two
    // digits.
    const unsigned char mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x05};
    std::copy(mac, mac + 6, reply.begin() + 20);
    // Copied to offset 26, these bytes put the receiver address at 26, the gateway at 34 and the
    // port at 38. The port is high byte first: 0x1F90 is 8080.
    const unsigned char address[] = {10, 0, 0, 5, 255, 255, 0, 0, 10, 0, 0, 1, 0x1F, 0x90};
    std::copy(address, address + sizeof address, reply.begin() + 26);
    // The version 0x8000 has its top bit set, so it reads 32768 only if the bytes are taken as
    // unsigned.
    reply[10] = 0x80;
    reply[11] = 0x00;
    // The edits above must come first, because the constructor takes its values from the reply.
    auto model = openK83("K83M39", reply.data());
    K83Base& r = model->receiver();
    EXPECT_EQ(r.getParameter(DEVICE_TYPE, CURRENT).getM_value(), "39");
    EXPECT_EQ(r.getParameter(RECEIVER_MAC, CURRENT).asString(), "00-1a-2b-3c-4d-05");
    EXPECT_EQ(r.getParameter(RECEIVER_IP, CURRENT).asString(), "10.0.0.5");
    EXPECT_EQ(r.getParameter(DEFAULT_GATEWAY_IP, CURRENT).asString(), "10.0.0.1");
    EXPECT_EQ(r.getParameter(COMMAND_PORT, CURRENT).asString(), "8080");
    EXPECT_EQ(r.getParameter(PROTOCOL_VERSION, CURRENT).asString(), "32768");
    EXPECT_EQ(r.getParameter(DSP_VERSION, CURRENT).asString(), "2");
    EXPECT_EQ(r.getParameter(FPGA_REVISION, CURRENT).asString(), "9");
    EXPECT_FALSE(r.getParameter(CAM_VERSION, CURRENT).isSet());
    // The device type has a current value, yet this lookup gives an empty text for it.
    EXPECT_EQ(model->fromDiscovery(DEVICE_TYPE, reply.data()), "");
    // No port is pending, so the pending port falls back to the one from discovery.
    EXPECT_EQ(model->port(PENDING), 8080);
}

TEST(K83Identity, CamModelsTakeTheirCamVersion) {
    std::vector<unsigned char> reply = discoveryReplyOf("K83M40");
    // Bytes 15 and 17 hold the CAM version and revision. On the K83M39 above, CAM_VERSION stays
    // unset.
    reply[15] = 3;
    reply[17] = 12;
    auto model = openK83("K83M40", reply.data());
    EXPECT_EQ(model->receiver().getParameter(CAM_VERSION, CURRENT).asString(), "3");
    EXPECT_EQ(model->receiver().getParameter(CAM_REVISION, CURRENT).asString(), "12");
}

TEST(K83Identity, AnotherModelsReplyGivesNoValues) {
    std::vector<unsigned char> reply = discoveryReplyOf("K83M39");
    // The model is still created from a K83M39 reply, but takes none of its values, so the port
    // reads 0.
    auto model = openK83("K83M41", reply.data());
    ASSERT_NE(model, nullptr);
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, RECEIVER_IP, COMMAND_PORT, SIZE_PROGRAM_GUIDE}) {
        EXPECT_FALSE(model->receiver().getParameter(p, CURRENT).isSet()) << p;
    }
    EXPECT_EQ(model->port(CURRENT), 0);
    EXPECT_FALSE(model->setFixed(reply.data()));
}

TEST(K83Identity, StatusPacketCheck) {
    std::vector<unsigned char> reply = discoveryReplyOf("K83M39");
    auto model = openK83("K83M39", reply.data(), "127.0.0.9");
    std::vector<unsigned char> packet(STATUS_PACKET_SIZE, 0);
    // The packet must carry the receiver's MAC at the same offset, 20, as the discovery reply.
    std::copy(reply.begin() + 20, reply.begin() + 26, packet.begin() + 20);
    packet[32] = 0x11;
    EXPECT_TRUE(model->checkStatus("127.0.0.9", packet.data(), 33));
    // A length of 33 just takes in byte 32, and 32 does not. The buffer is larger, so the length
    // argument alone decides.
    EXPECT_FALSE(model->checkStatus("127.0.0.9", packet.data(), 32));
    EXPECT_FALSE(model->checkStatus("127.0.0.8", packet.data(), 94));
    // One flipped bit in the last MAC byte, with the right sender and a sufficient length, leaves
    // the MAC as the only cause for refusal.
    packet[25] ^= 1;
    EXPECT_FALSE(model->checkStatus("127.0.0.9", packet.data(), 94));
}

}  // namespace
