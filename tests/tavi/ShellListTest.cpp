// The shell's "list" on the scripted network, where status ports can be held: what it says of
// them, and that the shell goes on after a search that could not listen; and the choice from
// the list, piped to the shell: one whole line that holds one number of the list.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CommandPreamble.h"
#include "cli_types.h"
#include "support/CaseNames.h"
#include "support/ListBroadcast.h"
#include "support/LocalReceivers.h"
#include "support/OnScriptedNetwork.h"
#include "tavi/PipedShell.h"
#include "tavi/ShellCallbacksFixture.h"

namespace {

using namespace listbroadcast;

class ShellList : public ProgramShell<OnScriptedNetwork<>> {
protected:
    LocalReceivers receivers{[this](SimulatedReceiver& sim) { return sim.attach(net); }};
};

TEST_F(ShellList, AHeldPortIsNamedAndTheReceiversHeardElsewhereAreOffered) {
    net.holdPort(8309);
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x83, 0x09};
    SimulatedKTabReceiver* sim = receivers.addKTab("K62", 6516, &mac);
    Typed typed = type("list");
    EXPECT_EQ(typed.err, heldStatusPortLine(8309));
    EXPECT_EQ(typed.out, "1. " + listedLine(*sim, mac) +
                             "\n\nSelect receiver by number to connect to or 0 to exit: ")
        << "the input ended at the choice";
}

TEST_F(ShellList, WithEveryStatusPortHeldTheListSaysSoAndTheShellGoesOn) {
    holdPorts(net, everyStatusPort());
    receivers.addKTab("K62", 6516);
    Typed typed = type("list");
    EXPECT_EQ(typed.err, heldPortsErr(everyStatusPort(), true));
    EXPECT_EQ(typed.out, "") << "the subnet was not found empty";
    EXPECT_EQ(typed.result, CLI_OK);
    EXPECT_EQ(hdev, nullptr);
    EXPECT_EQ(type("show version").out.find("\nTAVI Version "), 0u);
}

struct PipedChoiceCase {
    const char* name;
    std::string input;  // after "list" and its line end, then the end of input
    int status;
    std::string errors;   // the whole of standard error
    bool loggedIn;        // whether the listed receiver was logged into
    std::string printed;  // standard output after the prompt for the choice
};

void PrintTo(const PipedChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string NOT_TAKEN = "tavi: the last line of input has no line end; it was not taken as the choice.\n";
const std::string OVERLONG = "tavi: a line of input is longer than 4095 bytes; it was not run.\n";
const std::string REFUSED = "\nInvalid receiver number.  Must be a number from 0 to 1.\n";
const std::string SHELL_PROMPT = "\r\nTAVI> ";
// The login to the receiver chosen (the simulated receivers' password is "password") prints
// nothing but a line end after it.
const std::string LOGGED_IN = "\n\r\nTAVI <address>> ";

const PipedChoiceCase CHOICES[] = {
    {"Number", "1\npassword\n", 0, "Password: ", true, "1\r\n" + LOGGED_IN},
    {"NumberEditedAsTheShellsLines", "2\x7f" "1\npassword\n", 0, "Password: ", true, "2\b \b1\r\n" + LOGGED_IN},
    {"BlanksAroundTheNumberAndACrLfLineEnd", " 1 \r\npassword\r\n", 0, "Password: ", true,
     " 1 \r\r\n" + LOGGED_IN},
    {"ZeroChoosesNone", "0\n", 0, "", false, "0\r\n" + SHELL_PROMPT},
    {"NumberWithoutALineEnd", "1", 1, NOT_TAKEN, false, "1" + SHELL_PROMPT},
    {"NumberBeyondTheList", "12345\n", 0, "", false, "12345\r\n" + REFUSED + SHELL_PROMPT},
    {"NumberAndMoreWords", "1 show device\n", 0, "", false, "1 show device\r\n" + REFUSED + SHELL_PROMPT},
    {"NoNumber", "one\n", 0, "", false, "one\r\n" + REFUSED + SHELL_PROMPT},
    // Enter alone chooses none, as 0 does.
    {"EmptyLine", "\n", 0, "", false, "\r\n" + SHELL_PROMPT},
    {"OnlyBlanks", "  \n", 0, "", false, "  \r\n" + SHELL_PROMPT},
    {"NegativeNumber", "-1\n", 0, "", false, "-1\r\n" + REFUSED + SHELL_PROMPT},
    {"EndOfInput", "", 0, "", false, SHELL_PROMPT},
    // The end-of-file key ends the input as it does on an empty command line.
    {"EndOfFileKey", "\x04show version\n", 0, "", false, "\r\n" + SHELL_PROMPT},
    // A "?" asks for no help here.
    {"QuestionMark", "?\n", 0, "", false, "?\r\n" + REFUSED + SHELL_PROMPT},
    // The line, and the script after it, are not used.
    {"LineLongerThanTheShellKeeps", std::string(4096, '1') + "\nshow version\n", 1, OVERLONG, false,
     std::string(4095, '1') + "\a\r\n" + SHELL_PROMPT},
};

class PipedShellList : public PipedShell<::testing::TestWithParam<PipedChoiceCase>> {
protected:
    LocalReceivers receivers{[this](SimulatedReceiver& sim) { return sim.attach(net); }};
};

TEST_P(PipedShellList, TheChoiceIsOneNumberOfTheListOnAWholeLine) {
    const PipedChoiceCase& c = GetParam();
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x65, 0x16};
    SimulatedKTabReceiver* sim = receivers.addKTab("K62", 6516, &mac);
    const bool crLf = c.input.find("\r\n") != std::string::npos;
    const Run r = runTavi({}, std::string(crLf ? "list\r\n" : "list\n") + c.input);
    std::string printed = c.printed;
    const size_t address = printed.find("<address>");
    if (address != std::string::npos) {
        printed.replace(address, 9, sim->address());
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.errors);
    EXPECT_EQ(r.out, SHELL_START + (crLf ? "list\r\r\n" : "list\r\n") + "1. " + listedLine(*sim, mac) +
                         "\n\nSelect receiver by number to connect to or 0 to exit: " + printed);
    EXPECT_EQ(loggedIn, c.loggedIn);
    // A refused or unfinished choice makes no login: none leaves its receiver object behind.
    EXPECT_EQ(hdev != nullptr, c.loggedIn);
}

INSTANTIATE_TEST_SUITE_P(Choices, PipedShellList, ::testing::ValuesIn(CHOICES), caseNameField);

}  // namespace
