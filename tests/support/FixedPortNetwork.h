#ifndef FIXEDPORTNETWORK_H
#define FIXEDPORTNETWORK_H

// The firmware download binds its fixed local port 6482 on every local address without address
// reuse, and the simulated table-protocol receivers of the tests running beside it hold that
// port (their PAT port) on their own addresses: a test that downloads over the real network
// needs the port to itself. Only the test runner (scripts/netns-run) can promise that: inside
// its namespace (TAVI_NETNS=1) such a test moves into a network of its own, and on the
// machine's own loopback (TAVI_NETNS=0) the tests run one at a time. Anywhere else, ctest run
// by hand (also in a namespace made by hand), the test skips and says why.

#include <cstdlib>
#include <string>

const char* const FIXED_PORT_SKIP =
    "the firmware download needs its fixed local port to itself, which only scripts/netns-run keeps free";

inline bool runnerKeepsFixedPortsFree() {
    const char* flag = getenv("TAVI_NETNS");
    return flag != nullptr && (std::string(flag) == "1" || std::string(flag) == "0");
}

#endif
