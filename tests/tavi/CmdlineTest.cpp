/*
 * Checks parseCmdline, which turns an argument vector into the shared record cmd: a field ending
 * in P tells whether a switch is set, one ending in C counts its values, and the field between
 * them holds the value. A refused line ends the process with status 1, so such lines run in a
 * child through parseInChild, and their exit status and error text are compared. Accepted lines
 * are mostly parsed in the test process through parse, and the record is read directly. As a new
 * parse refills the same record, its fields have to be checked before the next one. Tables of
 * member pointers then tie switches to their own fields.
 */
#include "Cmdline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "SwitchTestSupport.h"
#include "support/CaseNames.h"

namespace {

// Parses "tavi" followed by words in a child; answers what it printed and its exit status.
ChildOutcome parseInChild(const std::vector<std::string>& words, const std::string& program = "tavi") {
    // The program name goes in front as word 0, because the parser's messages start with it.
    std::vector<std::string> line{program};
    line.insert(line.end(), words.begin(), words.end());
    ArgVector args(line);
    return runInChild([&args] {
        // The 0 after this call is reached only when the parser accepts the line and returns, so
        // status 0 means accepted and status 1 means the parser ended the child itself.
        parseCmdline(args.argc(), args.argv());
        return 0;
    });
}

// The words leave out the program name, and message is the complete error text, down to its last
// newline or blank.
struct RefusedLine {
    std::vector<std::string> words;
    const char* message;
};

std::string refusedLineName(const RefusedLine& c) {
    return argumentsName(c.words);
}

void PrintTo(const RefusedLine& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.words);
}

// Carries only the parameter type; the one test body below serves every table of refused lines,
// grouped by the kind of value being read.
class CmdlineRefusal : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(CmdlineRefusal, PrintsItsMessageAndEndsWithStatusOne) {
    ChildOutcome outcome = parseInChild(GetParam().words);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorText, GetParam().message);
}

// The two newlines and the blank at the end belong to the text, since messages are compared whole.
const char* const HINT = "Invalid switch.  Type tavi -help for a list of valid switches.\n\n ";

// A text value is missing only when the line ends after the switch: any following word, even one
// that looks like a switch, would be taken as the value.
INSTANTIATE_TEST_SUITE_P(TextReader, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-ip"}, "tavi: missing string after option `-ip'\n"},
    RefusedLine{{"-ip", "10.0.0.9", "-pw"}, "tavi: missing string after option `-pw'\n"},
    RefusedLine{{"-save"}, "tavi: missing string after option `-save'\n"}}),
                         namedBy(refusedLineName));

// The minimum is measured against the words left on the line. For example, -addvid has seven words
// after it and wants eight, so it is refused.
INSTANTIATE_TEST_SUITE_P(TextsReader, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-setip", "10.0.0.1"}, "tavi: option `-setip' wants at least 2 parameters\n"},
    RefusedLine{{"-mpid", "10.0.0.1", "5000"}, "tavi: option `-mpid' wants at least 3 parameters\n"},
    RefusedLine{{"-addvid", "1", "2", "3", "4", "5", "6", "7"},
                "tavi: option `-addvid' wants at least 8 parameters\n"},
    RefusedLine{{"-fwdall"}, "tavi: option `-fwdall' wants at least 1 parameters\n"}}),
                         namedBy(refusedLineName));

// The message depends on the switch. -timeout has bounds, so 4294968296 is reported as above
// 60000, while -usp has none and 4294967296 fails for not fitting an int. A number of twenty nines
// is too large even for 64 bits and cannot be compared with a bound at all. "08" is malformed
// because the leading zero makes it octal, where 8 is no digit, and "0x" has no digits after its
// prefix.
INSTANTIATE_TEST_SUITE_P(IntegerReader, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-timeout", "0"}, "tavi: parameter 1 of option `-timeout' smaller than min=1\n"},
    RefusedLine{{"-timeout", "60001"}, "tavi: parameter 1 of option `-timeout' greater than max=60000\n"},
    // 2^32 + 1000 would read as 1000 if narrowed before the check
    RefusedLine{{"-timeout", "4294968296"},
                "tavi: parameter 1 of option `-timeout' greater than max=60000\n"},
    RefusedLine{{"-timeout", "-4294966296"},
                "tavi: parameter 1 of option `-timeout' smaller than min=1\n"},
    RefusedLine{{"-timeout", "99999999999999999999"},
                "tavi: parameter `99999999999999999999' of option `-timeout' to large to represent\n"},
    RefusedLine{{"-timeout", "12ms"}, "tavi: missing or malformed integer value after option `-timeout'\n"},
    RefusedLine{{"-timeout", "0x"}, "tavi: missing or malformed integer value after option `-timeout'\n"},
    RefusedLine{{"-timeout", "08"}, "tavi: missing or malformed integer value after option `-timeout'\n"},
    RefusedLine{{"-timeout", ""}, "tavi: missing or malformed integer value after option `-timeout'\n"},
    RefusedLine{{"-timeout"}, "tavi: missing or malformed integer value after option `-timeout'\n"},
    RefusedLine{{"-usp", "4294967296"}, "tavi: parameter `4294967296' of option `-usp' to large to represent\n"},
    RefusedLine{{"-bsp", "-2147483649"}, "tavi: parameter `-2147483649' of option `-bsp' to large to represent\n"},
    RefusedLine{{"-camwatchdog", "-1"}, "tavi: parameter 1 of option `-camwatchdog' smaller than min=0\n"},
    RefusedLine{{"-camwatchdog", "255"}, "tavi: parameter 1 of option `-camwatchdog' greater than max=254\n"},
    RefusedLine{{"-goldcode", "262142"}, "tavi: parameter 1 of option `-goldcode' greater than max=262141\n"},
    RefusedLine{{"-setisi", "256"}, "tavi: parameter 1 of option `-setisi' greater than max=255\n"},
    RefusedLine{{"-setisi", "-1"}, "tavi: parameter 1 of option `-setisi' smaller than min=0\n"},
    RefusedLine{{"-adddprog", "x"}, "tavi: missing or malformed integer value after option `-adddprog'\n"}}),
                         namedBy(refusedLineName));

// Words are checked from left to right, so in "9000 -5" the first one is reported though both are
// out of range. A word that is no number is an error only while the minimum is unmet: "-add x"
// fails on x itself, but in "-add 100 200 x" the list has ended and x is left over as a stray
// argument. A leading dash does not end the list if the word reads as a number, as -1 does.
INSTANTIATE_TEST_SUITE_P(IntegersReader, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-add", "100", "-1"}, "tavi: parameter 2 of option `-add' smaller than min=0\n"},
    RefusedLine{{"-add", "9000", "-5"}, "tavi: parameter 1 of option `-add' greater than max=8191\n"},
    RefusedLine{{"-del", "1", "2", "8192"}, "tavi: parameter 3 of option `-del' greater than max=8191\n"},
    RefusedLine{{"-add"}, "tavi: option `-add' wants at least 1 parameters\n"},
    RefusedLine{{"-addpat", "1"}, "tavi: option `-addpat' wants at least 2 parameters\n"},
    RefusedLine{{"-add", "x"}, "tavi: parameter `x' of `-add' should be an integer value\n"},
    RefusedLine{{"-addpat", "1", "-shpat"}, "tavi: parameter `-shpat' of `-addpat' should be an integer value\n"},
    RefusedLine{{"-add", "100", "200", "x"}, "tavi: There are 1 arguments not associated with any option\n"},
    RefusedLine{{"-delpat", "1", "99999999999999999999"},
                "tavi: parameter `99999999999999999999' of option `-delpat' to large to represent\n"},
    RefusedLine{{"-addcam", "1", "4294967296"},
                "tavi: parameter `4294967296' of option `-addcam' to large to represent\n"},
    // 2^32 + 100 must not slip through the bound as 100
    RefusedLine{{"-add", "4294967396"}, "tavi: parameter 1 of option `-add' greater than max=8191\n"}}),
                         namedBy(refusedLineName));

// Two limits lead to each size message. 1e40 fits a double but exceeds the float range, and 1e400
// overflows the double as well. At the small end, 1e-40 lies below the smallest normal float,
// about 1.2e-38, and 1e-400 is too small for a double.
INSTANTIATE_TEST_SUITE_P(FloatReader, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-sym", "1e40"}, "tavi: parameter `1e40' of option `-sym' to large to represent\n"},
    RefusedLine{{"-sym", "-1e40"}, "tavi: parameter `-1e40' of option `-sym' to large to represent\n"},
    RefusedLine{{"-sym", "1e400"}, "tavi: parameter `1e400' of option `-sym' to large to represent\n"},
    RefusedLine{{"-rfreq", "1e-40"}, "tavi: parameter `1e-40' of option `-rfreq' to small to represent\n"},
    RefusedLine{{"-rfreq", "1e-400"}, "tavi: parameter `1e-400' of option `-rfreq' to small to represent\n"},
    RefusedLine{{"-sym", "27.5abc"}, "tavi: missing or malformed float value after option `-sym'\n"},
    RefusedLine{{"-sym", "nan"}, "tavi: missing or malformed float value after option `-sym'\n"},
    RefusedLine{{"-sym", "inf"}, "tavi: missing or malformed float value after option `-sym'\n"},
    RefusedLine{{"-rfreq", "-Infinity"}, "tavi: missing or malformed float value after option `-rfreq'\n"},
    RefusedLine{{"-rfreq", "abc"}, "tavi: missing or malformed float value after option `-rfreq'\n"},
    RefusedLine{{"-sym"}, "tavi: missing or malformed float value after option `-sym'\n"}}),
                         namedBy(refusedLineName));

// Switches are matched with their exact case, and a lone dash counts as an unknown switch. Stray
// words are counted over the whole line, so "a -shdev b" reports 2. The hint is written out in the
// rows because message is a bare pointer, and a string joined with HINT at run time would need an
// owner.
INSTANTIATE_TEST_SUITE_P(Parser, CmdlineRefusal, ::testing::ValuesIn(std::vector<RefusedLine>{
    RefusedLine{{"-SHDEV"}, "\ntavi: unknown option `-SHDEV'\n\nInvalid switch.  Type tavi -help for a list of valid switches.\n\n "},
    RefusedLine{{"-List"}, "\ntavi: unknown option `-List'\n\nInvalid switch.  Type tavi -help for a list of valid switches.\n\n "},
    RefusedLine{{"-shdev", "-"}, "\ntavi: unknown option `-'\n\nInvalid switch.  Type tavi -help for a list of valid switches.\n\n "},
    RefusedLine{{"-shdev", "stray"}, "tavi: There are 1 arguments not associated with any option\n"},
    RefusedLine{{"a", "-shdev", "b"}, "tavi: There are 2 arguments not associated with any option\n"},
    // the stray check comes after the whole line has been read
    RefusedLine{{"stray", "-ip"}, "tavi: missing string after option `-ip'\n"}}),
                         namedBy(refusedLineName));

TEST(CmdlineMessages, NameTheProgramAsInvoked) {
    // The path is given as word 0 and must come back in full, not cut down to its last part.
    ChildOutcome outcome = parseInChild({"-bogus"}, "/opt/quelo/bin/tavi");
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorText, std::string("\n/opt/quelo/bin/tavi: unknown option `-bogus'\n\n") + HINT);
}

TEST(CmdlineMessages, UsageEndsWithTheHint) {
    // The lambda has no return statement because usage ends the process; the explicit int gives it
    // the same result type as the other lambdas run in a child.
    ChildOutcome outcome = runInChild([]() -> int { usage(); });
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorText, HINT);
}

TEST(CmdlineMessages, AcceptedLinePrintsNothing) {
    ChildOutcome outcome = parseInChild({"-ip", "10.0.0.9", "-pw", "pw", "-shdev", "-add", "1", "2"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.errorText, "");
}

// Parses in this process; args must outlive the checks, since text values point into it.
Cmdline& parse(ArgVector& args) {
    // Use this only for lines that are accepted, or inside a child: a refused line would end the
    // whole test program, not just the test.
    return *parseCmdline(args.argc(), args.argv());
}

// Copies the values out of the record, so that they can be compared as a whole and printed on
// failure. A count of 0 gives an empty vector.
std::vector<int> ints(const int* values, int count) {
    return std::vector<int>(values, values + count);
}

std::vector<std::string> texts(char* const* values, int count) {
    return std::vector<std::string>(values, values + count);
}

TEST(CmdlineRecord, StartsWithTheDefaultTimeoutOnly) {
    ArgVector args{"tavi"};
    Cmdline& record = parse(args);
    EXPECT_EQ(&record, &cmd);
    // The default sets the flag and the count as if the switch had been typed, so timeoutP cannot
    // tell a typed 1000 from the default.
    EXPECT_EQ(record.timeoutP, 1);
    EXPECT_EQ(record.timeout, 1000);
    EXPECT_EQ(record.timeoutC, 1);
    EXPECT_EQ(record.ipAddressStringP, 0);
    EXPECT_EQ(record.ipAddressString, nullptr);
    EXPECT_EQ(record.argc, 0);
    // The program name is left out of both the count and the vector: argc is 0, and argv starts
    // one entry further on.
    EXPECT_EQ(record.argv, args.argv() + 1);
    EXPECT_EQ(record.taviline, "tavi");
}

TEST(CmdlineRecord, EachParseStartsAfresh) {
    ArgVector first{"tavi", "-shdev", "-timeout", "5"};
    parse(first);
    ArgVector second{"tavi", "-shlan"};
    Cmdline& record = parse(second);
    // Neither the flag nor the 5 of the first line may survive: the flag is back at 0 and the
    // timeout at its default of 1000.
    EXPECT_EQ(record.showDeviceP, 0);
    EXPECT_EQ(record.showNetP, 1);
    EXPECT_EQ(record.timeout, 1000);
}

TEST(CmdlineRecord, MissingProgramNameIsNoCrash) {
    // A process can be started with argc 0, in which case even the entry for the program name is
    // null. The recorded line is "tavi" all the same.
    char* argv[] = {nullptr};
    Cmdline* record = parseCmdline(0, argv);
    EXPECT_EQ(record->argc, 0);
    EXPECT_EQ(record->timeout, 1000);
    EXPECT_EQ(record->taviline, "tavi");
}

struct TimeoutText {
    const char* text;
    int milliseconds;
};

// The milliseconds are part of the name, which shows at once how a text such as 010 is meant to be
// read.
std::string timeoutName(const TimeoutText& c) {
    return textName(c.text) + "_" + std::to_string(c.milliseconds) + "ms";
}

void PrintTo(const TimeoutText& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text));
}

class CmdlineTimeout : public ::testing::TestWithParam<TimeoutText> {};

TEST_P(CmdlineTimeout, ReadsCIntegers) {
    ArgVector args{"tavi", "-timeout", GetParam().text};
    Cmdline& record = parse(args);
    EXPECT_EQ(record.timeoutP, 1);
    EXPECT_EQ(record.timeout, GetParam().milliseconds);
    EXPECT_EQ(record.timeoutC, 1);
}

// 1 and 60000 are the ends of the allowed range and are both accepted. 0XEA60 is 60000 in
// hexadecimal, so the bound applies to the number read and not to its spelling. A plus sign and
// blanks on either side are allowed.
INSTANTIATE_TEST_SUITE_P(Values, CmdlineTimeout, ::testing::ValuesIn(std::vector<TimeoutText>{
    TimeoutText{"0x10", 16}, TimeoutText{"010", 8}, TimeoutText{"1", 1}, TimeoutText{"60000", 60000},
    TimeoutText{"+25", 25}, TimeoutText{" 25 ", 25}, TimeoutText{"0XEA60", 60000}}),
                         namedBy(timeoutName));

TEST(CmdlineRecord, UnboundedIntegersTakeTheWholeIntRange) {
    // The values -2147483648 and -5 begin with a dash and still have to be read as numbers, not as
    // switches.
    ArgVector args{"tavi", "-usp", "2147483647", "-bsp", "-2147483648", "-delpat", "-5", "0x7fffffff"};
    Cmdline& record = parse(args);
    EXPECT_EQ(record.unicastPort, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not be
    // an int constant.
    EXPECT_EQ(record.broadcastPort, -2147483647 - 1);
    EXPECT_EQ(ints(record.delpat, record.delpatC), (std::vector<int>{-5, 2147483647}));
}

TEST(CmdlineRecord, IntegerListEndsAtTheNextSwitch) {
    ArgVector args{"tavi", "-add", "100", "200", "-shpid"};
    Cmdline& record = parse(args);
    EXPECT_EQ(record.newpidP, 1);
    // -shpid is not a number, so it closes the list without being used up and is then read as a
    // switch.
    EXPECT_EQ(ints(record.newpid, record.newpidC), (std::vector<int>{100, 200}));
    EXPECT_EQ(record.showPIDsP, 1);
}

TEST(CmdlineRecord, IntegerListTakesAtMostItsMaximum) {
    std::vector<std::string> line{"tavi", "-del"};
    // Sixteen values fill the list, running from 8191 down to 8191 - 15 = 8176. The switch after
    // them must still be recognised.
    for (int pid = 0; pid < 16; ++pid) {
        line.push_back(std::to_string(8191 - pid));
    }
    line.push_back("-shpid");
    ArgVector args(line);
    Cmdline& record = parse(args);
    ASSERT_EQ(record.delpidC, 16);
    EXPECT_EQ(record.delpid[0], 8191);
    EXPECT_EQ(record.delpid[15], 8176);
    EXPECT_EQ(record.showPIDsP, 1);

    // Goes in just before -shpid as a seventeenth number. The full list cannot take it, so it is
    // left over as a stray argument.
    line.insert(line.end() - 1, "5");
    // The first word is skipped because parseInChild puts the program name in front again.
    ChildOutcome outcome = parseInChild(std::vector<std::string>(line.begin() + 1, line.end()));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorText, "tavi: There are 1 arguments not associated with any option\n");
}

TEST(CmdlineRecord, TextValueIsTakenWhateverItBeginsWith) {
    ArgVector args{"tavi", "-ip", "-shdev", "-load", "-save"};
    Cmdline& record = parse(args);
    // Compares pointers, not characters: the record refers to the word in the argument vector
    // itself. As -shdev was used up as that value, its own flag stays 0.
    EXPECT_EQ(record.ipAddressString, args.argv()[2]);
    EXPECT_EQ(record.showDeviceP, 0);
    EXPECT_STREQ(record.loadConfig, "-save");
    EXPECT_EQ(record.saveConfigP, 0);
}

TEST(CmdlineRecord, PasswordMayLookLikeASwitch) {
    ArgVector args{"tavi", "-pw", "-shdev"};
    Cmdline& record = parse(args);
    // Compared by content, because a password is copied before its word in the argument vector is
    // blanked.
    EXPECT_STREQ(record.loginPassword, "-shdev");
    EXPECT_EQ(record.showDeviceP, 0);
}

TEST(CmdlineRecord, TextListTakesItsMinimumWhateverItBeginsWith) {
    ArgVector args{"tavi", "-mpid", "10.0.0.1", "5000", "-shmap"};
    Cmdline& record = parse(args);
    // -mpid needs three texts, so the third word is taken although it is a known switch, and the
    // showMapsP flag stays 0.
    EXPECT_EQ(texts(record.addmappid, record.addmappidC),
              (std::vector<std::string>{"10.0.0.1", "5000", "-shmap"}));
    EXPECT_EQ(record.showMapsP, 0);
}

TEST(CmdlineRecord, TextListGoesOnUntilASwitchOrItsMaximum) {
    ArgVector args{"tavi", "-fwdall", "on", "10.0.0.1", "5000", "fwdnulls", "-shvid", "-modcod", "8PSK", "3/4", "x"};
    // The extra x is refused, which ends the process, so this first line is parsed in a child.
    ChildOutcome outcome = runInChild([&args] {
        parse(args);
        return 0;
    });
    EXPECT_EQ(outcome.errorText, "tavi: There are 1 arguments not associated with any option\n");

    // The same line without the x, to show how each list ends: -fwdall takes four texts and stops
    // at -shvid, while -modcod is full after two, which is why x was left over above.
    ArgVector accepted{"tavi", "-fwdall", "on", "10.0.0.1", "5000", "fwdnulls", "-shvid", "-modcod", "8PSK", "3/4"};
    Cmdline& record = parse(accepted);
    EXPECT_EQ(texts(record.forwardAll, record.forwardAllC),
              (std::vector<std::string>{"on", "10.0.0.1", "5000", "fwdnulls"}));
    EXPECT_EQ(record.showVideoP, 1);
    EXPECT_EQ(texts(record.modcod, record.modcodC), (std::vector<std::string>{"8PSK", "3/4"}));
}

TEST(CmdlineRecord, RealNumbersAreStoredAsFloat) {
    // The second number has blanks on both sides and a minus sign, none of which may make it
    // malformed.
    ArgVector args{"tavi", "-sym", "27.5", "-rfreq", " -1250.25 "};
    Cmdline& record = parse(args);
    EXPECT_EQ(record.symbolRateP, 1);
    EXPECT_FLOAT_EQ(record.symbolRate, 27.5f);
    EXPECT_EQ(record.symbolRateC, 1);
    EXPECT_FLOAT_EQ(record.rfrequency, -1250.25f);
}

TEST(CmdlineRecord, SwitchGivenTwiceKeepsTheSecondValues) {
    ArgVector args{"tavi", "-setpassword", "first", "-add", "1", "2", "3", "-setpassword", "second",
                   "-add", "7"};
    Cmdline& record = parse(args);
    EXPECT_STREQ(record.newPassword, "second");
    // The second -add replaces the list and does not extend it: the count drops from 3 to 1.
    EXPECT_EQ(ints(record.newpid, record.newpidC), (std::vector<int>{7}));
}

TEST(CmdlinePasswords, AreCopiedAndBlankedInTheArgumentVector) {
    ArgVector args{"tavi", "-ip", "10.0.0.9", "-pw", "secret1", "-setpassword", "newpass9", "-shdev"};
    Cmdline& record = parse(args);
    EXPECT_STREQ(record.loginPassword, "secret1");
    EXPECT_STREQ(record.newPassword, "newpass9");
    // The seven characters of secret1 and the eight of newpass9 must each be zero; ending the word
    // early with one zero would leave the rest readable.
    EXPECT_EQ(args.bytes(4), std::string(7, '\0'));
    EXPECT_EQ(args.bytes(6), std::string(8, '\0'));
    // The entry still points at its original bytes. Pointing it at another string would satisfy a
    // reader of argv but leave the password in place.
    EXPECT_EQ(args.argv()[4], args.storage(4));
    EXPECT_EQ(args.bytes(2), "10.0.0.9");
    // The recorded line shows the blanked words as empty, hence the two spaces after -pw and after
    // -setpassword.
    EXPECT_EQ(record.taviline, "tavi -ip 10.0.0.9 -pw  -setpassword  -shdev");
}

TEST(CmdlinePasswords, EveryOccurrenceIsBlanked) {
    ArgVector args{"tavi", "-pw", "old", "-pw", "new"};
    Cmdline& record = parse(args);
    EXPECT_STREQ(record.loginPassword, "new");
    EXPECT_EQ(args.bytes(2), std::string(3, '\0'));
    EXPECT_EQ(args.bytes(4), std::string(3, '\0'));
    // When a later password replaces an earlier one, the parser's own copy of the earlier one has
    // to be zeroed too, not only the word on the line.
    EXPECT_EQ(record.storage.secrets.front(), std::string(3, '\0')) << "the copy of the value given first";
}

TEST(CmdlinePasswords, AreNotInTheMessagesOfLaterErrors) {
    // The unknown switch comes after the password, so the error is raised once the password has
    // already been read.
    ChildOutcome outcome = parseInChild({"-pw", "hunter2", "-bogus"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorText.find("hunter2"), std::string::npos);
}

// Every switch lands in its own fields, and in no other switch's flag.
struct FlagSwitch {
    const char* name;
    // A pointer to member lets one loop read a different flag of the record for each row.
    char Cmdline::*present;
};

const FlagSwitch FLAG_SWITCHES[] = {
    {"-help", &Cmdline::showHelpP},     {"-reboot", &Cmdline::rebootP},   {"-list", &Cmdline::listReceiversP},
    {"-shdev", &Cmdline::showDeviceP},  {"-xmlstatus", &Cmdline::xmlStatusP}, {"-shlan", &Cmdline::showNetP},
    {"-shsat", &Cmdline::showSatP},     {"-shtun", &Cmdline::showTunerP}, {"-shtraf", &Cmdline::showStatsP},
    {"-shlnb", &Cmdline::showLnbP},     {"-shpid", &Cmdline::showPIDsP},  {"-shmap", &Cmdline::showMapsP},
    {"-shvid", &Cmdline::showVideoP},   {"-shpat", &Cmdline::showPATP},   {"-shcam", &Cmdline::showCAMP},
    {"-shvprog", &Cmdline::showVprogP}, {"-shguide", &Cmdline::showGuideP},
};

TEST(CmdlineSwitches, EachFlagSetsItsOwnField) {
    for (const FlagSwitch& flag : FLAG_SWITCHES) {
        ArgVector args{"tavi", flag.name};
        Cmdline& record = parse(args);
        for (const FlagSwitch& other : FLAG_SWITCHES) {
            // Checks each switch against every flag in the table, so a switch that sets a
            // neighbour's field fails as well. Rows are told apart by address, which works because
            // both loops go by reference over the same array.
            EXPECT_EQ(record.*other.present, &other == &flag ? 1 : 0) << flag.name << " / " << other.name;
        }
    }
}

struct TextSwitch {
    const char* name;
    char Cmdline::*present;
    char* Cmdline::*value;
    int Cmdline::*count;
};

// Turns a stem into three member pointers: timeout becomes timeoutP, timeout and timeoutC. The
// order has to match the last three pointer members of the structs below: present, value or
// values, count.
#define FIELDS(stem) &Cmdline::stem##P, &Cmdline::stem, &Cmdline::stem##C

const TextSwitch TEXT_SWITCHES[] = {
    {"-ip", FIELDS(ipAddressString)},       {"-pw", FIELDS(loginPassword)},
    {"-setpassword", FIELDS(newPassword)},  {"-save", FIELDS(saveConfig)},
    {"-load", FIELDS(loadConfig)},          {"-gway", FIELDS(gatewayString)},
    {"-usa", FIELDS(unicastAddr)},          {"-igmp", FIELDS(igmp)},
    {"-lnbpwr", FIELDS(powerChoice)},       {"-lnbv", FIELDS(voltageRangeChoice)},
    {"-lnbpol", FIELDS(polarization)},      {"-lnblc", FIELDS(enableLongLine)},
    {"-lnbt", FIELDS(lnbTone)},             {"-lnbtf", FIELDS(lnbToneFrequency)},
    {"-recm", FIELDS(receiverMode)},        {"-isi", FIELDS(isi)},
    {"-updatefirmware", FIELDS(updatefirmware)}, {"-csv1status", FIELDS(csv1status)},
    {"-csv2status", FIELDS(csv2status)},
};

TEST(CmdlineSwitches, EachTextSwitchFillsItsOwnFields) {
    for (const TextSwitch& sw : TEXT_SWITCHES) {
        // The value contains the switch's own name, so text that landed in another switch's field
        // would not match.
        ArgVector args{"tavi", sw.name, std::string("value of ") + sw.name};
        Cmdline& record = parse(args);
        EXPECT_EQ(record.*sw.present, 1) << sw.name;
        // Stops the test on a null value, because building a std::string from a null pointer in
        // the next check is undefined.
        ASSERT_NE(record.*sw.value, nullptr) << sw.name;
        EXPECT_EQ(std::string(record.*sw.value), std::string("value of ") + sw.name);
        EXPECT_EQ(record.*sw.count, 1) << sw.name;
    }
}

struct TextListSwitch {
    const char* name;
    char Cmdline::*present;
    char** Cmdline::*values;
    int Cmdline::*count;
    // The fewest texts the switch accepts; the test supplies exactly this many.
    int minCount;
};

const TextListSwitch TEXT_LIST_SWITCHES[] = {
    {"-setip", FIELDS(newIPAddressString), 2}, {"-mpid", FIELDS(addmappid), 3},
    {"-umpid", FIELDS(delmappid), 3},           {"-addvid", FIELDS(addvidwiz), 8},
    {"-delvid", FIELDS(delvidwiz), 3},          {"-fwdall", FIELDS(forwardAll), 1},
    {"-addvprog", FIELDS(addvprogram), 3},      {"-delvprog", FIELDS(delvprogram), 3},
    {"-modcod", FIELDS(modcod), 1},
};

TEST(CmdlineSwitches, EachTextListSwitchFillsItsOwnFields) {
    for (const TextListSwitch& sw : TEXT_LIST_SWITCHES) {
        std::vector<std::string> line{"tavi", sw.name};
        std::vector<std::string> expected;
        for (int k = 0; k < sw.minCount; ++k) {
            // Gives words such as -setip0 and -setip1. They begin with a dash, yet they are taken
            // as values because they fall within the minimum; one word more would no longer be
            // covered by it.
            expected.push_back(sw.name + std::to_string(k));
        }
        line.insert(line.end(), expected.begin(), expected.end());
        ArgVector args(line);
        Cmdline& record = parse(args);
        EXPECT_EQ(record.*sw.present, 1) << sw.name;
        EXPECT_EQ(texts(record.*sw.values, record.*sw.count), expected) << sw.name;
    }
}

struct IntegerSwitch {
    const char* name;
    char Cmdline::*present;
    int Cmdline::*value;
    int Cmdline::*count;
};

const IntegerSwitch INTEGER_SWITCHES[] = {
    {"-timeout", FIELDS(timeout)},         {"-usp", FIELDS(unicastPort)},
    {"-bsp", FIELDS(broadcastPort)},       {"-camwatchdog", FIELDS(camwatchdog)},
    {"-adddprog", FIELDS(adddprogram)},    {"-deldprog", FIELDS(deldprogram)},
    {"-goldcode", FIELDS(goldcode)},       {"-setisi", FIELDS(setisi)},
};

TEST(CmdlineSwitches, EachIntegerSwitchFillsItsOwnFields) {
    for (const IntegerSwitch& sw : INTEGER_SWITCHES) {
        // 0x2a is 42, which lies inside the bounds of each switch in the table that has them, such
        // as 1 to 60000 for -timeout and 0 to 254 for -camwatchdog.
        ArgVector args{"tavi", sw.name, "0x2a"};
        Cmdline& record = parse(args);
        EXPECT_EQ(record.*sw.present, 1) << sw.name;
        EXPECT_EQ(record.*sw.value, 42) << sw.name;
        EXPECT_EQ(record.*sw.count, 1) << sw.name;
    }
}

struct IntegerListSwitch {
    const char* name;
    char Cmdline::*present;
    int* Cmdline::*values;
    int Cmdline::*count;
};

const IntegerListSwitch INTEGER_LIST_SWITCHES[] = {
    {"-add", FIELDS(newpid)},    {"-del", FIELDS(delpid)},    {"-addpat", FIELDS(addpat)},
    {"-delpat", FIELDS(delpat)}, {"-addcam", FIELDS(addCAM)}, {"-delcam", FIELDS(delCAM)},
};

TEST(CmdlineSwitches, EachIntegerListSwitchFillsItsOwnFields) {
    for (const IntegerListSwitch& sw : INTEGER_LIST_SWITCHES) {
        ArgVector args{"tavi", sw.name, "017", "8191"};
        // 017 is octal for 15, and 8191 is the highest value -add and -del accept, so the same two
        // words suit the bounded and the unbounded lists.
        Cmdline& record = parse(args);
        EXPECT_EQ(record.*sw.present, 1) << sw.name;
        EXPECT_EQ(ints(record.*sw.values, record.*sw.count), (std::vector<int>{15, 8191})) << sw.name;
    }
}

TEST(CmdlineSwitches, EachRealSwitchFillsItsOwnFields) {
    // Both switches share one line, so a value stored in the other's field would show in the
    // checks.
    ArgVector args{"tavi", "-sym", "1.5", "-rfreq", "1200"};
    Cmdline& record = parse(args);
    EXPECT_EQ(record.symbolRateP, 1);
    EXPECT_FLOAT_EQ(record.symbolRate, 1.5f);
    EXPECT_EQ(record.symbolRateC, 1);
    EXPECT_EQ(record.rfrequencyP, 1);
    EXPECT_FLOAT_EQ(record.rfrequency, 1200.0f);
    EXPECT_EQ(record.rfrequencyC, 1);
}

#undef FIELDS

}  // namespace
