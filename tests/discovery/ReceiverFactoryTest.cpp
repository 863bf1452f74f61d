/*
 * Checks how a received packet becomes a Receiver object, and how a MAC is read from a packet
 * without building one. Status packets come from the simulated receivers and are then altered or
 * shortened; other packets are zero-filled buffers with a code or MAC put in place. Packets go to
 * ReceiverFactory::Create, whose last argument tells a status packet from a discovery reply, and
 * the result is judged by its parameters, its class or its absence. The MAC tests call the
 * factory's two static readers directly, where an empty string means that no acceptable MAC was
 * found.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "discovery/ReceiverFactory.h"

namespace {

const SimMac SIM_MAC = {0x02, 0x47, 0x19, 0x0A, 0x0B, 0x0C};
const char* const SIM_MAC_TEXT = "02-47-19-0a-0b-0c";
const char* const SENDER = "127.0.0.9";

// The simulator is neither started nor attached to a network; it only composes the packet, which
// outlives the temporary because it is returned by value.
std::vector<uint8_t> statusPacketOf(const KTabSimModel& model) {
    KTabSimConfig config;
    config.model = model;
    config.mac = SIM_MAC;
    if (model.family == KTabFamily::K62) {
        return SimulatedK62Receiver(config).statusPacketNow();
    }
    return SimulatedK41TabReceiver(config).statusPacketNow();
}

// Takes ownership of the raw pointer from Create, so each test frees its receivers on leaving.
// With status false the packet is read as a discovery reply.
std::unique_ptr<Receiver> create(const std::vector<uint8_t>& packet, int statusPort = 0, bool status = true) {
    return std::unique_ptr<Receiver>(ReceiverFactory::Create(packet.data(), packet.size(), SENDER, statusPort, status));
}

// Goes through the receiver's own enum text, so the result can be compared with the simulator's
// model names.
std::string modelName(Receiver& receiver) {
    return receiver.enumToString(DEVICE_TYPE, receiver.getParameter(DEVICE_TYPE, CURRENT).asShort());
}

// The factory builds every KTab model as the one its status packet names, and records where it
// was heard.
TEST(ReceiverFactory, BuildsTheModelOfEachKTabStatusPacket) {
    for (const KTabSimModel& model : KTabSimModel::all()) {
        SCOPED_TRACE(model.name);
        std::unique_ptr<Receiver> receiver = create(statusPacketOf(model), 8821);
        ASSERT_NE(nullptr, receiver);
        EXPECT_EQ(model.name, modelName(*receiver));
        EXPECT_EQ(SIM_MAC_TEXT, receiver->getParameter(RECEIVER_MAC, CURRENT).asString());
        EXPECT_EQ(SENDER, receiver->getParameter(RECEIVER_IP, CURRENT).asString());
        EXPECT_EQ("8821", receiver->getParameter(BROADCAST_STATUS_PORT, CURRENT).asString());
    }
}

TEST(ReceiverFactory, TellsK41M10FromK41M12ByTheHighNibbleOfByte33) {
    std::vector<uint8_t> packet = statusPacketOf(KTabSimModel::byName("K41M12"));
    // Both values end in nibble 3, so only the high one, 5 against 4, can decide the model.
    packet[33] = 0x53;
    std::unique_ptr<Receiver> k41m10 = create(packet);
    packet[33] = 0x43;
    std::unique_ptr<Receiver> k41m12 = create(packet);
    ASSERT_NE(nullptr, k41m10);
    ASSERT_NE(nullptr, k41m12);
    EXPECT_EQ("K41M10", modelName(*k41m10));
    EXPECT_EQ("K41M12", modelName(*k41m12));
}

TEST(ReceiverFactory, Code118MakesTheClassOfCode102) {
    std::vector<uint8_t> packet = statusPacketOf(KTabSimModel::byName("K41M13"));
    std::unique_ptr<Receiver> byOwnCode = create(packet);
    packet[32] = 118;
    std::unique_ptr<Receiver> byCode118 = create(packet);
    ASSERT_NE(nullptr, byOwnCode);
    ASSERT_NE(nullptr, byCode118);
    // typeid gives the dynamic type only for an expression of a polymorphic class, hence
    // references to the objects; applied to the pointers it would compare equal for whatever
    // models were built.
    const Receiver& own = *byOwnCode;
    const Receiver& other = *byCode118;
    EXPECT_EQ(typeid(own), typeid(other));
}

TEST(ReceiverFactory, UnknownDeviceCodesGiveNoObject) {
    std::vector<uint8_t> packet(1500, 0);
    for (int code : {0, 3, 53, 109, 123, 129, 145, 255}) {
        packet[32] = static_cast<uint8_t>(code);
        EXPECT_EQ(nullptr, create(packet)) << "status code " << code;
    }
    // Discovery codes take two bytes, high byte first: 0x0912 + 1 is 0x0913, stored as 0x09 in
    // byte 2 and 0x13 in byte 3.
    for (int code : {0x0000, 0x0003, 0x0013, 0x0912 + 1, 0xFFFF}) {
        packet[2] = static_cast<uint8_t>(code >> 8);
        packet[3] = static_cast<uint8_t>(code);
        EXPECT_EQ(nullptr, create(packet, 0, false)) << "discovery code " << code;
    }
}

TEST(ReceiverFactory, PacketsShorterThanTheModelReadsGiveNoObject) {
    EXPECT_EQ(nullptr, ReceiverFactory::Create(nullptr, 424, SENDER, 0, true));
    for (const char* name : {"K62", "K41M07"}) {
        std::vector<uint8_t> packet = statusPacketOf(KTabSimModel::byName(name));
        // 32 bytes end just before the device code at byte 32, and 33 just include it. The last
        // length shows that a packet one byte short is refused even though its code is known.
        for (size_t length : {size_t(0), size_t(32), size_t(33), size_t(40), packet.size() - 1}) {
            EXPECT_EQ(nullptr, ReceiverFactory::Create(packet.data(), length, SENDER, 0, true))
                << name << " cut to " << length;
        }
    }
    // A status model's code in a 40-byte discovery reply: the reply lacks what the model reads.
    std::vector<uint8_t> reply(40, 0);
    reply[3] = 112;
    EXPECT_EQ(nullptr, create(reply, 0, false));
}

// The caller must keep offset + 6 within size, as the copy is unchecked. Where MACs overlap, the
// later entry wins.
std::vector<uint8_t> withMacs(size_t size, std::initializer_list<std::pair<size_t, SimMac>> macs) {
    std::vector<uint8_t> packet(size, 0);
    for (const auto& at : macs) {
        std::copy(at.second.begin(), at.second.end(), packet.begin() + static_cast<long>(at.first));
    }
    return packet;
}

std::vector<uint8_t> cut(std::vector<uint8_t> packet, size_t length) {
    packet.resize(length);
    return packet;
}

// The last two digits of the first three MACs spell the decimal offset they are placed at, so a
// result tells which offset was read. FOREIGN differs in the first three bytes, which mark the
// maker.
const SimMac EARLY = {0x02, 0x47, 0x19, 0x00, 0x00, 0x48};
const SimMac KTAB = {0x02, 0x47, 0x19, 0x00, 0x00, 0x34};
const SimMac KROW = {0x02, 0x47, 0x19, 0x00, 0x00, 0x04};
const SimMac FOREIGN = {0x00, 0x1b, 0x21, 0x12, 0x34, 0x56};

struct StatusMacCase {
    const char* name;
    std::vector<uint8_t> packet;
    const char* mac;
};

// Offset 48 is tried before 34, and a foreign MAC there does not end the search. A MAC counts only
// if all six bytes arrived: one at 34 fits exactly in 40 bytes, while one at 48 needs 54 and is
// lost at 53.
TEST(ReceiverFactory, MACFromStatusTakesTheFirstMakersMacInOffsetOrder) {
    const std::vector<StatusMacCase> cases = {
        {"early and KTab offsets", withMacs(424, {{48, EARLY}, {34, KTAB}}), "02-47-19-00-00-48"},
        {"KTab offset only", withMacs(424, {{48, FOREIGN}, {34, KTAB}}), "02-47-19-00-00-34"},
        {"KRow offset only", withMacs(130, {{4, KROW}}), "02-47-19-00-00-04"},
        {"foreign everywhere", withMacs(424, {{48, FOREIGN}, {34, FOREIGN}, {4, FOREIGN}}), ""},
        {"KTab MAC, packet ends before byte 54", withMacs(40, {{34, KTAB}}), "02-47-19-00-00-34"},
        {"early MAC cut off", cut(withMacs(54, {{48, EARLY}}), 53), ""},
        {"empty", {}, ""},
    };
    for (const StatusMacCase& c : cases) {
        EXPECT_EQ(c.mac, ReceiverFactory::MACFromStatus(c.packet.data(), c.packet.size())) << c.name;
    }
}

TEST(ReceiverFactory, MACFromDiscoveryReadsBytes20To25OfAMakersReply) {
    std::vector<uint8_t> reply = withMacs(40, {{20, KTAB}});
    EXPECT_EQ("02-47-19-00-00-34", ReceiverFactory::MACFromDiscovery(reply.data(), reply.size()));
    // The MAC's last byte is at index 25, so at least 26 bytes are needed.
    EXPECT_EQ("", ReceiverFactory::MACFromDiscovery(reply.data(), 25));
    std::vector<uint8_t> foreign = withMacs(40, {{20, FOREIGN}});
    EXPECT_EQ("", ReceiverFactory::MACFromDiscovery(foreign.data(), foreign.size()));
    EXPECT_EQ("", ReceiverFactory::MACFromDiscovery(nullptr, 40));
}

}  // namespace
