/*
 * Reserves loopback addresses by binding a UDP socket to each one's claim port, so the kernel
 * decides between rivals and frees a claim when its socket closes or the process ends. The scans
 * go through claim(): upwards for an address to hold, downwards for a spare one. Claims kept for
 * later wait in a process-wide list behind a mutex until takeReserved() moves ownership to the
 * caller.
 */
#include "LoopbackAddressClaim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

LoopbackAddressClaim::~LoopbackAddressClaim() { release(); }

bool LoopbackAddressClaim::claim(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || (ntohl(parsed.s_addr) >> 24) != 127) {
        return false;
    }
    int claimFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (claimFd < 0) {
        return false;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr = parsed;
    where.sin_port = htons(CLAIM_PORT);
    if (bind(claimFd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        close(claimFd);
        return false;
    }
    // The old claim goes only once the new bind has succeeded, so a failed call leaves it held.
    release();
    fd = claimFd;
    held = address;
    return true;
}

namespace {
const int FIRST_HOST = 2;
const int LAST_HOST = 254;
}  // namespace

std::string LoopbackAddressClaim::claimFirstFree() {
    release();
    for (int n = FIRST_HOST; n <= LAST_HOST; ++n) {
        std::string candidate = "127.0.0." + std::to_string(n);
        if (claim(candidate)) {
            return candidate;
        }
    }
    return "";
}

std::string LoopbackAddressClaim::spareAddress() {
    for (int n = LAST_HOST; n >= FIRST_HOST; --n) {
        // The probe's destructor closes its socket before the caller sees the address, so another
        // process may take it straight after.
        LoopbackAddressClaim probe;
        std::string candidate = "127.0.0." + std::to_string(n);
        if (probe.claim(candidate)) {
            return candidate;
        }
    }
    return "";
}

namespace {

std::mutex reservedMutex;
std::vector<std::unique_ptr<LoopbackAddressClaim>> reserved;

}  // namespace

std::string LoopbackAddressClaim::reserveSpare() {
    auto held = std::make_unique<LoopbackAddressClaim>();
    for (int n = LAST_HOST; n >= FIRST_HOST && held->address().empty(); --n) {
        held->claim("127.0.0." + std::to_string(n));
    }
    std::string address = held->address();
    if (!address.empty()) {
        std::lock_guard<std::mutex> lock(reservedMutex);
        reserved.push_back(std::move(held));
    }
    return address;
}

void LoopbackAddressClaim::keepReserved(std::unique_ptr<LoopbackAddressClaim> claim) {
    if (claim && !claim->address().empty()) {
        std::lock_guard<std::mutex> lock(reservedMutex);
        reserved.push_back(std::move(claim));
    }
}

std::unique_ptr<LoopbackAddressClaim> LoopbackAddressClaim::takeReserved(const std::string& address) {
    std::lock_guard<std::mutex> lock(reservedMutex);
    auto found = std::find_if(reserved.begin(), reserved.end(),
                              [&](const std::unique_ptr<LoopbackAddressClaim>& c) { return c->address() == address; });
    if (found == reserved.end()) {
        return nullptr;
    }
    // Moved out first, so that erasing the slot destroys an empty pointer and the claim's socket
    // stays open.
    std::unique_ptr<LoopbackAddressClaim> taken = std::move(*found);
    reserved.erase(found);
    return taken;
}

void LoopbackAddressClaim::release() {
    if (fd >= 0) {
        close(fd);
    }
    fd = -1;
    held.clear();
}
