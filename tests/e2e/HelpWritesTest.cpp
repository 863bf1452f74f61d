#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

// The help pauses four times for a key; each part goes out in one write, not one per line.
TEST(HelpWrites, OneWritePerPartOfTheHelp) {
    if (access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchFolder scratch("help-trace");
    const std::string traceFile = scratch.path("strace.out");
    // LeakSanitizer cannot run under ptrace, so a sanitized build is traced without it.
    TaviResult traced = runProgram("/usr/bin/strace", {"strace", "-f", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                                                       "trace=write", "-o", traceFile, TAVI_BINARY, "-help"});
    ASSERT_EQ(0, traced.status) << traced.err;
    std::ifstream trace(traceFile);
    int writesToStandardError = 0;
    for (std::string line; std::getline(trace, line);) {
        writesToStandardError += line.find("write(2,") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(5, writesToStandardError);
}
