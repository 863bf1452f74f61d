#ifndef TESTS_SUPPORT_TESTNAMESPACE_H
#define TESTS_SUPPORT_TESTNAMESPACE_H

// What the test runner (scripts/netns-run) promises a network test, as TAVI_NETNS tells it:
// 1 inside its private namespace, 0 on the machine's own loopback. ctest run by hand, also in a
// namespace made by hand, promises nothing.

#include <string>

class TestNamespace {
public:
    static constexpr const char* BROADCAST_SKIP = "broadcasts run only inside the test network namespace";
    static constexpr const char* FIXED_PORT_SKIP =
        "the firmware download needs its fixed local port to itself, which only scripts/netns-run keeps free";

    // Broadcasts are safe only here: nothing sent can leave the machine.
    static bool inside();

    // The firmware download binds its fixed local port 6482 on every local address without
    // address reuse, and the simulated table-protocol receivers running beside it hold that port
    // (their PAT port) on their own addresses, so a download over the real network needs the
    // port to itself. Inside the namespace such a test enters a private network of its own; on
    // the machine's loopback the runner runs the tests one at a time.
    static bool runnerKeepsFixedPortsFree();

    // Moves the calling process (its calling thread and everything it starts afterwards) into a
    // network of its own that holds only loopback, with the runner's broadcast route: ctest runs
    // tests in parallel in one namespace, where a broadcast or a fixed port of one test would
    // meet every other. Needs the privilege that made the runner's namespace; call it before
    // any thread or socket of the test exists. False, with a message in error, when the
    // network could not be made or set up.
    static bool enterPrivateNetwork(std::string& error);
};

#endif
