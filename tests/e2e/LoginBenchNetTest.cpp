// Measured on demand by scripts/bench-login (which sets TAVI_BENCH_RUNS); skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK62Receiver.h"
#include "TaviRun.h"

namespace {

TEST(LoginBenchNet, MedianOneShotLoginWithShdev) {
    const char* runsText = getenv("TAVI_BENCH_RUNS");
    int runs = runsText != nullptr ? atoi(runsText) : 0;
    if (runs <= 0) {
        GTEST_SKIP() << "set TAVI_BENCH_RUNS (scripts/bench-login) to measure";
    }
    KTabSimConfig config;
    config.model = KTabSimModel::byName(getenv("TAVI_BENCH_MODEL") != nullptr ? getenv("TAVI_BENCH_MODEL") : "K62");
    config.password = "secret";
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    if (!factoryBuilds(sim)) {
        GTEST_SKIP() << config.model.name << " not in the factory's table yet";
    }

    std::vector<double> millis;
    size_t received = 0;
    size_t sent = 0;
    for (int i = 0; i < runs; ++i) {
        sim.clearDatagrams();
        auto start = std::chrono::steady_clock::now();
        TaviResult run = runTavi({"-ip", sim.address(), "-pw", "secret", "-shdev"});
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ASSERT_EQ(0, run.status) << run.out;
        received = portsReceived(sim).size();
        sent = sim.datagrams().size() - received;
    }
    std::sort(millis.begin(), millis.end());
    printf("bench-login: model %s, %d runs, median %.1f ms (min %.1f, max %.1f), datagrams per run: %zu to the "
           "receiver, %zu back\n",
           config.model.name.c_str(), runs, millis[millis.size() / 2], millis.front(), millis.back(), received, sent);
}

}  // namespace
