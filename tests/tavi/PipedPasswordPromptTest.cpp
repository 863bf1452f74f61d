// The shell run in process with its standard input a pipe. One that ends at a password prompt:
// nobody is left to answer, so the command ends there without trying a password, and the shell
// ends with the input. On the scripted network a try that should not be made would show as its
// datagrams and its time-outs on the virtual clock.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/VirtualTime.h"
#include "tavi/PipedShell.h"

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

// The shell piped a script, beside one K62 that checks the password.
template <class Case>
class PipedShellOfOneReceiver : public PipedShell<::testing::TestWithParam<Case>> {
protected:
    using typename PipedShell<::testing::TestWithParam<Case>>::Run;

    void SetUp() override {
        KTabSimConfig config;  // a K62
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->attach(this->net)) << sim->error();
    }

    // The words and the input, with the receiver's address for each ADDRESS.
    Run run(const std::vector<std::string>& words, const std::string& input) {
        const std::string address = sim->address();
        std::vector<std::string> arguments;
        for (const std::string& word : words) {
            arguments.push_back(withAddress(word, address));
        }
        return this->runTavi(arguments, withAddress(input, address));
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

class PipedPasswordPrompt : public PipedShellOfOneReceiver<PipedPromptCase> {};

TEST_P(PipedPasswordPrompt, TheCommandEndsWithoutATryAndTheShellWithTheInput) {
    const PipedPromptCase& c = GetParam();
    const Run r = run(c.arguments, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sim->received(c.port).size(), c.refused * ROUND) << r.out;
    EXPECT_EQ(r.virtualMicros, static_cast<long long>(c.refused) * virtualtime::UNANSWERED_EXCHANGE)
        << "the only waits are those of the entries refused";
    EXPECT_EQ(r.err, c.prompts);
    EXPECT_EQ(r.out, withAddress(c.printed, sim->address()));
    EXPECT_EQ(sim->snapshot().password, PASSWORD);
}

INSTANTIATE_TEST_SUITE_P(Prompts, PipedPasswordPrompt, ::testing::ValuesIn(CASES), caseNameField);

// Piped lines at the edges of a line: a script's last line without its line end (neither run
// nor taken, and said so), a line longer than the shell keeps (not run, and the script read no
// further), CR LF line ends, a login line with a word after the address.
struct PipedLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;  // then the end of input
    int status;
    std::string errors;   // the whole of standard error
    uint16_t port;        // where the line would reach the receiver
    bool sent;            // whether anything reached it there
    bool loggedIn;        // at the end
    std::string printed;  // the whole of standard output
};

void PrintTo(const PipedLineCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string NOT_RUN = "tavi: the last line of input has no line end; it was not run.\n";
const std::string NOT_TAKEN = "tavi: the last line of input has no line end; it was not taken as the password.\n";
const std::string LOGIN_USAGE =
    "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.\n";
const std::string LOGGED_IN_PROMPT = "\r\nTAVI <address>> ";
const std::string OVERLONG = "tavi: a line of input is longer than 4095 bytes; it was not run.\n";
// 4,095 characters, as many as the line editor keeps.
const std::string LONGEST_LINE = std::string(4080, ' ') + "symbolrate 27.5";
// 4,096 characters: the line editor keeps all but the last, which would set 27,000 ksym/s.
const std::string OVERLONG_LINE = " " + LONGEST_LINE;

const PipedLineCase LINE_CASES[] = {
    {"CommandLineWithoutALineEnd", {"-ip", ADDRESS, "-pw", PASSWORD}, "symbolrate 12.5", 1, NOT_RUN, ktabport::RF,
     false, true, LOGGED_IN_START + "symbolrate 12.5"},
    {"CommandLineWithItsLineEnd", {"-ip", ADDRESS, "-pw", PASSWORD}, "symbolrate 12.5\n", 0, "", ktabport::RF, true,
     true, LOGGED_IN_START + "symbolrate 12.5\r\n\nSymbol rate set.\n" + LOGGED_IN_PROMPT},
    {"ErasedLastLine", {}, "show\b\b\b\b", 0, "", ktabport::PID, false, false,
     SHELL_START + "show\b \b\b \b\b \b\b \b"},
    {"PasswordLineWithoutALineEnd", {}, "login <address>\nsecret", 1, "Password: " + NOT_TAKEN, ktabport::PID,
     false, false, SHELL_START + "login <address>\r\n\r\nTAVI> "},
    {"FirstPasswordLineWithoutALineEnd", {ADDRESS}, "secret", 1, "Password: " + NOT_TAKEN, ktabport::PID, false,
     false, SHELL_START},
    {"CrLfLineEnds", {}, "login <address>\r\nsecret\r\n", 0, "Password: ", ktabport::PID, true, true,
     SHELL_START + "login <address>\r\r\n" + LOGGED_IN_PROMPT},
    // Neither the line nor any after it is run.
    {"CommandLineLongerThanTheShellKeeps", {}, "login <address>\nsecret\n" + OVERLONG_LINE + "\nsymbolrate 12.5\n",
     1, "Password: " + OVERLONG, ktabport::RF, false, true,
     SHELL_START + "login <address>\r\n" + LOGGED_IN_PROMPT + OVERLONG_LINE.substr(0, 4095) + "\a\r\n" +
         LOGGED_IN_PROMPT},
    // The carriage return of a CR LF line end is not counted as part of the line.
    {"LongestCommandLineEndedByCrLf", {"-ip", ADDRESS, "-pw", PASSWORD}, LONGEST_LINE + "\r\n", 0, "", ktabport::RF,
     true, true, LOGGED_IN_START + LONGEST_LINE + "\r\n\nSymbol rate set.\n" + LOGGED_IN_PROMPT},
    {"CommandLineLongerThanTheShellKeepsEndedByCrLf", {"-ip", ADDRESS, "-pw", PASSWORD},
     OVERLONG_LINE + "\r\nsymbolrate 12.5\r\n", 1, OVERLONG, ktabport::RF, false, true,
     LOGGED_IN_START + OVERLONG_LINE.substr(0, 4095) + "\a\r\n" + LOGGED_IN_PROMPT},
    {"LoginWithAPasswordWord", {}, "login <address> secret\n", 0, "", ktabport::PID, false, false,
     SHELL_START + "login <address> secret\r\n" + LOGIN_USAGE + "\r\nTAVI> "},
};

class PipedLine : public PipedShellOfOneReceiver<PipedLineCase> {};

TEST_P(PipedLine, EndsAsTheLineSays) {
    const PipedLineCase& c = GetParam();
    const size_t sentBefore = sim->received(c.port).size();
    const Run r = run(c.arguments, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.errors);
    EXPECT_EQ(r.out, withAddress(c.printed, sim->address()));
    EXPECT_EQ(sim->received(c.port).size() > sentBefore, c.sent);
    EXPECT_EQ(loggedIn, c.loggedIn);
    EXPECT_EQ(sim->snapshot().password, PASSWORD);
}

INSTANTIATE_TEST_SUITE_P(Lines, PipedLine, ::testing::ValuesIn(LINE_CASES), caseNameField);

}  // namespace
