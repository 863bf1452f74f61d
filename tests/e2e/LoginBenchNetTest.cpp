// Measured on demand by scripts/bench-login (which sets TAVI_BENCH_RUNS and TAVI_BENCH_FLOOR);
// skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK62Receiver.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

// Times whole program runs that log in to one simulated receiver, and sets the built tavi beside
// an optional floor client. The record the receiver keeps of tavi's first run becomes the script
// handed to the floor client, so both can be compared over the same exchange. Times pile up per
// program in a Runs, while its datagram counts are overwritten by each run and describe the latest
// one.
struct Runs {
    std::vector<double> millis;
    size_t received = 0;  // datagrams to the receiver in one run
    size_t sent = 0;      // and back

    // Sorts a copy, so the times stay in run order. With an even count it takes the upper middle
    // one: 10, 12, 15, 20 gives index 2, so 15. At least one time must be present.
    double median() const {
        std::vector<double> sorted = millis;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double fastest() const { return *std::min_element(millis.begin(), millis.end()); }
    double slowest() const { return *std::max_element(millis.begin(), millis.end()); }
};

// The receiver's side of one run, as the floor client's script: each request with its port
// and whether it was answered (its answer follows it in the record).
std::string floorScript(const std::vector<SimDatagram>& record) {
    std::string script;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i].direction != SimDirection::RECEIVED) {
            continue;
        }
        // Only the very next datagram counts as the answer, and it must go back between the same
        // two ports. A request followed directly by another request is therefore marked 0.
        const bool answered = i + 1 < record.size() && record[i + 1].direction == SimDirection::SENT &&
                              record[i + 1].localPort == record[i].localPort &&
                              record[i + 1].peerPort == record[i].peerPort;
        script += std::to_string(record[i].localPort) + (answered ? " 1 " : " 0 ");
        for (uint8_t byte : record[i].bytes) {
            // Room for two digits and the terminating null.
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", byte);
            script += hex;
        }
        script += "\n";
    }
    return script;
}

// Times one run and counts the datagrams the receiver saw; false when the run failed.
bool timeRun(SimulatedReceiver& sim, Runs& runs, const std::string& program, const std::vector<std::string>& words,
             std::string& failure) {
    // Without this the counts below would include earlier runs.
    sim.clearDatagrams();
    auto start = std::chrono::steady_clock::now();
    TaviResult run = runProgram(program, words);
    // The time is stored even when the run fails, so callers must stop on false before using the
    // figures.
    runs.millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    runs.received = portsReceived(sim).size();
    runs.sent = sim.datagrams().size() - runs.received;
    failure = run.out + run.err;
    return run.status == 0;
}

TEST(LoginBenchNet, MedianOneShotLoginWithShdev) {
    const char* runsText = getenv("TAVI_BENCH_RUNS");
    // Text that is not a number gives 0 and so skips, as an unset variable does.
    int count = runsText != nullptr ? atoi(runsText) : 0;
    if (count <= 0) {
        GTEST_SKIP() << "set TAVI_BENCH_RUNS (scripts/bench-login) to measure";
    }
    KTabSimConfig config;
    config.model = KTabSimModel::byName(getenv("TAVI_BENCH_MODEL") != nullptr ? getenv("TAVI_BENCH_MODEL") : "K62");
    config.password = "secret";
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    ASSERT_TRUE(factoryBuilds(sim)) << config.model.name;
    const std::vector<std::string> taviWords = {"tavi", "-ip", sim.address(), "-pw", "secret", "-shdev"};
    const char* floorClient = getenv("TAVI_BENCH_FLOOR");

    Runs tavi;
    Runs floor;
    std::string failure;
    // This run is also the first tavi sample, which is why the loop below starts at 1.
    ASSERT_TRUE(timeRun(sim, tavi, TAVI_BINARY, taviWords, failure)) << failure;
    ScratchFolder scratch("bench-floor");
    std::string scriptPath;
    if (floorClient != nullptr) {
        // Must come before the next timeRun, which clears the record.
        scriptPath = scratch.fileHolding("script", floorScript(sim.datagrams()));
        ASSERT_NE(scriptPath, "");
    }
    // Alternating, so that a change in the machine's load weighs on both alike.
    for (int i = 1; i < count; ++i) {
        ASSERT_TRUE(timeRun(sim, tavi, TAVI_BINARY, taviWords, failure)) << failure;
        if (floorClient != nullptr) {
            // The floor client gets one sample fewer: a count of 5 gives 5 tavi times and 4 floor
            // times.
            ASSERT_TRUE(timeRun(sim, floor, floorClient, {"floor_client", sim.address(), scriptPath}, failure))
                << failure;
        }
    }
    printf("bench-login: model %s, %d runs, tavi median %.1f ms (min %.1f, max %.1f), datagrams per run: %zu to the "
           "receiver, %zu back\n",
           config.model.name.c_str(), count, tavi.median(), tavi.fastest(), tavi.slowest(), tavi.received,
           tavi.sent);
    // With a count of 1 the loop never runs, and the floor has no times to take a median of.
    if (floorClient != nullptr && !floor.millis.empty()) {
        printf("bench-login: floor (minimal C client, same round trips) median %.1f ms (min %.1f, max %.1f), "
               "datagrams per run: %zu to the receiver, %zu back\n",
               floor.median(), floor.fastest(), floor.slowest(), floor.received, floor.sent);
        printf("bench-login: ratio tavi/floor %.2f\n", tavi.median() / floor.median());
        // The ratio compares like with like only if both programs exchanged equally many
        // datagrams.
        EXPECT_EQ(tavi.received, floor.received);
        EXPECT_EQ(tavi.sent, floor.sent);
    }
}

}  // namespace
