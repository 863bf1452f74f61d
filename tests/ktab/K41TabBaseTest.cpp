// What the K41Tab family does differently, against the simulated K41Tab receiver on the
// scripted network: its poll
// takes only 426-byte replies, its IP-remap table travels on UDP 39318, its network message
// follows the receiver to a new address, and the K41M13 also speaks with device code 118.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KTabModelCatalog.h"
#include "SimulatedK41TabReceiver.h"
#include "support/FaultMatrix.h"
#include "support/OnScriptedNetwork.h"

namespace {

using namespace faultmatrix;
using Bytes = std::vector<uint8_t>;

const SimMac MAC = {0x02, 0x47, 0x19, 0x41, 0x42, 0x43};
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
const int SHORT_POLL_MS = 300;

class K41Tab : public OnScriptedNetwork<> {
protected:
    // An ASSERT inside this helper only leaves the helper, so each test wraps the call in
    // ASSERT_NO_FATAL_FAILURE; without it the test would run on with a null model or a link that
    // never opened. A deviceCode of 0 keeps the code of the named model, and another value
    // replaces it before the simulator is built, so the simulator's own packets carry it.
    void startLoggedIn(const std::string& name, int deviceCode = 0) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(name);
        if (deviceCode != 0) {
            config.model.deviceCode = static_cast<uint8_t>(deviceCode);
        }
        config.password = PASSWORD;
        config.mac = MAC;
        sim = std::make_unique<SimulatedK41TabReceiver>(config);
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        // The model is built from the simulator's present packet, so the simulator must be
        // attached and configured first. The factory gets a bare pointer without a length, hence
        // the buffer is brought to the full STATUS_PACKET_SIZE, with zeros in whatever the resize
        // adds.
        Bytes packet = sim->statusPacketNow();
        packet.resize(STATUS_PACKET_SIZE);
        model = modelRow(name).make(packet.data(), sim->address(), true);
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(receiver().connect(LINK_TIMEOUT_MS, error, false));
        ASSERT_TRUE(receiver().login(PASSWORD));
        ASSERT_TRUE(receiver().readCurrentSettings());
        // Connecting, logging in and reading back all send datagrams. Dropping them here lets a
        // test compare received() with exact counts of its own traffic.
        sim->clearDatagrams();
    }

    KTabBase& receiver() { return model->receiver(); }
    std::string current(ReceiverParameter p) { return receiver().getParameter(p, CURRENT).getM_value(); }
    Bytes statusBuffer() {
        unsigned char packet[STATUS_PACKET_SIZE];
        EXPECT_TRUE(model->pollInto(packet, SHORT_POLL_MS));
        return Bytes(packet, packet + STATUS_PACKET_SIZE);
    }

    // Members are destroyed in reverse order, so the model goes first and its receiver never
    // outlives the simulator it talks to.
    std::unique_ptr<SimulatedK41TabReceiver> sim;
    std::unique_ptr<OpenedModel> model;
};

TEST_F(K41Tab, PollTakesOnlyTheFamilysPacketSize) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn("K41M12"));
    ASSERT_TRUE(receiver().getStatus());
    EXPECT_EQ(model->statusLength(), 426u);

    struct Fault {
        const char* name;
        SimFaults faults;
    };
    // Cutting two bytes from the family's 426 gives 424, and adding one gives 427, so the length
    // check is tried from both sides.
    SimFaults k62Sized;
    k62Sized.truncateBy = 2;
    SimFaults longer;
    longer.extendBy = 1;
    // The receiver now reports 77 while the model still holds the 0 of its last good poll. If a
    // wrongly sized packet were taken, DATA_SYNC_LOSS would show it below.
    sim->update([](K41TabState& state) { state.status.syncLoss = 77; });
    for (const Fault& fault : {Fault{"424 bytes", k62Sized}, Fault{"427 bytes", longer}}) {
        sim->clearDatagrams();
        sim->setFaults(ktabport::STATUS_POLL, fault.faults);
        unsigned char packet[STATUS_PACKET_SIZE];
        const Outcome poll = timed([&] { return model->pollInto(packet, SHORT_POLL_MS); });
        EXPECT_FALSE(poll.succeeded) << fault.name;
        // Waiting out even one try would add up to SHORT_POLL_MS to this time. The poll still
        // makes all its tries, which the four requests counted next confirm.
        EXPECT_EQ(poll.tookMs, 0) << fault.name << ": a packet of another size ends its try at once";
        EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), 4u) << fault.name;
    }
    receiver().updateStatus();
    EXPECT_EQ(model->statusLength(), 426u) << "the last whole packet stays";
    EXPECT_EQ(current(DATA_SYNC_LOSS), "0");

    // The same 77 arrives once the faults are gone, which shows that the earlier 0 came from
    // refusing the packets and not from a change that never reached the simulator.
    sim->clearFaults();
    ASSERT_TRUE(receiver().getStatus());
    receiver().updateStatus();
    EXPECT_EQ(current(DATA_SYNC_LOSS), "77");
}

TEST_F(K41Tab, IPRemapTableTravelsOnThePSIPort) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn("K41M16"));
    sim->updateTables(
        [](KTabState& state) { state.remapRules[1] = {2, 5, {10, 1, 1, 1}, {10, 2, 2, 2}, {255, 0, 0, 0}}; });
    ASSERT_TRUE(receiver().readCurrentSettings());
    std::vector<SimDatagram> reads = sim->received(ktabport::IP_REMAP_K41TAB);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes.size(), 282u);
    EXPECT_EQ(receiver().getIndexedParameter(NEW_IP, 1, CURRENT).getM_value(), "10.2.2.2");

    sim->clearDatagrams();
    // The enable flag and two fields of rule 3 are set separately but must leave in one accepted
    // datagram, as apply() sends the table once and not once per changed field.
    ASSERT_TRUE(receiver().setParameter(IP_REMAP_ENABLE, "1"));
    ASSERT_TRUE(receiver().setIndexedParameter(ORIGINAL_IP, 3, "224.1.1.1"));
    ASSERT_TRUE(receiver().setIndexedParameter(IP_REMAP_ACTION, 3, "3"));
    ASSERT_TRUE(receiver().apply(ALL_PARAMETERS));
    std::vector<SimDatagram> writes = sim->received(ktabport::IP_REMAP_K41TAB);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].verdict, SimVerdict::ACCEPTED);
    KTabState state = sim->tables();
    EXPECT_EQ(state.ipRemapEnable, 1);
    EXPECT_EQ(state.remapRules[3].originalIp, (SimAddress{224, 1, 1, 1}));
    EXPECT_EQ(state.remapRules[3].action, 3);
}

TEST_F(K41Tab, NetworkChangeFollowsTheReceiverToItsNewAddress) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn("K41M07"));
    const std::string moved = net.freeAddress();
    ASSERT_FALSE(moved.empty());

    ASSERT_TRUE(receiver().setParameter(RECEIVER_IP, moved));
    ASSERT_TRUE(receiver().setParameter(SUBNET_MASK, "255.0.0.0"));
    ASSERT_TRUE(receiver().setParameter(DEFAULT_GATEWAY_IP, "127.0.0.1"));
    ASSERT_TRUE(receiver().setParameter(UNICAST_STATUS_IP, "0.0.0.0"));
    ASSERT_TRUE(receiver().setParameter(IGMP_ENABLE, "1"));
    ASSERT_TRUE(receiver().apply(ALL_PARAMETERS));
    // The simulator's address shows that the message was carried out, the current values that the
    // model took the change over, and the connected() call that the link itself was pointed at the
    // new address. A link still on the old address would pass the first check alone.
    EXPECT_EQ(sim->address(), moved);
    EXPECT_EQ(current(RECEIVER_IP), moved);
    EXPECT_EQ(current(IGMP_ENABLE), "1");
    EXPECT_TRUE(receiver().connected(2000)) << "the link now reaches the new address";
}

// The factory builds a K41M13 for device code 118 too; the object must then recognise the
// receiver's packets.
TEST_F(K41Tab, K41M13WithTheSecondDeviceCodeIsPolledAndDecoded) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn("K41M13", 118));
    sim->update([](K41TabState& state) { state.status.syncLoss = 55; });
    // The type is still 13 although the packets carry 118, so code that picks a model by
    // DEVICE_TYPE sees one K41M13 whichever code the receiver uses.
    EXPECT_EQ(current(DEVICE_TYPE), "13");
    ASSERT_TRUE(receiver().getStatus());
    receiver().updateStatus();
    EXPECT_EQ(current(DATA_SYNC_LOSS), "55");
    EXPECT_TRUE(receiver().connected(2000));
}

TEST_F(K41Tab, ClearLeavesTheNetworkAndAppliesEveryOtherGroup) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn("K41M13"));
    receiver().clear(false);
    // The pending symbol rate is zeroed while the pending address is not, so the following apply()
    // has no network change to send and the link keeps its receiver.
    EXPECT_EQ(receiver().getParameter(SYMBOL_RATE, PENDING).getM_value(), "0");
    EXPECT_NE(receiver().getParameter(RECEIVER_IP, PENDING).getM_value(), "0");
    ASSERT_TRUE(receiver().apply(ALL_PARAMETERS));
    for (uint16_t port : {ktabport::PID, ktabport::PAT, ktabport::CA_PROGRAM, ktabport::RF, ktabport::CAM_WATCHDOG}) {
        EXPECT_EQ(sim->received(port).size(), 1u) << port;
    }
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    // A cleared RF group is not all zeros on the wire: the viterbi field goes out as 8 while the
    // LNB field goes out as 0.
    EXPECT_EQ(sim->tables().rf.viterbiRate, 8);
    EXPECT_EQ(sim->tables().rf.lnbConfig, 0);
}

}  // namespace
