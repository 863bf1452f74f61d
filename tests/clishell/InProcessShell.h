#ifndef CLISHELL_IN_PROCESS_SHELL_H
#define CLISHELL_IN_PROCESS_SHELL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestTree.h"

// The test tree in this process, with the engine's output caught per typed line.
class InProcessShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A help pause must never wait on the test runner's input.
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        cli = cli_init();
        registerTestTree(cli);
    }
    void TearDown() override { cli_done(cli); }

    // Runs one line; answers what the engine printed.
    std::string run(const char* line, int* result = nullptr)
    {
        char* buffer = nullptr;
        size_t size = 0;
        cli->client = open_memstream(&buffer, &size);
        const int r = cli_run_command(cli, line);
        fclose(cli->client);
        cli->client = nullptr;
        std::string text(buffer, size);
        free(buffer);
        if (result) {
            *result = r;
        }
        return text;
    }

    cli_def* cli = nullptr;
};

#endif
