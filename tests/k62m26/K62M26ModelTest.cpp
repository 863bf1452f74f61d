/*
 * Builds K62M26 and K62M27 objects from 136-byte status packets held in memory and checks what
 * their parameter tables then contain. Packet bytes, replies stored by hand and setter calls go
 * in, and the tests read them back through the CURRENT and PENDING sets and the dirty flags.
 * CURRENT stands for what the receiver reported, PENDING for edits not yet sent. Lookups outside a
 * table return one shared placeholder object, so several tests compare addresses instead of
 * values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K62M26Probe.h"
#include "WireFormat.h"
#include "discovery/ReceiverFactory.h"

namespace {

class K62M26ModelTest : public ::testing::Test {
protected:
    K62M26ModelTest() : packet(k62m26Packet().bytes), model(packet.data()) {}

    // Must stay declared before model: members are built in declaration order, and the model's
    // constructor reads this buffer.
    std::vector<unsigned char> packet;
    K62M26Test model;
};

TEST_F(K62M26ModelTest, IdentityAndSizesComeFromThePacket) {
    // Counts the parameters whose attribute word is not zero. The K62M27 test expects 84, the one
    // more being CAM_STATUS.
    EXPECT_EQ(83, model.attributeWords());
    EXPECT_EQ(128, model.typeIDCode());
    EXPECT_EQ(R_K62M26, model.receiverTypeCode());
    EXPECT_EQ("26", model.current(DEVICE_TYPE));
    EXPECT_EQ("02-47-19-00-62-26", model.current(RECEIVER_MAC));
    // Both DSP numbers come from the single packet byte 33: 0x2A splits into a high half of 2 and
    // a low half of 10.
    EXPECT_EQ("2", model.current(DSP_VERSION));
    EXPECT_EQ("10", model.current(DSP_REVISION));
    // The FPGA pair takes a whole byte each, 7 at offset 4 and 9 at offset 5.
    EXPECT_EQ("7", model.current(FPGA_VERSION));
    EXPECT_EQ("9", model.current(FPGA_REVISION));
    EXPECT_EQ("12", model.current(SIZE_VPROGRAM_LIST));
    EXPECT_EQ("300", model.current(SIZE_PROGRAM_GUIDE));
    EXPECT_EQ("16", model.current(SIZE_AUDIO_PID_LIST));
    EXPECT_EQ(0x4417, model.word(VPROGRAM_NUMBER));
    EXPECT_EQ(0x4287, model.word(FORWARD_NULLS_FLAG));
    for (ReceiverParameter absent : {CAM_STATUS, CAM_VERSION, PID, PID_DESTINATION_IP, VPROGRAM_TYPE, MMI_FLAG,
                                     SIZE_PID_LIST, GOLD_CODE, ISI_ENABLE, NETWORK_CODE_DOWNLOAD}) {
        EXPECT_FALSE(model.hasParameter(absent)) << absent;
    }
}

TEST_F(K62M26ModelTest, TheK62M27AddsTheCamStatusAndItsOwnCodes) {
    std::vector<unsigned char> own = k62m26Packet(130).bytes;
    K62M27Test k62m27(own.data());
    EXPECT_EQ(84, k62m27.attributeWords());
    EXPECT_EQ(0x2213, k62m27.word(CAM_STATUS));
    EXPECT_EQ(130, k62m27.typeIDCode());
    EXPECT_EQ("27", k62m27.current(DEVICE_TYPE));
    // Each model takes only its own packets.
    EXPECT_FALSE(model.setFixedParameters(own.data()));
    // Building from the other model's packet does not fail outright. The object exists, but its
    // identity parameters stay unset, which is how a caller can tell.
    K62M26Test stranger(own.data());
    EXPECT_FALSE(stranger.getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_FALSE(stranger.getParameter(RECEIVER_MAC, CURRENT).isSet());
}

TEST_F(K62M26ModelTest, TheFactoryBuildsBothFromTheir136BytePackets) {
    for (unsigned code : {128u, 130u}) {
        std::vector<unsigned char> bytes = k62m26Packet(code).bytes;
        std::unique_ptr<Receiver> made(ReceiverFactory::Create(bytes.data(), bytes.size(), "127.0.0.7", 0, true));
        ASSERT_NE(nullptr, made) << code;
        EXPECT_EQ(code == 128 ? "K62M26" : "K62M27",
                  made->enumToString(DEVICE_TYPE, made->getParameter(DEVICE_TYPE, CURRENT).asShort()));
        EXPECT_EQ("127.0.0.7", made->getParameter(RECEIVER_IP, CURRENT).asString());
        // One byte short of 136 is enough for the factory to return null, although the device code
        // and MAC are all there.
        EXPECT_EQ(nullptr, ReceiverFactory::Create(bytes.data(), 135, "127.0.0.7", 0, true));
    }
}

struct EntryCase {
    ReceiverParameter parameter;
    int index;
    bool exists;
};

TEST_F(K62M26ModelTest, ListEntriesExistOnlyInsideTheirLists) {
    // The limits differ by list: the program lists end at index 11 and the PID destination list at
    // 15. AUDIO_PID counts as absent here because it takes two indices.
    const EntryCase cases[] = {
        {VPROGRAM_NUMBER, 11, true},      {VPROGRAM_NUMBER, 12, false},   {VPROGRAM_DESTINATION_IP, -1, false},
        {PID_DESTINATION_IP, 15, true},   {PID_DESTINATION_PORT, 16, false}, {PMT_PID, 3, true},
        {PROGRAM_NAME, 11, true},         {VIDEO_PID, 0, true},           {CA_SYSTEM_ID, 12, false},
        {PROGRAM_GUIDE_PROGRAM_NAME, 5, false},  // never reported
        {AUDIO_PID, 0, false},            {PID, 0, false},                {IP_REMAP_ACTION, 0, false},
        {CA_PROGRAM_STATUS, 0, false},    {FIXED_KEY, 0, false},
    };
    for (const EntryCase& c : cases) {
        // Existence is judged by address. An entry that exists but was never filled is also unset,
        // so isSet() could not tell it from the placeholder.
        const ParameterValue& entry = model.getIndexedParameter(c.parameter, c.index, CURRENT);
        EXPECT_EQ(c.exists, &entry != &model.getIndexedParameter(ALL_PARAMETERS, 0, CURRENT))
            << c.parameter << "[" << c.index << "]";
    }
    // The entry exists, as the table above shows, yet holds no value until program information has
    // been stored.
    EXPECT_FALSE(model.getIndexedParameter(PMT_PID, 3, CURRENT).isSet());
    // Two parameter names, and here also the two sets, lead to one and the same entry, so a change
    // through one is seen through the other.
    EXPECT_EQ(&model.getIndexedParameter(VIDEO_PID, 4, CURRENT), &model.getIndexedParameter(DATA_PID, 4, PENDING));
}

TEST_F(K62M26ModelTest, AudioEntriesAreTwelveRowsOfSixteen) {
    const ParameterValue& none = model.getIndexedParameter(ALL_PARAMETERS, 0, CURRENT);
    EXPECT_NE(&none, &model.getDblIndexedParameter(AUDIO_PID, 11, 15, CURRENT));
    // Catches a wrong row length: with 15 entries to a row, row 1 entry 0 and row 0 entry 15 would
    // both be flat position 15. With 16 they are 16 and 15.
    EXPECT_NE(&model.getDblIndexedParameter(AUDIO_TYPE, 1, 0, CURRENT),
              &model.getDblIndexedParameter(AUDIO_TYPE, 0, 15, CURRENT));
    // Each index needs its own range check. For {0, 16} the flat position would be 16, which is a
    // valid entry of row 1.
    const std::pair<int, int> outside[] = {{12, 0}, {0, 16}, {-1, 0}, {0, -1}};
    for (auto [first, second] : outside) {
        EXPECT_EQ(&none, &model.getDblIndexedParameter(AUDIO_PID_LANGUAGE, first, second, CURRENT));
    }
    EXPECT_EQ(&none, &model.getDblIndexedParameter(VIDEO_PID, 0, 0, CURRENT));
    EXPECT_FALSE(model.setDblIndexedParameter(AUDIO_PID, 0, 0, "100"));
}

TEST_F(K62M26ModelTest, OnlyTheSettingListsAndTheNamesCanBeSet) {
    EXPECT_TRUE(model.setIndexedParameter(VPROGRAM_NUMBER, 2, "1201"));
    EXPECT_EQ("1201", model.entry(VPROGRAM_NUMBER, 2, PENDING));
    EXPECT_FALSE(model.getIndexedParameter(VPROGRAM_NUMBER, 2, CURRENT).isSet());
    // The dirty flag belongs to the list parameter as a whole, not to the edited index.
    EXPECT_TRUE(model.dirty(VPROGRAM_NUMBER));

    // A name goes straight into CURRENT and leaves the list clean, so naming a program gives apply
    // nothing to send.
    EXPECT_TRUE(model.setIndexedParameter(PROGRAM_NAME, 0, "BBC - One"));
    EXPECT_EQ("BBC - One", model.entry(PROGRAM_NAME, 0));
    EXPECT_FALSE(model.dirty(PROGRAM_NAME));
    EXPECT_TRUE(model.setIndexedParameter(PID_DESTINATION_PORT, 15, "5000"));
    const std::pair<ReceiverParameter, int> refused[] = {{PROGRAM_NAME, 12}, {PID, 0}, {PROGRAM_GUIDE_PROGRAM_NUMBER, 0},
                                                         {PMT_PID, 0},       {AUDIO_PID, 0}, {VPROGRAM_NUMBER, -1}};
    for (auto [p, index] : refused) {
        EXPECT_FALSE(model.setIndexedParameter(p, index, "1")) << p << "[" << index << "]";
    }
}

TEST_F(K62M26ModelTest, CancelAndClearTouchOnlyThePendingEntries) {
    // The reply is zeroed first, so only entry 0 carries a number. It gives cancel() a CURRENT
    // value to fall back on, which the PID entry below lacks.
    K62M26VProgramListMSG reply{};
    put16(reply.ProgramList[0].programNumber, 700);
    model.storeVProgramList(reply);
    model.setIndexedParameter(VPROGRAM_NUMBER, 0, "800");
    model.setIndexedParameter(PID_DESTINATION_IP, 3, "10.0.0.1");
    model.cancel();
    EXPECT_EQ("700", model.entry(VPROGRAM_NUMBER, 0, PENDING));
    // Never read back: the pending entry is no value any more.
    EXPECT_FALSE(model.getIndexedParameter(PID_DESTINATION_IP, 3, CURRENT).isSet());
    EXPECT_EQ("", model.entry(PID_DESTINATION_IP, 3, PENDING));

    // Clearing stages zeros in PENDING and marks the parameters dirty. What the receiver last
    // reported, 700 here, stays in CURRENT.
    model.clear(false);
    EXPECT_EQ("0", model.entry(VPROGRAM_NUMBER, 0, PENDING));
    EXPECT_EQ("0.0.0.0", model.entry(VPROGRAM_DESTINATION_IP, 5, PENDING));
    EXPECT_EQ("0.0.0.0", model.entry(PID_DESTINATION_IP, 15, PENDING));
    EXPECT_EQ("700", model.entry(VPROGRAM_NUMBER, 0, CURRENT));
    for (ReceiverParameter p : {SYMBOL_RATE, LBAND_FREQUENCY, LNB_POWER, FORWARD_ALL_FLAG, VPROGRAM_NUMBER}) {
        EXPECT_EQ("0", model.getParameter(p, PENDING).getM_value()) << p;
        EXPECT_TRUE(model.dirty(p)) << p;
    }
    // With false the address settings are left alone. Only clear(true) stages zeros for them too.
    EXPECT_FALSE(model.dirty(RECEIVER_IP));
    EXPECT_FALSE(model.dirty(SUBNET_MASK));
    model.clear(true);
    EXPECT_EQ("0", model.getParameter(RECEIVER_IP, PENDING).getM_value());
    EXPECT_TRUE(model.dirty(IGMP_ENABLE));
}

TEST_F(K62M26ModelTest, HasNoCamMenu) {
    EXPECT_FALSE(model.getCAMProductInfo());
    EXPECT_FALSE(model.getMMIMenu());
    EXPECT_FALSE(model.closeMMI());
    EXPECT_FALSE(model.getMMIMessage());
    EXPECT_FALSE(model.sendMMIMenuOption(1));
    EXPECT_FALSE(model.sendMMIListOption(1));
    EXPECT_FALSE(model.sendMMICancel());
    EXPECT_FALSE(model.sendMMIAnswer("1234"));
}

TEST_F(K62M26ModelTest, BroadcastPacketsAreTakenOnlyWhole) {
    // The sender's address is compared with RECEIVER_IP, so the model needs a current one before
    // any packet can match.
    model.setCurrent(RECEIVER_IP, "127.0.0.30");
    std::vector<unsigned char> buffer(1500, 0);
    std::copy(packet.begin(), packet.end(), buffer.begin());
    EXPECT_TRUE(model.checkStatusPacket("127.0.0.30", buffer.data(), 136));
    // The buffer is the same as in the accepted call. Only the stated length differs, so the
    // length alone decides.
    EXPECT_FALSE(model.checkStatusPacket("127.0.0.30", buffer.data(), 424));
    EXPECT_FALSE(model.checkStatusPacket("127.0.0.31", buffer.data(), 136));
    // While an address change is pending, packets from the new address count too.
    model.setParameter(RECEIVER_IP, "127.0.0.31");
    EXPECT_TRUE(model.checkStatusPacket("127.0.0.31", buffer.data(), 136));
    // Offset 39 is the last MAC byte, so 0x26 becomes 0x27 and the packet belongs to another
    // receiver even though address and length fit.
    buffer[39] ^= 1;
    EXPECT_FALSE(model.checkStatusPacket("127.0.0.30", buffer.data(), 136));
}

}  // namespace
