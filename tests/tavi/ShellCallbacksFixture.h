#ifndef TESTS_TAVI_SHELLCALLBACKSFIXTURE_H
#define TESTS_TAVI_SHELLCALLBACKSFIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProgramReport.h"
#include "clishell.h"
#include "tavi/RecordingReceiverFixture.h"
#include "tavicli.h"

struct Typed {
    std::string out;     // the callbacks' and commands' standard output
    std::string err;     // standard error
    std::string engine;  // the engine's own lines
    int result = 0;
};

// The program's command tree: typed lines run their real callbacks and command functions, with
// standard input at its end and the program's report of what the library refuses.
template <class Base>
class ProgramShell : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ProgramReport::install();
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        cli = cli_init();
        registerCommandTree(cli);
    }
    void TearDown() override {
        cli_done(cli);
        clearerr(stdin);
        useLibraryReport(nullptr);
        Base::TearDown();
    }

    Typed type(const char* line) {
        Typed typed;
        char* buffer = nullptr;
        size_t size = 0;
        cli->client = open_memstream(&buffer, &size);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        typed.result = cli_run_command(cli, line);
        fflush(stdout);
        typed.err = ::testing::internal::GetCapturedStderr();
        typed.out = ::testing::internal::GetCapturedStdout();
        fclose(cli->client);
        cli->client = nullptr;
        typed.engine.assign(buffer, size);
        free(buffer);
        return typed;
    }

    cli_def* cli = nullptr;
};

// The command tree over a logged-in recording receiver.
class ShellCallbacks : public ProgramShell<RecordingReceiverTest> {
protected:
    void SetUp() override {
        ProgramShell::SetUp();
        logIn(modelWords());
    }

    // The receiver logged in for the typed lines.
    virtual Words modelWords() const { return fullModelWords(); }
};

#endif
