#ifndef TESTS_E2E_E2ESUPPORT_H
#define TESTS_E2E_E2ESUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatedReceiver.h"
#include "support/FactoryBuilds.h"
#include "support/MacText.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

// The receiver's ports that took a datagram, in the order they came.
inline std::vector<uint16_t> portsReceived(const SimulatedReceiver& sim) {
    std::vector<uint16_t> ports;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction == SimDirection::RECEIVED) {
            ports.push_back(d.localPort);
        }
    }
    return ports;
}

// Whether a one-shot run got past its login. A case that runs tavi again and again asserts it
// after a run, so that a login that never succeeds costs the case one login's tries, not one
// per run.
inline ::testing::AssertionResult loggedIn(const TaviResult& result) {
    if (result.timedOut || result.out.find("\nLogin unsuccessful.\n") != std::string::npos) {
        return ::testing::AssertionFailure() << "the run did not log in:\n" << result.out << result.err;
    }
    return ::testing::AssertionSuccess();
}

// The comma-separated fields of one CSV line (a trailing comma ends the last field).
inline std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

inline bool xmllintInstalled() {
    return access("/usr/bin/xmllint", X_OK) == 0;
}

// Whether xmllint finds the text a well-formed document.
inline bool xmllintAccepts(const std::string& xml) {
    ScratchFolder scratch("e2e-xml");
    const std::string path = scratch.fileHolding("status.xml", xml);
    return !path.empty() && system(("/usr/bin/xmllint --noout " + path + " 2>/dev/null").c_str()) == 0;
}

#endif
