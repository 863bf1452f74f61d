#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ShellProcess.h"
#include "support/CaseNames.h"
#include "support/MemoryScan.h"
#include "TestTree.h"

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

// Where this process's memory holds the secret's tail, as "leftover(<where>)": "none" when
// nowhere, else the mapping and the offset that hold it.
std::string leftoverVerdict(const char* backwards)
{
    return "leftover(" + findReversedInMemory("self", backwards, TAIL).description() + ")";
}

// The scan that looks for the typed secret runs on a thread of its own, so that its frames
// leave the shell's stack as it is, dead frames included: a buffer left unwiped is found
// before the shell can reuse its memory. It scans on SIGUSR1 (sent while the shell waits for a
// key) and on SIGUSR2 (raised by a command, which waits for it), and writes its verdict,
// "leftover(none)" or where it found the secret, straight to standard output.
const char* scannedSecret = SECRET_BACKWARDS;  // set before the shell is forked
int scanDone[2] = {-1, -1};

sigset_t scanRequests()
{
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGUSR1);
    sigaddset(&requests, SIGUSR2);
    return requests;
}

void scanOnRequest()
{
    const sigset_t requests = scanRequests();
    int request = 0;
    while (sigwait(&requests, &request) == 0) {
        const std::string verdict = leftoverVerdict(scannedSecret);
        bool told = write(STDOUT_FILENO, verdict.data(), verdict.size()) > 0;
        if (request == SIGUSR2) {
            told = write(scanDone[1], "x", 1) == 1 && told;
        }
        if (!told) {
            return;
        }
    }
}

// In the shell's process, before its loop: the requests are blocked in every thread, to be
// taken by the scanner alone.
void startScanner()
{
    const sigset_t requests = scanRequests();
    if (pthread_sigmask(SIG_BLOCK, &requests, nullptr) != 0 || pipe(scanDone) != 0) {
        abort();
    }
    std::thread(scanOnRequest).detach();
}

// The scan at once, from a command, with the stack below it as the last call left it.
void scanNow()
{
    char done;
    if (kill(getpid(), SIGUSR2) != 0 || read(scanDone[0], &done, 1) != 1) {
        abort();
    }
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

// "leftover printed" looks for the printed secret.
int reportLeftovers(cli_def* cli, char*, char**, int)
{
    cli_print(cli, "%s", leftoverVerdict(PRINTED_SECRET_BACKWARDS).c_str());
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

// Reads the secret at a prompt, looks for it in memory as soon as the reader has returned
// and its own copy is wiped, and says only how the line ended.
int promptForSecret(cli_def* cli, char*, char**, int)
{
    char typed[sizeof PROMPTED_SECRET_BACKWARDS];
    const SecretLineEnd end = cli_read_secret_line("Secret: ", typed, sizeof typed);
    explicit_bzero(typed, sizeof typed);
    scanNow();
    cli_print(cli, "prompted(%s)", end == SECRET_ENTERED ? "entered" : "not entered");
    return CLI_OK;
}

void registerWithSecretCommands(cli_def* cli)
{
    registerTestTree(cli);
    cli_register_command(cli, nullptr, "token", takeSecret, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Take a secret word.");
    cli_register_command(cli, nullptr, "leftover", reportLeftovers, PRIVILEGE_UNPRIVILEGED,
                         MODE_EXEC, "Look for the printed secret in memory.");
    cli_register_command(cli, nullptr, "reveal", revealSecret, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Print the secret.");
    cli_register_command(cli, nullptr, "prompted", promptForSecret, PRIVILEGE_UNPRIVILEGED,
                         MODE_EXEC, "Read the secret at a prompt.");
    startScanner();
}

// The prompt once a line is over: its line end, then the prompt on a line of its own.
const std::string NEXT_PROMPT = "\r\n" + P;

// How many times the text occurs.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(SecretLine, NoCopyOfASecretTypedOnALineStaysInTheShell)
{
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    scannedSecret = SECRET_BACKWARDS;
    ShellProcess shell(registerWithSecretCommands);
    // Typed, edited (characters put in before the end and taken out again), shown again
    // whole (Ctrl-L) and run; looked for once the shell waits for the next line.
    shell.send("token " + secret() + "x\x1b[D!\x7f\x1b[C\x7f\x0c\n");
    ASSERT_TRUE(shell.waitForOutput(NEXT_PROMPT));
    shell.signal(SIGUSR1);
    ASSERT_TRUE(shell.waitForOutput("leftover("));
    shell.finish();
    EXPECT_NE(shell.output().find("leftover(none)"), std::string::npos) << shell.output();
}

TEST(SecretLine, NoCopyOfASecretTypedAtAPromptStaysInTheShell)
{
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    scannedSecret = PROMPTED_SECRET_BACKWARDS;
    ShellProcess shell(registerWithSecretCommands);
    // Looked for as soon as the reader has returned, and again once the shell waits.
    shell.send("prompted\n" + secret(PROMPTED_SECRET_BACKWARDS) + "\n");
    ASSERT_TRUE(shell.waitForOutput("prompted(entered)" + NEXT_PROMPT));
    shell.signal(SIGUSR1);
    for (int tries = 0; tries < 500 && occurrences(shell.output(), "leftover(") < 2; ++tries) {
        usleep(10000);
    }
    shell.finish();
    EXPECT_EQ(occurrences(shell.output(), "leftover(none)"), 2u) << shell.output();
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
