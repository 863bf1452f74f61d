/*
 * Runs the built tavi with command lines that are settled at start-up and compares its standard
 * output, error output and exit status with exact text. The help test gets its expected text by
 * calling the help function in a forked child, so the wording is not copied here. The two
 * parameterised suites hold one command line per case: parser errors must leave standard output
 * empty, login refusals must leave error output empty, and both end with status 1. The last test
 * starts tavi with an empty argument vector.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "SwitchHelp.h"
#include "support/CaseNames.h"
#include "support/ChildOutput.h"
#include "support/TaviRun.h"

namespace {

// The trailing space after the two newlines counts, as the tests compare the whole error text.
const char* const UNKNOWN_SWITCH_HINT = "Invalid switch.  Type tavi -help for a list of valid switches.\n\n ";

// What the switch help prints with no key to read, from the help function itself.
std::string helpText() {
    // An empty return stands for failure, which the caller's ASSERT_FALSE turns into a failed
    // test.
    int err[2];
    if (pipe(err) != 0) {
        return "";
    }
    pid_t child = fork();
    if (child == 0) {
        // Reading /dev/null gives end of file at once, so a wait for a key cannot block the child.
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(err[1], STDERR_FILENO);
        verboseUsage();
        // Returning would carry on running the tests in the child, and exit() would flush output
        // buffers copied from the parent.
        _exit(0);
    }
    // The pipe reaches end of file only once every write end is closed, the parent's copy
    // included.
    close(err[1]);
    const ChildOutput output = readChildOutput(child, err[0]);
    close(err[0]);
    // Text cut short by a timeout must not become the expected help.
    return output.timedOut ? "" : output.text;
}

TEST(Startup, HelpPrintsTheSwitchHelpAndNothingElse) {
    std::string help = helpText();
    ASSERT_FALSE(help.empty());
    // In the second command line -help comes last, yet the login and -shdev before it must print
    // nothing.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-help"},
          std::vector<std::string>{"-ip", "127.0.0.9", "-pw", "secret", "-shdev", "-help"}}) {
        TaviResult run = runTavi(arguments);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(help, run.err);
        EXPECT_EQ(0, run.status);
    }
}

struct MalformedCase {
    std::vector<std::string> arguments;
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup and shows the command line when a case fails.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.arguments);
}

class MalformedSwitches : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSwitches, EndWithTheParsersMessageAndStatus1) {
    TaviResult run = runTavi(GetParam().arguments);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(GetParam().err, run.err);
    EXPECT_EQ(1, run.status);
}

// Only unknown options are followed by the hint; stray arguments and bad values get their message
// alone.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, MalformedSwitches,
    ::testing::ValuesIn(std::vector<MalformedCase>{MalformedCase{{"-SHDEV"}, std::string("\ntavi: unknown option `-SHDEV'\n\n") + UNKNOWN_SWITCH_HINT},
                      MalformedCase{{"-List"}, std::string("\ntavi: unknown option `-List'\n\n") + UNKNOWN_SWITCH_HINT},
                      MalformedCase{{"-IP", "127.0.0.9", "-pw", "secret", "-shdev"},
                                    std::string("\ntavi: unknown option `-IP'\n\n") + UNKNOWN_SWITCH_HINT},
                      MalformedCase{{"-shdev", "junk"}, "tavi: There are 1 arguments not associated with any option\n"},
                      MalformedCase{{"-ip", "127.0.0.9", "-timeout", "soon", "-shdev"},
                                    "tavi: missing or malformed integer value after option `-timeout'\n"},
                      // Typed text is echoed with its control characters made harmless.
                      MalformedCase{{"-\x1b[31mRED"}, std::string("\ntavi: unknown option `-?[31mRED'\n\n") +
                                                           UNKNOWN_SWITCH_HINT},
                      MalformedCase{{"-sym", "1e40\t"},
                                    "tavi: parameter `1e40?' of option `-sym' to large to represent\n"}}),
    namedBy([](const MalformedCase& c) { return argumentsName(c.arguments); }));

// out holds only the reason; the test appends the "Login unsuccessful." lines shared by all cases.
struct LoginRefusedCase {
    std::vector<std::string> arguments;
    std::string out;
};

void PrintTo(const LoginRefusedCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.arguments);
}

class LoginRefused : public ::testing::TestWithParam<LoginRefusedCase> {};

// None of these gets as far as sending anything.
TEST_P(LoginRefused, StopsTheRunBeforeAnySwitch) {
    TaviResult run = runTavi(GetParam().arguments);
    EXPECT_EQ(GetParam().out + "\nLogin unsuccessful.\n\n", run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(1, run.status);
}

// A missing address and a missing password give the same message. An address with trailing text or
// a leading zero, as in 0127.0.0.9, is refused rather than read as 127.0.0.9.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LoginRefused,
    ::testing::ValuesIn(std::vector<LoginRefusedCase>{
        LoginRefusedCase{{"-ip", "127.0.0.9", "-shdev"},
                         "\nMissing IP address or password for connection to Quelo receiver.\n"},
        LoginRefusedCase{{"-pw", "secret", "-shdev"},
                         "\nMissing IP address or password for connection to Quelo receiver.\n"},
        LoginRefusedCase{{"-ip", "127.0.0.0", "-pw", "secret", "-reboot"},
                         "Invalid receiver IP address specified: 127.0.0.0.\n"},
        LoginRefusedCase{{"-ip", "127.0.0.9junk", "-pw", "secret", "-reboot"},
                         "Invalid receiver IP address specified: 127.0.0.9junk.\n"},
        LoginRefusedCase{{"-ip", "0127.0.0.9", "-pw", "secret", "-reboot"},
                         "Invalid receiver IP address specified: 0127.0.0.9.\n"},
        LoginRefusedCase{{"-ip", "\x1b[2J", "-pw", "secret", "-shdev"},
                         "Invalid receiver IP address specified: ?[2J.\n"}}),
    namedBy([](const LoginRefusedCase& c) { return argumentsName(c.arguments); }));

TEST(Startup, AnEmptyArgumentVectorNeitherCrashesNorHangs) {
    TaviRunOptions options;
    options.emptyArgv = true;
    options.timeoutMs = 10000;
    TaviResult run = runTavi({}, options);
    // Only the way the run ends is pinned: within 10 seconds, by no signal and with a status other
    // than -1.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.signal);
    EXPECT_NE(-1, run.status);
}

}  // namespace
