// The shell run in process with its standard input a pipe that ends at a password prompt:
// nobody is left to answer, so the command ends there without trying a password, and the shell
// ends with the input. On the scripted network a try that should not be made would show as its
// datagrams and its time-outs on the virtual clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/OnScriptedNetwork.h"
#include "support/OneShotFailures.h"
#include "support/TaviArguments.h"
#include "support/VirtualTime.h"
#include "tavicli.h"

namespace {

const char PASSWORD[] = "secret";
const char ADDRESS[] = "<address>";  // stands for the receiver's address in a case

struct PipedPromptCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* input;  // then the end of input
    uint16_t port;      // where an entry would go
    size_t refused;     // wrong entries typed before the end
    const char* prompts;
    std::string printed;  // the whole of standard output
};

void PrintTo(const PipedPromptCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string SHELL_START = "TAVI Utility\r\n\r\nTAVI> ";
// The one-shot run of the login switches prints its line end first.
const std::string LOGGED_IN_START = "\nTAVI Utility\r\n\r\nTAVI <address>> ";

const PipedPromptCase CASES[] = {
    {"Login", {}, "login <address>\n", ktabport::PID, 0, "Password: ", SHELL_START + "login <address>\r\n\r\nTAVI> "},
    {"LoginAfterAWrongEntry", {}, "login <address>\nwrong\n", ktabport::PID, 1, "Password: Password: ",
     SHELL_START + "login <address>\r\n\nInvalid password. 2 attempts left\n\r\nTAVI> "},
    {"LoginOfTheCommandLine", {ADDRESS}, "", ktabport::PID, 0, "Password: ", SHELL_START},
    {"NewPassword", {"-ip", ADDRESS, "-pw", PASSWORD}, "set password\n", ktabport::SET_PASSWORD, 0,
     "New password: ", LOGGED_IN_START + "set password\r\n\n\aError changing password.\n\r\nTAVI <address>> "},
    {"ReenteredPassword", {"-ip", ADDRESS, "-pw", PASSWORD}, "set password\nn3wpass\n", ktabport::SET_PASSWORD,
     0, "New password: Re-enter new password: ",
     LOGGED_IN_START + "set password\r\n\n\aError changing password.\n\r\nTAVI <address>> "},
};

std::string withAddress(std::string text, const std::string& address) {
    for (size_t at = text.find(ADDRESS); at != std::string::npos; at = text.find(ADDRESS, at)) {
        text.replace(at, strlen(ADDRESS), address);
    }
    return text;
}

class PipedPasswordPrompt : public OnScriptedNetwork<::testing::TestWithParam<PipedPromptCase>> {
protected:
    void SetUp() override {
        KTabSimConfig config;  // a K62
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->attach(net)) << sim->error();
    }
    void TearDown() override {
        logout_command();
        deviceIPStr[0] = '\0';
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        clearerr(stdin);
    }

    // Standard input from a pipe that holds the text, then ends.
    void feedStandardInput(const std::string& text) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(ends[1]);
        ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        close(ends[0]);
        clearerr(stdin);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_P(PipedPasswordPrompt, TheCommandEndsWithoutATryAndTheShellWithTheInput) {
    const PipedPromptCase& c = GetParam();
    const std::string address = sim->address();
    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments) {
        arguments.push_back(withAddress(word, address));
    }
    TaviArguments line(arguments);
    feedStandardInput(withAddress(c.input, address));

    const long long begun = net.nowMicros();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = tavicli(line.argc(), line.argv());
    fflush(stdout);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim->received(c.port).size(), c.refused * ROUND) << out;
    EXPECT_EQ(net.nowMicros() - begun, static_cast<long long>(c.refused) * virtualtime::UNANSWERED_EXCHANGE)
        << "the only waits are those of the entries refused";
    EXPECT_EQ(err, c.prompts);
    EXPECT_EQ(out, withAddress(c.printed, address));
    EXPECT_EQ(sim->snapshot().password, PASSWORD);
}

INSTANTIATE_TEST_SUITE_P(Prompts, PipedPasswordPrompt, ::testing::ValuesIn(CASES), caseNameField);

}  // namespace
