/*
 * Checks the way from a typed line to a command: first cli_parse_line alone, then whole lines run
 * in an in-process shell. The ParseLine tests compare the words a line is split into, while the
 * Dispatch tests compare the exact text printed and the result passed back. The test commands
 * print their name and arguments, as in "show version(x,y)", so the output shows both which node
 * was chosen and what it was given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InProcessShell.h"

namespace {

// One line of a "?" listing: two blanks, the word padded to 20 columns, a blank and the help.
// "show" gets 16 blanks of padding. The size test keeps the unsigned subtraction from wrapping for
// words of 20 letters or more.
std::string entry(const std::string& word, const std::string& help)
{
    return "  " + word + std::string(word.size() < 20 ? 20 - word.size() : 0, ' ') + " " + help +
           "\r\n";
}

// Empty quotes give one empty word, whereas an empty line gives none. A pipe is a word by itself
// even without blanks around it, but inside quotes it is ordinary text.
TEST(ParseLine, SplitsAtBlanksPipesAndQuotes)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"  show   version ", {"show", "version"}},
        {"a|b", {"a", "|", "b"}},
        {"a || b", {"a", "|", "|", "b"}},
        {"|||", {"|", "|", "|"}},  // as many words as bytes: the most a line's words take
        {"''", {""}},
        {"echo \"a b\" 'c d'", {"echo", "a b", "c d"}},
        {"echo \"a|b\"", {"echo", "a|b"}},
        {"ab\"cd ef\"gh", {"cd ef", "gh"}},
        {"say 'unterminated quote", {"say", "unterminated quote"}},
        {"x\t\ry", {"x", "y"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        char* words[MAX_WORDS];
        // Sized from the line itself, as the room needed depends on how many words it splits into.
        // It has to live as long as the words are read.
        std::vector<char> text(cli_words_size(c.line));
        const int count = cli_parse_line(c.line, words, MAX_WORDS, text.data());
        std::vector<std::string> got(words, words + count);
        EXPECT_EQ(got, c.words) << c.line;
        // The list ends with a null pointer, as argv does, so an entry beyond the last word is
        // always needed.
        EXPECT_EQ(words[count], nullptr);
    }
}

// Of the 200 words w0 to w199 the first 127 are kept, up to w126, and the rest are dropped without
// an error. Entry 127 is left for the closing null.
TEST(ParseLine, KeepsAtMost127Words)
{
    std::string line;
    for (int i = 0; i < 200; ++i) {
        line += "w" + std::to_string(i) + " ";
    }
    char* words[MAX_WORDS];
    std::vector<char> text(cli_words_size(line.c_str()));
    const int count = cli_parse_line(line.c_str(), words, MAX_WORDS, text.data());
    ASSERT_EQ(count, 127);
    EXPECT_STREQ(words[126], "w126");
    EXPECT_EQ(words[127], nullptr);
}

using Dispatch = InProcessShell;

// A prefix must select one command: "s" fits several and is invalid, while "sho" selects "show",
// which needs a further word. Upper and lower case are alike. "li" runs although "list" and
// "lines" also begin so, because it is a whole word.
TEST_F(Dispatch, MatchesUniquePrefixesAndReportsWhatDoesNot)
{
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"sh ver", "show version()\r\n"},
        {"SHOW VERSION", "show version()\r\n"},
        {"show version x y", "show version(x,y)\r\n"},
        {"s", "Invalid command \"s\"\r\n"},
        {"sho", "Incomplete command\r\n"},
        {"show foo", "Invalid argument \"foo\"\r\n"},
        {"showx version", "Invalid command \"showx\"\r\n"},
        // "se" selects "server", which has neither children nor a callback.
        {"se", "No callback for \"server\"\r\n"},
        {"set", "Incomplete command\r\n"},
        {"set p x", "set password(x)\r\n"},
        {"li 10.0.0.1", "li(10.0.0.1)\r\n"},
        {"lis", "list()\r\n"},
        {"lo", "login()\r\n"},
        {"l", "Invalid command \"l\"\r\n"},
        {"h", "Invalid command \"h\"\r\n"},
        {"c watchdog 5", "cam watchdog(5)\r\n"},
        {"C W 5", "cam watchdog(5)\r\n"},
        {"u f", "update firmware()\r\n"},
        {"configure terminal", "Invalid command \"configure\"\r\n"},
        {"echo \"a b\" 'c d' e\"f g\"", "echo(a b,c d,f g)\r\n"},
        {"   ", ""},
        {"| echo", "Invalid command \"|\"\r\n"},
    };
    for (const auto& c : cases) {
        // Starts at a value that is not CLI_OK, so the check below shows that the run really set
        // it.
        int result = 99;
        EXPECT_EQ(run(c.line, &result), c.printed) << c.line;
        EXPECT_EQ(result, CLI_OK) << c.line;
    }
}

// Commands that end the shell give CLI_QUIT, by prefix and with extra words too. The last run
// starts with that value still in result and must replace it with CLI_OK, although its line is
// invalid.
TEST_F(Dispatch, OnlyTheQuitResultIsPassedOn)
{
    int result = 0;
    EXPECT_EQ(run("qu", &result), "");
    EXPECT_EQ(result, CLI_QUIT);
    EXPECT_EQ(run("bye extra", &result), "");
    EXPECT_EQ(result, CLI_QUIT);
    run("s", &result);
    EXPECT_EQ(result, CLI_OK);
}

// The words from the first pipe on belong to the filters. Otherwise the second line would print
// the pipe, "include" and "a" as further arguments of echo; the count of 1 is echo's single line.
TEST_F(Dispatch, ArgumentCountStopsAtTheFirstFilter)
{
    EXPECT_EQ(run("echo a b | count"), "1\r\n");
    EXPECT_EQ(run("echo a b | include a"), "echo(a,b)\r\n");
}

TEST_F(Dispatch, HelpListsTheWholeTreeThenTheNotes)
{
    EXPECT_EQ(run("help"), std::string("\r\nCommands available:\r\n") + TEST_TREE_LISTING +
                               TEST_TREE_NOTES_SHOWN);
}

// The whole tree comes first, then the level reached by the words before the "?"; words after it
// are ignored. The mark must stand alone, so "sh?" is just an unknown command.
TEST_F(Dispatch, QuestionMarkListsTheTreeThenTheCurrentLevel)
{
    const std::string tree = std::string("\r\nCommands available:\r\n") + TEST_TREE_LISTING;
    // "server" and "configure" are in the tree but not in this list. Containers such as "show" are
    // listed with an empty help.
    const std::string topLevel =
        entry("help", "Show available commands") + entry("quit", "Disconnect") +
        entry("history", "Show a list of previously run commands") + entry("show", "") +
        entry("set", "") + entry("update", "") + entry("login", "Connect and log in.") +
        entry("li", "Connect and log in.") + entry("list", "List everything.") +
        entry("save", "Save to a file.  save <file-name>") + entry("echo", "Print the words.") +
        entry("cam", "") + entry("lines", "Print sample lines.") +
        entry("bye", "Leave the shell.") + entry("alarm", "Raise the idle alarm.") +
        entry("printf", "Print with printf.") + entry("timer", "Show the idle timer.") +
        entry("readsecret", "Read a secret line.") + entry("readanswer", "Read an answer line.");
    EXPECT_EQ(run("?"), tree + topLevel);
    EXPECT_EQ(run("show ?"), tree + entry("version", "Display version.") +
                                 entry("device", "Display the device."));
    // The level part prints even this long help as a single line.
    EXPECT_EQ(run("cam ? more"), tree + entry("watchdog",
        "Set the watchdog interval in seconds. This help text is long enough to wrap onto a "
        "second line of the listing."));
    EXPECT_EQ(run("sh?"), "Invalid command \"sh?\"\r\n");
}

}  // namespace
