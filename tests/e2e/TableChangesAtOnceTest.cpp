// Two runs that change one receiver's tables at once. Each reads the whole table, changes its
// copy and writes all of it back, so without the table lock the later write undid the earlier
// one while both runs said it was saved. The lock makes the second wait for the first; a wait
// that outlasts the slowest change ends in a line on standard error and sends nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "SimBytes.h"
#include "SimulatedK62Receiver.h"
#include "TableChangeLock.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/OwnLockFolder.h"

namespace {

const char* const PASSWORD = "secret";
const uint16_t TABLE_WRITE = 2;
const uint16_t MPE_BIT = 0x2000;
const std::string SAVED = "PID list saved successfully.\n";
// Longer than a run needs to start, log in and read, well within the four tries of one write.
const int HOLD_MS = 2500;

class TableChangesAtOnce : public ::testing::Test {
protected:
    TableChangesAtOnce() {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M20");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
    }

    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    // The MPE PIDs the receiver keeps, ascending.
    std::vector<uint16_t> keptPIDs() const {
        std::vector<uint16_t> pids;
        for (const SimPIDRoute& route : sim->tables().pidRoutes) {
            if ((route.pidWord & MPE_BIT) != 0 && (route.pidWord & 0x1FFF) != 0x1FFF) {
                pids.push_back(route.pidWord & 0x1FFF);
            }
        }
        std::sort(pids.begin(), pids.end());
        return pids;
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

using TableChangesAtOnceNet = TableChangesAtOnce;
using TableChangesAtOnceInProcess = InProcess<TableChangesAtOnce>;

// The receiver keeps the first write of the PID list back until the other run has written too,
// so that without the lock both runs read the list before either write changes it, every time.
TEST_F(TableChangesAtOnceNet, TwoRunsAddingAPIDAtOnceBothKeepTheirsOrOneSaysItFailed) {
    ASSERT_TRUE(transport.start(*sim)) << sim->error();
    auto write = [](const std::vector<uint8_t>& request) {
        return request.size() >= 2 && simbytes::get16(request, 0) == TABLE_WRITE;
    };
    sim->holdRequests(ktabport::PID, write, 2, HOLD_MS);
    const std::vector<std::string> pids = {"4321", "4322"};
    TaviResult results[2];
    std::thread first([&] { results[0] = run({"-add", pids[0]}); });
    std::thread second([&] { results[1] = run({"-add", pids[1]}); });
    first.join();
    second.join();

    std::vector<uint16_t> claimed;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(pids[i]);
        ASSERT_FALSE(results[i].timedOut);
        if (results[i].status == 0) {
            EXPECT_EQ(results[i].out, SAVED + END_OF_RUN);
            EXPECT_EQ(results[i].err, "");
            claimed.push_back(static_cast<uint16_t>(std::stoi(pids[i])));
        } else {
            EXPECT_EQ(results[i].out.find(SAVED), std::string::npos) << results[i].out;
            EXPECT_NE(results[i].err.find("tavi: "), std::string::npos) << results[i].err;
        }
    }
    EXPECT_EQ(keptPIDs(), claimed);
}

// The test holds the receiver's lock as another run would: the change waits the whole bound on
// the virtual clock, says so and sends no table; once the lock is free the same change goes
// through and leaves the lock free again.
TEST_F(TableChangesAtOnceInProcess, AChangeThatFindsTheLockHeldPastItsWaitSendsNothing) {
    ASSERT_TRUE(transport.start(*sim)) << sim->error();
    ownLockFolder();
    // The login alone, as the refused run will make it.
    run({});
    const long long login = transport.lastRunMicros();
    const std::vector<uint16_t> loginPorts = portsReceived(*sim);

    auto held = std::make_unique<TableChangeLock>();
    ASSERT_TRUE(held->takeFor(sim->address()));
    sim->clearDatagrams();
    TaviResult refused = run({"-add", "4321"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, END_OF_RUN);
    EXPECT_EQ(refused.err, "tavi: another tavi run is still changing the tables of " + sim->address() +
                               " after 104 s; nothing was sent.\n");
    EXPECT_EQ(transport.lastRunMicros(), login + TableChangeLock::WAIT_MICROS);
    EXPECT_EQ(portsReceived(*sim), loginPorts);
    EXPECT_EQ(keptPIDs(), std::vector<uint16_t>());

    held.reset();
    TaviResult added = run({"-add", "4321"});
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.out, SAVED + END_OF_RUN);
    EXPECT_EQ(keptPIDs(), std::vector<uint16_t>{4321});
    const long long before = transport.scriptedNetwork().nowMicros();
    EXPECT_TRUE(TableChangeLock().takeFor(sim->address()));
    EXPECT_EQ(transport.scriptedNetwork().nowMicros(), before);
}

}  // namespace
