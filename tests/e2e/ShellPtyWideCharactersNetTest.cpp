#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <memory>
#include <string>

#include "ShellPty.h"

namespace {

const char SHELL_PROMPT[] = "TAVI> ";
const std::string WIDE = "\xe4\xb8\xad";  // U+4E2D, two cells

// The shell on a UTF-8 terminal (IUTF8) of its own, without a receiver.
class ShellPtyWideCharactersNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.reset(new ShellPty({}, -1, "", IUTF8));
        ASSERT_TRUE(shell->started());
    }

    // Waits for text after position `from`; answers the position after it.
    size_t expectOutput(const std::string& text, size_t from = 0)
    {
        const size_t after = shell->waitFor(text, from);
        if (after == std::string::npos) {
            ADD_FAILURE() << "waited for \"" << ::testing::PrintToString(text) << "\" in:\n"
                          << ::testing::PrintToString(shell->output());
            shell->stop();
            return shell->output().size();
        }
        return after;
    }

    std::unique_ptr<ShellPty> shell;
};

// A wide character takes two cells: the erase key takes both back, so that the screen shows
// "show device", the line that runs (and that the history keeps).
TEST_F(ShellPtyWideCharactersNet, EraseTakesBothCellsOfAWideCharacterAndTheLineShownRuns)
{
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("show devic" + WIDE + "\x7f" "e\n");
    at = expectOutput("show devic" + WIDE + "\b\b  \b\be" + onTerminal("\r\n\nError: Not logged in to any device."),
                      at);
    at = expectOutput(SHELL_PROMPT, at);
    // Ctrl-W takes the two wide characters back, four cells.
    shell->type("show " + WIDE + WIDE + "\x17" "device\n");
    at = expectOutput("show " + WIDE + WIDE + "\b\b  \b\b\b\b  \b\bdevice" +
                          onTerminal("\r\n\nError: Not logged in to any device."),
                      at);
    at = expectOutput(SHELL_PROMPT, at);
    shell->type("history\n");
    at = expectOutput(onTerminal("Command history:\r\n  0. show device\r\n  1. show device\r\n"), at);
    at = expectOutput(SHELL_PROMPT, at);
    shell->type("exit\n");
    const int status = shell->waitForExit();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
}

}  // namespace
