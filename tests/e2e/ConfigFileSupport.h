#ifndef TESTS_E2E_CONFIGFILESUPPORT_H
#define TESTS_E2E_CONFIGFILESUPPORT_H

// What the configuration-file tests of every family share: the load command's two texts, and the
// file helpers and ScratchFolder (a private folder for the files a run writes) their fixtures
// build on.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/OneShotFailures.h"
#include "support/ScratchFolder.h"

namespace configfile {

// The password of the simulated receivers that the shared fixtures start.
const char SIM_PASSWORD[] = "secret";
const std::string LOADED = "\nConfiguration loaded.\n";
const std::string LOAD_FAILED = "\nError loading configuration from file.\n";

using ::readFile;
using ::writeFile;

inline std::string savedText(const std::string& path) {
    return "\nConfiguration saved to " + path + ".\n";
}

// The eight PIDs of a K83 video-program entry: those given, then the null PID.
inline std::array<uint16_t, 8> pidsOf(std::initializer_list<uint16_t> used) {
    std::array<uint16_t, 8> pids;
    pids.fill(8191);
    std::copy(used.begin(), used.end(), pids.begin());
    return pids;
}

}  // namespace configfile

#endif
