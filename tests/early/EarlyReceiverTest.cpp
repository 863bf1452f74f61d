// An early model against a simulated early receiver on the scripted network: the probe's
// status reply builds it, and nothing the library does afterwards is sent anywhere.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "SimulatedEarlyReceiver.h"
#include "discovery/ReceiverSearch.h"

namespace {

const SimMac MAC = {0x02, 0x47, 0x19, 0x00, 0x0C, 0xFE};

TEST(EarlyReceiver, TheProbeBuildsItAndNothingIsSentAfterwards) {
    ScriptedNetwork net;  // before the receiver, which goes first
    EarlySimConfig config;
    config.deviceCode = 51;
    config.mac = MAC;
    SimulatedEarlyReceiver sim(config);
    // The reply is longer than the 54 bytes of a bare status packet, and its filler is not zero,
    // so a value taken from the wrong place would not pass for an empty field.
    sim.update([](EarlySimState& s) {
        s.packetSize = 180;
        s.filler = 0xA5;  // bytes no early model reads
    });
    ASSERT_TRUE(sim.attach(net)) << sim.error();

    std::unique_ptr<Receiver> model(ReceiverSearch().getRemote(sim.address(), 500, 1, 0));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParameter(DEVICE_TYPE, CURRENT).asShort(), R_K41M04);
    EXPECT_EQ(model->getParameter(RECEIVER_MAC, CURRENT).getM_value(), "02-47-19-00-0c-fe");
    EXPECT_EQ(model->getParameter(RECEIVER_IP, CURRENT).getM_value(), sim.address());
    // Exactly one poll: the first was answered, so the search neither repeated it nor went on to
    // the discovery port.
    ASSERT_EQ(sim.received(SimulatedEarlyReceiver::STATUS_POLL_PORT).size(), 1u);
    EXPECT_TRUE(sim.received(SimulatedReceiver::DISCOVERY_PORT).empty()) << "the status probe was answered";

    // Two records are kept from here on. The simulator's is emptied and shows what reaches this
    // receiver; the network's runs on, so its count is noted and compared at the end to catch
    // anything sent to another address.
    sim.clearDatagrams();
    const size_t sentByTheProbe = net.sent().size();
    // What connect() reports here is not examined; connected() below is the result that counts.
    QUELO_ERRORS error = Q_ERROR_FAILED;
    model->connect(4000, error, false);
    EXPECT_TRUE(model->login("any password"));
    // No fresh status can be fetched, yet connected() holds two lines on, so it does not depend on
    // this call succeeding.
    EXPECT_FALSE(model->getStatus());
    EXPECT_FALSE(model->readCurrentSettings());
    EXPECT_TRUE(model->connected(4000)) << "it stands on the packet the probe found, asking nothing";
    // Leaves a change pending, so that apply() has something it could send and its failure is not
    // for want of work.
    model->setParameter(RECEIVER_IP, "127.0.0.99");
    EXPECT_FALSE(model->apply(ALL_PARAMETERS));
    EXPECT_FALSE(model->reset());
    char password[] = "new";
    unsigned char key[16] = {};
    EXPECT_FALSE(model->changePassword(password, key));
    model->disconnect();
    EXPECT_TRUE(sim.datagrams().empty());
    EXPECT_EQ(net.sent().size(), sentByTheProbe) << "something was sent elsewhere";
    // Checked after disconnect(), so a socket left open by the probe or by any call since would
    // show.
    EXPECT_EQ(net.openSockets(), 0u);
    EXPECT_EQ(sim.silentPorts().size(), 18u);
}

}  // namespace
