/*
 * Types command lines into the program's command tree and checks what reached the recording
 * receiver, what was printed and whether the login and the prompt's host name survived. The
 * fixture has already logged in when a test body starts, so each line runs its callback against a
 * live receiver object. Two suites are driven by tables, one for turning words into command
 * arguments and one for the prompt after a reboot. The other tests cover on and off words, usage
 * requests, login, exit and a two-word modcod. The receiver's records build up over the lines of
 * one test, so a test either clears them or counts the total.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "clishell.h"
#include "support/CaseNames.h"
#include "tavi/ShellCallbacksFixture.h"
#include "tavicli.h"

namespace {

// The two messages about reading a number are expected on standard error and have no leading line
// break. The messages below them are expected on standard output and open with one.
const char MALFORMED_INTEGER[] = "Missing or malformed integer value\n";
const char TOO_LARGE[] = "Parameter too large to represent\n";
const char INVALID_SYMBOL_RATE[] = "\nInvalid symbol rate specified.\n";
const char INVALID_FREQUENCY[] = "\nInvalid receive frequency specified.\n";
const char SYMBOL_RATE_SET[] = "\nSymbol rate set.\n";
const char ISI_SET[] = "\nInput Stream Identifier changed successfully.\n";
const char ON_OR_OFF[] = "\nMust specify either \"on\" or \"off\".\n";

// One typed line with its whole expected effect. Both output texts are compared in full, so an
// empty string means that nothing may be printed there.
struct ConversionCase {
    const char* line;
    std::vector<std::string> sent;  // what the one apply sent; empty: no apply at all
    std::string out;
    std::string err;
};

// GoogleTest finds this overload through the argument's namespace and shows the typed line in a
// failure instead of the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class ShellArgumentConversion : public ShellCallbacks, public ::testing::WithParamInterface<ConversionCase> {};

// A refused line must leave no trace: neither an apply nor a recorded event matching "set ". An
// accepted line must make exactly one apply that carries all its settings together, as "symbolrate
// AUTO" does with its two entries.
TEST_P(ShellArgumentConversion, TypedWordsBecomeTheCommandsArguments) {
    const ConversionCase& c = GetParam();
    Typed typed = type(c.line);
    EXPECT_EQ(typed.out, c.out);
    EXPECT_EQ(typed.err, c.err);
    // The callbacks print through stdout and stderr, so text on the engine's own stream would mean
    // that the engine had refused the line before any callback ran.
    EXPECT_EQ(typed.engine, "");
    if (c.sent.empty()) {
        EXPECT_TRUE(receiver->applied.empty());
        EXPECT_TRUE(events("set ").empty());
    } else {
        // The size is asserted, not just expected, because the next line indexes the first apply
        // and would read past an empty vector.
        ASSERT_EQ(receiver->applied.size(), 1u);
        EXPECT_EQ(receiver->applied[0], c.sent);
    }
}

// Symbol rates are typed in mega symbols and sent in thousands: 27.5 becomes 27500. Integers
// follow the C prefixes, so 0x10 is sent as 16 and 017 as 1*8+7 = 15. A value out of range is
// refused, not wrapped: -2147483649 is one below the smallest 32-bit int, and 1e39 is above the
// largest float, about 3.4e38. Some lines draw two messages, one on stderr about the number and
// one on stdout from the command, as "broadcast status port 99999999999" does.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShellArgumentConversion,
    ::testing::ValuesIn(std::vector<ConversionCase>{
        ConversionCase{"symbolrate AUTO", {"AUTO_SYMBOL_RATE=1", "SYMBOL_RATE=0"}, SYMBOL_RATE_SET, ""},
        ConversionCase{"symbolrate automatic", {"AUTO_SYMBOL_RATE=1", "SYMBOL_RATE=0"}, SYMBOL_RATE_SET, ""},
        ConversionCase{"sy 27.5", {"AUTO_SYMBOL_RATE=0", "SYMBOL_RATE=27500"}, SYMBOL_RATE_SET, ""},
        ConversionCase{"symbolrate x", {}, INVALID_SYMBOL_RATE, ""},
        ConversionCase{"symbolrate", {}, INVALID_SYMBOL_RATE, ""},
        ConversionCase{"symbolrate nan", {}, INVALID_SYMBOL_RATE, ""},
        ConversionCase{"symbolrate -inf", {}, INVALID_SYMBOL_RATE, ""},
        ConversionCase{"symbolrate 1e39", {}, INVALID_SYMBOL_RATE, TOO_LARGE},
        ConversionCase{"frequency nan", {}, INVALID_FREQUENCY, ""},
        ConversionCase{"frequency 1200MHz", {}, INVALID_FREQUENCY, ""},
        ConversionCase{"set isi 0x10", {"INPUT_STREAM_IDENTIFIER=16"}, ISI_SET, ""},
        ConversionCase{"set isi 017", {"INPUT_STREAM_IDENTIFIER=15"}, ISI_SET, ""},
        ConversionCase{"set isi abc", {}, "", MALFORMED_INTEGER},
        // 2^32 + 16 must not reach the receiver as 16.
        ConversionCase{"set isi 4294967312", {}, "", TOO_LARGE},
        ConversionCase{"gold code -2147483649", {}, "", TOO_LARGE},
        ConversionCase{"cam watchdog 5x", {}, "", MALFORMED_INTEGER},
        ConversionCase{"sleep soon", {}, "", MALFORMED_INTEGER},
        ConversionCase{"sleep 0", {}, "", ""},
        ConversionCase{"unicast status port x", {}, "\nNo port specified\n", ""},
        ConversionCase{"broadcast status port 99999999999", {}, "\nNo port specified\n", TOO_LARGE},
        ConversionCase{"lnb power yes", {}, ON_OR_OFF, ""},
        ConversionCase{"lnb tone", {}, ON_OR_OFF, ""},
        ConversionCase{"lnb voltage", {}, "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n", ""},
        ConversionCase{"igmp", {}, ON_OR_OFF, ""},
        ConversionCase{"set forwardall on 239.1.1.1", {}, "\nError: Invalid port number specified.\n", ""},
        ConversionCase{"set forwardall on 239.1.1.1 port", {}, "\nError: Invalid port number specified.\n", ""},
        ConversionCase{"set forwardall",
                       {},
                       "\nforwardAll <on/off> Destination Address <ipaddress> port <port#> Forward Nulls [fwdnulls] "
                       "\nForwards All PIDs to a set destination.\n",
                       ""},
        ConversionCase{"set isi",
                       {},
                       "\nset isi <Input-Stream-ID> \nSet the DVB-S2 input stream identifier (ISI) filter value.\n"
                       "The ISI filter may be used by your receiver to filter\n"
                       "streams based on this value when it is in DVB-S2 mode.\n",
                       ""},
        ConversionCase{"isi",
                       {},
                       "\nisi <on> | <off>\nTurns on or off DVB-S2 input stream identifier (ISI) filtering.\n"
                       "The ISI filter may be used by your receiver to filter streams\nwhen it is in DVB-S2 mode.\n",
                       ""},
        ConversionCase{"show device ?", {}, "\nshow device\nDisplays device type and firmware information.\n", ""},
        ConversionCase{"symbolrate ?",
                       {},
                       "\ntuner symbolrate <value-MSPS>\nSets the symbol rate for the receiver tuner in mega symbols "
                       "per second.\n",
                       ""},
        ConversionCase{"show version", {}, "\nTAVI Version 1.9.10\n", ""}}),
    namedBy([](const ConversionCase& c) { return textName(c.line); }));

// "offline" counts as off because only its first letters are compared, and "ON" shows that case is
// ignored. Each line makes its own apply, so the two are found in typing order.
TEST_F(ShellCallbacks, TheOnAndOffWordsAreReadByTheirBeginningsInAnyCase) {
    type("lnb power ON");
    type("lnb line compensation offline");
    ASSERT_EQ(receiver->applied.size(), 2u);
    EXPECT_EQ(receiver->applied[0], (std::vector<std::string>{"LNB_POWER=1"}));
    EXPECT_EQ(receiver->applied[1], (std::vector<std::string>{"LONG_LINE_COMPENSATION_SWITCH=0"}));
}

// A word that merely starts with a question mark, such as "?x", is a usage request too. "login ?"
// is among the lines because running it for real could replace the present login.
TEST_F(ShellCallbacks, AUsageRequestRunsNothing) {
    for (const char* line : {"show device ?x", "lnb power ?", "set forwardall ?", "modcod ?", "login ?"}) {
        // Drops whatever the login in SetUp or the previous line recorded, so that the emptiness
        // check below speaks for this line alone.
        receiver->log.clear();
        Typed typed = type(line);
        EXPECT_NE(typed.out, "") << line;
        EXPECT_TRUE(receiver->log.empty()) << line;
        EXPECT_TRUE(loggedIn) << line;
    }
}

// The usage text is the same for "login" and for its other name "li". The login flag, the receiver
// object and the prompt's host name are all checked, since a login attempt that began and then
// failed could disturb any one of them.
TEST_F(ShellCallbacks, LoginWithoutAnAddressOrWithAPasswordShowsItsUsageAndKeepsTheLogin) {
    // A password word would otherwise be ignored, and the next lines taken as the entries.
    for (const char* line : {"login", "login 127.0.0.9 secret", "li 127.0.0.9 secret more"}) {
        // Set afresh for each line, so a host name changed by one line can't affect the check of
        // the next.
        cli_set_hostname(cli, "TAVI 127.0.0.9");
        Typed typed = type(line);
        EXPECT_EQ(typed.out,
                  "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.\n")
            << line;
        EXPECT_TRUE(loggedIn) << line;
        EXPECT_EQ(hdev, receiver.get()) << line;
        EXPECT_EQ(cli->hostname, "TAVI 127.0.0.9") << line;
    }
}

// CLI_QUIT is the result that ends the shell, so the usage request must give CLI_OK instead.
TEST_F(ShellCallbacks, ExitEndsTheShellUnlessItIsAskedForUsage) {
    EXPECT_EQ(type("exit").result, CLI_QUIT);
    Typed usage = type("exit ?");
    EXPECT_EQ(usage.result, CLI_OK);
    EXPECT_EQ(usage.out, "\nexit\nExit TAVI command line interface.\n");
}

// The prompt drops the address only for a receiver that was sent its reset; the login stays.
struct RebootCase {
    // Also serves as the test's name suffix, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    // Whether the model's words include the reset capability.
    bool hasReset;
    bool linkUp;
    // What the receiver answers to the reset; the expected host name is the same for both values.
    bool resetAnswer;
    // The host name expected after the reboot: plain "TAVI" once the address is dropped.
    const char* hostname;
};

void PrintTo(const RebootCase& c, std::ostream* os) {
    *os << c.name;
}

class RebootHostName : public ShellCallbacks, public ::testing::WithParamInterface<RebootCase> {};

// Logs in again with the case's own words, because the login made in SetUp has the same model for
// every case. The link and answer settings come after that login, so that they affect only the
// reboot.
TEST_P(RebootHostName, DropsTheAddressOnlyAfterAResetThatWentOut) {
    const RebootCase& c = GetParam();
    Words words = fullModelWords();
    if (c.hasReset) {
        // Added here because the full model's words alone stand for a receiver without a reset,
        // which the ModelWithoutReset case relies on.
        words.push_back({RESET_PACKET, W_CAPABILITY});
    }
    RecordingReceiver& r = logIn(words);
    r.linkUp = c.linkUp;
    // A silent receiver must also fail a reconnect; otherwise a command that retried over a new
    // connection could still get its reset out.
    r.reconnectFails = !c.linkUp;
    r.resetAnswer = c.resetAnswer;
    cli_set_hostname(cli, "TAVI 127.0.0.9");
    type("reboot");
    EXPECT_EQ(cli->hostname, c.hostname);
    EXPECT_TRUE(loggedIn);
}

// "Unanswered" expects the address to be dropped although no acknowledgement came, since the reset
// was sent. In the last two cases no reset goes out, so the address stays.
INSTANTIATE_TEST_SUITE_P(Resets, RebootHostName,
                         ::testing::ValuesIn(std::vector<RebootCase>{
                             {"Acknowledged", true, true, true, "TAVI"},
                             {"Unanswered", true, true, false, "TAVI"},
                             {"ModelWithoutReset", false, true, false, "TAVI 127.0.0.9"},
                             {"ReceiverSilent", true, false, false, "TAVI 127.0.0.9"},
                         }),
                         caseNameField);

// The engine splits "3/4 QPSK" into two arguments, while "3/4QPSK" arrives as one. Equal output
// shows that the callback joined the pair without a blank.
TEST_F(ShellCallbacks, ModcodGivesTheCommandTwoWordsJoined) {
    // Both spellings must reach the command as the same text.
    receiver->setCurrent(TARGET_MODCOD, "0");
    Typed two = type("modcod 3/4 QPSK");
    Typed one = type("modcod 3/4QPSK");
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(two.err, "");
}

}  // namespace
