#ifndef TESTS_TAVI_PIPEDSHELL_H
#define TESTS_TAVI_PIPEDSHELL_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "support/OnScriptedNetwork.h"
#include "support/TaviArguments.h"
#include "tavicli.h"

// What the shell prints before it reads its first line.
const std::string SHELL_START = "TAVI Utility\r\n\r\nTAVI> ";

// tavicli in this process on the scripted network, its standard input a pipe that holds the
// input and then ends, as when a script is piped to the shell.
template <class Base>
class PipedShell : public OnScriptedNetwork<Base> {
protected:
    struct Run {
        int status;
        std::string out;
        std::string err;
        long long virtualMicros;
    };

    void TearDown() override {
        logout_command();
        deviceIPStr[0] = '\0';
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        clearerr(stdin);
    }

    Run runTavi(const std::vector<std::string>& arguments, const std::string& input) {
        TaviArguments line(arguments);
        feedStandardInput(input);

        const long long begun = this->net.nowMicros();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Run result;
        result.status = tavicli(line.argc(), line.argv());
        fflush(stdout);
        result.err = ::testing::internal::GetCapturedStderr();
        result.out = ::testing::internal::GetCapturedStdout();
        result.virtualMicros = this->net.nowMicros() - begun;
        return result;
    }

private:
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
};

#endif
