#ifndef TESTS_SUPPORT_SHORTK83STATUS_H
#define TESTS_SUPPORT_SHORTK83STATUS_H

// A K83Base receiver whose status replies are too short to hold the status: such a reply is no
// status, and nothing of it is shown. Cut right after the login's poll, the login finds the
// receiver not responding and every display says so; cut from the start, the login's own poll
// goes unanswered and the login fails.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimBytes.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotFailures.h"

namespace shortk83 {

const char* const PASSWORD = "secret";

struct ShortCase {
    const char* name;
    int wholeReplies;  // status replies that still go out whole
    size_t length;     // what each later one is cut to
    std::string out;
    size_t statusRequests;
};

inline void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string nameOf(const ::testing::TestParamInfo<ShortCase>& info) {
    return info.param.name;
}

inline const std::vector<ShortCase>& cases() {
    static const std::vector<ShortCase> all = {
        {"OpcodeEchoAfterTheLogin", 1, 2, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING, 1 + ROUND},
        {"OneByteShortFromTheStart", 0, k83size::STATUS - 1, LOGIN_FAILED, ROUND},
    };
    return all;
}

inline const ShortCase& caseNamed(const std::string& name) {
    for (const ShortCase& c : cases()) {
        if (c.name == name) {
            return c;
        }
    }
    throw std::invalid_argument("no short status case " + name);
}

inline std::unique_ptr<SimulatedK83Receiver> receiver(const ShortCase& c) {
    K83SimConfig config;
    config.model = "K83M41";
    config.password = PASSWORD;
    auto sim = std::make_unique<SimulatedK83Receiver>(config);
    sim->update([&c](K83SimState& s) {
        s.status.wholeReplies = c.wholeReplies;
        s.status.length = c.length;
    });
    return sim;
}

inline std::vector<std::string> argumentsFor(const SimulatedK83Receiver& sim) {
    return {"-ip", sim.address(), "-pw", PASSWORD, "-shsat", "-xmlstatus"};
}

inline void expectNoStatus(const ShortCase& c, const SimulatedK83Receiver& sim, const std::string& out, int status) {
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(status, 1);
    // Status requests only: nothing is read back and no display asks again.
    std::vector<SimDatagram> commands = sim.received(sim.commandPort());
    EXPECT_EQ(commands.size(), c.statusRequests);
    for (const SimDatagram& d : commands) {
        ASSERT_GE(d.bytes.size(), 2u);
        EXPECT_EQ(simbytes::get16(d.bytes, 0), k83op::STATUS);
    }
}

}  // namespace shortk83

#endif
