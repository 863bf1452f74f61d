// Table commands against a receiver that stops answering after the login: the command's link
// check finds it silent, so nothing is written, and the run ends with status 1 after that one
// unanswered round.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimBytes.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"

namespace {

const char* const PASSWORD = "secret";
const uint16_t TABLE_WRITE = 2;

class SilentTablesInProcess : public ::testing::Test {
protected:
    SilentTablesInProcess() { transport.useScriptedNetwork(); }

    TaviResult run(const SimulatedReceiver& sim, const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim.address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    // The receiver answers the first replies datagrams on port, then nothing.
    static void silentAfter(SimulatedReceiver& sim, size_t replies, uint16_t port = SimFaultWindow::ANY_PORT) {
        SimFaultWindow silent;
        silent.port = port;
        silent.from = static_cast<int>(replies) + 1;
        silent.faults.silent = true;
        sim.addFaultWindow(silent);
    }

    static size_t messagesOn(const SimulatedReceiver& sim, uint16_t port, uint16_t firstWord) {
        size_t count = 0;
        for (const SimDatagram& d : sim.received(port)) {
            count += d.bytes.size() >= 2 && simbytes::get16(d.bytes, 0) == firstWord;
        }
        return count;
    }

    OneShotTransport transport;
};

TEST_F(SilentTablesInProcess, AK62GetsNoTableMessage) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M20");
    config.password = PASSWORD;
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(transport.start(sim)) << sim.error();
    // The replies of a login and a switch that needs no receiver.
    run(sim, {"-fwdall", "on", "239.1.1.1"});
    size_t loginReplies = 0;
    for (const SimDatagram& d : sim.datagrams()) {
        loginReplies += d.direction == SimDirection::SENT ? 1 : 0;
    }
    sim.clearDatagrams();
    silentAfter(sim, loginReplies);

    TaviResult result = run(sim, {"-addvid", "239.1.1.1", "5000", "7", "C", "100", "101", "102", "103", "104"});
    EXPECT_EQ(result.out, NOT_RESPONDING + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(messagesOn(sim, ktabport::PID, TABLE_WRITE), 0u);
    EXPECT_EQ(messagesOn(sim, ktabport::PAT, TABLE_WRITE), 0u);
    // One link test of four tries, whatever the set-up would have called: an unanswered link
    // test is neither repeated nor followed by a refresh.
    EXPECT_EQ(sim.received(ktabport::STATUS_POLL).size() - sim.sent(ktabport::STATUS_POLL).size(), ROUND);
}

struct SilentK83Case {
    const char* model;
    // Replies on the command port before a command's own: two polls and the network, RF,
    // remapping and list reads, and on the program models one SDT section.
    size_t loginReplies;
    std::vector<std::string> switches;
    std::string out;
};

TEST_F(SilentTablesInProcess, AK83GetsNoListMessage) {
    const SilentK83Case cases[] = {
        {"K83M35", 6, {"-add", "100"}, NOT_RESPONDING + END_OF_RUN},
        {"K83M41", 7, {"-adddprog", "8"}, END_OF_RUN + NOT_RESPONDING},
    };
    for (const SilentK83Case& c : cases) {
        SCOPED_TRACE(c.model);
        K83SimConfig config;
        config.model = c.model;
        config.password = PASSWORD;
        SimulatedK83Receiver sim(config);
        ASSERT_TRUE(transport.start(sim)) << sim.error();
        silentAfter(sim, c.loginReplies, sim.commandPort());
        TaviResult result = run(sim, c.switches);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(messagesOn(sim, sim.commandPort(), k83op::VPROGRAM_LIST), 0u);
        EXPECT_EQ(sim.snapshot().forwarding.written, 0);
    }
}

}  // namespace
