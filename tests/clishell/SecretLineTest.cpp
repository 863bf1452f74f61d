#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellProcess.h"
#include "support/CaseNames.h"
#include "TestTree.h"

// GCC tells of AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

const std::string P = PROMPT;

// The secrets, stored backwards: the test binary itself must not hold them the right way
// round, or the shell, a fork of it, would find them in its own image. Each test has its own,
// since a shell forked later inherits what an earlier test left in the runner.
const char SECRET_BACKWARDS[] = "7Qv-drowssaP-tseT-ylno-gnol-ecno-9kz-drowssaP";
const char PRINTED_SECRET_BACKWARDS[] = "4rX-tuptuO-tseT-ylno-gnol-ecno-2Lq-nekoT";
const char PROMPTED_SECRET_BACKWARDS[] = "8Wc-tpmorP-tseT-ylno-gnol-ecno-5Jm-esarhP";
// What is looked for: the secret's last characters, which outlast the allocator's own use
// of a released block's first bytes.
const size_t TAIL = 20;

std::string secret(const char* backwards = SECRET_BACKWARDS)
{
    std::string text = backwards;
    std::reverse(text.begin(), text.end());
    return text;
}

// Whether `data` holds the secret's tail, compared without ever writing the secret out.
bool holdsSecret(const std::vector<char>& data, size_t length, const char* backwards)
{
    for (size_t at = 0; at + TAIL <= length; ++at) {
        size_t k = 0;
        while (k < TAIL && data[at + k] == backwards[TAIL - 1 - k]) {
            ++k;
        }
        if (k == TAIL) {
            return true;
        }
    }
    return false;
}

// Whether any readable mapping of this process holds the secret.
bool memoryHoldsSecret(const char* backwards)
{
    const size_t CHUNK = 1 << 20;
    const size_t LARGEST_REGION = size_t(256) << 20;  // skips sanitizer shadow reservations
    const size_t overlap = TAIL - 1;
    const int memory = open("/proc/self/mem", O_RDONLY);
    if (memory < 0) {
        return true;
    }
    std::ifstream maps("/proc/self/maps");
    std::vector<char> data(CHUNK + overlap);
    std::string mapping;
    bool found = false;
    while (!found && std::getline(maps, mapping)) {
        std::istringstream fields(mapping);
        std::string range;
        std::string permissions;
        fields >> range >> permissions;
        const size_t dash = range.find('-');
        const unsigned long start = std::stoul(range.substr(0, dash), nullptr, 16);
        const unsigned long end = std::stoul(range.substr(dash + 1), nullptr, 16);
        if (permissions[0] != 'r' || end - start > LARGEST_REGION) {
            continue;
        }
        for (unsigned long at = start; !found && at < end; at += CHUNK) {
            const size_t want = std::min<size_t>(CHUNK + overlap, end - at);
            const ssize_t got = pread(memory, data.data(), want, off_t(at));
            found = got > 0 && holdsSecret(data, size_t(got), backwards);
        }
    }
    close(memory);
    return found;
}

// Takes a secret word: keeps the line out of the history, and leaves the words it was
// given to the engine.
int takeSecret(cli_def* cli, char*, char**, int argc)
{
    if (argc > 0) {
        cli_omit_from_history(cli);
    }
    return CLI_OK;
}

// "leftover printed" looks for the printed secret, "leftover prompted" for the one typed at
// a prompt, "leftover" for the one typed on a line.
int reportLeftovers(cli_def* cli, char*, char** argv, int argc)
{
    const char* backwards = SECRET_BACKWARDS;
    if (argc > 0) {
        backwards = strcmp(argv[0], "printed") == 0 ? PRINTED_SECRET_BACKWARDS : PROMPTED_SECRET_BACKWARDS;
    }
    cli_print(cli, "leftover(%s)", memoryHoldsSecret(backwards) ? "found" : "none");
    return CLI_OK;
}

// Prints the secret at the start of a line longer than the filters' first line buffer, past
// standard output's own buffer, so that only what the filters held could still hold it. The
// line goes out in two parts, so that the filters' line buffer most likely grows while it
// holds the secret.
int revealSecret(cli_def*, char*, char**, int)
{
    const size_t length = sizeof PRINTED_SECRET_BACKWARDS - 1;
    char line[length + 400];
    for (size_t i = 0; i < length; ++i) {
        line[i] = PRINTED_SECRET_BACKWARDS[length - 1 - i];
    }
    memset(line + length, '.', sizeof line - length - 1);
    line[sizeof line - 1] = '\n';
    fflush(stdout);
    const size_t firstPart = length + 200;
    bool written = write(STDOUT_FILENO, line, firstPart) == ssize_t(firstPart);
    usleep(20000);
    written = written && write(STDOUT_FILENO, line + firstPart, sizeof line - firstPart) ==
                             ssize_t(sizeof line - firstPart);
    explicit_bzero(line, sizeof line);
    return written ? CLI_OK : CLI_ERROR;
}

// Reads the secret at a prompt and says only how the line ended.
int promptForSecret(cli_def* cli, char*, char**, int)
{
    char typed[sizeof PROMPTED_SECRET_BACKWARDS];
    const SecretLineEnd end = cli_read_secret_line("Secret: ", typed, sizeof typed);
    explicit_bzero(typed, sizeof typed);
    cli_print(cli, "prompted(%s)", end == SECRET_ENTERED ? "entered" : "not entered");
    return CLI_OK;
}

void registerWithSecretCommands(cli_def* cli)
{
    registerTestTree(cli);
    cli_register_command(cli, nullptr, "token", takeSecret, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Take a secret word.");
    cli_register_command(cli, nullptr, "leftover", reportLeftovers, PRIVILEGE_UNPRIVILEGED,
                         MODE_EXEC, "Look for the secret in memory.");
    cli_register_command(cli, nullptr, "reveal", revealSecret, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Print the secret.");
    cli_register_command(cli, nullptr, "prompted", promptForSecret, PRIVILEGE_UNPRIVILEGED,
                         MODE_EXEC, "Read the secret at a prompt.");
}

TEST(SecretLine, NoCopyOfASecretTypedOnALineStaysInTheShell)
{
#if defined(UNDER_ADDRESS_SANITIZER)
    // AddressSanitizer quarantines freed blocks unreused and its interceptors keep copies of
    // their own, so a scan of the process's memory cannot tell what the shell left behind.
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    ShellProcess shell(registerWithSecretCommands);
    // Typed, edited (characters put in before the end and taken out again), shown again
    // whole (Ctrl-L) and run.
    shell.send("token " + secret() + "x\x1b[D!\x7f\x1b[C\x7f\x0c\n");
    ASSERT_TRUE(shell.waitForOutput("\r\n" + P));
    shell.send("leftover\n");
    ASSERT_TRUE(shell.waitForOutput("leftover("));
    shell.finish();
    EXPECT_NE(shell.output().find("leftover(none)"), std::string::npos) << shell.output();
}

TEST(SecretLine, NoCopyOfASecretTypedAtAPromptStaysInTheShell)
{
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    ShellProcess shell(registerWithSecretCommands);
    shell.send("prompted\n" + secret(PROMPTED_SECRET_BACKWARDS) + "\n");
    ASSERT_TRUE(shell.waitForOutput("prompted(entered)"));
    shell.send("leftover prompted\n");
    ASSERT_TRUE(shell.waitForOutput("leftover("));
    shell.finish();
    EXPECT_NE(shell.output().find("leftover(none)"), std::string::npos) << shell.output();
}

TEST(SecretLine, NoCopyOfASecretPrintedThroughTheFiltersStaysInTheShell)
{
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    ShellProcess shell(registerWithSecretCommands);
    // Passed on by one filter, held back by the other; the shell reads each line once the
    // command before it is done.
    shell.send("reveal | include Token\nreveal | exclude Token\nleftover printed\n");
    ASSERT_TRUE(shell.waitForOutput("leftover("));
    shell.finish();
    EXPECT_NE(shell.output().find("leftover(none)"), std::string::npos) << shell.output();
}

// A secret line read from a pipe: no terminal, so no key but the newline is special, and the
// rest of the input stays the shell's.
struct PipedSecret {
    const char* name;
    const char* input;
    const char* shown;  // what the shell prints from the prompted line on
};

void PrintTo(const PipedSecret& c, std::ostream* os)
{
    *os << c.name;
}

class SecretLineFromAPipe : public ::testing::TestWithParam<PipedSecret> {};

TEST_P(SecretLineFromAPipe, TakesTheLineOrEndsWithTheInput)
{
    const PipedSecret& c = GetParam();
    const std::string printed = runShell(registerTestTree, std::string("readsecret\n") + c.input);
    const std::string typed = "readsecret\r\n";
    const size_t after = printed.find(typed);
    ASSERT_NE(after, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(after + typed.size()), std::string(c.shown) + "\n[standard error: Secret: ]");
}

const PipedSecret PIPED_SECRETS[] = {
    {"Line", "abc\necho after\n", "secret(entered:abc)\r\n" "\r\nT> echo after\r\necho(after)\r\n\r\nT> "},
    {"CarriageReturnBeforeTheLineEnd", "abc\r\necho after\r\n",
     "secret(entered:abc)\r\n" "\r\nT> echo after\r\r\necho(after)\r\n\r\nT> "},
    {"CarriageReturnInsideTheLine", "a\rb\r\r\n", "secret(entered:a\rb\r)\r\n\r\nT> "},
    {"ControlBytesAreCharacters", "a\x03\x04\x7f" "b\n", "secret(entered:a\x03\x04\x7f" "b)\r\n\r\nT> "},
    {"EndOfInput", "", "secret(ended:)\r\n\r\nT> "},
    {"EndOfInputInsideTheLine", "abc", "secret(ended:)\r\n\r\nT> "},
};

INSTANTIATE_TEST_SUITE_P(Inputs, SecretLineFromAPipe, ::testing::ValuesIn(PIPED_SECRETS), caseNameField);

}  // namespace
