#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellProcess.h"
#include "TestTree.h"

namespace {

const std::string P = PROMPT;

// The secret, stored backwards: the test binary itself must not hold it the right way round,
// or the shell, a fork of it, would find it in its own image.
const char SECRET_BACKWARDS[] = "7Qv-drowssaP-tseT-ylno-gnol-ecno-9kz-drowssaP";
// What is looked for: the secret's last characters, which outlast the allocator's own use
// of a released block's first bytes.
const size_t TAIL = 20;

std::string secret()
{
    std::string text = SECRET_BACKWARDS;
    std::reverse(text.begin(), text.end());
    return text;
}

// Whether `data` holds the secret's tail, compared without ever writing the secret out.
bool holdsSecret(const std::vector<char>& data, size_t length)
{
    for (size_t at = 0; at + TAIL <= length; ++at) {
        size_t k = 0;
        while (k < TAIL && data[at + k] == SECRET_BACKWARDS[TAIL - 1 - k]) {
            ++k;
        }
        if (k == TAIL) {
            return true;
        }
    }
    return false;
}

// Whether any readable mapping of this process holds the secret.
bool memoryHoldsSecret()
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
            found = got > 0 && holdsSecret(data, size_t(got));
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

int reportLeftovers(cli_def* cli, char*, char**, int)
{
    cli_print(cli, "leftover(%s)", memoryHoldsSecret() ? "found" : "none");
    return CLI_OK;
}

void registerWithSecretCommands(cli_def* cli)
{
    registerTestTree(cli);
    cli_register_command(cli, nullptr, "token", takeSecret, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Take a secret word.");
    cli_register_command(cli, nullptr, "leftover", reportLeftovers, PRIVILEGE_UNPRIVILEGED,
                         MODE_EXEC, "Look for the secret in memory.");
}

TEST(SecretLine, NoCopyOfASecretTypedOnALineStaysInTheShell)
{
#if defined(__SANITIZE_ADDRESS__)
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

}  // namespace
