#ifndef TESTS_E2E_PRIVATENETWORK_H
#define TESTS_E2E_PRIVATENETWORK_H

// Moves the test process into a network namespace of its own, holding only loopback with a
// broadcast route, so that its discovery broadcasts and status broadcasts meet nobody else's
// (the suite runs its tests in parallel inside one shared namespace). Threads and children
// started afterwards inherit it. Only for tests that already run inside the test namespace.

#include <sched.h>

#include <cstdlib>
#include <string>

inline bool insideTestNamespace() {
    const char* flag = getenv("TAVI_NETNS");
    return flag != nullptr && std::string(flag) == "1";
}

// False (and the process stays where it was) when the namespace cannot be made.
inline bool enterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        return false;
    }
    return system("ip link set lo up && "
                  "ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 scope link") == 0;
}

#endif
