// The built tavi whose output cannot be written: a full device (/dev/full), or a pipe whose
// reader has gone. The run ends with status 1 and "tavi: write error: <reason>" on standard
// error, in one-shot mode, for -list and -help, and in the shell, which ends rather than run
// on blind; a reader that has gone still ends the run by SIGPIPE where that is not ignored.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShellPty.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/OwnNetwork.h"
#include "support/TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
const char* const FULL_DEVICE = "/dev/full";
const std::string DISK_FULL = "tavi: write error: No space left on device\n";
// Read by the shell; a one-shot run leaves it unread.
const std::string SHELL_INPUT = "symbolrate 12.5\nshow device\nexit\n";
const int RUN_TIMEOUT_MS = 10000;

class K83Receiver : public ::testing::Test {
protected:
    void SetUp() override {
        K83SimConfig config;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    std::vector<std::string> login(const std::vector<std::string>& switches) const {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return arguments;
    }

    std::unique_ptr<SimulatedK83Receiver> sim;
};

struct FullDeviceCase {
    const char* name;
    std::vector<std::string> switches;  // after -ip and -pw; none runs the shell
};

void PrintTo(const FullDeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class StandardOutputOnAFullDeviceNet : public K83Receiver, public ::testing::WithParamInterface<FullDeviceCase> {};

// The shell ends at its first flush, before it reads a command: the symbol rate stays.
TEST_P(StandardOutputOnAFullDeviceNet, EndsWithStatus1AndTheReason) {
    const uint16_t symbolRate = sim->snapshot().rf.symbolRate;
    TaviRunOptions options;
    options.input = SHELL_INPUT;
    options.timeoutMs = RUN_TIMEOUT_MS;
    options.stdoutFile = FULL_DEVICE;
    TaviResult result = runTavi(login(GetParam().switches), options);
    EXPECT_EQ(result.err, DISK_FULL);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->snapshot().rf.symbolRate, symbolRate);
}

INSTANTIATE_TEST_SUITE_P(Displays, StandardOutputOnAFullDeviceNet,
                         ::testing::ValuesIn(std::vector<FullDeviceCase>{FullDeviceCase{"DeviceDisplay", {"-shdev"}},
                                           FullDeviceCase{"XmlStatus", {"-xmlstatus"}},
                                           FullDeviceCase{"TwoDisplays", {"-shlan", "-shsat"}},
                                           FullDeviceCase{"Shell", {}}}),
                         caseNameField);

class ShellOnATerminalNet : public K83Receiver {};

// The shell's output goes to the full device, its keys come from the terminal, which gets its
// settings back.
TEST_F(ShellOnATerminalNet, EndsWithStatus1AndRestoresTheTerminal) {
    ShellPty shell(login({}), STDOUT_FILENO, FULL_DEVICE);
    ASSERT_TRUE(shell.started());
    const int status = shell.waitForExit();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) << shell.output();
    EXPECT_EQ(shell.output(), onTerminal(DISK_FULL));
    EXPECT_TRUE(sameTerminalSettings(shell.settingsBefore(), shell.settingsNow()));
}

struct ReaderGoneCase {
    const char* name;
    bool ignoreSigpipe;
    int status;  // -1: ended by SIGPIPE
    std::string err;
};

void PrintTo(const ReaderGoneCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderGoneNet : public K83Receiver, public ::testing::WithParamInterface<ReaderGoneCase> {};

// As with | head -1: SIGPIPE ends the run, as ever; where it is ignored, the write fails.
TEST_P(ReaderGoneNet, EndsTheRun) {
    TaviRunOptions options;
    options.timeoutMs = RUN_TIMEOUT_MS;
    options.readerGone = true;
    options.ignoreSigpipe = GetParam().ignoreSigpipe;
    TaviResult result = runTavi(login({"-shdev"}), options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.signal, GetParam().status == -1 ? SIGPIPE : 0);
    EXPECT_EQ(result.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(Sigpipe, ReaderGoneNet,
                         ::testing::ValuesIn(std::vector<ReaderGoneCase>{ReaderGoneCase{"AtItsDefault", false, -1, ""},
                                           ReaderGoneCase{"Ignored", true, 1, "tavi: write error: Broken pipe\n"}}),
                         caseNameField);

// The help is written on standard error: a help that could not be written fails, silently.
TEST(UnwritableOutput, HelpOnAFullDevice) {
    TaviRunOptions options;
    options.stderrFile = FULL_DEVICE;
    TaviResult result = runTavi({"-help"}, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 1);
}

// The search waits out its time (about ten seconds) with nobody to answer it.
TEST(UnwritableOutputNet, ListOnAFullDevice) {
    ENTER_OWN_NETWORK_TO_BROADCAST();
    TaviRunOptions options;
    options.stdoutFile = FULL_DEVICE;
    TaviResult result = runTavi({"-list"}, options);
    EXPECT_EQ(result.err, DISK_FULL);
    EXPECT_EQ(result.status, 1);
}

}  // namespace
