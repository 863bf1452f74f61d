/*
 * Reads which runner started a test from TAVI_NETNS and gives a test a network namespace of its
 * own. enterPrivateNetwork takes three steps in a fixed order: it leaves the shared namespace,
 * raises loopback, then adds the broadcast route over it. The first step that fails stops the rest
 * and describes itself in error.
 */
#include "support/TestNamespace.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// "1" or "0" from scripts/netns-run, empty when it did not start this test.
std::string runnerFlag() {
    const char* flag = getenv("TAVI_NETNS");
    return flag != nullptr ? flag : "";
}

bool loopbackUp(std::string& error) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot create a socket: ") + strerror(errno);
        return false;
    }
    ifreq request{};
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    // Flags are read first and written back with two bits added, so the others survive; a failed
    // read skips the write and keeps its errno.
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!up) {
        error = std::string("cannot bring loopback up: ") + strerror(errno);
    }
    // Closed only after the message is built, since close may change errno.
    close(fd);
    return up;
}

}  // namespace

bool TestNamespace::inside() {
    return runnerFlag() == "1";
}

bool TestNamespace::runnerKeepsFixedPortsFree() {
    const std::string flag = runnerFlag();
    return flag == "1" || flag == "0";
}

bool TestNamespace::enterPrivateNetwork(std::string& error) {
    if (unshare(CLONE_NEWNET) != 0) {
        error = std::string("cannot make a network namespace: ") + strerror(errno);
        return false;
    }
    if (!loopbackUp(error)) {
        return false;
    }
    // The kernel refuses a route over a device that is down, so loopback comes first.
    if (system("ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 scope link") != 0) {
        error = "cannot add the broadcast route";
        return false;
    }
    return true;
}
