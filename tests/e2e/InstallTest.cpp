/*
 * Installs the build into a scratch prefix and runs the result from there, then checks with ldd
 * that a static build does not load certain shared libraries.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

bool isExecutable(const std::string& path) {
    struct stat info {};
    // The order matters: st_mode is meaningful only once stat has succeeded. A directory with its
    // execute bit set does not count.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

}  // namespace

TEST(Install, PutsTheProgramAndTheSecretsNoteUnderThePrefix) {
    ScratchFolder scratch("install");
    const std::string& prefix = scratch.path();

    TaviResult install = runProgram(CMAKE_COMMAND, {"cmake", "--install", TAVI_BUILD_DIR, "--prefix", prefix});
    EXPECT_EQ(0, install.status) << install.err;

    const std::string program = prefix + "/bin/tavi";
    EXPECT_TRUE(isExecutable(program));
    EXPECT_EQ(readFile(std::string(TESTS_SOURCE_DIR) + "/../docs/receiver-secrets.md"),
              readFile(prefix + "/share/doc/tavi/receiver-secrets.md"));

    // A bad switch makes both programs fail with the same message, so the installed one is shown
    // to start and behave like the built one without any receiver.
    TaviResult installed = runProgram(program, {"tavi", "-shdev", "junk"});
    TaviResult built = runTavi({"-shdev", "junk"});
    EXPECT_EQ(1, installed.status);
    EXPECT_EQ(built.err, installed.err);
}

TEST(Install, TheStaticBuildNeedsNoSharedCxxRuntimeOrTinyXml) {
    if (!TAVI_STATIC_BUILD) {
        GTEST_SKIP() << "dynamic build (TAVI_STATIC off)";
    }
    TaviResult ldd = runProgram("ldd", {"ldd", TAVI_BINARY});
    EXPECT_EQ(std::string::npos, ldd.out.find("libstdc++")) << ldd.out;
    EXPECT_EQ(std::string::npos, ldd.out.find("tinyxml")) << ldd.out;
    EXPECT_EQ(std::string::npos, ldd.out.find("libgcc_s")) << ldd.out;
}
