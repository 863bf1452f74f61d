/*
 * Checks for which command lines cliMode answers true, recorded here as shell, and for which it
 * answers false. Each row's words go through shellFor, which lays them out as an argument vector
 * and returns the answer for the test to compare.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "OneShotRunner.h"
#include "support/CaseNames.h"
#include "support/TaviArguments.h"

namespace {

struct FrontEndCase {
    std::vector<std::string> arguments;  // after the program name
    bool shell;
};

// GoogleTest finds this by argument type, so a failing case is shown by its words.
void PrintTo(const FrontEndCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.arguments);
}

bool shellFor(const std::vector<std::string>& arguments) {
    TaviArguments line(arguments);
    return cliMode(line.argc(), line.argv());
}

class CliModeTest : public ::testing::TestWithParam<FrontEndCase> {};

TEST_P(CliModeTest, ChoosesTheFrontEnd) {
    EXPECT_EQ(GetParam().shell, shellFor(GetParam().arguments));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliModeTest,
    ::testing::ValuesIn(std::vector<FrontEndCase>{
        FrontEndCase{{}, true},
        FrontEndCase{{"10.0.0.9"}, true},
        FrontEndCase{{"-ip", "10.0.0.9", "-pw", "secret"}, true},
        FrontEndCase{{"-ip", "10.0.0.9", "-pw", "secret", "-timeout", "500"}, true},
        // The shell's check looks at prefixes in any case; the parser then rejects the capitals.
        FrontEndCase{{"-IP", "10.0.0.9", "-PW", "secret"}, true},
        FrontEndCase{{"-ipaddress", "10.0.0.9"}, true},
        FrontEndCase{{"-list"}, false},
        FrontEndCase{{"-List"}, false},
        FrontEndCase{{"-listing"}, false},
        FrontEndCase{{"-ip", "10.0.0.9", "-pw", "secret", "-shdev"}, false},
        FrontEndCase{{"-ip", "10.0.0.9"}, true},
        FrontEndCase{{"-ip", "10.0.0.9", "-shdev"}, false},
        FrontEndCase{{"-pw"}, false},
        FrontEndCase{{"-help"}, false},
        FrontEndCase{{"-shdev"}, false},
        FrontEndCase{{"-timeo", "5"}, false},
        FrontEndCase{{"10.0.0.9", "10.0.0.10"}, false},
        // A lone address must be one the strict parser takes.
        FrontEndCase{{"010.0.0.9"}, true},
        FrontEndCase{{"10.0.0.9x"}, false},
        FrontEndCase{{"10.0.0"}, false},
        FrontEndCase{{"10.0.0.256"}, false},
        FrontEndCase{{"-list", "-ip", "10.0.0.9"}, false}}),
    namedBy([](const FrontEndCase& c) { return argumentsName(c.arguments); }));

}  // namespace
